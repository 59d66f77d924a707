// The Python module axosurf: surfaces and scenes as objects over the one settings table, drawn
// by the renderer's own pipeline on a thread of their own while the interpreter stays free, so that
// a signal (Ctrl-C, a notebook's interrupt) reaches a long evaluation through its cancellation
// points.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "export/mesh_file.h"
#include "export/picture_file.h"
#include "export/scene_io.h"
#include "export/vector_picture.h"
#include "python/drawing.h"
#include "runtime/cancel.h"
#include "runtime/heap_memory.h"
#include "scene/figure_frame.h"
#include "scene/settings.h"

namespace py = pybind11;
using namespace py::literals;

namespace axo::python {
namespace {

// How often the waiting interpreter looks at its signals: a Ctrl-C ends a drawing well within a second.
constexpr auto kSignalPoll = std::chrono::milliseconds(50);

// The module's exception classes, made once at import and kept for the process.
struct ErrorClasses {
  // Raise calls these handles to build exception instances, so each must be set by module
  // initialisation before any drawing can raise.
  py::handle Formula, Arithmetic, InvalidOperation, DivisionByZero, Overflow, Endless;
};
ErrorClasses errors;

// The class is created as axosurf.NAME with the given bases, a single class or a tuple, and bound
// on the module under the short name; a creation failure propagates as the pending Python error.
py::handle MakeError(py::module_& module, const char* name, PyObject* bases, const char* doc) {
  const std::string qualified = std::string("axosurf.") + name;
  PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases, nullptr);
  if (type == nullptr) throw py::error_already_set();
  module.attr(name) = py::handle(type);
  return type;
}

[[noreturn]] void RaiseInstance(const py::object& error) {
  // The instance's own type becomes the exception type, so the exception raised is this very
  // instance with its attributes; pybind11 passes error_already_set back to Python.
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

[[noreturn]] void RaiseOsError(const std::string& text) {
  // OSError is raised with the text as its only argument.
  PyErr_SetString(PyExc_OSError, text.c_str());
  throw py::error_already_set();
}

// The exception of a drawing's problem, with what is known of it as attributes.
[[noreturn]] void Raise(const Problem& problem) {
  py::object error;
  switch (problem.What) {
    case Problem::Kind::CompileMessage:
    case Problem::Kind::EvalMessage: {
      // Calling the class handle builds an instance with Text as its single argument, so
      // str(error) is the program's sentence.
      error = errors.Formula(problem.Text);
      error.attr("message") = problem.Message;
      // Formula 0 means no single formula was named, which shows as None for both name and
      // formula.
      error.attr("name") =
          problem.Formula != 0 ? py::object(py::str(std::string(1, problem.Formula))) : py::none();
      error.attr("formula") = problem.Formula != 0 ? py::object(py::str(problem.FormulaText)) : py::none();
      // The language names no place within a formula.
      error.attr("position") = py::none();
      // Only evaluation messages carry a sample point; compilation messages get None for r and s.
      const bool evaluated = problem.What == Problem::Kind::EvalMessage;
      error.attr("r") = evaluated ? py::object(py::float_(problem.R)) : py::none();
      error.attr("s") = evaluated ? py::object(py::float_(problem.S)) : py::none();
      break;
    }
    case Problem::Kind::Fault: {
      // Any fault kind other than invalid operation and division by zero becomes OverflowError.
      const py::handle type = problem.Fault == FpFaultKind::InvalidOperation ? errors.InvalidOperation
                              : problem.Fault == FpFaultKind::DivisionByZero ? errors.DivisionByZero
                                                                             : errors.Overflow;
      error = type(problem.Text);
      break;
    }
    case Problem::Kind::Endless:
      error = errors.Endless(problem.Text);
      // A one-letter str, so Python sees 'r' or 's' rather than a number.
      error.attr("parameter") = std::string(1, problem.Parameter);
      error.attr("value") = problem.Value;
      break;
    case Problem::Kind::None:
      // Raise must be given a failed problem; each caller checks Failed first.
      throw std::logic_error("no problem to raise");
  }
  // Every raised problem gets surface, counted from 0, whatever its kind.
  error.attr("surface") = problem.Surface;
  RaiseInstance(error);
}

// Runs work on a thread of its own with the interpreter released, under an interruption that a
// signal requests: the interpreter's handlers run only on its main thread, which waits here and
// looks at them between waits. The handler's exception (KeyboardInterrupt) is raised once the
// work has stopped at its next cancellation point.
template <class Work>
auto RunReleased(Work work) -> decltype(work()) {
  using Result = decltype(work());
  // stop is shared: the worker's cancellation points check it through the InterruptionScope, and
  // this thread requests it.
  Interruption stop;
  std::promise<Result> promise;
  std::future<Result> done = promise.get_future();
  // Holds the fetched signal exception until the worker has stopped; type stays null when no
  // signal raised.
  PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
  {
    // The interpreter lock is dropped for the whole wait, so the worker and other Python threads
    // can run.
    py::gil_scoped_release release;
    std::thread worker([&] {
      // The scope makes stop the interruption that the work's cancellation points look at on this
      // thread.
      const InterruptionScope scope(stop);
      try {
        // Any exception, a cancellation included, is carried to this thread through the promise
        // and thrown again by done.get().
        promise.set_value(work());
      } catch (...) {
        promise.set_exception(std::current_exception());
      }
    });
    // Waits at most kSignalPoll at a time; between waits the lock is taken back briefly, because
    // PyErr_CheckSignals needs it.
    while (done.wait_for(kSignalPoll) != std::future_status::ready) {
      py::gil_scoped_acquire acquire;
      // A handler that raised leaves its exception pending; it is fetched so the lock can be
      // dropped again without an error set, and the worker is asked to stop.
      if (PyErr_CheckSignals() != 0) {
        PyErr_Fetch(&type, &value, &trace);
        stop.Request();
        break;
      }
    }
    // The join comes in every case, also after a signal, so the work never outlives the locals it
    // captured by reference.
    worker.join();
  }
  // A signal wins: its exception is restored and raised, and whatever the worker left in done is
  // not read.
  if (type != nullptr) {
    PyErr_Restore(type, value, trace);
    throw py::error_already_set();
  }
  // Throws the worker's own exception when it ended with one.
  return done.get();
}

// ------------------------------------------------------------------ settings from Python values

std::string ScalarText(py::handle value) {
  // bool is tested before int because Python's bool is a subclass of int; True gives "true", not
  // "1".
  if (py::isinstance<py::bool_>(value)) return value.cast<bool>() ? "true" : "false";
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  // An int of any size becomes its decimal text.
  if (py::isinstance<py::int_>(value)) return py::str(value).cast<std::string>();
  // The shortest text that reads back as the same double.
  if (py::isinstance<py::float_>(value)) return py::repr(value).cast<std::string>();
  // Any other type is refused by its type name; a None inside a sequence also ends here.
  throw py::type_error("expected a str, bool, int or float, not " +
                       py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>());
}

std::string ColourText(const py::sequence& parts) {
  // Example: (255, 0, 128) fills R, G and B in that order, and FormatRgb writes the settings
  // table's text of that colour.
  if (parts.size() != 3)
    throw py::value_error("a colour as a sequence needs three parts: (red, green, blue)");
  Rgb colour;
  uint8_t* channel[] = {&colour.R, &colour.G, &colour.B};
  for (size_t k = 0; k < 3; ++k) {
    const int part = parts[k].cast<int>();
    // Each part is checked after its cast to int, so 256 or -1 is refused with the range in the
    // message.
    if (part < 0 || part > 255) throw py::value_error("a colour's parts are whole numbers from 0 to 255");
    *channel[k] = static_cast<uint8_t>(part);
  }
  return FormatRgb(colour);
}

// A setting's value as the settings table reads it: texts as they are, flags as true/false,
// numbers as their shortest text, pairs and colours from tuples.
std::string SettingText(const SettingInfo& setting, py::handle value) {
  // A Python str is itself a sequence, so it is excluded and read as one value.
  if (py::isinstance<py::sequence>(value) && !py::isinstance<py::str>(value)) {
    const auto parts = py::reinterpret_borrow<py::sequence>(value);
    switch (setting.Kind) {
      case SettingKind::Colour:
      case SettingKind::Fill:
        return ColourText(parts);
      case SettingKind::NumberPair:
      case SettingKind::Light:
      case SettingKind::Size: {
        // Example: a size (750, 450) gives "750x450", a number pair (1, 2) gives "1,2"; the number
        // of parts is left to SetSetting to judge.
        const char* between = setting.Kind == SettingKind::Size ? "x" : ",";
        std::string text;
        for (size_t k = 0; k < parts.size(); ++k)
          text += (k > 0 ? between : "") + ScalarText(py::object(parts[k]));
        return text;
      }
      default:
        break;
    }
    // Sequences for any other kind of setting are refused.
    throw py::type_error(std::string(setting.Name) + ": expected a single value, not a sequence");
  }
  return ScalarText(value);
}

// The settings with one setting back at its default (an optional one unset).
Settings WithDefault(const Settings& settings, const SettingInfo& setting) {
  // A fresh Settings holds every default; every other setting is copied over through its text, and
  // More, the further surfaces, is kept as is.
  Settings fresh;
  fresh.More = settings.More;
  for (const SettingInfo& other : SettingTable()) {
    // Matching by name skips just the setting being reset, which keeps its default.
    if (other.Name == setting.Name) continue;
    if (const std::optional<std::string> text = FormatSetting(settings, other))
      SetSetting(fresh, other, *text);
  }
  return fresh;
}

// keyword picks the exception: TypeError, as for an unknown keyword argument, or KeyError, as for
// an unknown item.
const SettingInfo& Lookup(std::string_view name, bool keyword) {
  const SettingInfo* setting = FindSetting(name);
  if (setting != nullptr) return *setting;
  const std::string text = "no setting is called '" + std::string(name) + "'";
  if (keyword) throw py::type_error(text);
  throw py::key_error(text);
}

void Set(Settings& settings, const SettingInfo& setting, py::handle value) {
  // None resets the setting by rebuilding all the settings without it.
  if (value.is_none()) {
    settings = WithDefault(settings, setting);
    return;
  }
  // A non-empty return is SetSetting's error message, raised as ValueError.
  if (const std::string error = SetSetting(settings, setting, SettingText(setting, value)); !error.empty())
    throw py::value_error(error);
}

// A keyword argument's name as the table spells it: both_ends is both-ends.
std::string TableName(std::string name) {
  for (char& c : name) {
    if (c == '_') c = '-';
  }
  return name;
}

// scope is where the keyword was given; a setting of the other scope is refused, naming the class
// that takes it.
void RequireScope(const SettingInfo& setting, SettingScope scope) {
  if (setting.Scope == scope) return;
  throw py::type_error(std::string(setting.Name) +
                       (scope == SettingScope::Surface
                            ? " is a setting of the whole picture: give it to Scene"
                            : " is a setting of each surface: give it to Surface"));
}

// Keyword arguments that the settings table names; None leaves a setting at its default.
void SetKeywords(Settings& settings, const py::kwargs& keywords, SettingScope scope) {
  for (const auto& [key, value] : keywords) {
    // Names are mapped and checked even when the value is None, so an unknown or misplaced keyword
    // is refused either way.
    const SettingInfo& setting = Lookup(TableName(key.cast<std::string>()), true);
    RequireScope(setting, scope);
    if (!value.is_none()) Set(settings, setting, value);
  }
}

// A pair of limits given as one argument: (low, high).
void SetPair(Settings& settings, const py::object& pair, const char* low, const char* high,
             const char* what) {
  // None leaves both limits at their defaults.
  if (pair.is_none()) return;
  // A str of length two is refused as well, since the str test comes before the length test.
  if (!py::isinstance<py::sequence>(pair) || py::isinstance<py::str>(pair) || py::len(pair) != 2)
    throw py::type_error(std::string(what) + " takes a pair: (" + low + ", " + high + ")");
  const auto limits = py::reinterpret_borrow<py::sequence>(pair);
  // FindSetting's result is used without a null check: low and high must be names in the table.
  Set(settings, *FindSetting(low), py::object(limits[0]));
  Set(settings, *FindSetting(high), py::object(limits[1]));
}

void SetNamed(Settings& settings, const char* name, const py::object& value) {
  // name must be in the table, since FindSetting's result is used without a check.
  if (!value.is_none()) Set(settings, *FindSetting(name), value);
}

py::object SettingValue(const Settings& settings, std::string_view name) {
  // An unknown name raises KeyError; a setting without text gives None.
  const SettingInfo& setting = Lookup(name, false);
  const std::optional<std::string> text = FormatSetting(settings, setting);
  return text ? py::object(py::str(*text)) : py::none();
}

// A setting's name as a keyword argument: both-ends is both_ends.
std::string KeywordName(std::string_view name) {
  // The reverse of TableName, so the reprs read back as keyword arguments.
  std::string keyword(name);
  for (char& c : keyword) {
    if (c == '-') c = '_';
  }
  return keyword;
}

// "name='value', ..." of the settings of a scope that differ from the defaults.
std::string ChangedSettings(const Settings& settings, SettingScope scope) {
  std::string text;
  for (const SettingInfo& setting : SettingTable()) {
    // Only settings of the scope that SettingChanged reports as differing from the defaults
    // appear.
    if (setting.Scope != scope || !SettingChanged(settings, setting.Name)) continue;
    const std::optional<std::string> value = FormatSetting(settings, setting);
    if (!value) continue;
    if (!text.empty()) text += ", ";
    // The value is written as the repr of a Python str, so quotes in it are escaped; a setting
    // both-ends with text t appears as both_ends='t'.
    text += KeywordName(setting.Name) + "=" + py::repr(py::str(*value)).cast<std::string>();
  }
  return text;
}

// ------------------------------------------------------------------ the objects

struct Surface {
  Settings Value;  // only the settings of a surface's scope count
};

struct Scene {
  Settings Value;  // the picture's, the first surface's, and the further ones in More
};

// Copies only the surface-scope settings, through their texts, into fresh Settings, so any picture
// settings of the source fall back to defaults.
Settings SurfacePart(const Settings& surface) {
  Settings part;
  for (const SettingInfo& setting : SettingTable()) {
    if (setting.Scope != SettingScope::Surface) continue;
    if (const std::optional<std::string> text = FormatSetting(surface, setting))
      SetSetting(part, setting, *text);
  }
  return part;
}

Scene MakeScene(const py::object& surfaces) {
  std::vector<Settings> parts;
  // None gives one surface of defaults.
  if (surfaces.is_none()) {
    parts.emplace_back();
  } else if (py::isinstance<Surface>(surfaces)) {
    // A single Surface is taken as a list of one.
    parts.push_back(surfaces.cast<const Surface&>().Value);
  } else {
    // Anything else is iterated, and every item must be a Surface.
    for (const py::handle item : surfaces) {
      if (!py::isinstance<Surface>(item))
        throw py::type_error("a scene's surfaces are axosurf.Surface objects");
      parts.push_back(item.cast<const Surface&>().Value);
    }
  }
  // Only an empty iterable gets here.
  if (parts.empty()) throw py::value_error("a scene needs at least one surface");
  Scene scene;
  // The first surface shares one Settings with the picture's settings, which stay at their
  // defaults here; the others go into More.
  scene.Value = SurfacePart(parts.front());
  for (size_t k = 1; k < parts.size(); ++k) scene.Value.More.push_back(SurfacePart(parts[k]));
  return scene;
}

// Sets a setting of either scope; one of a surface's goes to every surface of the scene.
void SetSceneSetting(Scene& scene, const std::string& name, const py::object& value) {
  const SettingInfo& setting = Lookup(name, false);
  // Setting it on the scene's own Settings covers the picture settings and the first surface.
  Set(scene.Value, setting, value);
  if (setting.Scope == SettingScope::Surface) {
    // A surface-scope setting is repeated on every further surface in More, so all surfaces of the
    // scene agree.
    for (Settings& more : scene.Value.More) Set(more, setting, value);
  }
}

void SetSurfaceSetting(Surface& surface, const std::string& name, const py::object& value) {
  const SettingInfo& setting = Lookup(name, false);
  // A Surface refuses picture settings with KeyError, where its constructor's keywords get
  // TypeError.
  if (setting.Scope != SettingScope::Surface) {
    throw py::key_error(std::string(setting.Name) +
                        " is a setting of the whole picture: set it on the Scene");
  }
  Set(surface.Value, setting, value);
}

py::dict SettingsDict(const Settings& settings, std::optional<SettingScope> scope) {
  py::dict all;
  for (const SettingInfo& setting : SettingTable()) {
    // Without scope every setting of the table is listed; unset ones map to None.
    if (scope && setting.Scope != *scope) continue;
    const std::optional<std::string> text = FormatSetting(settings, setting);
    all[py::str(std::string(setting.Name))] = text ? py::object(py::str(*text)) : py::none();
  }
  return all;
}

// ------------------------------------------------------------------ drawing

Picture Draw(const Scene& scene, bool withLines) {
  // The worker gets a copy, so the caller's scene is never touched by the drawing thread.
  Settings settings = scene.Value;
  // The lambda captures by reference; RunReleased joins the worker before returning, so the locals
  // outlive it.
  Picture picture = RunReleased([&] { return DrawPicture(std::move(settings), withLines); });
  // A failed drawing raises its problem instead of returning.
  if (picture.Failure.Failed()) Raise(picture.Failure);
  return picture;
}

py::bytes PngOf(const Picture& picture) {
  ByteSink bytes;
  std::string error;
  {
    // Encoding runs without the interpreter lock; it reads only the raster, no Python object.
    py::gil_scoped_release release;
    error = EncodePicture(*picture.Raster, PictureFormat::Png, bytes);
  }
  // The error text leaves as runtime_error, which pybind11 turns into a RuntimeError.
  if (!error.empty()) throw std::runtime_error(error);
  return py::bytes(bytes.Buffer());
}

py::str SvgOf(const Picture& picture) {
  ByteSink text;
  {
    py::gil_scoped_release release;
    // The picture must have been drawn with withLines; otherwise Lines holds no lines or fills.
    EncodeSvg(picture.Lines, text);
  }
  return py::str(text.Buffer());
}

py::tuple Grid(const Settings& picture, size_t k) {
  // k counts from 0; an index past the last surface is IndexError before any sampling.
  if (k >= SurfaceCount(picture)) throw py::index_error("the scene has no surface " + std::to_string(k));
  const Samples samples = RunReleased([&] { return SampleFirstSweep(picture, k); });
  if (samples.Failure.Failed()) Raise(samples.Failure);
  const SurfaceGrid& grid = *samples.Grid;
  std::vector<py::array_t<double>> axes;
  // One pass per coordinate, a pointer to member picking X, Y or Z of each point.
  for (double TPoint3D::*axis : {&TPoint3D::X, &TPoint3D::Y, &TPoint3D::Z}) {
    py::array_t<double> values({grid.CountR, grid.CountS});
    double* out = values.mutable_data();
    // Points lie row after row, so flat index n is i * CountS + j; with CountS 51, the point at
    // row 2, column 3 is element 105.
    for (size_t n = 0; n < static_cast<size_t>(grid.CountR) * grid.CountS; ++n) out[n] = grid.Points[n].*axis;
    axes.push_back(std::move(values));
  }
  return py::make_tuple(axes[0], axes[1], axes[2]);
}

py::tuple Parameters(const Settings& picture, size_t k) {
  if (k >= SurfaceCount(picture)) throw py::index_error("the scene has no surface " + std::to_string(k));
  const Samples samples = RunReleased([&] { return SampleFirstSweep(picture, k); });
  if (samples.Failure.Failed()) Raise(samples.Failure);
  const SurfaceGrid& grid = *samples.Grid;
  py::array_t<double> r(grid.CountR), s(grid.CountS);
  // Exactly CountR r values and CountS s values are copied, matching the grid's shape.
  std::copy(grid.R.begin(), grid.R.begin() + grid.CountR, r.mutable_data());
  std::copy(grid.S.begin(), grid.S.begin() + grid.CountS, s.mutable_data());
  return py::make_tuple(r, s);
}

void Save(const Scene& scene, const std::string& path, std::optional<double> pageWidthMm) {
  // The name's ending decides: .svg and .pdf are vector formats, else a raster format, else the
  // name is refused.
  const std::optional<VectorFormat> vector = VectorFormatFor(path);
  if (!vector && !PictureFormatFor(path)) {
    throw py::value_error("cannot write picture file \"" + path +
                          "\": the name does not end in .png, .bmp, .ppm, .svg or .pdf");
  }
  // The negated comparison refuses a NaN width as well.
  if (pageWidthMm && !(*pageWidthMm >= kMinPageWidthMm && *pageWidthMm <= kMaxPageWidthMm))
    throw py::value_error("page_width: the width of a PDF page is from 10 to 5000 mm");
  if (vector == VectorFormat::Pdf) {
    const SceneOptions& options = scene.Value.Options;
    // The PDF page is judged from the picture's size before drawing, so a refused page costs no
    // drawing.
    if (const PdfPage page = PdfPageOf(options.Width, options.Height, pageWidthMm); !page.Accepted())
      throw py::value_error("the picture makes " + PdfPageRefusal(page));
  }
  // Lines and fills are collected only for the vector formats.
  const Picture picture = Draw(scene, vector.has_value());
  std::string error;
  {
    py::gil_scoped_release release;
    // Files are written without the interpreter lock; a write failure becomes OSError.
    if (!vector) {
      error = WritePictureFile(*picture.Raster, path);
    } else {
      error = *vector == VectorFormat::Svg ? WriteSvgFile(picture.Lines, path)
                                           : WritePdfFile(picture.Lines, path, pageWidthMm);
    }
  }
  if (!error.empty()) RaiseOsError(error);
}

void SaveMesh(const Scene& scene, const std::string& path) {
  if (!MeshFormatFor(path))
    throw py::value_error("cannot write mesh file \"" + path +
                          "\": the name does not end in .obj, .stl or .ply");
  // A copy of the settings is kept after evaluation, since MeshSurfacesOf pairs it with the grids.
  Settings settings = scene.Value;
  // EvaluateForMesh takes its settings by value, so settings here stays whole for MeshSurfacesOf.
  const MeshGrids mesh = RunReleased([&] { return EvaluateForMesh(settings); });
  if (mesh.Failure.Failed()) Raise(mesh.Failure);
  std::string error;
  {
    py::gil_scoped_release release;
    error = WriteMeshFile(MeshSurfacesOf(settings, mesh.Grids), path);
  }
  if (!error.empty()) RaiseOsError(error);
}

Scene LoadSceneFile(const std::string& path) {
  Scene scene;
  const std::string error = LoadScene(path, scene.Value);
  if (error.empty()) return scene;
  // A file that cannot be read is the system's problem; one that reads wrongly is the caller's.
  if (!std::ifstream(path)) RaiseOsError(error);
  throw py::value_error(error);
}

// ------------------------------------------------------------------ sliders

double AngleOf(const Settings& settings, const char* name) {
  try {
    // std::stod reads a leading number: "30" gives 30, while a formula such as "pi/6" throws and
    // gives 0.
    return std::stod(*FormatSetting(settings, name));
  } catch (const std::exception&) {
    return 0;  // a field that is no plain number starts its slider at 0
  }
}

py::object Interact(const Scene& scene, int maxCurves) {
  py::module_ widgets;
  try {
    // Only a missing ipywidgets is tolerated; any other import failure propagates.
    widgets = py::module_::import("ipywidgets");
  } catch (py::error_already_set& error) {
    if (!error.matches(PyExc_ImportError)) throw;
    py::module_::import("warnings")
        .attr("warn")("axosurf.interact needs ipywidgets; the scene is shown without sliders");
    // A copy of the scene is returned, which a notebook still shows as a picture.
    return py::cast(scene);
  }
  // The callback and the returned box share this Scene, so slider changes are visible through
  // box.scene.
  auto shown = std::make_shared<Scene>(scene);
  const Settings& settings = shown->Value;
  // The first picture is drawn with the scene's own settings, before any slider moves.
  py::object image = widgets.attr("Image")("value"_a = PngOf(Draw(*shown, false)), "format"_a = "png");
  py::object alfa = widgets.attr("FloatSlider")("value"_a = AngleOf(settings, "alfa"), "min"_a = -180,
                                                "max"_a = 180, "step"_a = 1, "description"_a = "alfa");
  py::object beta = widgets.attr("FloatSlider")("value"_a = AngleOf(settings, "beta"), "min"_a = -180,
                                                "max"_a = 180, "step"_a = 1, "description"_a = "beta");
  // The curves slider starts at the scene's r curve count, capped at maxCurves so it lies within
  // the slider's range.
  py::object curves =
      widgets.attr("IntSlider")("value"_a = std::min(settings.Options.CurvesR, maxCurves), "min"_a = 1,
                                "max"_a = maxCurves, "step"_a = 1, "description"_a = "curves");
  // The sliders hold plain handles: the widgets keep the callback, which must not keep them.
  const py::handle alfaHandle = alfa, betaHandle = beta, curvesHandle = curves, imageHandle = image;
  // The callback holds the Scene by shared pointer and the widgets by handle; its argument, the
  // change record, is ignored.
  py::cpp_function redraw([shown, alfaHandle, betaHandle, curvesHandle, imageHandle](const py::object&) {
    // All three values are read on every change, whichever slider moved, and the picture is
    // redrawn at once through Draw's worker thread.
    SetSceneSetting(*shown, "alfa", alfaHandle.attr("value"));
    SetSceneSetting(*shown, "beta", betaHandle.attr("value"));
    SetSceneSetting(*shown, "curves", curvesHandle.attr("value"));
    imageHandle.attr("value") = PngOf(Draw(*shown, false));
  });
  // names="value" makes observe call redraw only for changes of a slider's value.
  for (const py::object& slider : {alfa, beta, curves}) slider.attr("observe")(redraw, "names"_a = "value");
  py::object box =
      widgets.attr("VBox")(py::make_tuple(widgets.attr("HBox")(py::make_tuple(alfa, beta, curves)), image));
  // Casting the shared pointer gives box.scene the same Scene the callback changes.
  box.attr("scene") = py::cast(shown);
  return box;
}

}  // namespace
}  // namespace axo::python

using axo::python::Scene;
using axo::python::Surface;

// The exception classes are made first, since Raise uses them; then come the Surface and Scene
// classes and the free functions.
PYBIND11_MODULE(axosurf, m) {
  using namespace axo;
  using namespace axo::python;
  m.doc() =
      "Exact pictures of parametric surfaces x(r,s), y(r,s), z(r,s) in orthographic axonometry.\n\n"
      "A Surface holds the formulas, limits and look of one surface, a Scene the picture of one or\n"
      "more surfaces. Every argument defaults to the program's own default, so\n"
      "axosurf.Scene([axosurf.Surface()]).png() is byte for byte the picture of axosurf-render -o a.png.\n"
      "Settings are also reachable by the names of scene files: scene['hidden-color'] = 'cccccc'.";

  // A notebook redraws the same large buffers again and again.
  KeepFreedMemory();

  // A font that cannot be used is a bad setting, as any other.
  py::register_exception_translator([](std::exception_ptr thrown) {
    // Only FigureFontError is handled here; any other exception leaves the lambda and goes on to
    // pybind11's other translators.
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const FigureFontError& error) {
      PyErr_SetString(PyExc_ValueError, error.what());
    }
  });

  // A one-element tuple holding the built-in ArithmeticError, released once the new class has been
  // made from it.
  PyObject* arithmeticBase = PyTuple_Pack(1, PyExc_ArithmeticError);
  // FormulaError is a ValueError, so except ValueError also catches formula messages.
  errors.Formula =
      MakeError(m, "FormulaError", PyExc_ValueError,
                "A message of the formula language, at compilation or evaluation.\n\n"
                "Attributes: message (the language's text), name ('x', 'y' or 'z'), formula (its\n"
                "text), position (None: the language names no place), r and s (where an\n"
                "evaluation failed, else None), surface (from 0).");
  errors.Arithmetic = MakeError(m, "ArithmeticError", arithmeticBase,
                                "A floating-point fault of the drawing; attribute surface (from 0).");
  Py_DECREF(arithmeticBase);
  // Each fault class has two bases, the module's ArithmeticError and the matching built-in, so
  // DivisionByZeroError is caught by except ZeroDivisionError as well as by except
  // axosurf.ArithmeticError.
  const auto faultBases = [](PyObject* builtin) { return PyTuple_Pack(2, errors.Arithmetic.ptr(), builtin); };
  PyObject* bases = faultBases(PyExc_FloatingPointError);
  errors.InvalidOperation = MakeError(m, "InvalidOperationError", bases,
                                      "Invalid floating point operation (a FloatingPointError).");
  Py_DECREF(bases);
  bases = faultBases(PyExc_ZeroDivisionError);
  errors.DivisionByZero =
      MakeError(m, "DivisionByZeroError", bases, "Floating point division by zero (a ZeroDivisionError).");
  Py_DECREF(bases);
  bases = faultBases(PyExc_OverflowError);
  errors.Overflow =
      MakeError(m, "OverflowError", bases, "Floating point overflow (also the built-in OverflowError).");
  Py_DECREF(bases);
  // EndlessDrawingError is a RuntimeError and none of the arithmetic ones.
  errors.Endless = MakeError(m, "EndlessDrawingError", PyExc_RuntimeError,
                             "Adding a step no longer moves a parameter: the drawing would never end.\n\n"
                             "Attributes: parameter ('r' or 's'), value (where it stays), surface (from 0).");

  py::class_<Surface>(m, "Surface",
                      "One surface: its formulas x, y, z of the parameters r and s, their limits, the\n"
                      "number of curves and its look. Settings are also items by the scene files'\n"
                      "names: surface['both-ends'] = True; surface['x'] gives the text.")
      .def(py::init([](const py::object& x, const py::object& y, const py::object& z, const py::object& r,
                       const py::object& s, const py::object& curves, const py::object& bothEnds,
                       const py::object& color, const py::object& fill, const py::object& colormap,
                       const py::object& back, const py::object& lines, const py::kwargs& more) {
             Surface surface;
             Settings& settings = surface.Value;
             // Arguments are applied in a fixed order, formulas, limits, look, then extra
             // keywords, so r=(0, 1) together with r1=5 ends with r1 at 5.
             SetNamed(settings, "x", x);
             SetNamed(settings, "y", y);
             SetNamed(settings, "z", z);
             // r and s each set their two limits, r1 and r2 or s1 and s2.
             SetPair(settings, r, "r1", "r2", "r");
             SetPair(settings, s, "s1", "s2", "s");
             SetNamed(settings, "curves", curves);
             SetNamed(settings, "both-ends", bothEnds);
             SetNamed(settings, "color", color);
             SetNamed(settings, "fill", fill);
             SetNamed(settings, "colormap", colormap);
             SetNamed(settings, "back", back);
             SetNamed(settings, "lines", lines);
             // Extra keywords of picture scope are refused with TypeError naming Scene.
             SetKeywords(settings, more, SettingScope::Surface);
             return surface;
           }),
           "x"_a = py::none(), "y"_a = py::none(), "z"_a = py::none(), "r"_a = py::none(), "s"_a = py::none(),
           "curves"_a = py::none(), "both_ends"_a = py::none(), "color"_a = py::none(), "fill"_a = py::none(),
           "colormap"_a = py::none(), "back"_a = py::none(), "lines"_a = py::none(),
           "A surface; an argument left out or None keeps the program's default.\n\n"
           "x, y, z: formulas of r and s (str). r, s: limits as (low, high), numbers or texts.\n"
           "curves: steps across r and s, N or (N, M), each 1 to 800 (50). both_ends: each parameter\n"
           "takes exactly N + 1 values, both limits included (False). color: line colour 'RRGGBB' or\n"
           "(r, g, b) ('ff0000'). fill: 'none', a colour, or a colour map over 'z', 'r' or 's'\n"
           "('none'). colormap: 'viridis', 'cividis', 'magma', 'gray' or 'coolwarm'. back: colour of\n"
           "the back side. lines: curves drawn over a fill (True). Further keywords: the scene files'\n"
           "names of a surface's settings (r1, r2, s1, s2), '-' written '_'.")
      .def(
          "grid", [](const Surface& surface) { return Grid(surface.Value, 0); },
          "The samples of the first sweep as numpy arrays (x, y, z), each of shape (rows, columns):\n"
          "row i is the curve at the i-th value of r, column j the j-th value of s, exactly the\n"
          "values that axosurf-render --points lists for sweep 1. Raises the drawing's errors.")
      .def(
          "parameters", [](const Surface& surface) { return Parameters(surface.Value, 0); },
          "The values (r, s) of the grid's rows and columns, as numpy arrays.")
      .def(
          "__getitem__",
          [](const Surface& surface, const std::string& name) { return SettingValue(surface.Value, name); },
          "A setting's text by its scene-file name; None when unset.")
      .def("__setitem__", &SetSurfaceSetting,
           "Sets a setting by its scene-file name; None restores its default.")
      .def(
          "settings",
          [](const Surface& surface) { return SettingsDict(surface.Value, SettingScope::Surface); },
          "Every setting of the surface by its scene-file name, as text (None when unset).")
      .def("__copy__", [](const Surface& surface) { return surface; })
      .def("__deepcopy__", [](const Surface& surface, const py::object&) { return surface; })
      .def("__repr__", [](const Surface& surface) {
        // Only changed surface settings appear, so a default surface shows as axosurf.Surface().
        return "axosurf.Surface(" + ChangedSettings(surface.Value, SettingScope::Surface) + ")";
      });

  // Scenes are held by shared pointer, so interact's callback and its box can share one.
  py::class_<Scene, std::shared_ptr<Scene>>(
      m, "Scene",
      "The picture of one or more surfaces: angles, window, size, hidden lines, light.\n"
      "Shown inline in a notebook; png(), svg() and save() draw it exactly as axosurf-render.\n"
      "Settings are also items by the scene files' names: scene['hidden-color'] = 'cccccc';\n"
      "a surface's setting set on a scene applies to every surface.")
      .def(py::init([](const py::object& surfaces, const py::object& alfa, const py::object& beta,
                       const py::object& size, const py::object& fit, const py::object& hidden,
                       const py::object& hiddenColor, const py::object& background, const py::object& light,
                       const py::object& shading, const py::object& window, const py::kwargs& more) {
             // The surfaces come first; the picture settings are then set on the same Settings.
             Scene scene = MakeScene(surfaces);
             Settings& settings = scene.Value;
             SetNamed(settings, "alfa", alfa);
             SetNamed(settings, "beta", beta);
             SetNamed(settings, "size", size);
             SetNamed(settings, "fit", fit);
             SetNamed(settings, "hidden", hidden);
             SetNamed(settings, "hidden-color", hiddenColor);
             SetNamed(settings, "background", background);
             SetNamed(settings, "light", light);
             SetNamed(settings, "shading", shading);
             if (!window.is_none()) {
               const auto edges = window.cast<py::sequence>();
               // A str is a sequence, so it is refused explicitly; three values leave y2 at its
               // default.
               if (py::isinstance<py::str>(window) || (edges.size() != 3 && edges.size() != 4))
                 throw py::type_error("window takes (x1, x2, y1) or (x1, x2, y1, y2)");
               const char* names[] = {"x1", "x2", "y1", "y2"};
               // Example: (-7, 7, -4.2) sets x1, x2 and y1 in that order.
               for (size_t k = 0; k < edges.size(); ++k) SetNamed(settings, names[k], edges[k]);
             }
             // Extra keywords must be picture settings; a surface setting here is refused with
             // TypeError.
             SetKeywords(settings, more, SettingScope::Picture);
             return scene;
           }),
           "surfaces"_a = py::none(), "alfa"_a = py::none(), "beta"_a = py::none(), "size"_a = py::none(),
           "fit"_a = py::none(), "hidden"_a = py::none(), "hidden_color"_a = py::none(),
           "background"_a = py::none(), "light"_a = py::none(), "shading"_a = py::none(),
           "window"_a = py::none(),
           "A scene; an argument left out or None keeps the program's default.\n\n"
           "surfaces: a Surface or a list of them (one default surface). alfa, beta: the angles of\n"
           "the axonometry in degrees (30, 20). size: (width, height) in pixels, each 16 to 8192\n"
           "((750, 450)). fit: choose the window so that the surfaces fill the picture (False).\n"
           "hidden: hidden-line removal (False). hidden_color: draw hidden parts in this colour.\n"
           "background: 'RRGGBB' ('ffffff'). light: 'headlight', 'none' or (azimuth, elevation) in\n"
           "degrees. shading: 'flat' or 'smooth'. window: (x1, x2, y1) or (x1, x2, y1, y2); without\n"
           "y2 the upper edge follows the picture's proportions ((-7, 7, -4.2)). Further keywords: the\n"
           "scene files' names of the picture's settings, '-' written '_'.")
      .def_static("load", &LoadSceneFile, "path"_a,
                  "The scene of a scene file; OSError when it cannot be read, ValueError with\n"
                  "'FILE:LINE: what' for a wrong line.")
      .def(
          "save_scene",
          [](const Scene& scene, const std::string& path) {
            // A failed write raises OSError with SaveScene's text.
            if (const std::string error = SaveScene(scene.Value, path); !error.empty()) RaiseOsError(error);
          },
          "path"_a, "Writes the scene file of every setting, which Scene.load reads back.")
      .def(
          "png", [](const Scene& scene) { return PngOf(Draw(scene, false)); },
          "The picture as PNG bytes, byte for byte axosurf-render's -o a.png of the same settings.")
      .def(
          "svg", [](const Scene& scene) { return SvgOf(Draw(scene, true)); },
          "The picture as SVG text: the drawn lines as polylines over the fills (hidden lines left out).")
      .def("save", &Save, "path"_a, "page_width"_a = py::none(),
           "Writes the picture by the name's ending: .png, .bmp, .ppm (the raster), .svg or .pdf (the\n"
           "lines and fills); page_width: the PDF page's width in millimetres (10 to 5000).")
      .def("save_mesh", &SaveMesh, "path"_a,
           "Writes the surfaces' samples as a mesh, .obj, .stl or .ply, as axosurf-render --mesh.")
      .def(
          "grid", [](const Scene& scene, size_t k) { return Grid(scene.Value, k); }, "surface"_a = 0,
          "The first sweep's samples (x, y, z) of a surface of the scene (from 0); see Surface.grid.")
      .def_property_readonly(
          "surfaces",
          [](const Scene& scene) {
            py::list surfaces;
            // Each element is a new Surface holding a copy of that surface's settings, so changing
            // it leaves the scene unchanged.
            for (size_t k = 0; k < SurfaceCount(scene.Value); ++k)
              surfaces.append(Surface{SurfacePart(SurfaceSettings(scene.Value, k))});
            return surfaces;
          },
          "Copies of the scene's surfaces, in order.")
      .def(
          "__getitem__",
          [](const Scene& scene, const std::string& name) { return SettingValue(scene.Value, name); },
          "A setting's text by its scene-file name (a surface's: the first surface's); None when unset.")
      .def("__setitem__", &SetSceneSetting,
           "Sets a setting by its scene-file name (a surface's on every surface); None restores its default.")
      .def(
          "settings", [](const Scene& scene) { return SettingsDict(scene.Value, std::nullopt); },
          "Every setting by its scene-file name, as text (a surface's: the first surface's).")
      .def("__copy__", [](const Scene& scene) { return scene; })
      .def("__deepcopy__", [](const Scene& scene, const py::object&) { return scene; })
      .def(
          "_repr_png_", [](const Scene& scene) { return PngOf(Draw(scene, false)); },
          "The picture for IPython.")
      .def(
          "_repr_svg_", [](const Scene& scene) { return SvgOf(Draw(scene, true)); },
          "The picture for IPython.")
      .def(
          "_repr_mimebundle_",
          [](const Scene& scene, const py::object&, const py::object&) {
            // One drawing gives both the raster and the lines.
            const Picture picture = Draw(scene, true);
            // PNG and SVG come from a single Draw, whereas _repr_png_ and _repr_svg_ each draw
            // anew.
            py::dict bundle;
            bundle["image/png"] = PngOf(picture);
            bundle["image/svg+xml"] = SvgOf(picture);
            return bundle;
          },
          "include"_a = py::none(), "exclude"_a = py::none(), "PNG and SVG from one drawing, for IPython.")
      .def("__repr__", [](const Scene& scene) {
        std::string text = "axosurf.Scene([";
        // Written as a constructor call: every surface's changed settings, then the picture's; a
        // default scene shows as axosurf.Scene([axosurf.Surface()]).
        for (size_t k = 0; k < SurfaceCount(scene.Value); ++k) {
          text += (k > 0 ? ", " : "") + std::string("axosurf.Surface(") +
                  ChangedSettings(SurfaceSettings(scene.Value, k), SettingScope::Surface) + ")";
        }
        const std::string picture = ChangedSettings(scene.Value, SettingScope::Picture);
        return text + "]" + (picture.empty() ? "" : ", " + picture) + ")";
      });

  // max_curves bounds the curves slider and caps its starting value.
  m.def("interact", &Interact, "scene"_a, "max_curves"_a = 200,
        "Sliders for the angles alfa and beta and the number of curves, redrawing the picture as\n"
        "they move (ipywidgets). Returns the widget, whose attribute scene is the scene shown;\n"
        "without ipywidgets, warns and returns the scene.");
  // The names are copied into a list, in the table's own order.
  m.def(
      "setting_names", [] { return std::vector<std::string>(SettingNames().begin(), SettingNames().end()); },
      "The names of every setting, in the order of scene files.");
}
