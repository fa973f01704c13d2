// TEMPORARY, until the project's reader of recordings reads every logical
// processor: the recorded machines of tests/fixtures/cpuid-modern/ (a section
// per logical processor, subleaves marked "[SL NN]") and of
// tests/fixtures/cpuid/ (one processor) as MachineAnswers.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/CpuidAnswers.h"
#include "platform/CpuidRecording.h"
#include "support/Fixtures.h"

namespace quarzel::test {

inline MachineAnswers ModernRecording(const std::string& name) {
  MachineAnswers machine;
  std::ifstream in(FixturePath("cpuid-modern/" + name));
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
  if (machine.empty()) ADD_FAILURE() << "no processor in " << name;
  return machine;
}

inline MachineAnswers OlderRecording(const std::string& name) {
  ProcessorAnswers processor;
  const CpuidRecording leaves = ReadCpuidRecording(FixturePath("cpuid/" + name));
  for (const auto& [leaf, answer] : leaves.value_or(std::map<uint32_t, CpuidAnswer>{})) {
    processor.answers.emplace(CpuidQuestion{leaf, 0}, answer);
  }
  return {processor};
}

}  // namespace quarzel::test
