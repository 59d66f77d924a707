// A file that is written under a short temporary name in its target's folder and renamed over
// the target only when it is complete and on disk: a write that fails half way, or a run that
// is interrupted, leaves an existing file as it was and no partial file behind. Otherwise it
// behaves as a plain write: links are followed (a dangling one creates the file it names), a
// file that may not be written is refused with the same error, a replaced file keeps its
// permissions and a new one gets what the umask gives. A target that is not a regular file (a
// device, a pipe), or a writable file in a folder that takes no new names, is written in place.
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

  // Closes the stream, syncs the file and renames it over the target. Returns 0, or the errno
  // of the step that failed (a write error seen by the stream counts, with EIO when it left
  // none); the target is then untouched.
  int Commit();

 private:
  void OpenInPlace(const std::string& target);
  void Discard();

  std::string path_;
  std::string name_;         // the target's name in its folder
  char temporary_[16] = {};  // the temporary file's name there
  int folder_ = -1;          // the target's folder while a temporary file exists
  int slot_ = -1;            // where the temporary file is known to the signal handler
  std::FILE* stream_ = nullptr;
  int openError_ = 0;
};

// Makes SIGINT, SIGTERM and SIGHUP remove every AtomicFile's temporary file before the signal
// ends the process as it would have (a signal that is ignored stays ignored). Call it once,
// early in main.
void RemoveTemporaryFilesOnSignals();

}  // namespace axo
