#include "export/atomic_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>

namespace axo {
namespace {

// ".axosurf-" and six letters or digits: short, so that a target's name of any length that its
// folder accepts leaves room for it.
constexpr char kTemporaryPrefix[] = ".axosurf-";
constexpr size_t kTemporaryNameSize = 16;  // AtomicFile::temporary_, with the '\0'
constexpr size_t kTemporaryLetters = kTemporaryNameSize - sizeof kTemporaryPrefix;

// The temporary files that exist, for the signal handler: fixed slots, since a handler may not
// allocate or lock. A slot is claimed, filled, then published as held.
enum SlotState : int { kFree, kFilling, kHeld };
struct TemporarySlot {
  std::atomic<int> State{kFree};
  int Folder = -1;
  char Name[kTemporaryNameSize] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);
constexpr int kSlots = 64;
constinit std::array<TemporarySlot, kSlots> temporaries;

// -1 when every slot is taken: that file is then still removed by the destructor, only not
// by a signal.
int Register(int folder, const char* name) {
  for (int k = 0; k < kSlots; ++k) {
    TemporarySlot& slot = temporaries[k];
    int expected = kFree;
    if (!slot.State.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) continue;
    slot.Folder = folder;
    std::memcpy(slot.Name, name, kTemporaryNameSize);
    slot.State.store(kHeld, std::memory_order_release);
    return k;
  }
  return -1;
}

void Unregister(int slot) {
  if (slot >= 0) temporaries[slot].State.store(kFree, std::memory_order_release);
}

void RemoveTemporariesAndEnd(int signal) {
  const int saved = errno;
  for (TemporarySlot& slot : temporaries) {
    if (slot.State.load(std::memory_order_acquire) == kHeld) ::unlinkat(slot.Folder, slot.Name, 0);
  }
  errno = saved;
  // The handler was reset on entry: the signal, pending until the handler returns, now does
  // what it would have done, and the exit status says so.
  ::raise(signal);
}

// A name that no other writer is likely to pick; O_EXCL settles the rest.
void MakeTemporaryName(char (&name)[kTemporaryNameSize]) {
  static std::atomic<uint64_t> counter{0};
  uint64_t bits = counter.fetch_add(1) + static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15u +
                  static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // splitmix64's finaliser spreads every input bit over the letters.
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
  bits ^= bits >> 31;
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::memcpy(name, kTemporaryPrefix, sizeof kTemporaryPrefix - 1);
  for (size_t k = 0; k < kTemporaryLetters; ++k) {
    name[sizeof kTemporaryPrefix - 1 + k] = kLetters[bits % (sizeof kLetters - 1)];
    bits /= sizeof kLetters - 1;
  }
  name[kTemporaryNameSize - 1] = '\0';
}

// The file that a write to path reaches: links followed, also one whose file does not exist
// yet, a relative one from its own folder. 0, or ELOOP as open would give.
int FollowLinks(const std::string& path, std::string& target) {
  target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat entry {};
    if (::lstat(target.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return 0;
    std::string link(static_cast<size_t>(entry.st_size > 0 ? entry.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
    if (length < 0 || static_cast<size_t>(length) >= link.size()) return 0;  // changed meanwhile: as it is
    link.resize(static_cast<size_t>(length));
    const size_t slash = target.rfind('/');
    target = link.starts_with('/') || slash == std::string::npos ? link : target.substr(0, slash + 1) + link;
  }
  return ELOOP;
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  std::string target;
  if (const int error = FollowLinks(path_, target); error != 0) {
    openError_ = error;
    return;
  }
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  // A device or a pipe (/dev/stdout, a FIFO) cannot be replaced; a file with other names (hard
  // links) would lose them.
  if (exists && (!S_ISREG(existing.st_mode) || existing.st_nlink > 1)) {
    OpenInPlace(target);
    return;
  }
  // What a plain write may not change is refused, though the folder would take a new file.
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    openError_ = errno;
    return;
  }
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  name_ = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name_.empty()) {  // "" or a folder's name ending in '/', as open reports them
    openError_ = target.empty() ? ENOENT : EISDIR;
    return;
  }
  // Read access lets the folder be synced after the rename; a folder without it is still used.
  folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0 && errno == EACCES) folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) {
    openError_ = errno;
    return;
  }
  // A new file is created as a plain write creates it, so that the umask (and a default ACL)
  // applies; one that replaces a file is private until it has that file's permissions.
  // The signals whose handler removes temporary files wait until this one is known to it, so
  // that none can come between its creation and its registration.
  sigset_t cleanup, before;
  sigemptyset(&cleanup);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&cleanup, signal);
  pthread_sigmask(SIG_BLOCK, &cleanup, &before);
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    MakeTemporaryName(temporary_);
    fd = ::openat(folder_, temporary_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  const int created = errno;
  if (fd >= 0) slot_ = Register(folder_, temporary_);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (fd < 0) {
    const int error = created;
    ::close(folder_);
    folder_ = -1;
    // A writable file in a folder that takes no new names: written in place, as a plain write.
    if (exists && error == EACCES) {
      OpenInPlace(target);
    } else {
      openError_ = error;
    }
    return;
  }
  if (exists) {
    // The owner first: changing it clears the set-id bits that the mode then restores. An
    // ordinary user keeps at most the group; the file is then the user's, as a copy would be.
    [[maybe_unused]] const bool owned = ::fchown(fd, existing.st_uid, existing.st_gid) == 0 ||
                                        ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid) == 0;
    ::fchmod(fd, existing.st_mode & 07777);
  }
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    openError_ = errno;
    ::close(fd);
    Discard();
  }
}

void AtomicFile::OpenInPlace(const std::string& target) {
  stream_ = std::fopen(target.c_str(), "wb");
  if (stream_ == nullptr) openError_ = errno;
}

void AtomicFile::Discard() {
  if (folder_ < 0) return;
  // Removed before it is forgotten: a signal in between finds no file, never a stray one.
  ::unlinkat(folder_, temporary_, 0);
  Unregister(slot_);
  slot_ = -1;
  ::close(folder_);
  folder_ = -1;
}

AtomicFile::~AtomicFile() {
  if (stream_ != nullptr) std::fclose(stream_);
  Discard();
}

int AtomicFile::Commit() {
  if (stream_ == nullptr) return openError_ != 0 ? openError_ : EBADF;
  errno = 0;
  const bool flushed = std::fflush(stream_) == 0;
  int error = errno;
  const bool streamFailed = std::ferror(stream_) != 0;
  // On disk before it replaces the target: a crash then leaves the old file or the new one.
  bool synced = true;
  if (flushed && !streamFailed && folder_ >= 0 && ::fsync(::fileno(stream_)) != 0) {
    synced = false;
    error = errno;
  }
  errno = 0;
  const bool closed = std::fclose(stream_) == 0;
  if (error == 0) error = errno;
  stream_ = nullptr;
  if (!flushed || streamFailed || !synced || !closed) {
    Discard();
    return error != 0 ? error : EIO;
  }
  if (folder_ < 0) return 0;  // written in place
  if (::renameat(folder_, temporary_, folder_, name_.c_str()) != 0) {
    error = errno;
    Discard();
    return error;
  }
  Unregister(slot_);
  slot_ = -1;
  // The rename on disk too. The file is in place by now, so a folder that cannot be synced
  // (some filesystems refuse) fails nothing.
  ::fsync(folder_);
  ::close(folder_);
  folder_ = -1;
  return 0;
}

void RemoveTemporaryFilesOnSignals() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;  // nohup
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int other : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace axo
