/*
 * Names Intel processors from an ordered table whose rows ask for a family and models and, where
 * these do not settle the name, for L2 size, brand index, OverDrive type or serial-number flag.
 * IntelProcessorName collects the facts in one IntelFacts object, tries the rows from the top and
 * takes the first match. A family's specific rows therefore have to stand above its catch-all row,
 * which would otherwise hide them.
 */
#include "processor/Intel.h"

#include <climits>

#include "processor/Facade.h"
#include "processor/NamingTable.h"

namespace quarzel {

namespace {

// A fact a row asks for, or leaves open.
enum class Fact { Any, Set, Clear };

// Cannot clash with an index a row asks for, since GetBrandIndex yields 0 to 255.
constexpr int32_t kAnyBrand = -1;
// With these two limits the range test in Matches passes for every size the cache functions
// return, so a row without an L2 condition needs no special case.
constexpr int32_t kNoMin = INT_MIN;
constexpr int32_t kNoMax = INT_MAX;

// All conditions of a row must hold together. The half-open L2 range lets neighbouring rows meet
// without gap or overlap: for model 5, 128 KB belongs to the row from 128 to 1024, and 1024 KB to
// the Xeon row.
struct IntelRow {
  int32_t family;
  ModelSet models;
  Fact overDrive;
  int32_t l2From;   // KB, inclusive
  int32_t l2Below;  // KB, exclusive: "L2 <= 128" is below 129
  int32_t brand;
  Fact serialFlag;  // standard feature bit 18
  const char* name;
};

constexpr ModelSet kOther = ModelSet::Other();
constexpr Fact kAny = Fact::Any;

// clang-format off
//   family models  overdrive    L2 from L2 below brand      bit 18       name
constexpr IntelRow kIntelNames[] = {
    {4,     {4},    kAny,        kNoMin, kNoMax,  kAnyBrand, kAny,        "80486SL"},
    {4,     {7},    kAny,        kNoMin, kNoMax,  kAnyBrand, kAny,        "80486DX2"},
    {4,     {8},    kAny,        kNoMin, kNoMax,  kAnyBrand, kAny,        "80486DX4"},
    {4,     kOther, kAny,        kNoMin, kNoMax,  kAnyBrand, kAny,        "486 class"},
    {5,     {0, 1}, kAny,        kNoMin, kNoMax,  kAnyBrand, kAny,        "Pentium (P5)"},
    {5,     {2, 7}, kAny,        kNoMin, kNoMax,  kAnyBrand, kAny,        "Pentium (P54C)"},
    {5,     {3},    kAny,        kNoMin, kNoMax,  kAnyBrand, kAny,        "Pentium 486 OverDrive"},
    {5,     {4},    kAny,        kNoMin, kNoMax,  kAnyBrand, kAny,        "Pentium MMX"},
    {5,     kOther, kAny,        kNoMin, kNoMax,  kAnyBrand, kAny,        "Pentium class"},
    {6,     {0, 1}, kAny,        kNoMin, kNoMax,  kAnyBrand, kAny,        "Pentium Pro"},
    {6,     {3},    Fact::Set,   kNoMin, kNoMax,  kAnyBrand, kAny,        "Pentium II Overdrive"},
    {6,     {3},    Fact::Clear, kNoMin, kNoMax,  kAnyBrand, kAny,        "Pentium II (Model 3)"},
    {6,     {5},    kAny,        kNoMin, 128,     kAnyBrand, kAny,        "Celeron (Model 5)"},
    {6,     {5},    kAny,        128,    1024,    kAnyBrand, kAny,        "Pentium II (Model 5)"},
    {6,     {5},    kAny,        1024,   kNoMax,  kAnyBrand, kAny,        "Pentium II Xeon"},
    {6,     {6},    kAny,        129,    kNoMax,  kAnyBrand, kAny,        "Mobile Pentium II"},
    {6,     {6},    kAny,        kNoMin, 129,     kAnyBrand, Fact::Set,   "Mobile Celeron"},
    {6,     {6},    kAny,        kNoMin, 129,     kAnyBrand, Fact::Clear, "Celeron"},
    {6,     {7, 8}, kAny,        kNoMin, 1024,    0,         kAny,        "Pentium III"},
    {6,     {7, 8}, kAny,        1024,   kNoMax,  0,         kAny,        "Pentium III Xeon"},
    {6,     {7, 8}, kAny,        kNoMin, kNoMax,  1,         kAny,        "Celeron"},
    {6,     {7, 8}, kAny,        kNoMin, kNoMax,  2,         kAny,        "Pentium III"},
    {6,     {7, 8}, kAny,        kNoMin, kNoMax,  3,         kAny,        "Pentium III Xeon"},
    {6,     {7, 8}, kAny,        kNoMin, kNoMax,  8,         kAny,        "Pentium 4"},
    {6,     {7, 8}, kAny,        kNoMin, kNoMax,  kAnyBrand, kAny,        "Pentium III class"},
    {6,     {10},   kAny,        kNoMin, kNoMax,  kAnyBrand, kAny,        "Pentium III Xeon"},
    {6,     kOther, kAny,        kNoMin, kNoMax,  kAnyBrand, kAny,        "Pentium II/III class"},
    {15,    {0},    kAny,        kNoMin, kNoMax,  kAnyBrand, kAny,        "Pentium 4"},
    {15,    kOther, kAny,        kNoMin, kNoMax,  kAnyBrand, kAny,        "Pentium 4 class"},
};
// clang-format on

// Family, model and brand index are read at once, the L2 size of family 6
// before its model is looked at; the OverDrive type and the serial-number
// flag only when a row asks for them, and then only once.
class IntelFacts {
 public:
  // Members are initialised in the order of their declaration, so family_ must stay declared
  // before l2_, whose initialiser tests it. Families other than 6 get 0, which the open L2 range
  // of their rows accepts.
  IntelFacts()
      : family_(CpuFamily()),
        model_(CpuModel()),
        brand_(CpuBrand()),
        l2_(family_ == 6 ? CpuL2Cache() : 0) {}

  // The chain stops at the first mismatch, and the stored values are compared first, so Holds may
  // query the processor only for a row that fits in everything before it. Model 6 with 128 KB
  // fails the row from 129, passes the limit of the next two, and the serial-number flag then
  // decides between "Mobile Celeron" and "Celeron".
  bool Matches(const IntelRow& row) {
    return row.family == family_ && row.models.Contains(model_) && row.l2From <= l2_ &&
           l2_ < row.l2Below && (row.brand == kAnyBrand || row.brand == brand_) &&
           Holds(row.overDrive, overDrive_, CpuOverDrive) &&
           Holds(row.serialFlag, serialFlag_, SerialFlag);
  }

 private:
  // Wraps the bit number so that the check fits the argumentless function pointer Holds takes.
  static bool SerialFlag() { return CpuStdFeature(18); }

  // The answer is written back through the reference into the member, so the second row of a Set
  // and Clear pair reuses the reading made for the first.
  static bool Holds(Fact wanted, Fact& known, bool (*read)()) {
    if (wanted == Fact::Any) return true;
    if (known == Fact::Any) known = read() ? Fact::Set : Fact::Clear;
    return known == wanted;
  }

  const int32_t family_;
  const int32_t model_;
  const int32_t brand_;
  const int32_t l2_;
  Fact overDrive_ = Fact::Any;  // Any until read
  Fact serialFlag_ = Fact::Any;
};

}  // namespace

std::string IntelVendorId() { return "GenuineIntel"; }

std::string IntelShortName() { return "Intel "; }

std::string IntelProcessorName() {
  IntelFacts facts;
  for (const IntelRow& row : kIntelNames) {
    if (facts.Matches(row)) return row.name;
  }
  // Reached for a family without rows, such as 7, or -1 when there is no CPUID.
  return "";
}

}  // namespace quarzel
