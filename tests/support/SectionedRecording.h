// TEMPORARY, until the project's reader of recordings reads every logical
// processor: a recorded machine in the sectioned layout of
// tests/fixtures/cpuid-modern/ (a section per logical processor, subleaves
// marked "[SL NN]") as MachineAnswers; an unreadable file or one without a
// section reads as no processor.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/CpuidAnswers.h"

namespace quarzel::test {

inline MachineAnswers ReadSectionedRecording(const std::string& path) {
  MachineAnswers machine;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.find("Logical CPU #") != std::string::npos) {
      machine.push_back({static_cast<uint32_t>(machine.size()), {}});
      continue;
    }
    CpuidQuestion question;
    CpuidAnswer a;
    if (machine.empty() || std::sscanf(line.c_str(), "CPUID %x: %x-%x-%x-%x", &question.leaf,
                                       &a.EAX, &a.EBX, &a.ECX, &a.EDX) != 5) {
      continue;
    }
    if (const auto marker = line.find("[SL "); marker != std::string::npos) {
      question.subleaf = std::stoul(line.substr(marker + 4), nullptr, 16);
    }
    machine.back().answers.emplace(question, a);  // the first answer wins
  }
  return machine;
}

}  // namespace quarzel::test
