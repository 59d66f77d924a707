/*
 * Adds the view window's Export menu and turns each entry into a chain of dialogs: the GIF entry
 * first asks for a frame count, every entry then asks for a file, and the chosen path goes to
 * Export. Export copies the shown settings and draws or evaluates them off the screen through
 * ExportHost, which reports each curve to the watchdog and to a progress dialog. It writes the
 * vector picture, GIF or mesh only when WhyNoFile finds nothing against the drawing's outcome.
 * Each dialog step runs inside RunHandler.
 */
#include "desktop/export_commands.h"

#include <QFileDialog>
#include <QInputDialog>
#include <memory>
#include <vector>

#include "desktop/file_dialogs.h"
#include "desktop/surface_drawing.h"
#include "desktop/work_progress.h"
#include "export/file_output.h"
#include "export/gif_file.h"
#include "export/mesh_file.h"
#include "export/vector_picture.h"
#include "platform/application.h"
#include "runtime/number_text.h"
#include "runtime/numbers.h"
#include "runtime/parse_real.h"

namespace axo::desktop {
namespace {

struct KindInfo {
  ExportKind Kind;
  const char* Entry;
  const char* Filter;
  const char* Suffix;
};

// One row per menu entry, in menu order; Suffix is the ending given to the save dialog.
constexpr KindInfo kKinds[] = {
    {ExportKind::Svg, "SVG…", "SVG picture (*.svg)", "svg"},
    {ExportKind::Pdf, "PDF…", "PDF document (*.pdf)", "pdf"},
    {ExportKind::Gif, "Animated GIF…", "GIF animation (*.gif)", "gif"},
    {ExportKind::Obj, "OBJ mesh…", "OBJ mesh (*.obj)", "obj"},
    {ExportKind::Stl, "STL mesh…", "STL mesh (*.stl)", "stl"},
    {ExportKind::Ply, "PLY mesh…", "PLY mesh (*.ply)", "ply"},
};

const KindInfo& Info(ExportKind kind) {
  for (const KindInfo& info : kKinds) {
    if (info.Kind == kind) return info;
  }
  // A kind with no row falls back to the SVG row.
  return kKinds[0];
}

// Runs an export's drawings off the screen: counts their curves on a progress dialog that
// appears once the export has taken half a second, whose Cancel ends it, and tells the watchdog
// that the export moves on.
class ExportHost : public FileDrawingHost {
 public:
  // curves is the progress dialog's total of steps, one per CurveDrawn; 500 is the half-second
  // before it appears.
  ExportHost(QWidget* parent, DrawingWatchdog& watchdog, int curves)
      : watchdog_(watchdog),
        progress_(parent, QStringLiteral("Export"), QStringLiteral("Exporting…"), curves, 500, true) {}
  void CurveDrawn(int sweep, int curve) override {
    FileDrawingHost::CurveDrawn(sweep, curve);
    // Each curve end restarts the watchdog's patience, so an export is interrupted only while one
    // evaluation keeps it from a curve end.
    watchdog_.Progress();
    progress_.Step();
  }

 private:
  DrawingWatchdog& watchdog_;
  WorkProgress progress_;
};

}  // namespace

ExportCommands::ExportCommands(PictureModel& model, ViewWindow& view, DrawingWatchdog& watchdog)
    : QObject(&view), model_(model), view_(view), watchdog_(watchdog) {
  menu_ = view.PictureMenu()->addMenu(QStringLiteral("Export"));
  for (const KindInfo& info : kKinds) {
    QAction* entry = menu_->addAction(QString::fromUtf8(info.Entry));
    // The kind stored as the action's data is what Entry looks the action up by.
    entry->setData(static_cast<int>(info.Kind));
    connect(entry, &QAction::triggered, this, [this, kind = info.Kind] {
      RunHandler([this, kind] {
        if (kind == ExportKind::Gif) {
          AskFrames();
        } else {
          AskFile(kind, 0);
        }
      });
    });
  }
}

QAction* ExportCommands::Entry(ExportKind kind) const {
  for (QAction* entry : menu_->actions()) {
    if (entry->data().toInt() == static_cast<int>(kind)) return entry;
  }
  return nullptr;
}

// The dialog is window-modal and deletes itself on close; only an accepted value, 2 to
// kMaxGifFrames with 36 offered, goes on to the file dialog.
void ExportCommands::AskFrames() {
  auto* dialog = new QInputDialog(&view_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Animated GIF"));
  dialog->setLabelText(QStringLiteral("Frames of one whole turn:"));
  dialog->setInputMode(QInputDialog::IntInput);
  dialog->setIntRange(2, kMaxGifFrames);
  dialog->setIntValue(36);
  dialog->setWindowModality(Qt::WindowModal);
  connect(dialog, &QInputDialog::intValueSelected, this,
          [this](int frames) { RunHandler([this, frames] { AskFile(ExportKind::Gif, frames); }); });
  dialog->open();
}

// frames is used only by the GIF export; the other kinds pass 0.
void ExportCommands::AskFile(ExportKind kind, int frames) {
  const KindInfo& info = Info(kind);
  QFileDialog* dialog = NewSaveDialog(&view_, QStringLiteral("Export"), QString::fromUtf8(info.Filter),
                                      QString::fromUtf8(info.Suffix));
  connect(dialog, &QFileDialog::fileSelected, this, [this, kind, frames](const QString& path) {
    RunHandler([this, kind, frames, path] {
      const QString error = Export(kind, path, frames);
      if (!error.isEmpty()) ShowFileError(QStringLiteral("Export"), error);
    });
  });
  dialog->open();
}

QString ExportCommands::Export(ExportKind kind, const QString& path, int frames) {
  // Taken by value, so the export works from one fixed set of settings however long it runs.
  const Settings shown = model_.Shown();
  const SceneOptions& options = shown.Options;
  const std::string file = path.toStdString();
  // Exit stays reachable, and so does the Cancel of the progress dialog.
  const DrawingWatchdog::Running keepExitReachable(watchdog_);
  DrawingOutcome outcome;
  int surface = 0;  // where the drawing ended
  std::string error;
  switch (kind) {
    case ExportKind::Svg:
    case ExportKind::Pdf: {
      ExportHost host(&view_, watchdog_, PictureCurves(shown));
      VectorPicture picture{options.Width, options.Height, options.Background, {}, {}, {}};
      outcome = DrawLines(shown, host, picture);
      // Read after the drawing, for the message WhyNoFile builds about where the drawing stopped.
      surface = host.Surface();
      if (WhyNoFile(outcome).empty())
        error = kind == ExportKind::Svg ? WriteSvgFile(picture, file) : WritePdfFile(picture, file);
      break;
    }
    case ExportKind::Gif: {
      ExportHost host(&view_, watchdog_, frames);
      // The frames as they come, one step of the progress each, kept as the file's palette
      // indices; shaded frames are brought down to one palette, as the renderer does.
      struct Kept final : FrameConsumer {
        explicit Kept(ExportHost& host) : Host(host) {}
        void Frame(int, const TDraw3D& picture) override {
          // Only the first Add error is kept; later frames still advance the progress.
          if (Error.empty()) Error = Animation.Add(picture);
          Host.CurveDrawn(1, 0);
        }
        ExportHost& Host;
        GifAnimation Animation{true};
        std::string Error;
      } kept(host);
      outcome = RunDrawing([&] { return DrawTurn(shown, frames, host, kept); });
      surface = host.Surface();
      if (!WhyNoFile(outcome).empty()) break;
      // About three seconds a turn.
      const int delay = std::clamp((3000 / frames + 5) / 10 * 10, kMinGifDelayMs, kMaxGifDelayMs);
      error =
          kept.Error.empty() ? kept.Animation.Write(delay, file) : WriteFailure("GIF", file, kept.Error, 0);
      break;
    }
    case ExportKind::Obj:
    case ExportKind::Stl:
    case ExportKind::Ply: {
      // One surface alone is evaluated without its second sweep's curves.
      ExportHost host(&view_, watchdog_, DrawsSurfaces(shown) ? PictureCurves(shown) : options.CurvesR + 1);
      std::vector<std::shared_ptr<const SurfaceGrid>> grids;
      outcome = EvaluateGrids(shown, host, grids);
      surface = host.Surface();
      if (WhyNoFile(outcome).empty()) error = WriteMeshFile(MeshSurfacesOf(shown, grids), file);
      break;
    }
  }
  // A reason the drawing gave no file takes precedence over a write error; otherwise the write
  // error, or an empty string on success, is returned.
  if (const std::string why = WhyNoFile(outcome, shown, surface); !why.empty())
    return QString::fromStdString(why);
  return QString::fromStdString(error);
}

}  // namespace axo::desktop
