// A recording's file on the host's file system. Each host's folder
// (platform/linux, platform/windows) defines it with its own calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarzel {

class RecordingFile {
 public:
  // Opens `path` for reading when it is a regular file (through any links),
  // and only then: it is looked at first, so that a folder, a device, a pipe
  // or a socket is refused without ever being opened (a device's open has
  // effects of its own, a pipe's releases a writer waiting on it). What is
  // read is what was looked at: on Linux the same file is reopened through
  // /proc, or without /proc checked to be the same (device and inode).
  // Throws RecordingError.
  explicit RecordingFile(const std::string& path);
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // Up to `size` bytes into `into`; 0 at the end of the file. Throws
  // RecordingError.
  size_t Read(char* into, size_t size);

 private:
  std::string path_;
  intptr_t handle_;
};

}  // namespace quarzel
