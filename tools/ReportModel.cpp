/*
 * Gives the report's writers their shared words for cache types, core kinds and x86-64 levels, and
 * takes the stepping out of a signature.
 */
#include "tools/ReportModel.h"

namespace quarzel {

std::optional<int32_t> WindowFacts::Stepping() const {
  if (signature == 0) return std::nullopt;
  // The low four bits: signature 0x673 gives stepping 3.
  return static_cast<int32_t>(signature & 0xF);
}

const char* CacheTypeName(CacheType type) {
  switch (type) {
    case CacheType::Data:
      return "data";
    case CacheType::Instruction:
      return "instruction";
    case CacheType::Unified:
      break;
  }
  return "unified";
}

const char* CoreKindName(CoreTypeFacts::Kind kind) {
  switch (kind) {
    case CoreTypeFacts::Kind::Performance:
      return "performance";
    case CoreTypeFacts::Kind::Efficiency:
      return "efficiency";
    case CoreTypeFacts::Kind::General:
      break;
  }
  return "general";
}

// Level 3 gives "x86-64-v3"; the range is not checked here.
std::string LevelName(int level) { return "x86-64-v" + std::to_string(level); }

}  // namespace quarzel
