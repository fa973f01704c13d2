// A recording's file on the host's file system. Each host's folder
// (platform/linux, platform/windows) defines it with its own calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarzel {

class RecordingFile {
 public:
  // Opens `path` for reading, without waiting for a writer (a pipe put at the
  // name does not block), and then refuses what it opened unless it is a
  // regular file: what is checked is what is read. Throws RecordingError.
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
