/*
 * Buffers an encoder's bytes and writes them through an AtomicFile. Finish reports the first error
 * in this order: the open error, then a write error, then a commit error. After any failure, later
 * bytes are dropped.
 */
#include "export/file_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace axo {

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (size_t k = 0; k < suffix.size(); ++k) {
    char c = tail[k];
    // Only ASCII letters are folded, so suffix must already be lower case for a match.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[k]) return false;
  }
  return true;
}

std::string WriteFailure(std::string_view kind, const std::string& path, std::string_view what, int error) {
  std::string text = "cannot write " + std::string(kind) + " file \"" + path + "\": " + std::string(what);
  if (error != 0) text += std::string(": ") + std::strerror(error);
  return text;
}

OutputFile::OutputFile(std::string kind, const std::string& path) : kind_(std::move(kind)), file_(path) {
  // Room for a full piece plus 4096 bytes, since MaybeFlush hands the buffer on only after it has
  // passed kPiece.
  buffer_.reserve(kPiece + (1 << 12));
}

std::string OutputFile::Fail(std::string_view what) {
  buffer_.clear();
  failed_ = true;
  return WriteFailure(kind_, file_.Path(), what, 0);
}

void OutputFile::Flush() {
  // After a failure, or when no file is open, bytes are dropped so the buffer does not keep
  // growing.
  if (failed_ || !file_.IsOpen() || buffer_.empty()) {
    buffer_.clear();
    return;
  }
  // Cleared so that a short write that sets no errno leaves writeError_ at 0, and the error text
  // then has no strerror part.
  errno = 0;
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_.Stream()) != buffer_.size()) {
    failed_ = true;
    writeError_ = errno;
  }
  buffer_.clear();
}

std::string OutputFile::Finish() {
  if (!file_.IsOpen()) return WriteFailure(kind_, file_.Path(), "cannot open", file_.OpenError());
  Flush();
  if (failed_) return WriteFailure(kind_, file_.Path(), "write failed", writeError_);
  if (const int error = file_.Commit(); error != 0)
    return WriteFailure(kind_, file_.Path(), "write failed", error);
  return {};
}

}  // namespace axo
