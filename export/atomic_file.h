// A file that is written under a temporary name in its target's folder and renamed over the
// target only when it is complete: a write that fails half way leaves an existing file as it
// was and no partial file behind. A link is followed; a target that is not a regular file
// (a device, a pipe) is written in place.
#pragma once

#include <cstdio>
#include <string>

namespace axo {

class AtomicFile {
 public:
  // Creates the temporary file; IsOpen() tells whether that worked, OpenError() why not.
  explicit AtomicFile(std::string path);
  ~AtomicFile();  // removes the temporary file unless Commit succeeded
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool IsOpen() const { return stream_ != nullptr; }
  std::FILE* Stream() const { return stream_; }
  const std::string& Path() const { return path_; }
  // The errno of a failed open, 0 when it opened.
  int OpenError() const { return openError_; }

  // Closes the stream and renames the file over the target. Returns 0, or the errno of the
  // step that failed (a write error seen by the stream counts, with EIO when it left none);
  // the target is then untouched.
  int Commit();

 private:
  std::string path_;
  std::string target_;     // the file that the temporary one replaces
  std::string temporary_;  // "" when written in place or gone
  std::FILE* stream_ = nullptr;
  int openError_ = 0;
};

}  // namespace axo
