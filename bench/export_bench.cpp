// The writers of export/: a mesh of the largest grid (801 x 801 samples, 800 curves each way)
// in each format, and the SVG and GIF of a torus-sized drawing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/gif_file.h"
#include "export/mesh_file.h"
#include "export/vector_picture.h"
#include "view/draw3d.h"

namespace axo {
namespace {

namespace fs = std::filesystem;

// Samples side x side points, with r running from 0 to 6.28 and s from 3.14 to 6.28, so only half
// of the tube is covered. Dividing by side - 1 needs side to be at least 2; for 801 the r step is
// 6.28 / 800.
SurfaceGrid TorusGrid(int side) {
  SurfaceGrid grid;
  grid.CountR = grid.CountS = side;
  grid.Points.reserve(static_cast<size_t>(side) * side);
  for (int i = 0; i < side; ++i) {
    const double r = 6.28 * i / (side - 1);
    for (int j = 0; j < side; ++j) {
      const double s = 3.14 + 3.14 * j / (side - 1);
      grid.Points.push_back(
          {std::sin(r) * (4 + 2 * std::cos(s)), std::cos(r) * (4 + 2 * std::cos(s)), 2 * std::sin(s), 0});
    }
  }
  return grid;
}

std::string TempPath(const char* name) {
  return (fs::temp_directory_path() / name).string();
}

// The same path is rewritten on every iteration. Bytes processed come from the final file's size
// times the iteration count, and the file is removed afterwards.
void BM_MeshFile(benchmark::State& state, const char* name) {
  const SurfaceGrid grid = TorusGrid(801);
  const std::string path = TempPath(name);
  for (auto _ : state) {
    if (!WriteMeshFile(grid, path).empty()) state.SkipWithError("cannot write");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(path)));
  fs::remove(path);
}
BENCHMARK_CAPTURE(BM_MeshFile, Obj, "axosurf_bench.obj")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MeshFile, Stl, "axosurf_bench.stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MeshFile, Ply, "axosurf_bench.ply")->Unit(benchmark::kMillisecond);

// A hundred curves of fifty segments across a 750 x 450 picture, collected and written.
void BM_SvgFile(benchmark::State& state) {
  const std::string path = TempPath("axosurf_bench.svg");
  for (auto _ : state) {
    // Built inside the timed loop, so collecting the pieces is measured along with writing.
    VectorPicture picture;
    PolylineCollector collect(picture);
    for (int curve = 0; curve < 100; ++curve) {
      // Curves start 7 pixels apart, so curve 99 starts at x 713, and each runs down from y 40 to
      // y 390 in 50 steps of 7.
      TPixelPoint last{20 + 7 * curve, 40};
      for (int k = 1; k <= 50; ++k) {
        const TPixelPoint next{20 + 7 * curve + static_cast<int32_t>(20 * std::sin(k * 0.3)), 40 + 7 * k};
        collect.Piece(last, next, {255, 0, 0}, k > 1);
        last = next;
      }
    }
    if (!WriteSvgFile(picture, path).empty()) state.SkipWithError("cannot write");
  }
  fs::remove(path);
}
BENCHMARK(BM_SvgFile)->Unit(benchmark::kMillisecond);

// 36 frames of 750 x 450 with a few hundred lines each.
void BM_GifFile(benchmark::State& state) {
  // The frames are drawn once, before timing, and are owned by the unique_ptrs. The writer
  // receives plain pointers that stay valid because frames outlives the loop.
  std::vector<std::unique_ptr<TDraw3D>> frames;
  std::vector<const TDraw3D*> pointers;
  for (int k = 0; k < 36; ++k) {
    auto draw = std::make_unique<TDraw3D>();
    draw->InitImage(750, 450);
    draw->ClearImage(255, 255, 255);
    for (int line = 0; line < 300; ++line) {
      // Every coordinate is taken modulo 750 or 450, so each line lies inside the 750 x 450 frame,
      // and the k terms shift the lines from frame to frame.
      draw->DrawLine2D({(line * 7 + k * 13) % 750, (line * 11) % 450},
                       {(line * 17 + k) % 750, (line * 5 + k) % 450}, 255, 0, 0);
    }
    pointers.push_back(draw.get());
    frames.push_back(std::move(draw));
  }
  const std::string path = TempPath("axosurf_bench.gif");
  for (auto _ : state) {
    if (!WriteGifFile(pointers, 80, path).empty()) state.SkipWithError("cannot write");
  }
  fs::remove(path);
}
BENCHMARK(BM_GifFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace axo
