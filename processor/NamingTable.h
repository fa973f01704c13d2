// The shape shared by the vendor naming tables: rows of family, models and
// name, tried in order, the first match wins.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace quarzel {

// A set of 4-bit model numbers. Other() holds every model, so a row with it
// takes whatever the rows before it in the same family left over.
class ModelSet {
 public:
  constexpr ModelSet(std::initializer_list<int32_t> models) {
    for (const int32_t model : models) bits_ |= 1u << model;
  }
  static constexpr ModelSet Other() { return ModelSet(0xFFFFu); }

  constexpr bool Contains(int32_t model) const {
    return model >= 0 && model < 16 && (bits_ >> model & 1u) != 0;
  }

 private:
  constexpr explicit ModelSet(uint32_t bits) : bits_(bits) {}
  uint32_t bits_ = 0;
};

struct NamingRow {
  int32_t family;
  ModelSet models;
  const char* name;
};

// The name of the first row for this family and model; empty when the
// family has no rows.
inline std::string NameFromTable(std::span<const NamingRow> rows, int32_t family, int32_t model) {
  for (const NamingRow& row : rows) {
    if (row.family == family && row.models.Contains(model)) return row.name;
  }
  return "";
}

}  // namespace quarzel
