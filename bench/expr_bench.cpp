// The expression language against hand-written long double code and muparser, on the
// default formulas, a long one and powers. Run: build/bench/axosurf_bench --benchmark_filter=Expr
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include "expr/postfix.h"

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
