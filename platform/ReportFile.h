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
// is one ("info.txt: Permission denied"). When the temporary file of a write
// could not be removed after the failure, it is named too, with the reason
// ("...; its temporary file ./.info.txt.x4Rt0q stays: Operation not
// permitted"), so that the user can find it.
// What a failure left where, when the report is at the name all the same
// (Written()):
//  - kReplacedStays: the report replaced the name, but the file it replaced
//    could not be removed from the temporary name it was exchanged to
//    ("info.txt: written, but what it replaced stays at ./.info.txt.x4Rt0q:
//    Operation not permitted");
//  - kNotPutBack: what the name held was not a regular file, and it could
//    not be exchanged back ("info.txt: not a regular file; it could not be
//    put back and stays at ./.info.txt.x4Rt0q, the report in its place:
//    Operation not permitted").
enum class Aftermath { kReplacedStays, kNotPutBack };

class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(int errorCode);
  EInOutError(const std::string& name, int errorCode);
  // `error`, and the temporary file that stays behind it.
  EInOutError(const EInOutError& error, const std::string& leftBehind, int removalError);
  // The report at `name`, and what it displaced at `leftBehind`, for the
  // system's reason `error`.
  EInOutError(const std::string& name, Aftermath aftermath, const std::string& leftBehind,
              int error);
  // The report is at the name, though not all went as it should.
  bool Written() const { return written_; }
  int ErrorCode() const { return errorCode_; }
  const std::string& Name() const { return name_; }
  // The description alone.
  const std::string& Words() const { return words_; }
  // The temporary file that could not be removed ("" when none stays), and
  // the system's words for why.
  const std::string& LeftBehind() const { return leftBehind_; }
  const std::string& LeftBehindWords() const { return leftBehindWords_; }

 private:
  std::string name_;
  std::string words_;
  int errorCode_;
  std::string leftBehind_;
  std::string leftBehindWords_;
  bool written_ = false;
};

// Writes `bytes` to a new file beside `name` and moves it to `name` in one
// step once it is complete, flushed to the disk and closed. Only a regular
// file, a link, or nothing is replaced, and a link itself, never written
// through:
//  - Before writing, `name` is looked at as `sed -i` does. A regular file
//    without any write permission bit is refused (EACCES, ERROR_ACCESS_DENIED)
//    for root and administrators too, and so is one the writer may not write.
//    A link is judged as the link it is: whatever it names may be read-only
//    or out of reach, only a link to a folder, a device, a pipe or a socket
//    is refused, as it is plainly a mistake. Whatever else sits at the name
//    (a folder, a device, a pipe, a socket) is refused with kNotARegularFile.
//  - At the moment of replacing, what the name holds then is checked again:
//    on Linux by the rename itself (the report's file is exchanged with what
//    is at the name, and exchanged back when that turns out to be neither a
//    regular file nor a link), so nothing put there since is ever replaced.
//    Where the file system cannot exchange names, and on Windows, the name
//    is looked at once more just before a plain rename: what is put there in
//    the microseconds between the two is replaced.
// A replaced regular file keeps its permissions but setuid and setgid, and,
// where the writer may give them (root), its owner and group; a link or
// nothing gives way to a file of the writer's with the permissions a new file
// gets. Whatever fails, and when the program is ended by a signal (any whose
// default is to end it) or, on Windows, by Ctrl+C or a closed console, what
// sits at `name` is left as it was and no temporary file stays behind; one
// that cannot be removed is named in the error. A write beyond the file-size
// limit (SIGXFSZ on Linux) fails as the write error it is, EFBIG.
// Raises EInOutError naming `name`.
void WriteReportFile(const std::string& name, const std::string& bytes);

// For tests. Called with the temporary file's path once it is complete, just
// before the name is checked again and replaced: a test stops the program
// there, or puts something else at the name. Nothing else sets it.
using BeforeReplaceHook = void (*)(const std::string& temporaryPath);
void SetBeforeReplaceHook(BeforeReplaceHook hook);

// For tests (Linux). Called on the writer's thread once the report's file has
// been exchanged with what the name held, with the temporary name that now
// holds that, before it is looked at: a test delivers a signal to another
// thread there, or makes what came out impossible to remove or put back.
void SetAfterExchangeHook(BeforeReplaceHook hook);

// For tests: replace as on a file system that cannot exchange names (Linux;
// nothing changes on Windows). Nothing else sets it.
void SetPlainRenameOnly(bool plainRenameOnly);

}  // namespace quarzel
