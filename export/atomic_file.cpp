#include "export/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace axo {
namespace {

// The permissions a plain fopen would give a new file: 0666 less the process's umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  // A link is followed, so that the file it points to is replaced and the link stays.
  std::string target = path_;
  if (char* resolved = ::realpath(path_.c_str(), nullptr)) {
    target = resolved;
    std::free(resolved);
  }
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or a pipe (/dev/stdout, a FIFO) cannot be replaced: it is written in place.
    stream_ = std::fopen(target.c_str(), "wb");
    if (stream_ == nullptr) openError_ = errno;
    return;
  }
  // mkstemp picks a name no one else uses, in the target's own folder so that rename is atomic.
  const std::string pattern = target + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    openError_ = errno;
    return;
  }
  temporary_ = name.data();
  target_ = target;
  // An existing target keeps its permissions; a new one gets those that fopen would give.
  ::fchmod(fd, exists ? (existing.st_mode & 07777) : NewFileMode());
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    openError_ = errno;
    ::close(fd);
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

AtomicFile::~AtomicFile() {
  if (stream_ != nullptr) std::fclose(stream_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

int AtomicFile::Commit() {
  if (stream_ == nullptr) return openError_ != 0 ? openError_ : EBADF;
  errno = 0;
  const bool flushed = std::fflush(stream_) == 0;
  int error = errno;
  const bool streamFailed = std::ferror(stream_) != 0;
  errno = 0;
  const bool closed = std::fclose(stream_) == 0;
  if (error == 0) error = errno;
  stream_ = nullptr;
  if (!flushed || streamFailed || !closed) return error != 0 ? error : EIO;
  if (temporary_.empty()) return 0;  // written in place
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return errno;
  temporary_.clear();
  return 0;
}

}  // namespace axo
