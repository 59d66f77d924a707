// The drawings behind the Python module, in plain C++ (no interpreter here): a whole picture as
// the renderer draws it, the first sweep's samples of one surface, and a surface's grid for a
// mesh. Each ends in a Problem rather than a message box or an exit status; Cancelled passes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/vector_picture.h"
#include "runtime/fp_fault.h"
#include "scene/settings.h"
#include "scene/surface_grid.h"
#include "view/draw3d.h"

namespace axo::python {

// Why a drawing gave no picture.
struct Problem {
  enum class Kind { None, CompileMessage, EvalMessage, Fault, Endless };
  Kind What = Kind::None;
  // The program's own sentence: the message as the language gives it, the fault's text with its
  // full stop, or why the drawing would never end; "surface K: " before it when the picture has
  // several surfaces.
  std::string Text;
  std::string Message;  // messages: the language's text alone
  FpFaultKind Fault = FpFaultKind::InvalidOperation;
  int Surface = 0;  // from 0
  // Messages: the formula that gave it ('x', 'y' or 'z', 0 when none of them alone does) and its text.
  char Formula = 0;
  std::string FormulaText;
  // Evaluation messages: where the sample was taken.
  double R = 0, S = 0;
  // Endless: the parameter that stalled ('r' or 's') and its value.
  char Parameter = 0;
  double Value = 0;

  bool Failed() const { return What != Kind::None; }
};

struct Picture {
  std::unique_ptr<TDraw3D> Raster;
  VectorPicture Lines;  // when asked for: the lines and fills as the vector files take them
  Problem Failure;
};

// The picture of the settings, as axosurf-render -o draws it; withLines collects the vector picture
// as for -o a.svg.
Picture DrawPicture(Settings settings, bool withLines);

struct Samples {
  std::shared_ptr<const SurfaceGrid> Grid;  // the samples of the first sweep; null on a problem
  Problem Failure;
};

// The first sweep's samples of surface k (from 0) of the picture, as the renderer's --points lists
// them: any window, since sampling does not depend on it. A stalled parameter ends the rows
// there but is no problem: every sample of the first sweep is in the grid.
Samples SampleFirstSweep(const Settings& picture, size_t k);

struct MeshGrids {
  std::vector<std::shared_ptr<const SurfaceGrid>> Grids;  // every surface's, when complete
  Problem Failure;
};

// The surfaces' complete grids for a mesh, with the problems their drawing would meet.
MeshGrids EvaluateForMesh(Settings settings);

}  // namespace axo::python
