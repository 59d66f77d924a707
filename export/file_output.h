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

// Collects a file's bytes and hands them to the file a large piece at a time.
class OutputFile {
 public:
  // kind names the file in error texts ("mesh", "SVG").
  OutputFile(std::string kind, const std::string& path);

  std::string& Buffer() { return buffer_; }
  void Put(std::string_view bytes) { buffer_.append(bytes); }
  void PutChar(char c) { buffer_.push_back(c); }
  void PutInt(int64_t value) {
    char text[24];
    buffer_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
  }
  // Writes out the buffer once it holds a large piece; call between records.
  void MaybeFlush() {
    if (buffer_.size() >= kPiece) Flush();
  }
  // Writes the rest and renames the file over its target: "" or the error text.
  [[nodiscard]] std::string Finish();

 private:
  static constexpr size_t kPiece = 1 << 20;
  void Flush();

  std::string kind_;
  AtomicFile file_;
  std::string buffer_;
  int writeError_ = 0;
  bool failed_ = false;
};

}  // namespace axo
