// Reading scene files: the time follows the number of lines, whatever they hold. A file of
// distinct names is the case where a name given twice is looked for among many; one of names
// that are no setting must end at its first line however long it is.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "export/scene_file.h"
#include "export/scene_io.h"

namespace axo {
namespace {

std::string DistinctNames(int64_t lines) {
  std::string text;
  for (int64_t k = 0; k < lines; ++k) text += "name" + std::to_string(k) + " = 1\n";
  return text;
}

void BM_ParseDistinctNames(benchmark::State& state) {
  const std::string text = DistinctNames(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ParseSceneText(text, "b.scene"));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseDistinctNames)->RangeMultiplier(8)->Range(1 << 9, 1 << 15)->Complexity();

// The largest file read (1 MiB, some 75,000 lines of names that are no setting).
void BM_LoadLargestSceneOfUnknownNames(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("axosurf_bench_" + std::to_string(::getpid()) + ".scene");
  std::string text = DistinctNames(80000);
  text.resize(kMaxSceneFileBytes - 64);
  std::ofstream(path) << text;
  for (auto _ : state) {
    Settings settings;
    benchmark::DoNotOptimize(LoadScene(path.string(), settings));
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadLargestSceneOfUnknownNames)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace axo
