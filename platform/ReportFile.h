// Writing the report file without ever leaving a half-written one behind.
#pragma once

#include <stdexcept>
#include <string>

namespace quarzel {

// A failed step of reading or writing a file; the text is the system's own
// description of the error.
class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(int errorCode);
  int ErrorCode() const { return errorCode_; }

 private:
  int errorCode_;
};

// Writes `bytes` to a new file beside `name` and renames it to `name` once it
// is complete and closed. Whatever sits at `name` (an earlier report, or a
// symbolic link planted there) is replaced, never written through, and is
// left as it was when any step fails; no temporary file stays behind.
// Raises EInOutError.
void WriteReportFile(const std::string& name, const std::string& bytes);

}  // namespace quarzel
