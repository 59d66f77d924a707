// What the writers of export/ share: choosing a format by the name's ending, and writing a
// file's bytes in pieces through an AtomicFile so that a failure leaves nothing behind.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "export/atomic_file.h"

namespace axo {

// True when text ends in suffix (given in lower case), letters compared in any case.
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

// "cannot write <kind> file \"path\": what[: strerror(error)]".
std::string WriteFailure(std::string_view kind, const std::string& path, std::string_view what, int error);

// The binary formats' little-endian integers, the low byte first.
inline void AppendLe16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8 & 0xFF));
}
inline void AppendLe32(std::string& out, uint32_t value) {
  AppendLe16(out, value & 0xFFFF);
  AppendLe16(out, value >> 16);
}

// Where an encoder puts a file's bytes, in order: appended to Buffer() or through the Put
// helpers, and handed on a large piece at a time where MaybeFlush is called. This one keeps them
// all in memory; OutputFile writes them to a file.
class ByteSink {
 public:
  ByteSink() = default;
  virtual ~ByteSink() = default;
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;

  std::string& Buffer() { return buffer_; }
  void Put(std::string_view bytes) { buffer_.append(bytes); }
  void PutChar(char c) { buffer_.push_back(c); }
  void PutInt(int64_t value) {
    char text[24];
    buffer_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
  }
  void PutLe16(uint32_t value) { AppendLe16(buffer_, value); }
  void PutLe32(uint32_t value) { AppendLe32(buffer_, value); }
  // Hands on the buffer once it holds a large piece; call between records.
  void MaybeFlush() {
    if (buffer_.size() >= kPiece) Flush();
  }

 protected:
  static constexpr size_t kPiece = 1 << 20;
  virtual void Flush() {}

  std::string buffer_;
};

// A file's bytes, written through an AtomicFile: the file is replaced only when Finish finds
// every piece written.
class OutputFile final : public ByteSink {
 public:
  // kind names the file in error texts ("mesh", "SVG").
  OutputFile(std::string kind, const std::string& path);

  // False when the file could not be created: Finish then says why.
  bool IsOpen() const { return file_.IsOpen(); }

  // Writes the rest and renames the file over its target: "" or the error text.
  [[nodiscard]] std::string Finish();
  // Gives up: the target stays as it was. what says why ("the encoder failed: ..."); the
  // result is the error text.
  [[nodiscard]] std::string Fail(std::string_view what);

 private:
  void Flush() override;

  std::string kind_;
  AtomicFile file_;
  int writeError_ = 0;
  bool failed_ = false;
};

}  // namespace axo
