// The expression language against hand-written long double code and muparser, on the
// default formulas, a long one and powers; and whole grids of samples, evaluated plainly and
// split into parts of r and of s. Run: build/bench/axosurf_bench --benchmark_filter=Expr
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "expr/postfix.h"
#include "expr/split_program.h"
#include "runtime/numbers.h"

#ifdef AXOSURF_HAVE_MUPARSER
#include <muParser.h>
#endif

// Every allocation of the process is counted, so that a benchmark can show it makes none.
namespace {
std::atomic<long> allocations{0};
}  // namespace

// Kept out of line: inlined, GCC would take malloc() and free() for a mismatched pair.
[[gnu::noinline]] void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace axo {
namespace {

const char* const kFormulas[] = {"sin(r)*(4+2*cos(s))", "cos(r)*(4+2*cos(s))", "2*sin(s)"};

// About 200 cells: forty terms of five cells each.
std::string LongFormula() {
  std::string f = "r";
  for (int i = 0; i < 40; ++i) f += (i % 2 ? "+s*" : "-r/") + std::to_string(i + 2) + ".5";
  return f;
}

// Parameter values change at every iteration, so that nothing can be hoisted out of the loop.
struct Samples {
  static constexpr int kCount = 1024;
  std::array<double, kCount> R;
  std::array<double, kCount> S;
  Samples() {
    for (int i = 0; i < kCount; ++i) {
      R[i] = -3.0 + 6.0 * i / kCount;
      S[i] = 2.0 - 5.0 * ((i * 37) % kCount) / kCount;
    }
  }
};
const Samples samples;

void ReportAllocations(benchmark::State& state, long before) {
  state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(allocations.load() - before) /
                                                     static_cast<double>(state.iterations()));
}

void BM_ExprEvaluate(benchmark::State& state, std::string formula) {
  double zero = 0, r = 0, s = 0;
  const TVariableSlots slots{&zero, &zero, &r, &s, &zero, &zero, &zero, &zero};
  TPostfixProgram program{};
  std::string message;
  CompilePostfix(formula, message, program);
  if (!message.empty()) state.SkipWithError("does not compile");
  message.reserve(64);
  int i = 0;
  const long before = allocations.load();
  for (auto _ : state) {
    r = samples.R[i], s = samples.S[i];
    i = (i + 1) % Samples::kCount;
    benchmark::DoNotOptimize(EvaluatePostfix(program, message, slots));
  }
  ReportAllocations(state, before);
}

// The default formulas written out, in extended precision throughout.
template <typename F>
void BM_ExprNative(benchmark::State& state, F formula) {
  int i = 0;
  for (auto _ : state) {
    const long double r = samples.R[i], s = samples.S[i];
    i = (i + 1) % Samples::kCount;
    benchmark::DoNotOptimize(static_cast<double>(formula(r, s)));
  }
}

void BM_ExprCompile(benchmark::State& state, std::string formula) {
  TPostfixProgram program{};
  std::string message;
  for (auto _ : state) {
    CompilePostfix(formula, message, program);
    benchmark::DoNotOptimize(program);
  }
}

#ifdef AXOSURF_HAVE_MUPARSER
void BM_ExprMuparser(benchmark::State& state, std::string formula) {
  double r = 0, s = 0;
  mu::Parser parser;
  parser.DefineVar("r", &r);
  parser.DefineVar("s", &s);
  parser.SetExpr(formula);
  parser.Eval();
  int i = 0;
  for (auto _ : state) {
    r = samples.R[i], s = samples.S[i];
    i = (i + 1) % Samples::kCount;
    benchmark::DoNotOptimize(parser.Eval());
  }
}
#endif

// A surface's three formulas over the grid of a drawing: the curves of constant r, each sampled
// along s, with both parameters accumulated by their steps as the sweep accumulates them.
struct Surface {
  const char* name;
  std::array<const char*, 3> formulas;
  double r1, r2, s1, s2;
};

// A Klein bottle (the figure-eight form): products of functions of r alone and of s alone.
const std::array<const char*, 3> kKleinBottle = {"(2+cos(r/2)*sin(s)-sin(r/2)*sin(2*s))*cos(r)",
                                                 "(2+cos(r/2)*sin(s)-sin(r/2)*sin(2*s))*sin(r)",
                                                 "sin(r/2)*sin(s)+cos(r/2)*sin(2*s)"};

const Surface kSurfaces[] = {
    {"torus", {kFormulas[0], kFormulas[1], kFormulas[2]}, 0, 6.28, 3.14, 6.28},
    {"klein", kKleinBottle, 0, 6.28, 0, 6.28},
    // Nothing to hoist: what the split costs where it cannot help.
    {"mixed", {"sin(997*r*s)*7", "cos(991*r+s)*7", "sin(1013*s*r)*4"}, 0, 6.28, 0, 6.28},
};

std::vector<double> ParameterValues(double from, double to, int curves) {
  const double step = StoreDouble((static_cast<long double>(to) - from) / curves);
  std::vector<double> values;
  for (double v = from; v <= to && values.size() <= static_cast<size_t>(curves);
       v = StoreDouble(v + static_cast<long double>(step))) {
    values.push_back(v);
  }
  return values;
}

enum class GridMode { Plain, Split };

void BM_ExprGrid(benchmark::State& state, const Surface& surface, GridMode mode, int curves) {
  std::array<TPostfixProgram, 3> programs{};
  std::string message;
  for (int k = 0; k < 3; ++k) {
    CompilePostfix(surface.formulas[k], message, programs[k]);
    if (!message.empty()) state.SkipWithError("does not compile");
  }
  const std::vector<double> rs = ParameterValues(surface.r1, surface.r2, curves);
  const std::vector<double> ss = ParameterValues(surface.s1, surface.s2, curves);
  const double samples = static_cast<double>(rs.size() * ss.size());
  message.reserve(64);
  double r = 0, s = 0, zero = 0, sum = 0;
  const TVariableSlots slots{&zero, &zero, &r, &s, &zero, &zero, &zero, &zero};
  const std::array<SplitProgram, 3> splits{SplitProgram(programs[0]), SplitProgram(programs[1]),
                                           SplitProgram(programs[2])};
  std::array<std::vector<double>, 3> rParts, sParts;
  for (int k = 0; k < 3; ++k) {
    rParts[k].resize(splits[k].RPartCount());
    sParts[k].resize(splits[k].SPartCount() * ss.size());
  }
  const long before = allocations.load();
  for (auto _ : state) {
    if (mode == GridMode::Plain) {
      for (const double rValue : rs) {
        r = rValue;
        for (const double sValue : ss) {
          s = sValue;
          for (const TPostfixProgram& program : programs) sum += EvaluatePostfix(program, message, slots);
        }
      }
    } else {
      // The parts of s once per grid, those of r once per curve: a grid evaluation's share of them.
      for (int k = 0; k < 3; ++k) {
        const int count = splits[k].SPartCount();
        for (size_t j = 0; j < ss.size(); ++j) splits[k].EvaluateSParts(ss[j], sParts[k].data() + j * count);
      }
      for (const double rValue : rs) {
        for (int k = 0; k < 3; ++k) splits[k].EvaluateRParts(rValue, rParts[k].data());
        for (size_t j = 0; j < ss.size(); ++j) {
          for (int k = 0; k < 3; ++k) {
            sum += splits[k].Evaluate(rValue, ss[j], rParts[k].data(),
                                      sParts[k].data() + j * splits[k].SPartCount(), message);
          }
        }
      }
    }
    if (!message.empty()) state.SkipWithError("message while evaluating");
  }
  benchmark::DoNotOptimize(sum);
  state.counters["per_sample"] = benchmark::Counter(
      samples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  ReportAllocations(state, before);
}

// Side by side per surface and number of curves: the time of one sample (three formulas).
[[maybe_unused]] const bool kGridBenchmarksRegistered = [] {
  for (const Surface& surface : kSurfaces) {
    for (const int curves : {50, 200, 800}) {
      for (const GridMode mode : {GridMode::Plain, GridMode::Split}) {
        const std::string name = std::string("BM_ExprGrid/") + surface.name + "/" + std::to_string(curves) +
                                 (mode == GridMode::Plain ? "/plain" : "/split");
        benchmark::RegisterBenchmark(name.c_str(), [&surface, mode, curves](benchmark::State& state) {
          BM_ExprGrid(state, surface, mode, curves);
        })->Unit(benchmark::kMillisecond);
      }
    }
  }
  return true;
}();

BENCHMARK_CAPTURE(BM_ExprNative, x_default,
                  [](long double r, long double s) { return sinl(r) * (4.0L + 2.0L * cosl(s)); });
BENCHMARK_CAPTURE(BM_ExprNative, y_default,
                  [](long double r, long double s) { return cosl(r) * (4.0L + 2.0L * cosl(s)); });
BENCHMARK_CAPTURE(BM_ExprNative, z_default, [](long double, long double s) { return 2.0L * sinl(s); });

BENCHMARK_CAPTURE(BM_ExprEvaluate, x_default, kFormulas[0]);
BENCHMARK_CAPTURE(BM_ExprEvaluate, y_default, kFormulas[1]);
BENCHMARK_CAPTURE(BM_ExprEvaluate, z_default, kFormulas[2]);
BENCHMARK_CAPTURE(BM_ExprEvaluate, long_200_cells, LongFormula());
// Powers: short ones pay the step count's set-up, a long one its step per product.
BENCHMARK_CAPTURE(BM_ExprEvaluate, small_powers, "r^2+s^3-r^5");
BENCHMARK_CAPTURE(BM_ExprEvaluate, power_of_a_million, "1.0000001^1000000+r");

BENCHMARK_CAPTURE(BM_ExprCompile, x_default, kFormulas[0]);
BENCHMARK_CAPTURE(BM_ExprCompile, y_default, kFormulas[1]);
BENCHMARK_CAPTURE(BM_ExprCompile, z_default, kFormulas[2]);
BENCHMARK_CAPTURE(BM_ExprCompile, long_200_cells, LongFormula());

#ifdef AXOSURF_HAVE_MUPARSER
BENCHMARK_CAPTURE(BM_ExprMuparser, x_default, kFormulas[0]);
BENCHMARK_CAPTURE(BM_ExprMuparser, y_default, kFormulas[1]);
BENCHMARK_CAPTURE(BM_ExprMuparser, z_default, kFormulas[2]);
BENCHMARK_CAPTURE(BM_ExprMuparser, long_200_cells, LongFormula());
#endif

}  // namespace
}  // namespace axo
