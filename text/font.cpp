#include "text/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace axo {
namespace {

// Outline coordinates are kept in this range, so that no later sum of a few of them overflows.
constexpr FT_Pos kCoordinateLimit = FT_Pos{1} << 24;

int32_t Clamped(FT_Pos v) {
  return static_cast<int32_t>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit));
}

// Why FreeType refused a file that looks like a font, in a few words.
std::string Damage(FT_Error error) {
  if (error >= FT_Err_Invalid_Stream_Seek && error <= FT_Err_Invalid_Frame_Read)
    return "the font file is damaged or cut short";
  const char* text = FT_Error_String(error);
  char code[64];
  std::snprintf(code, sizeof code, "FreeType error 0x%02x", static_cast<unsigned>(error));
  return std::string("the font file is damaged (") + (text != nullptr ? text : code) + ")";
}

// The first bytes of the font files FreeType reads: TrueType, OpenType, collections, WOFF.
bool LooksLikeFont(std::string_view head) {
  if (head.size() < 4) return false;
  const std::string_view tag = head.substr(0, 4);
  return tag == std::string_view("\0\1\0\0", 4) || tag == "OTTO" || tag == "true" || tag == "ttcf" ||
         tag == "wOFF" || tag == "wOF2";
}

FontLoad Failure(const std::string& name, const std::string& what) {
  return {nullptr, name + ": " + what};
}

// Gathers FreeType's decomposition of an outline into verbs and points.
struct OutlineBuilder {
  FontGlyph& glyph;
  bool open = false;

  void Add(PathVerb verb, std::initializer_list<const FT_Vector*> points) {
    glyph.Verbs.push_back(verb);
    for (const FT_Vector* p : points) glyph.Points.push_back({Clamped(p->x), Clamped(p->y)});
  }
  static OutlineBuilder& Of(void* user) { return *static_cast<OutlineBuilder*>(user); }
  static int MoveTo(const FT_Vector* to, void* user) {
    OutlineBuilder& b = Of(user);
    if (b.open) b.glyph.Verbs.push_back(PathVerb::Close);
    b.Add(PathVerb::Move, {to});
    b.open = true;
    return 0;
  }
  static int LineTo(const FT_Vector* to, void* user) {
    Of(user).Add(PathVerb::Line, {to});
    return 0;
  }
  static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    Of(user).Add(PathVerb::Quad, {control, to});
    return 0;
  }
  static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Of(user).Add(PathVerb::Cubic, {c1, c2, to});
    return 0;
  }
};

// The glyph's outline in font units; false when FreeType cannot load it.
bool ReadGlyph(FT_Face face, uint32_t index, FontGlyph& glyph) {
  glyph = FontGlyph{};
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM) != 0)
    return false;
  const FT_GlyphSlot slot = face->glyph;
  glyph.Advance = Clamped(slot->metrics.horiAdvance);
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return true;
  static const FT_Outline_Funcs kFuncs = {&OutlineBuilder::MoveTo,
                                          &OutlineBuilder::LineTo,
                                          &OutlineBuilder::ConicTo,
                                          &OutlineBuilder::CubicTo,
                                          0,
                                          0};
  OutlineBuilder builder{glyph};
  if (FT_Outline_Decompose(&slot->outline, &kFuncs, &builder) != 0) {
    glyph = FontGlyph{};
    return false;
  }
  if (builder.open) glyph.Verbs.push_back(PathVerb::Close);
  FT_BBox box;
  if (FT_Outline_Get_BBox(&slot->outline, &box) == 0) {
    glyph.XMin = Clamped(box.xMin);
    glyph.YMin = Clamped(box.yMin);
    glyph.XMax = Clamped(box.xMax);
    glyph.YMax = Clamped(box.yMax);
  }
  return true;
}

// FreeType's reads from an open font file: a read past its end, or of a file cut meanwhile,
// comes back short, which FreeType reports as an error.
unsigned long ReadAt(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  if (count == 0) return offset > stream->size ? 1 : 0;  // a seek: 0 when it is possible
  const int fd = static_cast<int>(stream->descriptor.value);
  unsigned long done = 0;
  while (done < count) {
    const ssize_t got = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<unsigned long>(got);
  }
  return done;
}

// Reads what is no regular file (a pipe, a device) whole, up to the limit.
std::string ReadAll(int fd, std::vector<uint8_t>& bytes) {
  uint8_t piece[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::string("cannot read the font: ") + std::strerror(errno);
    if (got == 0) return "";
    if (bytes.size() + static_cast<size_t>(got) > kMaxFontFileBytes)
      return "not a font file: it is larger than 256 MiB";
    bytes.insert(bytes.end(), piece, piece + got);
  }
}

}  // namespace

struct FontLoader {
  // Bytes in memory.
  static FontLoad Load(std::vector<uint8_t> bytes, const std::string& name) {
    if (bytes.empty()) return Failure(name, "not a font file: it is empty");
    std::shared_ptr<Font> font(new Font);
    font->bytes_ = std::move(bytes);
    FT_Open_Args args{};
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = font->bytes_.data();
    args.memory_size = static_cast<FT_Long>(font->bytes_.size());
    std::string head(font->bytes_.begin(), font->bytes_.begin() + std::min<size_t>(4, font->bytes_.size()));
    return Open(std::move(font), args, head, name);
  }

  // A file, read by FreeType as it needs its parts: the first picture of a process pays for a
  // few pages of the font, not for all of it.
  static FontLoad Load(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Failure(path, std::string("cannot read the font: ") + std::strerror(errno));
    std::shared_ptr<Font> font(new Font);
    font->fd_ = fd;
    struct stat info {};
    if (fstat(fd, &info) != 0)
      return Failure(path, std::string("cannot read the font: ") + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return Failure(path, "cannot read the font: it is a folder");
    if (!S_ISREG(info.st_mode)) {
      std::vector<uint8_t> bytes;
      if (std::string error = ReadAll(fd, bytes); !error.empty()) return Failure(path, error);
      return Load(std::move(bytes), path);
    }
    if (info.st_size == 0) return Failure(path, "not a font file: it is empty");
    if (static_cast<uint64_t>(info.st_size) > kMaxFontFileBytes)
      return Failure(path, "not a font file: it is larger than 256 MiB");
    font->stream_ = std::make_unique<FT_StreamRec>();
    FT_StreamRec& stream = *font->stream_;
    stream.size = static_cast<unsigned long>(info.st_size);
    stream.descriptor.value = fd;
    stream.read = &ReadAt;
    char head[4] = {};
    const unsigned long got = ReadAt(&stream, 0, reinterpret_cast<unsigned char*>(head), sizeof head);
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    return Open(std::move(font), args, std::string(head, got), path);
  }

  // head: the first bytes of the file, which tell a damaged font from no font.
  static FontLoad Open(std::shared_ptr<Font> font, const FT_Open_Args& args, const std::string& head,
                       const std::string& name) {
    font->name_ = name;
    if (FT_Init_FreeType(&font->library_) != 0) {
      font->library_ = nullptr;
      return Failure(name, "cannot read the font: FreeType cannot start");
    }
    const FT_Error opened = FT_Open_Face(font->library_, &args, 0, &font->face_);
    if (opened != 0) {
      font->face_ = nullptr;
      // A cut or damaged font file is refused by every driver, which reads as an unknown format.
      if (!LooksLikeFont(head)) return Failure(name, "not a TrueType or OpenType font");
      return Failure(name,
                     Damage(opened == FT_Err_Unknown_File_Format ? FT_Err_Invalid_Stream_Read : opened));
    }
    const FT_Face face = font->face_;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
      return Failure(name, "not an outline font (TrueType or OpenType)");
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
      return Failure(name, "the font has no Unicode character map");

    // A damaged or cut file often opens and fails only at a glyph: the glyphs of numbers and
    // of the usual labels are read now, so that the fault is told when the font is chosen.
    for (const char32_t c : std::u32string_view(U"\uFFFF0123456789.-+e xyzAVH\u2212\uFFFD")) {
      // U+FFFF stands for the missing-glyph box, glyph 0.
      const uint32_t index = c == 0xFFFF ? 0 : FT_Get_Char_Index(face, c);
      if (c != 0xFFFF && index == 0) continue;
      FontGlyph glyph;
      if (!ReadGlyph(face, index, glyph)) {
        const std::string what = c == 0xFFFF ? "the missing-glyph box" : "the glyph of U+" + Hex(c);
        return Failure(name, "the font file is damaged: " + what + " cannot be read");
      }
      font->glyphs_.emplace(index, std::move(glyph));
    }

    FontMetrics& m = font->metrics_;
    m.UnitsPerEm = face->units_per_EM;
    m.Ascender = face->ascender;
    m.Descender = face->descender;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version >= 2 && os2->sCapHeight > 0) {
      m.CapHeight = os2->sCapHeight;
    } else if (const auto h = font->glyphs_.find(FT_Get_Char_Index(face, 'H'));
               h != font->glyphs_.end() && h->second.YMax > 0) {
      m.CapHeight = h->second.YMax;
    } else {
      m.CapHeight = m.Ascender * 7 / 10;
    }
    font->hasKerning_ = FT_HAS_KERNING(face);
    return {std::move(font), ""};
  }

  static std::string Hex(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(c));
    return text;
  }
};

Font::~Font() {
  if (face_ != nullptr) FT_Done_Face(face_);
  if (library_ != nullptr) FT_Done_FreeType(library_);
  if (fd_ >= 0) close(fd_);
}

const FontGlyph& Font::GlyphLocked(uint32_t index) const {
  auto [at, added] = glyphs_.try_emplace(index);
  if (!added) return at->second;
  FontGlyph& glyph = at->second;
  // A glyph that cannot be read draws nothing and takes no room.
  if (!ReadGlyph(face_, index, glyph)) glyph = FontGlyph{};
  // Past the bound, a glyph keeps its place but loses its outline.
  if (keptPoints_ + glyph.Points.size() > kMaxFontPoints) {
    const int32_t advance = glyph.Advance;
    glyph = FontGlyph{};
    glyph.Advance = advance;
  }
  keptPoints_ += glyph.Points.size();
  return glyph;
}

void Font::Shape(std::u32string_view text, std::vector<ShapedGlyph>& out) const {
  out.clear();
  out.reserve(text.size());
  const std::lock_guard lock(mutex_);
  FT_UInt previous = 0;
  for (const char32_t c : text) {
    const FT_UInt index = FT_Get_Char_Index(face_, c);
    FT_Vector kerning{0, 0};
    if (hasKerning_ && previous != 0 && index != 0 &&
        FT_Get_Kerning(face_, previous, index, FT_KERNING_UNSCALED, &kerning) != 0) {
      kerning = {0, 0};
    }
    out.push_back({&GlyphLocked(index), Clamped(kerning.x)});
    previous = index;
  }
}

FontLoad LoadFontBytes(std::vector<uint8_t> bytes, const std::string& name) {
  return FontLoader::Load(std::move(bytes), name);
}

FontLoad LoadFont(const std::string& path) {
  return FontLoader::Load(path);
}

std::string FindDefaultFont() {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::is_regular_file(kDefaultFontPath, error)) return kDefaultFontPath;
  // Other systems keep their fonts in the same few folders, with the file's own name.
  std::vector<fs::path> folders = {"/usr/share/fonts", "/usr/local/share/fonts"};
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
    folders.push_back(fs::path(data) / "fonts");
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    folders.push_back(fs::path(home) / ".local/share/fonts");
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    folders.push_back(fs::path(home) / ".fonts");
  for (const fs::path& folder : folders) {
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
      if (walk->path().filename() == "DejaVuSans.ttf" && walk->is_regular_file(error)) return walk->path();
    }
    error.clear();
  }
  return "";
}

FontLoad SharedFont(const std::string& path) {
  struct Kept {
    std::shared_ptr<const Font> font;
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
  };
  static std::mutex mutex;
  static std::map<std::string, Kept> kept;

  const std::string file = path.empty() ? FindDefaultFont() : path;
  if (file.empty()) {
    return {nullptr,
            "the font DejaVu Sans (DejaVuSans.ttf) is not installed: install fonts-dejavu-core or choose "
            "a font file"};
  }
  const std::lock_guard lock(mutex);
  struct stat info {};
  const bool known = stat(file.c_str(), &info) == 0;
  if (known) {
    const auto at = kept.find(file);
    if (at != kept.end() && at->second.device == info.st_dev && at->second.inode == info.st_ino &&
        at->second.size == info.st_size && at->second.modified.tv_sec == info.st_mtim.tv_sec &&
        at->second.modified.tv_nsec == info.st_mtim.tv_nsec) {
      return {at->second.font, ""};
    }
  }
  FontLoad load = LoadFont(file);
  if (load.Loaded != nullptr && known) {
    kept[file] = {load.Loaded, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
  }
  return load;
}

}  // namespace axo
