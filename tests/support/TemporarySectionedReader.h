// TEMPORARY, until the project's recording reader reads the sectioned layout
// of tests/fixtures/cpuid-modern/: the answers of one logical processor (one
// section; the whole file where it has none) of a recording, subleaves
// marked "[SL NN]" included. Replace its callers by the real reader when
// that lands.
#pragma once

#include <string>

#include "platform/CpuidAnswers.h"
#include "support/Fixtures.h"
#include "support/SectionedRecording.h"

namespace quarzel::test {

inline ProcessorAnswers TemporaryProcessorOf(const std::string& relative, int section = 0) {
  const MachineAnswers machine = ReadSectionedRecording(FixturePath(relative));
  const bool found = section >= 0 && static_cast<size_t>(section) < machine.size() &&
                     !machine[section].answers.empty();
  EXPECT_TRUE(found) << relative << " section " << section;
  return found ? machine[section] : ProcessorAnswers{};
}

}  // namespace quarzel::test
