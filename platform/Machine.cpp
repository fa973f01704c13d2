/*
 * Holds the pointer that decides which machine CurrentMachine returns, the host while it is null,
 * and the case-blind ordering of registry names; ScopedMachine guards save and restore that
 * pointer, so they must end in reverse order of creation.
 */
#include "platform/Machine.h"

#include <cctype>

#include "platform/Host.h"

namespace quarzel {

namespace {

Machine* installed = nullptr;

int CompareIgnoringCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // tolower is undefined for negative values other than EOF, hence the cast.
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // The common part matched, so the shorter sorts first: "ab" before "ABC".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
  return CompareIgnoringCase(a, b) < 0;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return CompareIgnoringCase(a, b) == 0;
}

Machine& CurrentMachine() { return installed ? *installed : TheHostMachine(); }

ScopedMachine::ScopedMachine(Machine& machine) : previous_(installed) { installed = &machine; }

ScopedMachine::~ScopedMachine() { installed = previous_; }

}  // namespace quarzel
