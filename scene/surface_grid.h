// The product of a surface's evaluation: the samples of the first sweep as a grid (row i holds
// the curve at the i-th value of r, column j the j-th value of s; the curves of constant s cross
// the rows at them), how the evaluation ended and where, and what the second sweep takes beyond
// the grid. Every drawing beyond Start's, the fit, hidden lines, vector pictures, meshes, drags
// and turntables consume grids.
#pragma once

#include <string>
#include <vector>

#include "runtime/fp_fault.h"
#include "view/draw3d.h"

namespace axo {

// How the evaluation of a sweep's samples ended.
struct SweepStop {
  enum class Kind { None, Message, Fault, Endless };
  Kind What = Kind::None;
  std::string Message;                                // Kind::Message: its text
  FpFaultKind Fault = FpFaultKind::InvalidOperation;  // Kind::Fault: which
  // Message and Fault: the curve, and the sample within it, whose evaluation failed. Endless: the
  // last curve; after it the step stalls within the limit.
  int Curve = 0;
  int Index = 0;

  bool Stopped() const { return What != Kind::None; }
};

struct SurfaceGrid {
  int CountR = 0;  // whole rows: values of r
  int CountS = 0;  // columns: values of s in every row
  // Row by row: Points[i * CountS + j]; after the whole rows, the samples taken of the row at
  // which a message or fault stopped the evaluation.
  std::vector<TPoint3D> Points;
  std::vector<double> R;   // the values of r of the rows (and of a row cut short)
  std::vector<double> S;   // the values of s of the columns
  SweepStop Stop;          // how the first sweep ended
  double AfterR = 0;       // r once the first sweep ended (stalled, or beyond its limit)
  double AfterSInner = 0;  // s after each curve of the first sweep

  // The second sweep takes the grid's first GridColumns columns (at most kMaxCurveSamples rows of
  // each: all of them, unless s stalls within its limit after fewer), then,
  // when the rows were cut at kMaxCurveSamples samples with s still within its limit, the values
  // of s beyond the grid: their samples, column by column (the last column cut short where a
  // message or fault stopped the evaluation).
  int GridColumns = 0;
  std::vector<double> MoreS;
  std::vector<TPoint3D> MorePoints;
  SweepStop SecondStop;    // how the second sweep ended; its curves count from 0, the grid's first
  double AfterS = 0;       // s once the second sweep ended
  double AfterRInner = 0;  // r after each curve of the second sweep

  const TPoint3D& At(int i, int j) const { return Points[static_cast<size_t>(i) * CountS + j]; }
  // Every sample of both sweeps was evaluated without a message or fault, and neither stalls.
  bool Complete() const { return !Stop.Stopped() && !SecondStop.Stopped(); }
  // The samples of each curve of constant s: the rows that a curve of constant s holds.
  int ColumnRows() const { return CountR < kMaxCurveSamples ? CountR : kMaxCurveSamples; }
};

}  // namespace axo
