// Fonts read through FreeType. A font's glyphs are kept as outlines in the font's own units,
// unhinted, so that every size, every angle and every output form (raster, SVG, PDF) draws
// the same shapes. A loaded font may be shared by threads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_StreamRec_;

namespace axo {

// Where Debian's fonts-dejavu-core puts DejaVu Sans, the font of every text by default.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A larger font file is refused.
inline constexpr size_t kMaxFontFileBytes = size_t{256} << 20;
// The most outline points a font keeps for its glyphs: a whole usual font has a tenth of it,
// while a small file can describe glyphs of 65535 points each.
inline constexpr size_t kMaxFontPoints = size_t{1} << 22;

enum class PathVerb : uint8_t { Move, Line, Quad, Cubic, Close };

// A point of an outline in font units, y upward.
struct FontPoint {
  int32_t X, Y;
};

struct FontGlyph {
  int32_t Advance = 0;                             // font units
  int32_t XMin = 0, YMin = 0, XMax = 0, YMax = 0;  // the ink's exact box; all 0 without ink
  std::vector<PathVerb> Verbs;
  std::vector<FontPoint> Points;  // Move and Line take one, Quad two (control, end), Cubic three
};

struct ShapedGlyph {
  const FontGlyph* Glyph;
  int32_t Kerning;  // font units added to the pen position before this glyph
};

struct FontMetrics {
  int32_t UnitsPerEm = 0;
  int32_t Ascender = 0;   // above the baseline
  int32_t Descender = 0;  // below it, negative
  int32_t CapHeight = 0;  // the height of capital letters
};

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The file it was read from, as given.
  const std::string& Name() const { return name_; }
  const FontMetrics& Metrics() const { return metrics_; }
  bool HasKerning() const { return hasKerning_; }

  // The glyphs of the characters in order, each with the font's kerning after its left
  // neighbour. A character the font lacks shows as the font's missing-glyph box. The glyphs
  // stay valid as long as the font.
  void Shape(std::u32string_view text, std::vector<ShapedGlyph>& out) const;

 private:
  friend struct FontLoader;
  Font() = default;
  const FontGlyph& GlyphLocked(uint32_t index) const;

  std::string name_;
  // FreeType reads the face from the bytes, or through the stream from the open file.
  std::vector<uint8_t> bytes_;
  int fd_ = -1;
  std::unique_ptr<FT_StreamRec_> stream_;
  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;
  FontMetrics metrics_;
  bool hasKerning_ = false;
  mutable std::mutex mutex_;  // FreeType's face serves one thread at a time
  mutable std::unordered_map<uint32_t, FontGlyph> glyphs_;
  mutable size_t keptPoints_ = 0;
};

struct FontLoad {
  std::shared_ptr<const Font> Loaded;  // null when the font cannot be used
  std::string Error;                   // then an English sentence naming the file
};

// A TrueType or OpenType font file (FreeType's other outline formats are read too).
FontLoad LoadFont(const std::string& path);
// A font from bytes in memory, named name in errors.
FontLoad LoadFontBytes(std::vector<uint8_t> bytes, const std::string& name);

// DejaVu Sans: at its Debian place, else the first DejaVuSans.ttf in the usual font folders
// (the system's, the local administrator's, the user's); "" when there is none.
std::string FindDefaultFont();

// Like LoadFont, but each file is read once per process and kept while it stays unchanged on
// disk; the default font when path is empty.
FontLoad SharedFont(const std::string& path = "");

}  // namespace axo
