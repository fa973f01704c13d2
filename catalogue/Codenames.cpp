/*
 * Turns the processor's family, model and stepping into a codename, a stepping label and an L2
 * size by searching constant tables. GetCodename and GetSteppingName first store the numbers in
 * the shared globals as decimal keys, then pick a lookup by vendor. The lookups read those
 * globals, so the keys must be set before they run. GetIntelL2Size uses none of the globals and
 * asks for the numbers itself.
 */
#include "catalogue/Codenames.h"

#include "processor/Features.h"
#include "processor/Vendor.h"

namespace quarzel {

// Family and model digits joined, so family 6, model 3 gives "63". GetSteppingName leaves it
// untouched.
std::string FamilyModelKey;
// Family, model and stepping joined without a separator: 6, 8 and 3 give "683". A three-character
// row can therefore match only when all three numbers have one digit.
std::string SignatureKey;
int32_t CurrentStepping = 0;

namespace {

enum class Key { Signature, FamilyModel };

// `key` says which global `value` is compared with. A FamilyModel row ignores the stepping, while
// a Signature row needs it to match exactly.
struct AMDCodenameRow {
  Key key;
  const char* value;
  const char* codename;
};

// clang-format off
//   compared key      value  codename
constexpr AMDCodenameRow kAMDCodenames[] = {
    {Key::Signature,   "611", "Argon"},
    {Key::Signature,   "612", "Argon"},
    {Key::Signature,   "620", "Pluto"},
    {Key::Signature,   "621", "Pluto"},
    {Key::Signature,   "622", "Pluto"},
    {Key::Signature,   "642", "Thunderbird"},
    {Key::Signature,   "643", "Thunderbird"},
    {Key::FamilyModel, "63",  "Spitfire"},
    {Key::FamilyModel, "56",  "K6 (nexgen)"},
    {Key::FamilyModel, "57",  "Little Foot"},
    {Key::FamilyModel, "58",  "Chomper"},
    {Key::FamilyModel, "59",  "Sharptooth"},
};
// clang-format on

struct SteppingRow {
  const char* signatureKey;
  const char* label;
};

// clang-format off
//   signature key  stepping label
constexpr SteppingRow kAMDSteppings[] = {
    {"611",         "1  (C1)"},  // two blanks, kept as the program has always shown it
    {"612",         "2 (C2)"},
    {"621",         "1 (A1)"},
    {"622",         "2 (A2)"},
    {"642",         "2 (A4)"},
    {"643",         "3 (B0)"},
    {"630",         "0 (A0)"},
    {"631",         "1 (A2)"},
};
// clang-format on

struct IntelFamily5Row {
  int32_t model;
  const char* codename;
};

// clang-format off
//   model  codename
constexpr IntelFamily5Row kIntelFamily5Codenames[] = {
    {0,     "A80501, P5"},
    {2,     "A80502, P54"},
    {3,     "PODP5V, OD"},
    {4,     "A80503, P55"},
    {8,     "A80503, P55 0.25 micron"},
};
// clang-format on

struct IntelFamily6Row {
  // One row serves both lookups, so adding a signature changes the codename and the stepping label
  // together.
  const char* signatureKey;
  const char* codename;
  const char* steppingLabel;
};

// clang-format off
//   signature key  codename            stepping label
constexpr IntelFamily6Row kIntelFamily6Rows[] = {
    {"650",         "mdA0",             "dA0"},
    {"632",         "TdB0",             "2 (TdB0)"},
    {"633",         "C0",               "3 (C0)"},
    {"652",         "A80523 Deschutes", "2 (dB0)"},
    {"653",         "dB1",              "3 (dB1)"},
    {"634",         "C1",               "4 (C1)"},
    {"651",         "dA1",              "1 (dA1)"},
    {"660",         "mA0",              "0 (mA0)"},
    {"665",         "mB0",              "5 (mB0)"},
    {"672",         "KB0",              "2 (KB0)"},
    {"673",         "KC0",              "3 (KC0)"},
    {"681",         "cA2",              "1 (cA2)"},
    {"683",         "cB0",              "3 (cB0)"},
    {"686",         "Coppermine",       "6 (cC0)"},
};
// clang-format on

struct L2HintRow {
  int32_t model;
  int32_t sizeKb;
};

// clang-format off
//   model  L2 size in KB
constexpr L2HintRow kIntelL2Hints[] = {
    {3,     512},
    {5,     512},
    {6,     512},
    {7,     512},
    {8,     256},
};
// clang-format on

std::string Decimal(int32_t value) { return std::to_string(value); }

std::string AMDCodename() {
  for (const AMDCodenameRow& row : kAMDCodenames) {
    // Chosen anew for each row, since the table mixes both kinds. Signature "630" has no row of
    // its own, but its "63" still finds "Spitfire".
    const std::string& key = row.key == Key::Signature ? SignatureKey : FamilyModelKey;
    if (key == row.value) return row.codename;
  }
  return "";
}

std::string IntelFamily5Codename(int32_t model) {
  for (const IntelFamily5Row& row : kIntelFamily5Codenames) {
    if (row.model == model) return row.codename;
  }
  return "";
}

std::string IntelFamily6Codename() {
  for (const IntelFamily6Row& row : kIntelFamily6Rows) {
    if (SignatureKey == row.signatureKey) return row.codename;
  }
  // The stepping is part of the key, so a known model with an unlisted stepping, such as "682",
  // has no codename.
  return "";
}

// A key without a row shows the bare stepping number.
std::string AMDSteppingLabel() {
  for (const SteppingRow& row : kAMDSteppings) {
    if (SignatureKey == row.signatureKey) return row.label;
  }
  return Decimal(CurrentStepping);
}

std::string IntelSteppingLabel() {
  for (const IntelFamily6Row& row : kIntelFamily6Rows) {
    if (SignatureKey == row.signatureKey) return row.steppingLabel;
  }
  // Family 5 has no rows here: family 5, model 4, stepping 3 makes "543" and shows "3".
  return Decimal(CurrentStepping);
}

}  // namespace

std::string GetCodename() {
  const int32_t family = GetFamily();
  const int32_t model = GetModel();
  CurrentStepping = GetStepping();
  SignatureKey = Decimal(family) + Decimal(model) + Decimal(CurrentStepping);
  FamilyModelKey = Decimal(family) + Decimal(model);

  const std::string vendor = GetVendorID();
  if (vendor == kAMDVendorId) return AMDCodename();
  if (vendor != kIntelVendorId) return "";
  if (family == 5) return IntelFamily5Codename(model);
  if (family == 6) return IntelFamily6Codename();
  // An Intel family other than 5 or 6 yields one blank, not the empty string used for unmatched
  // rows and other vendors.
  return " ";
}

std::string GetSteppingName() {
  // Stepping first, unlike GetCodename.
  CurrentStepping = GetStepping();
  const int32_t family = GetFamily();
  const int32_t model = GetModel();
  SignatureKey = Decimal(family) + Decimal(model) + Decimal(CurrentStepping);

  const std::string vendor = GetVendorID();
  if (vendor == kAMDVendorId) return AMDSteppingLabel();
  if (vendor == kIntelVendorId) return IntelSteppingLabel();
  return "";
}

// Size in KB judged by model alone, whatever the stepping: model 8 gives 256. Zero means that no
// row applies.
int32_t GetIntelL2Size() {
  if (GetVendorID() != kIntelVendorId || GetFamily() != 6) return 0;
  const int32_t model = GetModel();
  for (const L2HintRow& row : kIntelL2Hints) {
    if (row.model == model) return row.sizeKb;
  }
  return 0;
}

}  // namespace quarzel
