// TEMPORARY, until the project's recording reader reads the sectioned layout
// of tests/fixtures/cpuid-modern/: the answers of one logical processor (one
// section; the whole file where it has none) of a recording, subleaves
// marked "[SL NN]" included. Replace its callers by the real reader when
// that lands.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/CpuidAnswers.h"
#include "support/Fixtures.h"

namespace quarzel::test {

inline ProcessorAnswers TemporaryProcessorOf(const std::string& relative, int section = 0) {
  ProcessorAnswers processor;
  std::ifstream in(FixturePath(relative));
  int current = 0;
  bool sectioned = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("------[", 0) == 0) {
      current += sectioned ? 1 : 0;
      sectioned = true;
      continue;
    }
    CpuidQuestion question;
    CpuidAnswer answer;
    if (current != section ||
        std::sscanf(line.c_str(), "CPUID %x: %x-%x-%x-%x", &question.leaf, &answer.EAX, &answer.EBX,
                    &answer.ECX, &answer.EDX) != 5) {
      continue;
    }
    const size_t marker = line.find("[SL ");
    if (marker != std::string::npos)
      question.subleaf = std::stoul(line.substr(marker + 4), nullptr, 16);
    processor.answers.emplace(question, answer);
  }
  EXPECT_FALSE(processor.answers.empty()) << relative << " section " << section;
  return processor;
}

}  // namespace quarzel::test
