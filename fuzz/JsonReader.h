// A strict reader for the JSON that quarzel-report writes, to check that it
// parses back. It takes the whole grammar (objects, arrays, strings, numbers,
// true, false, null) but only the texts our writer can produce: plain ASCII,
// and no \u escape above \u00ff, since every string holds 8-bit bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarzel::fuzz {

struct JsonValue {
  enum class Kind { Null, Boolean, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  std::string text;                // a string's bytes, or a number as written
  std::vector<JsonValue> items;    // array elements, or object values
  std::vector<std::string> names;  // object member names, one per item

  // The member `name` of an object; nullptr when there is none.
  const JsonValue* Member(std::string_view name) const;
};

// nullopt unless `document` is exactly one JSON value, blanks around it.
std::optional<JsonValue> ReadJson(std::string_view document);

}  // namespace quarzel::fuzz
