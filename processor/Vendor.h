// Vendor identification: the twelve-character vendor id of leaf 0, the vendor
// kind the rest of the library branches on, and the vendors the library knows.
#pragma once

#include <cstdint>
#include <string>

#include "platform/CpuidAnswers.h"  // RegisterToText, VendorIdText

namespace quarzel {

// The numbers are part of the library's interface.
enum TCpuVendorKind : int32_t {
  vkUnknown = 0,
  vkIntel = 1,
  vkAMD = 2,
  vkCyrix = 3,
  vkIDT = 4,
  vkNexGen = 5,
  vkUMC = 6,
  vkRise = 7,
};

// The vendor ids of leaf 0 that name the kinds above, twelve characters each.
inline constexpr char kIntelVendorId[] = "GenuineIntel";
inline constexpr char kAMDVendorId[] = "AuthenticAMD";
inline constexpr char kCyrixVendorId[] = "CyrixInstead";
inline constexpr char kIDTVendorId[] = "CentaurHauls";
inline constexpr char kNexGenVendorId[] = "NexGenDriven";
// The letters UMC and a blank, three times: the last blank belongs to the id.
inline constexpr char kUMCVendorId[] = "UMC UMC UMC ";
inline constexpr char kRiseVendorId[] = "RiseRiseRise";

// A vendor the library knows: the kind, the vendor id of leaf 0 that names it
// (null for vkUnknown, which no id names) and the short name the full
// processor name begins with, ending in one blank.
struct KnownVendor {
  TCpuVendorKind kind;
  const char* vendorId;
  const char* shortName;
};

// The row of this kind; a kind no vendor id names gets vkUnknown's row.
const KnownVendor& VendorOf(TCpuVendorKind kind);

// The vendor id of leaf 0 (EBX, EDX, ECX), or "Unknown" without CPUID.
std::string GetVendorID();
// The kind the vendor id names; vkUnknown for any other id and without CPUID.
TCpuVendorKind CpuVendor();

}  // namespace quarzel
