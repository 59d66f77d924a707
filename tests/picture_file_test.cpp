/*
 * Checks that a TDraw3D raster, whose scan lines hold blue, green and red bytes per pixel, is
 * written as PPM, BMP or PNG according to the file extension, and checks the BMP size limit and
 * the choice of format by name. The fixture fills a 5 x 3 raster in which every channel of every
 * pixel has its own value, and gives each test a fresh temporary directory. PPM and BMP files are
 * checked byte by byte against their layouts, PNG files by decoding them with libpng's simplified
 * API over cases that force each palette depth and truecolour. Each written file is compared with
 * the in-memory encoding, and the failure tests check that errors name the file and that nothing
 * is left behind.
 */
#include "export/picture_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "view/draw3d.h"

namespace axo {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes in binary mode.
std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes that the encoder gives in memory, to be the file's.
std::vector<uint8_t> InMemory(const TDraw3D& draw, PictureFormat format) {
  // The written file must equal these bytes exactly, so the file writer and the in-memory encoder
  // cannot drift apart.
  ByteSink sink;
  EXPECT_EQ(EncodePicture(draw, format, sink), "");
  return {sink.Buffer().begin(), sink.Buffer().end()};
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  // Little-endian 32-bit read; the bytes promote to int, so the top byte is cast first to keep a
  // value of 128 or more out of the int's sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A small picture whose every pixel differs, 5 x 3 so that BMP rows need padding; the last
// row and column are included like any other.
class PictureFileTest : public testing::Test {
 protected:
  static constexpr int32_t kW = 5, kH = 3;

  PictureFileTest() : draw_(std::make_unique<TDraw3D>()) {
    draw_->InitImage(kW, kH);
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        uint8_t* p = draw_->ScanLine(y) + 3 * x;
        // Scan lines store blue first, so p[0] to p[2] are blue, green, red.
        p[0] = Blue(x, y), p[1] = Green(x, y), p[2] = Red(x, y);
      }
    }
    // The directory name carries the test's name and is cleared of leftovers before it is made;
    // the destructor removes it again.
    dir_ = test::UniqueTempPath("picture_" +
                                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~PictureFileTest() override { fs::remove_all(dir_); }

  // The channels stay distinct: red runs from 0 to 42, green from 100 to 142 and blue from 200 to
  // 242, and 10x + y is unique for x below 5 and y below 3.
  static uint8_t Red(int32_t x, int32_t y) { return static_cast<uint8_t>(10 * x + y); }
  static uint8_t Green(int32_t x, int32_t y) { return static_cast<uint8_t>(100 + 10 * x + y); }
  static uint8_t Blue(int32_t x, int32_t y) { return static_cast<uint8_t>(200 + 10 * x + y); }

  std::unique_ptr<TDraw3D> draw_;
  fs::path dir_;
};

TEST_F(PictureFileTest, PpmHoldsRgbRowsTopDown) {
  const fs::path path = dir_ / "p.ppm";
  ASSERT_EQ(WritePictureFile(*draw_, path.string()), "");
  const std::vector<uint8_t> bytes = ReadAll(path);
  EXPECT_EQ(InMemory(*draw_, PictureFormat::Ppm), bytes);
  // Binary PPM header: magic P6, width 5 and height 3, maximum sample 255; 11 bytes followed by 5
  // x 3 x 3 = 45 sample bytes.
  const std::string header = "P6\n5 3\n255\n";
  ASSERT_EQ(bytes.size(), header.size() + kW * kH * 3);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      // Rows run top-down with no padding, and each pixel is red, green, blue, the reverse of the
      // raster's order.
      const size_t at = header.size() + 3 * (y * kW + x);
      EXPECT_EQ(bytes[at], Red(x, y));
      EXPECT_EQ(bytes[at + 1], Green(x, y));
      EXPECT_EQ(bytes[at + 2], Blue(x, y));
    }
  }
}

// The file size and the image size are 32-bit fields: a raster whose file would not fit is
// refused, also where the row size alone would wrap around in 32 bits.
TEST(BmpFileSize, FitsTheThirtyTwoBitFields) {
  // Rows are 3 x width bytes rounded up to a multiple of 4: 750 pixels give 2250, padded to 2252,
  // after 54 bytes of headers.
  EXPECT_EQ(BmpFileSize(750, 450), 54u + 2252u * 450u);
  // 54 + 4 x 1073741810 = 4294967294, just under 2^32; one row more gives 4294967298, which no
  // longer fits.
  EXPECT_EQ(BmpFileSize(1, 1073741810), 4294967294u);  // rows of 4 bytes
  EXPECT_EQ(BmpFileSize(1, 1073741811), std::nullopt);
  // Rows of 196608 bytes times 21846 rows make 4295098368, past 2^32 - 1.
  EXPECT_EQ(BmpFileSize(65536, 21846), std::nullopt);
  EXPECT_EQ(BmpFileSize(INT32_MAX, 1), std::nullopt);
  // 3 x 1431655766 = 4294967298 = 2^32 + 2, so a row size kept in 32 bits would look like a few
  // bytes; the test expects nullopt instead.
  EXPECT_EQ(BmpFileSize(1431655766, 1), std::nullopt);  // 3 bytes a pixel wrap to 2 in 32 bits
}

TEST_F(PictureFileTest, BmpHoldsPaddedBgrRowsBottomUp) {
  // The upper-case .BMP is recognised like .bmp.
  const fs::path path = dir_ / "p.BMP";
  ASSERT_EQ(WritePictureFile(*draw_, path.string()), "");
  const std::vector<uint8_t> bytes = ReadAll(path);
  EXPECT_EQ(InMemory(*draw_, PictureFormat::Bmp), bytes);
  const size_t rowBytes = 16;  // 15 bytes of pixels, padded to a multiple of 4
  ASSERT_EQ(bytes.size(), 54 + rowBytes * kH);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  // The file size field at offset 2 equals the real length, 54 + 16 x 3 = 102 bytes.
  EXPECT_EQ(Le32(bytes, 2), bytes.size());
  EXPECT_EQ(Le32(bytes, 10), 54u);
  // 40 is the size of the info header that follows the 14-byte file header; 14 + 40 = 54 is the
  // pixel data offset at 10.
  EXPECT_EQ(Le32(bytes, 14), 40u);
  EXPECT_EQ(Le32(bytes, 18), static_cast<uint32_t>(kW));
  // A positive height marks the rows as stored bottom-up.
  EXPECT_EQ(Le32(bytes, 22), static_cast<uint32_t>(kH));
  EXPECT_EQ(bytes[28], 24);  // bits per pixel
  // Compression 0: the pixels are stored uncompressed.
  EXPECT_EQ(Le32(bytes, 30), 0u);
  for (int32_t y = 0; y < kH; ++y) {
    // Picture row y is stored at position kH - 1 - y, so the top row comes last.
    const size_t row = 54 + rowBytes * (kH - 1 - y);
    for (int32_t x = 0; x < kW; ++x) {
      EXPECT_EQ(bytes[row + 3 * x], Blue(x, y));
      EXPECT_EQ(bytes[row + 3 * x + 1], Green(x, y));
      EXPECT_EQ(bytes[row + 3 * x + 2], Red(x, y));
    }
    // The single padding byte after each row's 15 pixel bytes is zero.
    EXPECT_EQ(bytes[row + 15], 0);
  }
}

// PNG keeps every pixel whichever form it takes: palette of 1, 2, 4 or 8 bits, or RGB
// beyond 256 colours.
struct PngCase {
  const char* name;
  int32_t width, height;
  int colours;  // pixel (x, y) gets colour (x + y * width) / run % colours
  // Expected bit depth and colour type as found in the IHDR chunk: type 3 is a palette, type 2 is
  // truecolour RGB.
  int ihdrBitDepth, ihdrColourType;
  // Number of consecutive pixels, in row-major order, that share one colour index.
  int run = 1;
};
std::ostream& operator<<(std::ostream& os, const PngCase& c) {
  return os << c.name;
}

class PngRoundTripTest : public testing::TestWithParam<PngCase> {};

TEST_P(PngRoundTripTest, DecodesToTheRaster) {
  const PngCase& c = GetParam();
  auto draw = std::make_unique<TDraw3D>();
  draw->InitImage(c.width, c.height);
  auto colour = [&](int32_t x, int32_t y) {
    // For RunsOfTwo, with run 19 and width 45, pixels 0 to 18 get index 0, 19 to 37 index 1, and
    // 38 to 56 index 0 again, a run that crosses the end of the first row.
    const int k = (x + y * c.width) / c.run % c.colours;
    return std::vector<int>{k % 256, (k * 7) % 256, k / 256 * 40};  // red, green, blue; all distinct
  };
  for (int32_t y = 0; y < c.height; ++y) {
    for (int32_t x = 0; x < c.width; ++x) {
      const std::vector<int> rgb = colour(x, y);
      uint8_t* p = draw->ScanLine(y) + 3 * x;
      // Stored in the raster's blue, green, red order, so the decoder's RGB output can be compared
      // with colour() directly.
      p[0] = static_cast<uint8_t>(rgb[2]), p[1] = static_cast<uint8_t>(rgb[1]),
      p[2] = static_cast<uint8_t>(rgb[0]);
    }
  }
  const fs::path path = test::UniqueTempPath("png_" + std::string(c.name) + ".png");
  ASSERT_EQ(WritePictureFile(*draw, path.string()), "");
  const std::vector<uint8_t> bytes = ReadAll(path);
  // The PNG signature is 8 bytes and IHDR's length and type 8 more, then width and height 8 more,
  // so the bit depth is byte 24 and the colour type byte 25.
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(InMemory(*draw, PictureFormat::Png), bytes);
  EXPECT_EQ(bytes[24], c.ihdrBitDepth);
  EXPECT_EQ(bytes[25], c.ihdrColourType);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // libpng's simplified API returns non-zero on success; on failure image.message holds the
  // reason.
  ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
  EXPECT_EQ(image.width, static_cast<uint32_t>(c.width));
  EXPECT_EQ(image.height, static_cast<uint32_t>(c.height));
  // Asking for RGB makes libpng expand palette images, so every case decodes to 3 bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A null background and a row stride of 0 let libpng use tightly packed rows of its default
  // width.
  ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0) << image.message;
  // This test has no fixture directory, so it removes its file itself.
  fs::remove(path);
  int wrong = 0;
  for (int32_t y = 0; y < c.height; ++y) {
    for (int32_t x = 0; x < c.width; ++x) {
      const size_t at = 3 * (static_cast<size_t>(y) * c.width + x);
      // Counts the pixels whose decoded red, green and blue differ from the expected colour.
      wrong += std::vector<int>{pixels[at], pixels[at + 1], pixels[at + 2]} != colour(x, y);
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The colour count picks the encoder's form: 1 or 2 colours give a 1-bit palette, 4 give 2 bits,
// 15 give 4 bits, 256 give 8 bits, and 257 leave the palette for 8-bit RGB; each raster has enough
// pixels to use every colour.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PngRoundTripTest,
    testing::Values(PngCase{"OneColour", 9, 2, 1, 1, 3}, PngCase{"TwoColours", 13, 3, 2, 1, 3},
                    PngCase{"FourColours", 7, 3, 4, 2, 3}, PngCase{"FifteenColours", 5, 3, 15, 4, 3},
                    PngCase{"AllOfAPalette", 16, 16, 256, 8, 3}, PngCase{"BeyondAPalette", 20, 13, 257, 8, 2},
                    // Runs of one colour, passed over eight pixels at a time, that begin and
                    // end anywhere in a row.
                    PngCase{"RunsOfTwo", 45, 7, 2, 1, 3, 19}, PngCase{"RunsOfThree", 45, 7, 3, 2, 3, 11},
                    PngCase{"RunsOfNine", 43, 9, 9, 4, 3, 13}, PngCase{"RunsOfMany", 61, 40, 200, 8, 3, 9}),
    [](const testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

TEST_F(PictureFileTest, ReplacesOnlyTheNamedFile) {
  const fs::path path = dir_ / "p.ppm";
  // Old content longer than the new picture shows that the file is truncated rather than
  // overwritten in place, since its size must then be exactly 56 bytes.
  std::ofstream(path) << "an older and much longer content than the new picture will have, surely";
  std::ofstream(dir_ / "other.txt") << "kept";
  ASSERT_EQ(WritePictureFile(*draw_, path.string()), "");
  // 11 header bytes plus 45 sample bytes.
  EXPECT_EQ(fs::file_size(path), 11u + kW * kH * 3);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // No temporary or backup file remains beside the picture, and the other file is left alone.
  EXPECT_EQ(names, (std::vector<std::string>{"other.txt", "p.ppm"}));
  EXPECT_EQ(ReadAll(dir_ / "other.txt").size(), 4u);
}

// A failure is reported and names the file: never a silent success.
TEST_F(PictureFileTest, FailuresNameTheFile) {
  const std::string cases[] = {
      (dir_ / "missing" / "p.png").string(),  // no such directory
      (dir_ / "p.bmp").string(),              // a directory
  };
  // A directory named p.bmp stands where the file would go, so opening it for writing fails.
  fs::create_directories(dir_ / "p.bmp");
  for (const std::string& path : cases) {
    const std::string error = WritePictureFile(*draw_, path);
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
  // The disk is full: the bytes do not arrive.
  for (const char* link : {"full.ppm", "full.png"}) {
    // /dev/full can be opened, but every write to it fails with ENOSPC, whose message contains No
    // space left.
    fs::create_symlink("/dev/full", dir_ / link);
    const std::string path = (dir_ / link).string();
    const std::string error = WritePictureFile(*draw_, path);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("No space left"), std::string::npos) << error;
  }
}

// What libpng refuses is reported in libpng's words, and nothing is written: here a width
// beyond libpng's own limit of a million pixels.
TEST_F(PictureFileTest, EncoderFailureGivesLibpngsText) {
  auto wide = std::make_unique<TDraw3D>();
  // One pixel wider than the million that libpng accepts, so its IHDR check rejects the picture.
  wide->InitImage(1'000'001, 1);
  wide->ClearImage(255, 255, 255);
  const std::string error = WritePictureFile(*wide, (dir_ / "wide.png").string());
  // The message gives the quoted path, then the encoder's failure, then libpng's own text.
  EXPECT_NE(error.find("\"" + (dir_ / "wide.png").string() + "\": the encoder failed: libpng: "),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("IHDR"), std::string::npos) << error;
  // A refused encoding leaves the directory empty: there is no partial wide.png.
  EXPECT_TRUE(fs::is_empty(dir_));
}

struct FormatCase {
  const char* path;
  // nullopt where no format is recognised.
  std::optional<PictureFormat> format;
};
std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
  return os << '"' << c.path << '"';
}

class PictureFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(PictureFormatTest, ChosenByExtensionInAnyCase) {
  EXPECT_EQ(PictureFormatFor(GetParam().path), GetParam().format);
}

// Only the last extension counts and its case is ignored; a name with no dot and an empty path
// have no format.
INSTANTIATE_TEST_SUITE_P(
    Names, PictureFormatTest,
    testing::Values(FormatCase{"a.png", PictureFormat::Png}, FormatCase{"dir/A.PNG", PictureFormat::Png},
                    FormatCase{"b.Bmp", PictureFormat::Bmp}, FormatCase{"c.ppM", PictureFormat::Ppm},
                    FormatCase{"d.jpg", std::nullopt}, FormatCase{"png", std::nullopt},
                    FormatCase{"e.png.txt", std::nullopt}, FormatCase{"", std::nullopt}));

TEST(PictureFileErrorTest, UnknownExtensionWritesNothing) {
  TDraw3D draw;
  draw.InitImage(2, 2);
  const fs::path path = test::UniqueTempPath("picture_unknown.jpg");
  // Removing any earlier file first makes the check that nothing exists afterwards meaningful.
  fs::remove(path);
  EXPECT_NE(WritePictureFile(draw, path.string()).find(path.string()), std::string::npos);
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace axo
