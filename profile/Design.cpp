/*
 * Names the design of one logical processor by looking its CPUID identity up in fixed tables. The
 * vendor id text is first turned into a maker. That maker, the family, model and stepping, the
 * core kind and the brand string are then held against the design rows from top to bottom, and the
 * first row that fits supplies the microarchitecture and codename. The result depends on row
 * order, so a narrow row has to stand above the wider one that would also fit. Nothing is kept
 * between calls: the tables are constants, and a processor no row fits gets a default CoreDesign.
 */
#include "profile/Design.h"

#include <cstdint>

#include "profile/Identity.h"
#include "profile/Topology.h"

namespace quarzel {

namespace {

// The design rows are keyed by maker and not by vendor id because the relation is not one to one:
// two ids lead to AMD and two to Transmeta, and the rows need each design only once for such a
// pair.
enum class Maker {
  // The answer for a vendor id that kMakers does not list. No design row carries it, so such a
  // processor falls through the whole table and ends with no names, even if its family and model
  // equal those of a listed maker.
  Unknown,
  Intel,
  AMD,
  // Kept apart from AMD although its one row also names the Zen microarchitecture: the family
  // there is 0x18, which no AMD row uses, and the codename is its own.
  Hygon,
  // Spans several product lines that share one vendor id: WinChip in family 5, the C3 and C7 in
  // family 6, and the family 7 parts that are listed under Zhaoxin as well.
  Centaur,
  // Has rows in family 7 only, and each of them has a twin under Centaur with the same model and
  // names. A change to one of the pair belongs in the other too, or the same design would be named
  // differently depending on the vendor id.
  Zhaoxin,
  Cyrix,
  NexGen,
  UMC,
  Rise,
  // Reached from two vendor ids. Its rows look at the family alone: 5 gives Crusoe and 15 gives
  // Efficeon, whatever the model and stepping.
  Transmeta
};

// Ties one vendor id to its maker. Several rows may name the same maker, but an id should stand in
// one row only, since the lookup stops at the first hit.
struct MakerRow {
  // The full text as CPUID leaf 0 spells it, twelve characters with case, punctuation and padding
  // spaces included. The lookup compares whole strings, so a trimmed or shortened id would never
  // match.
  const char* vendorId;
  Maker maker;
};

// The ids are all different, so unlike the design table the order of these rows has no effect on
// the result. The spaces around "Shanghai" and the one after the last "UMC" are part of the id:
// they fill it to twelve characters. Being constexpr, the table is ready before any code runs and
// does not depend on the order in which other files initialize their globals.
constexpr MakerRow kMakers[] = {
    {"GenuineIntel", Maker::Intel},     {"AuthenticAMD", Maker::AMD},
    {"AMDisbetter!", Maker::AMD},       {"HygonGenuine", Maker::Hygon},
    {"CentaurHauls", Maker::Centaur},   {"  Shanghai  ", Maker::Zhaoxin},
    {"CyrixInstead", Maker::Cyrix},     {"NexGenDriven", Maker::NexGen},
    {"UMC UMC UMC ", Maker::UMC},       {"RiseRiseRise", Maker::Rise},
    {"GenuineTMx86", Maker::Transmeta}, {"TransmetaCPU", Maker::Transmeta},
};

// A closed interval of model or stepping numbers. Two numbers in braces mean everything between
// them and not a list of two: {0xA, 0xD} also holds 0xB and 0xC. To accept two separate numbers
// and nothing between them, write two rows.
struct Range {
  // Not marked explicit on purpose of use: the table writes a single model as {0x2A}, which is
  // copy-initialization and would not compile with an explicit constructor. Both ends get the same
  // value, so exactly one number fits.
  constexpr Range(uint32_t only) : from(only), to(only) {}
  // The smaller number has to come first. The ends are neither swapped nor checked, so a range
  // written as {7, 5} would hold nothing, and its row could never be chosen.
  constexpr Range(uint32_t first, uint32_t last) : from(first), to(last) {}
  // Both ends count as inside. With {5, 7} the values 5, 6 and 7 pass, while 4 fails the first
  // comparison and 8 the second.
  constexpr bool Holds(uint32_t value) const { return value >= from && value <= to; }
  // Unsigned like the numbers they are compared with, so a lower end of 0 leaves a range open at
  // the bottom: {0, 4} accepts every stepping up to 4.
  uint32_t from, to;
};

// Spans every value of uint32_t, so Holds is true whatever it is given. A row uses it for models
// or steppings that do not matter. In the models column it swallows the rest of the family, so any
// row for a particular model of that family must stand above it.
constexpr Range kAll{0, 0xFFFFFFFFu};

// A row: which processors it names (maker, family, models, steppings, kind of
// core (General: any), a text the brand string holds), and the names; nullptr leaves a name
// unknown. Rows are tried in order, the first that matches wins, so a model
// whose names depend on stepping, brand or core kind lists those rows first
// and ends with a row for the rest.
struct DesignRow {
  // Needed because family and model numbers are only unique within one maker: family 6 model 8 is
  // Coppermine for Intel, Thoroughbred or Applebred for AMD, and Ezra-T for Centaur.
  Maker maker;
  // Compared for equality, with no range. The rows use full family numbers such as 0x19, which do
  // not fit the four-bit base field of CPUID leaf 1, so the value they are compared with must
  // already have the extended family added in. Intel's 15 and AMD's 0x0F are the same number
  // written two ways.
  uint32_t family;
  // Like the family, this is the full model number, extended bits included, for example 0x9E.
  // Where ranges overlap, the single model goes first: in AMD family 0x15, model 0x13 meets its
  // own row and becomes Richland, while 0x12 passes on to {0x10, 0x1F} and gets Piledriver with no
  // codename.
  Range models;
  // Separates products that share a model number. For Intel family 6 model 0x55, stepping 7 lies
  // in {5, 7} and gives Cascade Lake, stepping 0xB lies in {0xA, 0xB} and gives Cooper Lake, and
  // stepping 8 fits neither, so the closing row names Skylake without a codename.
  Range steppings;
  // For parts that mix core types. Model 0x97 has three rows: a performance core gets Golden Cove,
  // an efficiency core Gracemont, and a processor of neither kind reaches the third row, which
  // still gives the codename Alder Lake but leaves the microarchitecture open.
  CoreKind kind;
  // Matched as a piece of text anywhere in the brand string, case included; nullptr skips the
  // test. Short texts make the order matter: a model 0x8E, stepping 0xC part branded "i5-10210Y"
  // holds both "0Y" and "-10", and it is Amber Lake only because the "0Y" row stands above the
  // Comet Lake one. The trailing space in "X " is part of the text as well, so an X followed
  // directly by another character does not count.
  const char* brand;
  // May be nullptr while the codename is known, as in the closing rows of the hybrid parts, where
  // the product is certain but the type of this core is not.
  const char* microarchitecture;
  // May be nullptr while the microarchitecture is known, which is the usual case in rows that
  // close a model: several products remain possible, and the row names only what they share. Intel
  // family 6 model 0x0F, for example, yields Core and no codename.
  const char* codename;
};

// Short names that keep the columns of the long table narrow. Only the two makers with the most
// rows have one; the others are written out as Maker::Hygon and so on.
constexpr Maker Intel = Maker::Intel;
constexpr Maker AMD = Maker::AMD;
// The wildcard of the kind column. IdentifyDesign tests for CoreKind::General itself and not for
// this name, so the two must stay the same value; otherwise rows marked Any would demand an exact
// kind.
constexpr CoreKind Any = CoreKind::General;
// A row marked with this or with E fits only a processor that reports exactly that kind. One whose
// kind is General passes over both, which is why the models that use them also have an Any row
// after them.
constexpr CoreKind P = CoreKind::Performance;
constexpr CoreKind E = CoreKind::Efficiency;

// Intel: family 6 and 15 by the SDM vol. 4's table 2-1 (the processors of each
// DisplayFamily_DisplayModel) and the processors' errata documents ("updates") for
// the steppings that tell products apart; families 4 and 5 by their
// errata documents. AMD, Hygon: the Revision Guides and PPRs of each
// family. Centaur, Zhaoxin and the older vendors: their data sheets.
// clang-format off
constexpr DesignRow kDesigns[] = {
    // maker  fam  models        steppings  kind brand           microarchitecture  codename
    {Intel,    4,  kAll,         kAll,      Any, nullptr,        "80486",           nullptr},
    {Intel,    5,  {1},          kAll,      Any, nullptr,        "P5",              "P5"},
    {Intel,    5,  {2},          kAll,      Any, nullptr,        "P5",              "P54C"},
    {Intel,    5,  {3},          kAll,      Any, nullptr,        "P5",              "P24T"},
    {Intel,    5,  {4},          kAll,      Any, nullptr,        "P5",              "P55C"},
    {Intel,    5,  {7},          kAll,      Any, nullptr,        "P5",              "P54C"},
    {Intel,    5,  {8},          kAll,      Any, nullptr,        "P5",              "Tillamook"},
    {Intel,    6,  {1},          kAll,      Any, nullptr,        "P6",              "P6"},
    {Intel,    6,  {3},          kAll,      Any, nullptr,        "P6",              "Klamath"},
    {Intel,    6,  {5},          kAll,      Any, nullptr,        "P6",              nullptr},
    // Celeron (Mendocino) 0660/0665, mobile Pentium II (Dixon) 066A/066D
    {Intel,    6,  {6},          {0, 5},    Any, nullptr,        "P6",              "Mendocino"},
    {Intel,    6,  {6},          {0xA, 0xD}, Any, nullptr,       "P6",              "Dixon"},
    {Intel,    6,  {6},          kAll,      Any, nullptr,        "P6",              nullptr},
    {Intel,    6,  {7},          kAll,      Any, nullptr,        "P6",              "Katmai"},
    {Intel,    6,  {8},          kAll,      Any, nullptr,        "P6",              "Coppermine"},
    {Intel,    6,  {0xA},        kAll,      Any, nullptr,        "P6",              nullptr},
    {Intel,    6,  {0xB},        kAll,      Any, nullptr,        "P6",              "Tualatin"},
    {Intel,    6,  {9},          kAll,      Any, nullptr,        "Pentium M",       "Banias"},
    {Intel,    6,  {0xD},        kAll,      Any, nullptr,        "Pentium M",       "Dothan"},
    {Intel,    6,  {0xE},        kAll,      Any, nullptr,        "Pentium M",       "Yonah"},
    {Intel,    6,  {0xF},        kAll,      Any, nullptr,        "Core",            nullptr},
    {Intel,    6,  {0x16},       kAll,      Any, nullptr,        "Core",            nullptr},
    {Intel,    6,  {0x17},       kAll,      Any, nullptr,        "Penryn",          nullptr},
    {Intel,    6,  {0x1D},       kAll,      Any, nullptr,        "Penryn",          "Dunnington"},
    {Intel,    6,  {0x1A},       kAll,      Any, "Core",         "Nehalem",         "Bloomfield"},
    {Intel,    6,  {0x1A},       kAll,      Any, nullptr,        "Nehalem",         nullptr},
    {Intel,    6,  {0x1E, 0x1F}, kAll,      Any, nullptr,        "Nehalem",         nullptr},
    {Intel,    6,  {0x2E},       kAll,      Any, nullptr,        "Nehalem",         "Beckton"},
    {Intel,    6,  {0x25},       kAll,      Any, nullptr,        "Westmere",        nullptr},
    {Intel,    6,  {0x2C},       kAll,      Any, nullptr,        "Westmere",        nullptr},
    {Intel,    6,  {0x2F},       kAll,      Any, nullptr,        "Westmere",        "Westmere-EX"},
    {Intel,    6,  {0x2A},       kAll,      Any, nullptr,        "Sandy Bridge",    "Sandy Bridge"},
    {Intel,    6,  {0x2D},       kAll,      Any, "Xeon",         "Sandy Bridge",    "Sandy Bridge-EP"},
    {Intel,    6,  {0x2D},       kAll,      Any, "Core",         "Sandy Bridge",    "Sandy Bridge-E"},
    {Intel,    6,  {0x2D},       kAll,      Any, nullptr,        "Sandy Bridge",    nullptr},
    {Intel,    6,  {0x3A},       kAll,      Any, nullptr,        "Ivy Bridge",      "Ivy Bridge"},
    {Intel,    6,  {0x3E},       {7},       Any, nullptr,        "Ivy Bridge",      "Ivy Bridge-EX"},
    {Intel,    6,  {0x3E},       kAll,      Any, "Xeon",         "Ivy Bridge",      "Ivy Bridge-EP"},
    {Intel,    6,  {0x3E},       kAll,      Any, "Core",         "Ivy Bridge",      "Ivy Bridge-E"},
    {Intel,    6,  {0x3E},       kAll,      Any, nullptr,        "Ivy Bridge",      nullptr},
    {Intel,    6,  {0x3C},       kAll,      Any, nullptr,        "Haswell",         "Haswell"},
    {Intel,    6,  {0x45, 0x46}, kAll,      Any, nullptr,        "Haswell",         "Haswell"},
    {Intel,    6,  {0x3F},       {4},       Any, nullptr,        "Haswell",         "Haswell-EX"},
    {Intel,    6,  {0x3F},       kAll,      Any, "Xeon",         "Haswell",         "Haswell-EP"},
    {Intel,    6,  {0x3F},       kAll,      Any, "Core",         "Haswell",         "Haswell-E"},
    {Intel,    6,  {0x3F},       kAll,      Any, nullptr,        "Haswell",         nullptr},
    {Intel,    6,  {0x3D},       kAll,      Any, nullptr,        "Broadwell",       "Broadwell"},
    {Intel,    6,  {0x47},       kAll,      Any, nullptr,        "Broadwell",       "Broadwell"},
    {Intel,    6,  {0x4F},       kAll,      Any, "Core",         "Broadwell",       "Broadwell-E"},
    {Intel,    6,  {0x4F},       kAll,      Any, nullptr,        "Broadwell",       nullptr},
    {Intel,    6,  {0x56},       kAll,      Any, nullptr,        "Broadwell",       "Broadwell-DE"},
    {Intel,    6,  {0x4E},       kAll,      Any, nullptr,        "Skylake",         "Skylake"},
    {Intel,    6,  {0x5E},       kAll,      Any, nullptr,        "Skylake",         "Skylake"},
    // Xeon Scalable: Skylake-SP up to stepping 4, Cascade Lake 5-7, Cooper Lake 10-11
    {Intel,    6,  {0x55},       {0, 4},    Any, "Xeon",         "Skylake",         "Skylake-SP"},
    {Intel,    6,  {0x55},       {0, 4},    Any, "Core",         "Skylake",         "Skylake-X"},
    {Intel,    6,  {0x55},       {5, 7},    Any, nullptr,        "Skylake",         "Cascade Lake"},
    {Intel,    6,  {0x55},       {0xA, 0xB}, Any, nullptr,       "Skylake",         "Cooper Lake"},
    {Intel,    6,  {0x55},       kAll,      Any, nullptr,        "Skylake",         nullptr},
    // 06_8EH and 06_9EH: one model number for several products, told apart
    // by stepping, and where one stepping serves two products by the brand
    {Intel,    6,  {0x8E},       {9},       Any, "-7",           "Skylake",         "Kaby Lake"},
    {Intel,    6,  {0x8E},       {9},       Any, "-8",           "Skylake",         "Amber Lake"},
    {Intel,    6,  {0x8E},       {0xA},     Any, nullptr,        "Skylake",         "Kaby Lake"},
    {Intel,    6,  {0x8E},       {0xB},     Any, nullptr,        "Skylake",         "Whiskey Lake"},
    {Intel,    6,  {0x8E},       {0xC},     Any, "0Y",           "Skylake",         "Amber Lake"},
    {Intel,    6,  {0x8E},       {0xC},     Any, "-10",          "Skylake",         "Comet Lake"},
    {Intel,    6,  {0x8E},       {0xC},     Any, "-8",           "Skylake",         "Whiskey Lake"},
    {Intel,    6,  {0x8E},       kAll,      Any, nullptr,        "Skylake",         nullptr},
    {Intel,    6,  {0x9E},       {9},       Any, nullptr,        "Skylake",         "Kaby Lake"},
    {Intel,    6,  {0x9E},       {0xA, 0xD}, Any, nullptr,       "Skylake",         "Coffee Lake"},
    {Intel,    6,  {0x9E},       kAll,      Any, nullptr,        "Skylake",         nullptr},
    {Intel,    6,  {0xA5, 0xA6}, kAll,      Any, nullptr,        "Skylake",         "Comet Lake"},
    {Intel,    6,  {0x66},       kAll,      Any, nullptr,        "Palm Cove",       "Cannon Lake"},
    {Intel,    6,  {0x7D, 0x7E}, kAll,      Any, nullptr,        "Sunny Cove",      "Ice Lake"},
    {Intel,    6,  {0x6A},       kAll,      Any, nullptr,        "Sunny Cove",      "Ice Lake-SP"},
    {Intel,    6,  {0x6C},       kAll,      Any, nullptr,        "Sunny Cove",      "Ice Lake-D"},
    {Intel,    6,  {0x8C, 0x8D}, kAll,      Any, nullptr,        "Willow Cove",     "Tiger Lake"},
    {Intel,    6,  {0xA7},       kAll,      Any, nullptr,        "Cypress Cove",    "Rocket Lake"},
    {Intel,    6,  {0x8F},       kAll,      Any, nullptr,        "Golden Cove",     "Sapphire Rapids"},
    {Intel,    6,  {0xCF},       kAll,      Any, nullptr,        "Raptor Cove",     "Emerald Rapids"},
    {Intel,    6,  {0xAD},       kAll,      Any, nullptr,        "Redwood Cove",    "Granite Rapids"},
    {Intel,    6,  {0xAE},       kAll,      Any, nullptr,        "Redwood Cove",    "Granite Rapids-D"},
    {Intel,    6,  {0xAF},       kAll,      Any, nullptr,        "Crestmont",       "Sierra Forest"},
    {Intel,    6,  {0xB6},       kAll,      Any, nullptr,        "Crestmont",       "Grand Ridge"},
    {Intel,    6,  {0xDD},       kAll,      Any, nullptr,        "Darkmont",        "Clearwater Forest"},
    // Hybrid parts: each core says its kind in leaf 1A (SDM vol. 2A, leaf 1AH)
    {Intel,    6,  {0x8A},       kAll,      P,   nullptr,        "Sunny Cove",      "Lakefield"},
    {Intel,    6,  {0x8A},       kAll,      E,   nullptr,        "Tremont",         "Lakefield"},
    {Intel,    6,  {0x8A},       kAll,      Any, nullptr,        nullptr,           "Lakefield"},
    {Intel,    6,  {0x97},       kAll,      P,   nullptr,        "Golden Cove",     "Alder Lake"},
    {Intel,    6,  {0x97},       kAll,      E,   nullptr,        "Gracemont",       "Alder Lake"},
    {Intel,    6,  {0x97},       kAll,      Any, nullptr,        nullptr,           "Alder Lake"},
    {Intel,    6,  {0x9A},       kAll,      P,   nullptr,        "Golden Cove",     "Alder Lake"},
    {Intel,    6,  {0x9A},       kAll,      E,   nullptr,        "Gracemont",       "Alder Lake"},
    {Intel,    6,  {0x9A},       kAll,      Any, nullptr,        nullptr,           "Alder Lake"},
    {Intel,    6,  {0xBE},       kAll,      Any, nullptr,        "Gracemont",       "Alder Lake-N"},
    {Intel,    6,  {0xB7},       kAll,      P,   nullptr,        "Raptor Cove",     "Raptor Lake"},
    {Intel,    6,  {0xBA},       kAll,      P,   nullptr,        "Raptor Cove",     "Raptor Lake"},
    {Intel,    6,  {0xBF},       kAll,      P,   nullptr,        "Raptor Cove",     "Raptor Lake"},
    {Intel,    6,  {0xB7},       kAll,      E,   nullptr,        "Gracemont",       "Raptor Lake"},
    {Intel,    6,  {0xBA},       kAll,      E,   nullptr,        "Gracemont",       "Raptor Lake"},
    {Intel,    6,  {0xBF},       kAll,      E,   nullptr,        "Gracemont",       "Raptor Lake"},
    {Intel,    6,  {0xB7},       kAll,      Any, nullptr,        nullptr,           "Raptor Lake"},
    {Intel,    6,  {0xBA},       kAll,      Any, nullptr,        nullptr,           "Raptor Lake"},
    {Intel,    6,  {0xBF},       kAll,      Any, nullptr,        nullptr,           "Raptor Lake"},
    {Intel,    6,  {0xAA},       kAll,      P,   nullptr,        "Redwood Cove",    "Meteor Lake"},
    {Intel,    6,  {0xAC},       kAll,      P,   nullptr,        "Redwood Cove",    "Meteor Lake"},
    {Intel,    6,  {0xAA},       kAll,      E,   nullptr,        "Crestmont",       "Meteor Lake"},
    {Intel,    6,  {0xAC},       kAll,      E,   nullptr,        "Crestmont",       "Meteor Lake"},
    {Intel,    6,  {0xAA},       kAll,      Any, nullptr,        nullptr,           "Meteor Lake"},
    {Intel,    6,  {0xAC},       kAll,      Any, nullptr,        nullptr,           "Meteor Lake"},
    {Intel,    6,  {0xBD},       kAll,      P,   nullptr,        "Lion Cove",       "Lunar Lake"},
    {Intel,    6,  {0xBD},       kAll,      E,   nullptr,        "Skymont",         "Lunar Lake"},
    {Intel,    6,  {0xBD},       kAll,      Any, nullptr,        nullptr,           "Lunar Lake"},
    {Intel,    6,  {0xC5, 0xC6}, kAll,      P,   nullptr,        "Lion Cove",       "Arrow Lake"},
    {Intel,    6,  {0xC5, 0xC6}, kAll,      E,   nullptr,        "Skymont",         "Arrow Lake"},
    {Intel,    6,  {0xC5, 0xC6}, kAll,      Any, nullptr,        nullptr,           "Arrow Lake"},
    {Intel,    6,  {0xCC},       kAll,      P,   nullptr,        "Cougar Cove",     "Panther Lake"},
    {Intel,    6,  {0xCC},       kAll,      E,   nullptr,        "Darkmont",        "Panther Lake"},
    {Intel,    6,  {0xCC},       kAll,      Any, nullptr,        nullptr,           "Panther Lake"},
    // Atom and Xeon Phi
    {Intel,    6,  {0x1C},       kAll,      Any, nullptr,        "Bonnell",         nullptr},
    {Intel,    6,  {0x26},       kAll,      Any, nullptr,        "Bonnell",         "Lincroft"},
    {Intel,    6,  {0x27},       kAll,      Any, nullptr,        "Saltwell",        "Penwell"},
    {Intel,    6,  {0x35},       kAll,      Any, nullptr,        "Saltwell",        "Cloverview"},
    {Intel,    6,  {0x36},       kAll,      Any, nullptr,        "Saltwell",        "Cedarview"},
    {Intel,    6,  {0x37},       kAll,      Any, nullptr,        "Silvermont",      "Bay Trail"},
    {Intel,    6,  {0x4A},       kAll,      Any, nullptr,        "Silvermont",      "Merrifield"},
    {Intel,    6,  {0x4D},       kAll,      Any, nullptr,        "Silvermont",      "Avoton"},
    {Intel,    6,  {0x5A},       kAll,      Any, nullptr,        nullptr,           "Moorefield"},
    {Intel,    6,  {0x4C},       kAll,      Any, nullptr,        "Airmont",         nullptr},
    {Intel,    6,  {0x5C},       kAll,      Any, nullptr,        "Goldmont",        "Apollo Lake"},
    {Intel,    6,  {0x5F},       kAll,      Any, nullptr,        "Goldmont",        "Denverton"},
    {Intel,    6,  {0x7A},       kAll,      Any, nullptr,        "Goldmont Plus",   "Gemini Lake"},
    {Intel,    6,  {0x86},       kAll,      Any, nullptr,        "Tremont",         nullptr},
    {Intel,    6,  {0x96},       kAll,      Any, nullptr,        "Tremont",         "Elkhart Lake"},
    {Intel,    6,  {0x9C},       kAll,      Any, nullptr,        "Tremont",         "Jasper Lake"},
    {Intel,    6,  {0x57},       kAll,      Any, nullptr,        "Knights Landing", "Knights Landing"},
    {Intel,    6,  {0x85},       kAll,      Any, nullptr,        "Knights Mill",    "Knights Mill"},
    // NetBurst: the Xeons of each model carry other names than the desktop parts
    {Intel,   15,  kAll,         kAll,      Any, "Xeon",         "NetBurst",        nullptr},
    {Intel,   15,  {0, 1},       kAll,      Any, nullptr,        "NetBurst",        "Willamette"},
    // Northwood's M0 stepping also made the Gallatin Extreme Edition
    {Intel,   15,  {2},          {5},       Any, nullptr,        "NetBurst",        nullptr},
    {Intel,   15,  {2},          kAll,      Any, nullptr,        "NetBurst",        "Northwood"},
    {Intel,   15,  {3},          kAll,      Any, nullptr,        "NetBurst",        "Prescott"},
    {Intel,   15,  {4},          kAll,      Any, "Pentium(R) D", "NetBurst",        "Smithfield"},
    {Intel,   15,  {4},          kAll,      Any, "Extreme Edition", "NetBurst",     nullptr},
    {Intel,   15,  {4},          kAll,      Any, nullptr,        "NetBurst",        "Prescott"},
    {Intel,   15,  {6},          kAll,      Any, "Pentium(R) D", "NetBurst",        "Presler"},
    {Intel,   15,  {6},          kAll,      Any, "Extreme Edition", "NetBurst",     "Presler"},
    {Intel,   15,  {6},          kAll,      Any, nullptr,        "NetBurst",        "Cedar Mill"},
    {Intel,   15,  kAll,         kAll,      Any, nullptr,        "NetBurst",        nullptr},

    {AMD,      4,  {3},          kAll,      Any, nullptr,        "Am486",           nullptr},
    {AMD,      4,  {7, 9},       kAll,      Any, nullptr,        "Am486",           nullptr},
    {AMD,      4,  {0xE, 0xF},   kAll,      Any, nullptr,        "Am5x86",          nullptr},
    {AMD,      5,  {0},          kAll,      Any, nullptr,        "K5",              "SSA/5"},
    {AMD,      5,  {1, 3},       kAll,      Any, nullptr,        "K5",              "5k86"},
    {AMD,      5,  {6},          kAll,      Any, nullptr,        "K6",              "K6"},
    {AMD,      5,  {7},          kAll,      Any, nullptr,        "K6",              "Little Foot"},
    {AMD,      5,  {8},          {0, 0xB},  Any, nullptr,        "K6",              "Chomper"},
    {AMD,      5,  {8},          {0xC, 0xF}, Any, nullptr,       "K6",              "Chomper Extended"},
    {AMD,      5,  {9},          kAll,      Any, nullptr,        "K6",              "Sharptooth"},
    {AMD,      5,  {0xD},        kAll,      Any, nullptr,        "K6",              nullptr},
    {AMD,      5,  {0xA},        kAll,      Any, nullptr,        "Geode",           "Geode LX"},
    {AMD,      6,  {1},          kAll,      Any, nullptr,        "K7",              "Argon"},
    {AMD,      6,  {2},          kAll,      Any, nullptr,        "K7",              "Pluto"},
    {AMD,      6,  {3},          kAll,      Any, nullptr,        "K7",              "Spitfire"},
    {AMD,      6,  {4},          kAll,      Any, nullptr,        "K7",              "Thunderbird"},
    {AMD,      6,  {6},          kAll,      Any, nullptr,        "K7",              "Palomino"},
    {AMD,      6,  {7},          kAll,      Any, nullptr,        "K7",              "Morgan"},
    {AMD,      6,  {8},          kAll,      Any, "Duron",        "K7",              "Applebred"},
    {AMD,      6,  {8},          kAll,      Any, nullptr,        "K7",              "Thoroughbred"},
    {AMD,      6,  {0xA},        kAll,      Any, nullptr,        "K7",              nullptr},
    {AMD,   0x0F,  kAll,         kAll,      Any, nullptr,        "K8",              nullptr},
    // Family 10h: one model for several products, told apart by the brand only
    {AMD,   0x10,  {2},          kAll,      Any, "Opteron(tm) Processor 23", "K10",  "Barcelona"},
    {AMD,   0x10,  {2},          kAll,      Any, "Opteron(tm) Processor 83", "K10",  "Barcelona"},
    {AMD,   0x10,  {2},          kAll,      Any, "Opteron(tm) Processor 13", "K10",  "Budapest"},
    {AMD,   0x10,  {2},          kAll,      Any, "Phenom(tm) 9", "K10",             "Agena"},
    {AMD,   0x10,  {2},          kAll,      Any, "Phenom(tm) 8", "K10",             "Toliman"},
    {AMD,   0x10,  {4},          kAll,      Any, "Opteron(tm) Processor 23", "K10",  "Shanghai"},
    {AMD,   0x10,  {4},          kAll,      Any, "Opteron(tm) Processor 83", "K10",  "Shanghai"},
    {AMD,   0x10,  {4},          kAll,      Any, "Opteron(tm) Processor 13", "K10",  "Suzuka"},
    {AMD,   0x10,  {4},          kAll,      Any, "Phenom(tm) II X4 9", "K10",       "Deneb"},
    {AMD,   0x10,  {4},          kAll,      Any, "Phenom(tm) II X3", "K10",         "Heka"},
    {AMD,   0x10,  {4},          kAll,      Any, "Phenom(tm) II X2", "K10",         "Callisto"},
    {AMD,   0x10,  {8},          kAll,      Any, "Opteron(tm) Processor 24", "K10",  "Istanbul"},
    {AMD,   0x10,  {8},          kAll,      Any, "Opteron(tm) Processor 84", "K10",  "Istanbul"},
    {AMD,   0x10,  {8},          kAll,      Any, "Opteron(tm) Processor 41", "K10",  "Lisbon"},
    {AMD,   0x10,  {9},          kAll,      Any, nullptr,        "K10",             "Magny-Cours"},
    {AMD,   0x10,  {0xA},        kAll,      Any, "Phenom(tm) II X6", "K10",         "Thuban"},
    {AMD,   0x10,  kAll,         kAll,      Any, nullptr,        "K10",             nullptr},
    {AMD,   0x12,  kAll,         kAll,      Any, nullptr,        "K10",             "Llano"},
    {AMD,   0x14,  kAll,         kAll,      Any, "AMD C-",       "Bobcat",          "Ontario"},
    {AMD,   0x14,  kAll,         kAll,      Any, "AMD E-",       "Bobcat",          "Zacate"},
    {AMD,   0x14,  kAll,         kAll,      Any, nullptr,        "Bobcat",          nullptr},
    {AMD,   0x15,  {1},          kAll,      Any, "FX",           "Bulldozer",       "Zambezi"},
    {AMD,   0x15,  {1},          kAll,      Any, nullptr,        "Bulldozer",       nullptr},
    {AMD,   0x15,  {2},          kAll,      Any, "FX",           "Piledriver",      "Vishera"},
    {AMD,   0x15,  {2},          kAll,      Any, nullptr,        "Piledriver",      nullptr},
    {AMD,   0x15,  {0x10},       kAll,      Any, nullptr,        "Piledriver",      "Trinity"},
    {AMD,   0x15,  {0x13},       kAll,      Any, nullptr,        "Piledriver",      "Richland"},
    {AMD,   0x15,  {0x10, 0x1F}, kAll,      Any, nullptr,        "Piledriver",      nullptr},
    {AMD,   0x15,  {0x30},       kAll,      Any, nullptr,        "Steamroller",     "Kaveri"},
    {AMD,   0x15,  {0x38},       kAll,      Any, nullptr,        "Steamroller",     "Godavari"},
    {AMD,   0x15,  {0x30, 0x3F}, kAll,      Any, nullptr,        "Steamroller",     nullptr},
    {AMD,   0x15,  {0x60},       kAll,      Any, nullptr,        "Excavator",       "Carrizo"},
    {AMD,   0x15,  {0x65},       kAll,      Any, nullptr,        "Excavator",       "Bristol Ridge"},
    {AMD,   0x15,  {0x60, 0x6F}, kAll,      Any, nullptr,        "Excavator",       nullptr},
    {AMD,   0x15,  {0x70, 0x7F}, kAll,      Any, nullptr,        "Excavator",       "Stoney Ridge"},
    {AMD,   0x16,  {0x00, 0x0F}, kAll,      Any, nullptr,        "Jaguar",          nullptr},
    {AMD,   0x16,  {0x30, 0x3F}, kAll,      Any, nullptr,        "Puma",            nullptr},
    {AMD,   0x17,  {1},          kAll,      Any, "EPYC 7",       "Zen",             "Naples"},
    {AMD,   0x17,  {1},          kAll,      Any, "Threadripper", "Zen",             "Whitehaven"},
    {AMD,   0x17,  {1},          kAll,      Any, "Ryzen",        "Zen",             "Summit Ridge"},
    {AMD,   0x17,  {1},          kAll,      Any, nullptr,        "Zen",             nullptr},
    {AMD,   0x17,  {8},          kAll,      Any, "Threadripper", "Zen+",            "Colfax"},
    {AMD,   0x17,  {8},          kAll,      Any, "Ryzen",        "Zen+",            "Pinnacle Ridge"},
    {AMD,   0x17,  {8},          kAll,      Any, nullptr,        "Zen+",            nullptr},
    {AMD,   0x17,  {0x11},       kAll,      Any, nullptr,        "Zen",             "Raven Ridge"},
    {AMD,   0x17,  {0x18},       kAll,      Any, nullptr,        "Zen+",            "Picasso"},
    {AMD,   0x17,  {0x20},       kAll,      Any, nullptr,        "Zen",             "Dali"},
    {AMD,   0x17,  {0x31},       kAll,      Any, "EPYC 7",       "Zen 2",           "Rome"},
    {AMD,   0x17,  {0x31},       kAll,      Any, "Threadripper", "Zen 2",           "Castle Peak"},
    {AMD,   0x17,  {0x31},       kAll,      Any, nullptr,        "Zen 2",           nullptr},
    {AMD,   0x17,  {0x60},       kAll,      Any, nullptr,        "Zen 2",           "Renoir"},
    {AMD,   0x17,  {0x68},       kAll,      Any, nullptr,        "Zen 2",           "Lucienne"},
    {AMD,   0x17,  {0x71},       kAll,      Any, nullptr,        "Zen 2",           "Matisse"},
    {AMD,   0x17,  {0x90},       kAll,      Any, nullptr,        "Zen 2",           "Van Gogh"},
    {AMD,   0x17,  {0xA0},       kAll,      Any, nullptr,        "Zen 2",           "Mendocino"},
    {AMD,   0x19,  {0x01},       kAll,      Any, "X ",           "Zen 3",           "Milan-X"},
    {AMD,   0x19,  {0x01},       kAll,      Any, nullptr,        "Zen 3",           "Milan"},
    {AMD,   0x19,  {0x08},       kAll,      Any, nullptr,        "Zen 3",           "Chagall"},
    {AMD,   0x19,  {0x21},       kAll,      Any, nullptr,        "Zen 3",           "Vermeer"},
    {AMD,   0x19,  {0x40},       kAll,      Any, nullptr,        "Zen 3+",          "Rembrandt"},
    {AMD,   0x19,  {0x44},       kAll,      Any, nullptr,        "Zen 3+",          "Rembrandt"},
    {AMD,   0x19,  {0x50},       kAll,      Any, nullptr,        "Zen 3",           "Cezanne"},
    {AMD,   0x19,  {0x11},       kAll,      Any, "X ",           "Zen 4",           "Genoa-X"},
    {AMD,   0x19,  {0x11},       kAll,      Any, nullptr,        "Zen 4",           "Genoa"},
    {AMD,   0x19,  {0x18},       kAll,      Any, nullptr,        "Zen 4",           "Storm Peak"},
    {AMD,   0x19,  {0x61},       kAll,      Any, "HX",           "Zen 4",           "Dragon Range"},
    {AMD,   0x19,  {0x61},       kAll,      Any, nullptr,        "Zen 4",           "Raphael"},
    {AMD,   0x19,  {0x74},       kAll,      Any, nullptr,        "Zen 4",           "Phoenix"},
    {AMD,   0x19,  {0x78},       kAll,      P,   nullptr,        "Zen 4",           "Phoenix 2"},
    {AMD,   0x19,  {0x78},       kAll,      E,   nullptr,        "Zen 4c",          "Phoenix 2"},
    {AMD,   0x19,  {0x78},       kAll,      Any, nullptr,        nullptr,           "Phoenix 2"},
    {AMD,   0x19,  {0xA0},       kAll,      Any, "EPYC 97",      "Zen 4c",          "Bergamo"},
    {AMD,   0x19,  {0xA0},       kAll,      Any, "EPYC 8",       "Zen 4c",          "Siena"},
    {AMD,   0x19,  {0xA0},       kAll,      Any, nullptr,        "Zen 4c",          nullptr},
    // Family 1Ah: heterogeneous parts say each core's type in 80000026 (APM vol. 3)
    {AMD,   0x1A,  {0x02},       kAll,      Any, nullptr,        "Zen 5",           "Turin"},
    {AMD,   0x1A,  {0x11},       kAll,      Any, nullptr,        "Zen 5c",          "Turin Dense"},
    {AMD,   0x1A,  {0x24},       kAll,      P,   nullptr,        "Zen 5",           "Strix Point"},
    {AMD,   0x1A,  {0x24},       kAll,      E,   nullptr,        "Zen 5c",          "Strix Point"},
    {AMD,   0x1A,  {0x24},       kAll,      Any, nullptr,        nullptr,           "Strix Point"},
    {AMD,   0x1A,  {0x44},       kAll,      Any, "HX",           "Zen 5",           "Fire Range"},
    {AMD,   0x1A,  {0x44},       kAll,      Any, nullptr,        "Zen 5",           "Granite Ridge"},
    {AMD,   0x1A,  {0x60},       kAll,      P,   nullptr,        "Zen 5",           "Krackan Point"},
    {AMD,   0x1A,  {0x60},       kAll,      E,   nullptr,        "Zen 5c",          "Krackan Point"},
    {AMD,   0x1A,  {0x60},       kAll,      Any, nullptr,        nullptr,           "Krackan Point"},
    {AMD,   0x1A,  {0x70},       kAll,      Any, nullptr,        "Zen 5",           "Strix Halo"},

    {Maker::Hygon,   0x18, {0},  kAll,      Any, nullptr,        "Zen",             "Dhyana"},

    // Centaur: WinChip (IDT), then VIA's C3, C7 and Nano cores
    {Maker::Centaur,  5,  {4},           kAll,      Any, nullptr, "WinChip",        "C6"},
    {Maker::Centaur,  5,  {8},           kAll,      Any, nullptr, "WinChip 2",      nullptr},
    {Maker::Centaur,  5,  {9},           kAll,      Any, nullptr, "WinChip 3",      nullptr},
    {Maker::Centaur,  6,  {6},           kAll,      Any, nullptr, "C3",             "Samuel"},
    {Maker::Centaur,  6,  {7},           {0, 7},    Any, nullptr, "C3",             "Samuel 2"},
    {Maker::Centaur,  6,  {7},           {8, 0xF},  Any, nullptr, "C3",             "Ezra"},
    {Maker::Centaur,  6,  {8},           kAll,      Any, nullptr, "C3",             "Ezra-T"},
    {Maker::Centaur,  6,  {9},           kAll,      Any, nullptr, "C3",             "Nehemiah"},
    {Maker::Centaur,  6,  {0xA},         kAll,      Any, nullptr, "C7",             "Esther"},
    {Maker::Centaur,  6,  {0xD},         kAll,      Any, nullptr, "C7",             "Esther"},
    // Zhaoxin, under either vendor id
    {Maker::Centaur,  7,  {0x1B},        kAll,      Any, nullptr, "WuDaoKou",       "WuDaoKou"},
    {Maker::Zhaoxin,  7,  {0x1B},        kAll,      Any, nullptr, "WuDaoKou",       "WuDaoKou"},
    {Maker::Centaur,  7,  {0x3B},        kAll,      Any, nullptr, "LuJiaZui",       "LuJiaZui"},
    {Maker::Zhaoxin,  7,  {0x3B},        kAll,      Any, nullptr, "LuJiaZui",       "LuJiaZui"},

    {Maker::Cyrix,    5,  {2},           kAll,      Any, nullptr, "6x86",           "M1"},
    {Maker::Cyrix,    5,  {4},           kAll,      Any, nullptr, "MediaGX",        "GXm"},
    {Maker::Cyrix,    6,  {0},           kAll,      Any, nullptr, "6x86MX",         "M2"},
    {Maker::NexGen,   5,  {0},           kAll,      Any, nullptr, "Nx586",          nullptr},
    {Maker::UMC,      4,  {1},           kAll,      Any, nullptr, "U5",             "U5D"},
    {Maker::UMC,      4,  {2},           kAll,      Any, nullptr, "U5",             "U5S"},
    {Maker::Rise,     5,  {0},           kAll,      Any, nullptr, "mP6",            "Kirin"},
    {Maker::Rise,     5,  {2},           kAll,      Any, nullptr, "mP6",            "Lynx"},
    {Maker::Transmeta, 5, kAll,          kAll,      Any, nullptr, "Crusoe",         nullptr},
    {Maker::Transmeta, 15, kAll,         kAll,      Any, nullptr, "Efficeon",       nullptr},
};
// clang-format on

Maker MakerOf(const ProcessorAnswers& processor) {
  // Fetched once, before the loop, and compared by content with each literal, so the match is
  // exact: no case folding, no trimming and no partial match.
  const std::string vendor = VendorIdOf(processor);
  for (const MakerRow& row : kMakers) {
    if (vendor == row.vendorId) return row.maker;
  }
  // Covers both an empty vendor id and one that is not in the table. The caller needs no special
  // case for it, since no design row has this maker.
  return Maker::Unknown;
}

}  // namespace

// Works on one logical processor at a time, so on a hybrid machine it has to be asked for each of
// them: two processors with the same family and model can get different microarchitectures if
// their core kinds differ. Everything the rows test is gathered first, and the table is then
// walked once.
CoreDesign IdentifyDesign(const ProcessorAnswers& processor) {
  const Maker maker = MakerOf(processor);
  // Supplies family, model and stepping together. They must be in the same full form as the
  // table's numbers, with the extended family and model already combined.
  const Signature signature = SignatureOf(processor);
  // Matters only for rows marked P or E. For the other rows the value is never looked at, so a
  // processor that reports no particular kind is still named by them.
  const CoreKind kind = KindOf(processor);
  // May well be empty, as old processors have no brand string. Searching an empty string for a
  // row's text finds nothing, so such a processor skips the rows that ask for a brand and can
  // still reach the closing row of its model.
  const std::string brand = BrandStringOf(processor);
  // A plain walk in table order, which is what makes the first fitting row win. An Intel family 15
  // model 2 processor branded "Xeon" stops at the NetBurst row without a codename; were that row
  // lower down, the processor would be called Northwood.
  for (const DesignRow& row : kDesigns) {
    // All conditions must hold, and they are evaluated from left to right. The number comparisons
    // rule out nearly all rows before the text search is reached. The nullptr test has to stay in
    // front of the find call, because std::string::find must not be given a null pointer.
    if (row.maker == maker && row.family == signature.family && row.models.Holds(signature.model) &&
        row.steppings.Holds(signature.stepping) &&
        (row.kind == CoreKind::General || row.kind == kind) &&
        (row.brand == nullptr || brand.find(row.brand) != std::string::npos)) {
      // Starts from the default values, so a name the chosen row does not know stays as it is in
      // the empty result.
      CoreDesign design;
      // The two names are tested separately because either can be missing without the other. A
      // nullptr is skipped and not assigned, which keeps "unknown" apart from a name.
      if (row.microarchitecture) design.microarchitecture = row.microarchitecture;
      if (row.codename) design.codename = row.codename;
      // Ends the search even if the row left a name open. Later rows are not used to fill the gap:
      // a Xeon of Intel family 15 keeps no codename although a later row for its model may offer
      // one.
      return design;
    }
  }
  // Reached for an unknown maker and also for a known one whose family or model has no row. Some
  // families end with a row for all models, such as AMD 0x10, but Intel family 6 and AMD 0x17 do
  // not, so a model missing there gives no names at all, not even a microarchitecture, until a row
  // is added.
  return {};
}

}  // namespace quarzel
