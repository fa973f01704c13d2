// Codename, stepping name and Intel L2 hint by vendor id and signature.
#pragma once

#include <cstdint>
#include <string>

namespace quarzel {

// Decimal family then decimal model ("56", "513"); set by every GetCodename.
extern std::string FamilyModelKey;
// Decimal family, model and stepping ("686"); set by both lookups.
extern std::string SignatureKey;
// The stepping read by the last lookup.
extern int32_t CurrentStepping;

std::string GetCodename();
std::string GetSteppingName();
// 512, 256 or 0 KB.
int32_t GetIntelL2Size();

}  // namespace quarzel
