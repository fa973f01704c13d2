// Writes the start-up fuzzer's seed corpus: one input for each recorded
// processor. Usage: fuzz_startup_seeds RECORDING... OUTPUT-FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fuzz/FuzzedProcessor.h"

// Each recording is encoded, decoded again and compared before its seed is written, so a mismatch
// leaves no seed for it; the first failure ends the run, and seeds already written stay.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RECORDING... OUTPUT-FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[argc - 1];
  try {
    for (int i = 1; i < argc - 1; ++i) {
      const quarzel::CpuidRecording recording = quarzel::ReadCpuidRecording(argv[i]);
      const std::string input = quarzel::fuzz::EncodeRecording(recording);
      // The harness must read back the processor that was recorded.
      const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
      const quarzel::fuzz::FuzzedProcessor read =
          quarzel::fuzz::DecodeProcessor(bytes, input.size());
      std::map<uint32_t, quarzel::CpuidAnswer> reachable;
      // Only the first logical processor counts. A recording without answers is nullopt, so the
      // decoded processor must then have no leaves.
      for (const auto& [question, answer] :
           recording ? recording->front().answers : quarzel::ProcessorAnswers().answers) {
        // The decoded leaves are keyed by leaf alone, so an answer for leaf 4, subleaf 1 is left
        // out of the comparison.
        if (question.subleaf == 0 && quarzel::fuzz::SelectorReaches(question.leaf)) {
          reachable.emplace(question.leaf, answer);
        }
      }
      if (read.leaves != reachable) {
        std::fprintf(stderr, "%s: %s does not read back as recorded\n", argv[0], argv[i]);
        return 1;
      }
      // a/x.txt gives the seed x, so recordings need different stems or the later one replaces the
      // earlier.
      const std::filesystem::path seed = folder / std::filesystem::path(argv[i]).stem();
      std::ofstream(seed, std::ios::binary)
          .write(input.data(), static_cast<std::streamsize>(input.size()));
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
