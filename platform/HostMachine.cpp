// What the host machine does the same on every operating system: it hands
// message boxes to the toolkit that shows them, and keeps what the toolkit
// tells of its display.
#include "platform/HostMachine.h"

#include <cstdio>

namespace quarzel {

HostMachine& TheHost() {
  static HostMachine host;
  return host;
}

Machine& TheHostMachine() { return TheHost(); }

void HostMachine::SetMessageBoxPresenter(MessageBoxPresenter presenter) {
  presenter_ = std::move(presenter);
}

void HostMachine::SetDisplayFacts(std::optional<DisplayFacts> facts) { display_ = facts; }

int HostMachine::ShowMessageBox(const std::string& text, const std::string& caption,
                                uint32_t type) {
  if (presenter_) return presenter_(text, caption, type);
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  return 0;
}

}  // namespace quarzel
