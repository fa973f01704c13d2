// Helpers shared by the tests: recorded processors and small synthetic ones.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include "platform/CpuidRecording.h"
#include "platform/ReportFile.h"
#include "platform/SimulatedMachine.h"

namespace quarzel::test {

inline std::string FixturePath(const std::string& relative) {
  return std::string(QUARZEL_FIXTURES) + "/" + relative;
}

// One logical processor, number 0, answering `leaves` as their subleaf 0.
inline MachineAnswers OneProcessor(const std::map<uint32_t, CpuidAnswer>& leaves) {
  MachineAnswers processors(1);
  for (const auto& [leaf, answer] : leaves)
    processors[0].answers.emplace(CpuidQuestion{leaf}, answer);
  return processors;
}

// A simulated machine answering as the recorded processor tests/fixtures/cpuid/<name>.
inline SimulatedMachine RecordedProcessor(const std::string& name) {
  CpuidRecording leaves = ReadCpuidRecording(FixturePath("cpuid/" + name));
  return leaves ? SimulatedMachine(*leaves) : SimulatedMachine();
}

// Register values spelling the 12-byte vendor id at `vendor` (NUL bytes
// included): EBX, EDX, ECX.
inline CpuidAnswer VendorLeaf(uint32_t maxLevel, const char* vendor) {
  auto word = [&](int at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(vendor[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(vendor[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(vendor[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(vendor[at + 3])) << 24;
  };
  return {maxLevel, word(0), word(8), word(4)};
}

// A new, empty directory below the system's temporary one, named `prefix`
// and a random suffix; an empty path when none could be made.
inline std::filesystem::path NewTemporaryDirectory(const std::string& prefix) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(dir, error)) return dir;
  }
  ADD_FAILURE() << "no temporary directory could be made";
  return {};
}

// A file's bytes; empty when it cannot be read.
inline std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes or overwrites the file `path` holding `bytes`.
inline void Put(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names of what a folder holds, to compare what a step left there.
inline std::set<std::string> NamesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The system's own words for a file that does not exist: errno's ENOENT and
// Windows' ERROR_FILE_NOT_FOUND are both 2.
inline std::string NoSuchFileWords() { return EInOutError(2).what(); }

// True when the tests run under an emulator whose processor is not this
// machine's (the 32-bit build under qemu-i386).
inline bool Emulated() { return std::getenv("QUARZEL_EMULATED") != nullptr; }

}  // namespace quarzel::test
