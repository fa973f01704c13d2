// Writing the report file without ever leaving a half-written one behind.
// Each host's folder (platform/linux, platform/windows) defines it with the
// file system calls of its own.
#pragma once

#include <stdexcept>
#include <string>

namespace quarzel {

// The error code of a refusal to replace what is not a regular file (a
// folder, a device, a pipe, a socket): no system error says that.
constexpr int kNotARegularFile = -1;

// The system's own description of one of its error codes (errno's on Linux,
// GetLastError's on Windows). Each host's folder defines it.
std::string SystemErrorWords(int errorCode);

// The words for a file step's error code: the system's own, or for
// kNotARegularFile "not a regular file".
std::string FileErrorWords(int errorCode);

// A failed step of reading or writing a file: the system's own error code and
// its own description of the error, after the name the user gave when there
// is one ("info.txt: Permission denied").
class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(int errorCode);
  EInOutError(const std::string& name, int errorCode);
  int ErrorCode() const { return errorCode_; }
  const std::string& Name() const { return name_; }
  // The description alone.
  const std::string& Words() const { return words_; }

 private:
  std::string name_;
  std::string words_;
  int errorCode_;
};

// Writes `bytes` to a new file beside `name` and moves it to `name` in one
// step once it is complete, flushed to the disk and closed. `name` is looked
// at through any links to what it finally names: only a regular file (or
// nothing) is replaced, a read-only one never; a folder, a device, a pipe or a
// socket is refused with kNotARegularFile. A link at `name` is replaced itself,
// never written through. A replaced file keeps its permissions but setuid and
// setgid. Whatever fails, and when the program is interrupted (SIGINT,
// SIGTERM, SIGHUP; Ctrl+C or a closed console on Windows), what sits at
// `name` is left as it was and no temporary file stays behind.
// Raises EInOutError naming `name`.
void WriteReportFile(const std::string& name, const std::string& bytes);

// Called with the temporary file's path once it is complete, just before it
// replaces the name: a test stops the program there. Nothing else sets it.
using BeforeReplaceHook = void (*)(const std::string& temporaryPath);
void SetBeforeReplaceHook(BeforeReplaceHook hook);

}  // namespace quarzel
