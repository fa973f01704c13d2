// Another machine on virtual clocks: the time-stamp counter runs at a given
// rate, the tick count advances in whole milliseconds and every clock read
// costs a quarter of a millisecond of virtual time (some 32,000 reads for
// the 8 virtual seconds of a start-up), so the measurements of start-up
// cost no real time and give the same figures on every run (a rate in whole
// kHz, as the window shows it, is measured back exactly). Priorities and
// message boxes stay virtual too: nothing of the other machine is changed
// and nothing is shown on it. Every other question goes to that machine.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/ForwardingMachine.h"
#include "platform/SimulatedMachine.h"

namespace quarzel {

class VirtualClockMachine : public ForwardingMachine {
 public:
  // `processor` holds the clocks (and, for a subclass, the processor).
  VirtualClockMachine(Machine& inner, uint64_t timeStampHz,
                      SimulatedMachine processor = SimulatedMachine())
      : ForwardingMachine(inner), processor_(std::move(processor)) {
    processor_.timeStampHz = timeStampHz;
    processor_.readCostNs = 250'000;
    processor_.tickPeriodMs = 1;
  }

  uint64_t ReadTimeStampCounter() override { return processor_.ReadTimeStampCounter(); }
  uint32_t TickCount() override { return processor_.TickCount(); }
  int64_t PerformanceFrequency() override { return processor_.PerformanceFrequency(); }
  int64_t PerformanceCounter() override { return processor_.PerformanceCounter(); }
  uint32_t GetPriorityClass() override { return processor_.GetPriorityClass(); }
  bool SetPriorityClass(uint32_t value) override { return processor_.SetPriorityClass(value); }
  int32_t GetThreadPriority() override { return processor_.GetThreadPriority(); }
  bool SetThreadPriority(int32_t value) override { return processor_.SetThreadPriority(value); }
  int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type) override {
    return processor_.ShowMessageBox(text, caption, type);
  }

 protected:
  SimulatedMachine processor_;
};

}  // namespace quarzel
