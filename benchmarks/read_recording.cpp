// Reads one recording as --replay does, and says what it held and how long
// the reading took; benchmarks/recording.sh measures its peak memory.
#include <chrono>
#include <cstdio>
#include <exception>

#include "platform/CpuidRecording.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s RECORDING\n", argv[0]);
    return 2;
  }
  try {
    const auto start = std::chrono::steady_clock::now();
    const quarzel::CpuidRecording recording = quarzel::ReadCpuidRecording(argv[1]);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    size_t answers = 0;
    if (recording) {
      for (const quarzel::ProcessorAnswers& processor : *recording) {
        answers += processor.answers.size();
      }
    }
    std::printf("%zu logical processors, %zu answers, read in %.1f ms\n",
                recording ? recording->size() : 0, answers, took.count());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
