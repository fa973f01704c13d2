#include "processor/Naming.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <iterator>

#include "platform/WinApi.h"
#include "processor/Facade.h"
#include "processor/Features.h"
#include "processor/Vendor.h"

namespace quarzel {

namespace {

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
  constexpr bool HoldsEveryModel() const { return bits_ == 0xFFFFu; }

 private:
  constexpr explicit ModelSet(uint32_t bits) : bits_(bits) {}
  uint32_t bits_ = 0;
};

// A fact a row asks for, or leaves open.
enum class Fact { Any, Set, Clear };

constexpr int32_t kAnyBrand = -1;

// What a row asks beyond family and model; by default nothing.
struct Condition {
  Fact overDrive = Fact::Any;
  int32_t l2From = INT_MIN;   // KB, inclusive
  int32_t l2Below = INT_MAX;  // KB, exclusive: "L2 <= 128" is below 129
  int32_t brand = kAnyBrand;
  Fact serialFlag = Fact::Any;  // the processor-serial-number feature flag

  constexpr bool AsksL2() const { return l2From != INT_MIN || l2Below != INT_MAX; }
  constexpr bool AsksNothing() const {
    return overDrive == Fact::Any && !AsksL2() && brand == kAnyBrand && serialFlag == Fact::Any;
  }
};

struct NameRow {
  TCpuVendorKind vendor;
  int32_t family;
  ModelSet models;
  Condition when;
  const char* name;
};

constexpr ModelSet kOther = ModelSet::Other();
constexpr Fact kSet = Fact::Set;
constexpr Fact kClear = Fact::Clear;

// Tried in order; the first row of the vendor that matches names the
// processor, and a family without rows gets the empty name.
// clang-format off
//   vendor    family models        further condition                       name
constexpr NameRow kNames[] = {
    {vkIntel,  4,     {4},          {},                                     "80486SL"},
    {vkIntel,  4,     {7},          {},                                     "80486DX2"},
    {vkIntel,  4,     {8},          {},                                     "80486DX4"},
    {vkIntel,  4,     kOther,       {},                                     "486 class"},
    {vkIntel,  5,     {0, 1},       {},                                     "Pentium (P5)"},
    {vkIntel,  5,     {2, 7},       {},                                     "Pentium (P54C)"},
    {vkIntel,  5,     {3},          {},                                     "Pentium 486 OverDrive"},
    {vkIntel,  5,     {4},          {},                                     "Pentium MMX"},
    {vkIntel,  5,     kOther,       {},                                     "Pentium class"},
    {vkIntel,  6,     {0, 1},       {},                                     "Pentium Pro"},
    {vkIntel,  6,     {3},          {.overDrive = kSet},                    "Pentium II Overdrive"},
    {vkIntel,  6,     {3},          {.overDrive = kClear},                  "Pentium II (Model 3)"},
    {vkIntel,  6,     {5},          {.l2Below = 128},                       "Celeron (Model 5)"},
    {vkIntel,  6,     {5},          {.l2From = 128, .l2Below = 1024},       "Pentium II (Model 5)"},
    {vkIntel,  6,     {5},          {.l2From = 1024},                       "Pentium II Xeon"},
    {vkIntel,  6,     {6},          {.l2From = 129},                        "Mobile Pentium II"},
    {vkIntel,  6,     {6},          {.l2Below = 129, .serialFlag = kSet},   "Mobile Celeron"},
    {vkIntel,  6,     {6},          {.l2Below = 129, .serialFlag = kClear}, "Celeron"},
    {vkIntel,  6,     {7, 8},       {.l2Below = 1024, .brand = 0},          "Pentium III"},
    {vkIntel,  6,     {7, 8},       {.l2From = 1024, .brand = 0},           "Pentium III Xeon"},
    {vkIntel,  6,     {7, 8},       {.brand = 1},                           "Celeron"},
    {vkIntel,  6,     {7, 8},       {.brand = 2},                           "Pentium III"},
    {vkIntel,  6,     {7, 8},       {.brand = 3},                           "Pentium III Xeon"},
    {vkIntel,  6,     {7, 8},       {.brand = 8},                           "Pentium 4"},
    {vkIntel,  6,     {7, 8},       {},                                     "Pentium III class"},
    {vkIntel,  6,     {10},         {},                                     "Pentium III Xeon"},
    {vkIntel,  6,     kOther,       {},                                     "Pentium II/III class"},
    {vkIntel,  15,    {0},          {},                                     "Pentium 4"},
    {vkIntel,  15,    kOther,       {},                                     "Pentium 4 class"},
    {vkAMD,    4,     {3, 7, 8, 9}, {},                                     "Am486"},
    {vkAMD,    4,     {14, 15},     {},                                     "Am5x86"},
    {vkAMD,    4,     kOther,       {},                                     "486 class"},
    {vkAMD,    5,     {0},          {},                                     "K5 (Model 0)"},
    {vkAMD,    5,     {1},          {},                                     "K5 (Model 1)"},
    {vkAMD,    5,     {2},          {},                                     "K5 (Model 2)"},
    {vkAMD,    5,     {3},          {},                                     "K5 (Model 3)"},
    {vkAMD,    5,     {6},          {},                                     "K6 (Model 6)"},
    {vkAMD,    5,     {7},          {},                                     "K6 (Model 7)"},
    {vkAMD,    5,     {8},          {},                                     "K6-2"},
    {vkAMD,    5,     {9},          {},                                     "K6-III"},
    {vkAMD,    5,     {13},         {},                                     "K6-2+/K6-III+"},
    {vkAMD,    5,     kOther,       {},                                     "Pentium class"},
    {vkAMD,    6,     {1, 2, 4},    {},                                     "Athlon"},
    {vkAMD,    6,     {3},          {},                                     "Duron"},
    {vkAMD,    6,     kOther,       {},                                     "Athlon class"},
    {vkCyrix,  4,     {4},          {},                                     "Media GX"},
    {vkCyrix,  4,     {9},          {},                                     "Cx5x86"},
    {vkCyrix,  4,     kOther,       {},                                     "486 class"},
    {vkCyrix,  5,     {2},          {},                                     "6x86"},
    {vkCyrix,  5,     {4},          {},                                     "GXm"},
    {vkCyrix,  5,     kOther,       {},                                     "Pentium class"},
    {vkCyrix,  6,     {0},          {},                                     "6x86MX"},
    {vkCyrix,  6,     {5},          {},                                     "VIA Cyrix III"},
    {vkCyrix,  6,     kOther,       {},                                     "M2 Class"},
    {vkIDT,    5,     {4},          {},                                     "C6"},
    {vkIDT,    5,     {8},          {},                                     "C2"},
    {vkIDT,    5,     {9},          {},                                     "C3"},
    {vkIDT,    5,     kOther,       {},                                     "Pentium class"},
    {vkNexGen, 5,     {0},          {},                                     "Nx586"},
    {vkNexGen, 5,     kOther,       {},                                     "Pentium class"},
    {vkUMC,    4,     {1},          {},                                     "U5D"},
    {vkUMC,    4,     {2},          {},                                     "U5S"},
    // Not "486 class" as with the other vendors.
    {vkUMC,    4,     kOther,       {},                                     "Pentium class"},
    {vkRise,   5,     {0, 2},       {},                                     "mP6"},
    {vkRise,   5,     kOther,       {},                                     "Pentium class"},
};
// clang-format on

constexpr bool SameFamily(const NameRow& a, const NameRow& b) {
  return a.vendor == b.vendor && a.family == b.family;
}

// The rows of one vendor's family stand together and end in that family's
// catch-all row (every model, no further condition), and no other row of the
// family is a catch-all: one would hide the rows after it, and a family
// without one would name some of its models with the empty name.
constexpr bool EachFamilyEndsInItsCatchAll() {
  const size_t count = std::size(kNames);
  for (size_t i = 0; i < count; ++i) {
    const NameRow& row = kNames[i];
    const bool lastOfFamily = i + 1 == count || !SameFamily(kNames[i + 1], row);
    if (lastOfFamily != (row.models.HoldsEveryModel() && row.when.AsksNothing())) return false;
    if (i > 0 && !SameFamily(kNames[i - 1], row)) {
      for (size_t j = 0; j < i; ++j) {
        if (SameFamily(kNames[j], row)) return false;
      }
    }
  }
  return true;
}
static_assert(EachFamilyEndsInItsCatchAll(), "a family's name rows end in its catch-all row");

struct ProcessorTypeName {
  DWORD processorType;
  const char* name;
};

// The class names of a processor no vendor rows name, by the operating
// system's processor type; any other type is named by its number.
// clang-format off
//   processor type  name
constexpr ProcessorTypeName kClassNames[] = {
    {386,            "386 class"},
    {486,            "486 class"},
    {586,            "Pentium class"},
    {686,            "Pentium II class"},
};
// clang-format on

bool VendorAsksBrand(TCpuVendorKind vendor) {
  return std::ranges::any_of(kNames, [&](const NameRow& row) {
    return row.vendor == vendor && row.when.brand != kAnyBrand;
  });
}

bool FamilyAsksL2(TCpuVendorKind vendor, int32_t family) {
  return std::ranges::any_of(kNames, [&](const NameRow& row) {
    return row.vendor == vendor && row.family == family && row.when.AsksL2();
  });
}

// A vendor whose rows ask for the brand index reads it with family and model;
// a family whose rows ask for the L2 size reads it before its model is looked
// at. The OverDrive type and the serial-number flag are read only when a row
// asks for them, and then only once.
class Facts {
 public:
  explicit Facts(TCpuVendorKind vendor)
      : family_(CpuFamily()),
        model_(CpuModel()),
        brand_(VendorAsksBrand(vendor) ? CpuBrand() : kAnyBrand),
        l2_(FamilyAsksL2(vendor, family_) ? CpuL2Cache() : 0) {}

  bool Matches(const NameRow& row) {
    const Condition& when = row.when;
    return row.family == family_ && row.models.Contains(model_) && when.l2From <= l2_ &&
           l2_ < when.l2Below && (when.brand == kAnyBrand || when.brand == brand_) &&
           Holds(when.overDrive, overDrive_, CpuOverDrive) &&
           Holds(when.serialFlag, serialFlag_, SerialFlag);
  }

 private:
  static bool SerialFlag() { return CpuStdFeature(std_feature::kPSN); }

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

std::string ProcessorNameOf(TCpuVendorKind vendor) {
  Facts facts(vendor);
  for (const NameRow& row : kNames) {
    if (row.vendor == vendor && facts.Matches(row)) return row.name;
  }
  return "";
}

// The processor name of a known vendor by its rows, of any other kind by
// the operating system.
std::string NameFor(const KnownVendor& vendor) {
  return vendor.vendorId ? ProcessorNameOf(vendor.kind) : UnknownProcessorName();
}

}  // namespace

std::string UnknownShortName() { return VendorOf(vkUnknown).shortName; }
std::string IntelShortName() { return VendorOf(vkIntel).shortName; }
std::string AMDShortName() { return VendorOf(vkAMD).shortName; }
std::string CyrixShortName() { return VendorOf(vkCyrix).shortName; }
std::string IDTShortName() { return VendorOf(vkIDT).shortName; }
std::string NexGenShortName() { return VendorOf(vkNexGen).shortName; }
std::string UMCShortName() { return VendorOf(vkUMC).shortName; }
std::string RiseShortName() { return VendorOf(vkRise).shortName; }

std::string IntelProcessorName() { return ProcessorNameOf(vkIntel); }
std::string AMDProcessorName() { return ProcessorNameOf(vkAMD); }
std::string CyrixProcessorName() { return ProcessorNameOf(vkCyrix); }
std::string IDTProcessorName() { return ProcessorNameOf(vkIDT); }
std::string NexGenProcessorName() { return ProcessorNameOf(vkNexGen); }
std::string UMCProcessorName() { return ProcessorNameOf(vkUMC); }
std::string RiseProcessorName() { return ProcessorNameOf(vkRise); }

std::string UnknownProcessorName() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  for (const ProcessorTypeName& row : kClassNames) {
    if (row.processorType == info.dwProcessorType) return row.name;
  }
  return std::to_string(info.dwProcessorType) + " class";
}

std::string CpuName() { return NameFor(VendorOf(CpuVendor())); }

std::string CpuFullName() {
  const KnownVendor& vendor = VendorOf(CpuVendor());
  const std::string name = NameFor(vendor);
  return vendor.shortName + name;
}

}  // namespace quarzel
