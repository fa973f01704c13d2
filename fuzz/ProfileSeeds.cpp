// Writes the profile fuzzer's seed corpus: one input for each recorded
// machine of the sectioned layout. Usage: fuzz_profile_seeds RECORDING... OUTPUT-FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fuzz/FuzzedMachine.h"
#include "platform/CpuidRecording.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RECORDING... OUTPUT-FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[argc - 1];
  for (int i = 1; i < argc - 1; ++i) {
    const quarzel::MachineAnswers machine =
        quarzel::ReadCpuidRecording(argv[i]).value_or(quarzel::MachineAnswers{});
    const std::string input = quarzel::fuzz::EncodeMachine(machine);
    // The harness must read back as many processors as were recorded.
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    if (machine.empty() ||
        quarzel::fuzz::DecodeMachine(bytes, input.size()).size() != machine.size()) {
      std::fprintf(stderr, "%s: %s does not read back as recorded\n", argv[0], argv[i]);
      return 1;
    }
    const std::filesystem::path name = std::filesystem::path(argv[i]).stem();
    std::ofstream out(folder / name, std::ios::binary);
    out << input;
    if (!out.flush()) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], (folder / name).c_str());
      return 1;
    }
  }
  return 0;
}
