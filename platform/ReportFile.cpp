// The error of a file step, the same on every host: only the system's own
// words for its codes differ, and each host gives those.
#include "platform/ReportFile.h"

namespace quarzel {

std::string FileErrorWords(int errorCode) {
  return errorCode == kNotARegularFile ? "not a regular file" : SystemErrorWords(errorCode);
}

EInOutError::EInOutError(int errorCode) : EInOutError("", errorCode) {}

EInOutError::EInOutError(const std::string& name, int errorCode)
    : std::runtime_error(name.empty() ? FileErrorWords(errorCode)
                                      : name + ": " + FileErrorWords(errorCode)),
      name_(name),
      words_(FileErrorWords(errorCode)),
      errorCode_(errorCode) {}

}  // namespace quarzel
