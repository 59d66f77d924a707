/*
 * Reads and writes scene text one line at a time. ReadSceneFile reads no more than one byte past
 * kMaxSceneFileBytes and passes the text to ParseSceneText. ParseSceneText checks each line for
 * UTF-8 and control characters and skips blank and '#' lines. It then checks section and setting
 * names, rejects a name repeated within one section, and hands each accepted line to the optional
 * check. WriteSceneFile vets every value with SceneValueProblem, the same rules the parser
 * applies, before building the text in an OutputFile buffer.
 */
#include "export/scene_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "export/file_output.h"

namespace axo {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// True when s is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view s) {
  // The lead byte fixes how many continuation bytes follow. Leads 0xC0 and 0xC1 are refused
  // because they could only start overlong two-byte forms, and leads past 0xF4 would exceed
  // U+10FFFF. For example, C3 A9 gives value 3, then 3 << 6 | 0x29 = 0xE9.
  size_t k = 0;
  while (k < s.size()) {
    const auto c = static_cast<unsigned char>(s[k]);
    int more;
    uint32_t value;
    if (c < 0x80) {
      ++k;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1, value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2, value = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3, value = c & 0x07;
    } else {
      return false;
    }
    // Continuation bytes occupy k+1 through k+more, so they must all lie before the end of s.
    if (k + more >= s.size()) return false;
    for (int m = 1; m <= more; ++m) {
      const auto d = static_cast<unsigned char>(s[k + m]);
      if ((d & 0xC0) != 0x80) return false;
      value = value << 6 | (d & 0x3F);
    }
    // These are overlong three- and four-byte forms, values past U+10FFFF, and UTF-16 surrogates.
    if ((more == 2 && value < 0x800) || (more == 3 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
    k += more + 1;
  }
  return true;
}

bool HasControl(std::string_view s) {
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    // Tab is the only control character allowed, since Trim and IsBlank treat it as a space. DEL
    // is refused with the C0 range.
    if ((u < 0x20 && c != '\t') || u == 0x7F) return true;
  }
  return false;
}

std::string Located(const std::string& path, int line, const std::string& what) {
  return path + ":" + std::to_string(line) + ": " + what;
}

}  // namespace

SceneRead ParseSceneText(const std::string& text, const std::string& path, const SceneLineCheck& check) {
  SceneRead result;
  // The keys are views into text, which outlives the map for the whole call.
  std::unordered_map<std::string_view, int> seen;  // each name's line
  std::string_view rest(text);
  // A byte-order mark is skipped only at the very start, so one inside a later line fails the
  // UTF-8 or name checks.
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);  // a byte-order mark some editors write
  int number = 0;
  while (!rest.empty()) {
    ++number;
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A final '\n' leaves rest empty, so it does not produce an extra numbered line.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Lines is cleared so that a caller never sees part of the file on an error.
    const auto fail = [&](const std::string& what) {
      result.Lines.clear();
      result.Error = Located(path, number, what);
      return result;
    };
    if (!IsUtf8(line)) return fail("not UTF-8 text");
    if (HasControl(line)) return fail("a control character");
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    if (trimmed.front() == '[') {
      // A section: its names are counted afresh.
      if (trimmed.back() != ']' || trimmed.size() < 3) return fail("expected a section such as '[surface]'");
      for (const char c : trimmed.substr(1, trimmed.size() - 2)) {
        if (!IsNameChar(c)) return fail("'" + std::string(trimmed) + "' is not a section's name");
      }
      // Clearing the map lets each section reuse names that earlier sections set.
      seen.clear();
      result.Lines.push_back({std::string(trimmed), std::string(), number});
      if (check) {
        if (const std::string error = check(result.Lines.back()); !error.empty()) return fail(error);
      }
      continue;
    }
    const size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return fail("expected 'name = value'");
    const std::string_view name = Trim(trimmed.substr(0, equals));
    if (name.empty()) return fail("a name is missing before '='");
    for (const char c : name) {
      if (!IsNameChar(c)) return fail("'" + std::string(name) + "' is not a setting's name");
    }
    const std::string_view value = Trim(trimmed.substr(equals + 1));
    // A '#' is in no value, so one after a value is a comment that would change it unseen.
    if (value.find('#') != std::string_view::npos)
      return fail("a comment must stand on a line of its own ('#' cannot be part of a value)");
    if (const auto [earlier, first] = seen.try_emplace(name, number); !first) {
      return fail("'" + std::string(name) + "' was set already on line " + std::to_string(earlier->second));
    }
    result.Lines.push_back({std::string(name), std::string(value), number});
    if (check) {
      if (const std::string error = check(result.Lines.back()); !error.empty()) return fail(error);
    }
  }
  return result;
}

SceneRead ReadSceneFile(const std::string& path, const SceneLineCheck& check) {
  SceneRead result;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    result.Error = path + ": cannot read: " + std::strerror(errno);
    return result;
  }
  std::string text;
  char piece[1 << 14];
  size_t n;
  errno = 0;
  // Reads one byte past the limit at most, so that a device that never ends cannot hang us.
  while (text.size() <= kMaxSceneFileBytes &&
         (n = std::fread(piece, 1, std::min(sizeof piece, kMaxSceneFileBytes + 1 - text.size()), file)) > 0) {
    text.append(piece, n);
  }
  const bool failed = std::ferror(file) != 0;
  // errno is taken before fclose, which could overwrite it.
  const int error = errno;
  std::fclose(file);
  if (failed) {
    result.Error = path + ": cannot read" + (error != 0 ? std::string(": ") + std::strerror(error) : "");
    return result;
  }
  if (text.size() > kMaxSceneFileBytes) {
    result.Error = path + ": too large for a scene file";
    return result;
  }
  return ParseSceneText(text, path, check);
}

std::string SceneValueProblem(const std::string& value) {
  if (value.find_first_of("\r\n") != std::string::npos) return "it holds a line break";
  if (!IsUtf8(value)) return "it is not UTF-8 text";
  if (HasControl(value)) return "it holds a control character";
  if (value.find('#') != std::string::npos) return "it holds a '#', which a scene reads as a comment";
  // Trim strips only spaces and tabs, so this catches either one at either end.
  if (Trim(value).size() != value.size()) return "it begins or ends with a space";
  return {};
}

std::string WriteSceneFile(const std::vector<std::pair<std::string, std::optional<std::string>>>& settings,
                           const std::string& path) {
  // Every value is checked before the OutputFile is constructed. Sections and unset settings carry
  // no value, so they are skipped here.
  for (const auto& [name, value] : settings) {
    if (!value) continue;
    if (const std::string problem = SceneValueProblem(*value); !problem.empty()) {
      return WriteFailure("scene", path, "the value of '" + name + "' cannot be stored: " + problem, 0);
    }
  }
  OutputFile file("scene", path);
  std::string& out = file.Buffer();
  out.append("# axosurf scene\n");
  for (const auto& [name, value] : settings) {
    // A section line is written as its name alone; any value paired with it is ignored.
    if (name.starts_with('[')) {
      out.append(name + "\n");
    } else {
      // An unset setting becomes a comment, which ParseSceneText skips, so reading the file back
      // leaves that setting untouched.
      out.append(value ? name + " = " + *value + "\n" : "# " + name + " is not set\n");
    }
  }
  return file.Finish();
}

std::string WriteSceneFile(const std::vector<std::pair<std::string, std::string>>& settings,
                           const std::string& path) {
  // Each value is wrapped in an engaged optional, so every setting is written as "name = value".
  std::vector<std::pair<std::string, std::optional<std::string>>> all(settings.begin(), settings.end());
  return WriteSceneFile(all, path);
}

}  // namespace axo
