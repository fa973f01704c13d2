// Another machine without a screen to show message boxes on: every question
// goes to that machine, but message boxes are kept instead of shown, so that
// the report tool can tell when start-up ended in an error box.
#pragma once

#include <vector>

#include "platform/ForwardingMachine.h"
#include "platform/SimulatedMachine.h"  // ShownMessageBox

namespace quarzel {

class HeadlessMachine : public ForwardingMachine {
 public:
  explicit HeadlessMachine(Machine& inner) : ForwardingMachine(inner) {}

  // Every message box asked for, in order. None is answered: each returns 0,
  // as a box that could not be shown.
  const std::vector<ShownMessageBox>& MessageBoxes() const { return boxes_; }

  int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type) override {
    boxes_.push_back({text, caption, type});
    return 0;
  }

 private:
  std::vector<ShownMessageBox> boxes_;
};

}  // namespace quarzel
