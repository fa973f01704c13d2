// The report writer's test hooks, installed for a scope: a test that stops
// early (a failed assertion) leaves none behind pointing at its dead locals.
#pragma once

#include "platform/ReportFile.h"

namespace quarzel::test {

class ReplaceHook {
 public:
  using Setter = void (*)(BeforeReplaceHook);
  // `set` is SetBeforeReplaceHook or SetAfterExchangeHook.
  ReplaceHook(Setter set, BeforeReplaceHook hook) : set_(set) { set_(hook); }
  ~ReplaceHook() { set_(nullptr); }
  ReplaceHook(const ReplaceHook&) = delete;
  ReplaceHook& operator=(const ReplaceHook&) = delete;

 private:
  Setter set_;
};

}  // namespace quarzel::test
