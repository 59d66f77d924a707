/*
 * Checks the GIF writer by reading its files back with giflib's decoder. The fixture gives each
 * test its own empty temporary directory and synthetic frames. Decoded palette indices are looked
 * up in the global colour map and compared channel by channel with the frames' scan lines. Covered
 * are frame size, count, delay and endless loop; identical bytes from a threaded write; the error,
 * with no file left, when a picture has over 256 colours; and GifAnimation fed frame by frame,
 * exact without reduction and within 16 per channel with it.
 */
#include "export/gif_file.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace axo {
namespace {

namespace fs = std::filesystem;

class GifFileTest : public testing::Test {
 protected:
  GifFileTest() {
    // Named after the running test so tests never share files; removing first clears whatever an
    // earlier run left there.
    dir_ = fs::temp_directory_path() /
           ("axosurf_gif_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // Runs even when an assertion ended the test early, so the files are always removed.
  ~GifFileTest() override { fs::remove_all(dir_); }

  // Frame k: a line that turns with k, in red on white, and a blue pixel in frame 2 only.
  std::vector<std::unique_ptr<TDraw3D>> Frames(int count, int32_t w, int32_t h) const {
    std::vector<std::unique_ptr<TDraw3D>> frames;
    for (int k = 0; k < count; ++k) {
      auto draw = std::make_unique<TDraw3D>();
      draw->InitImage(w, h);
      draw->ClearImage(255, 255, 255);
      // The line runs from (0, k mod h) to (w-1, h-1-k mod h), so with h = 11 the five frames of
      // the first test all differ.
      draw->DrawLine2D({0, k % h}, {w - 1, h - 1 - k % h}, 255, 0, 0);
      if (k == 2) draw->DrawLine2D({1, 1}, {1, 1}, 0, 0, 255);
      frames.push_back(std::move(draw));
    }
    return frames;
  }
  // The pointers borrow from frames, which must outlive every use of them.
  static std::vector<const TDraw3D*> Pointers(const std::vector<std::unique_ptr<TDraw3D>>& frames) {
    std::vector<const TDraw3D*> p;
    for (const auto& f : frames) p.push_back(f.get());
    return p;
  }

  fs::path dir_;
};

// giflib's own decoder reads the file back: every frame's pixels, its delay and the loop.
TEST_F(GifFileTest, DecodesToTheFramesInOrder) {
  const auto frames = Frames(5, 23, 11);
  const fs::path path = dir_ / "t.gif";
  ASSERT_EQ(WriteGifFile(Pointers(frames), 80, path.string()), "");
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  EXPECT_EQ(gif->SWidth, 23);
  EXPECT_EQ(gif->SHeight, 11);
  ASSERT_EQ(gif->ImageCount, 5);
  ASSERT_NE(gif->SColorMap, nullptr);
  bool loops = false;
  for (int k = 0; k < gif->ImageCount; ++k) {
    const SavedImage& image = gif->SavedImages[k];
    EXPECT_EQ(image.ImageDesc.Width, 23);
    EXPECT_EQ(image.ImageDesc.Height, 11);
    GraphicsControlBlock control;
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, k, &control), GIF_OK);
    // The 80 given to the writer comes back as 8, GIF delays being in hundredths of a second.
    EXPECT_EQ(control.DelayTime, 8);
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      // The loop counts only when the NETSCAPE2.0 block is followed by the sub-block 1, 0, 0,
      // whose repeat count of zero means endless repetition.
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0") {
        const ExtensionBlock& count = image.ExtensionBlocks[e + 1];
        loops = count.ByteCount == 3 && count.Bytes[0] == 1 && count.Bytes[1] == 0 && count.Bytes[2] == 0;
      }
    }
    for (int y = 0; y < 11; ++y) {
      for (int x = 0; x < 23; ++x) {
        // Raster bits run row by row, one palette index per pixel; the frame's three bytes per
        // pixel are compared in reverse order, blue first.
        const GifColorType& c = gif->SColorMap->Colors[image.RasterBits[y * 23 + x]];
        const uint8_t* p = frames[k]->ScanLine(y) + 3 * x;
        ASSERT_EQ(std::vector<int>({c.Red, c.Green, c.Blue}), std::vector<int>({p[2], p[1], p[0]}))
            << "frame " << k << " at " << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(loops);
  DGifCloseFile(gif, &error);

  // Encoded on several threads: the same bytes.
  const fs::path parallel = dir_ / "p.gif";
  // The last argument asks for three threads; the result must match the serially written file byte
  // for byte.
  ASSERT_EQ(WriteGifFile(Pointers(frames), 80, parallel.string(), 3), "");
  std::ifstream a(path, std::ios::binary), b(parallel, std::ios::binary);
  EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>(),
                         std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>()));
}

TEST_F(GifFileTest, TooManyColoursLeaveNoFile) {
  auto draw = std::make_unique<TDraw3D>();
  draw->InitImage(20, 20);
  // Pixel (x, y) gets red x and green y, 400 distinct colours in all.
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x)
      draw->DrawLine2D({x, y}, {x, y}, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0);
  }
  EXPECT_NE(WriteGifFile({draw.get()}, 80, (dir_ / "c.gif").string()).find("more than 256 colours"),
            std::string::npos);
  // A failed write must not leave a partial file behind.
  EXPECT_TRUE(fs::is_empty(dir_));
}

// Frames taken one at a time, with rows longer than a run holds, decode to their pixels; with
// reduction, frames of thousands of colours share one palette that keeps the background.
TEST_F(GifFileTest, AnimationTakenFrameByFrame) {
  for (const bool many : {false, true}) {
    std::vector<std::unique_ptr<TDraw3D>> frames = Frames(3, 700, 40);
    if (many) {
      for (auto& frame : frames) {
        // With many set, columns 0 to 599 of rows 5 to 30 get 600 distinct colours, far beyond a
        // 256-entry palette.
        for (int32_t x = 0; x < 600; ++x)
          frame->DrawLine2D({x, 5}, {x, 30}, static_cast<uint8_t>(x), static_cast<uint8_t>(x / 3), 90);
      }
    }
    GifAnimation animation(many);
    for (const auto& frame : frames) ASSERT_EQ(animation.Add(*frame), "");
    const fs::path path = dir_ / "a.gif";
    ASSERT_EQ(animation.Write(80, path.string()), "");
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 3);
    const ColorMapObject* map = gif->SColorMap;
    int worst = 0;
    for (int k = 0; k < 3; ++k) {
      for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 700; ++x) {
          if (many && k == 2 && x == 1 && y == 1) continue;  // blue, in no colour of the first frame
          const GifColorType c = map->Colors[gif->SavedImages[k].RasterBits[y * 700 + x]];
          const uint8_t* p = frames[k]->ScanLine(y) + 3 * x;
          worst =
              std::max({worst, std::abs(c.Red - p[2]), std::abs(c.Green - p[1]), std::abs(c.Blue - p[0])});
        }
      }
    }
    // Pixel (699, 0) of frame 0 lies off the red line, which ends at (699, 39), and outside the
    // painted columns, so it must be pure white background.
    const GifColorType background = map->Colors[gif->SavedImages[0].RasterBits[699]];
    EXPECT_EQ(background.Red + background.Green + background.Blue, 3 * 255);
    // Without reduction every pixel must be exact; with it, no channel may be off by more than 16.
    EXPECT_LE(worst, many ? 16 : 0) << many;
    DGifCloseFile(gif, &error);
  }
}

}  // namespace
}  // namespace axo
