#include "desktop/export_commands.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QProgressDialog>
#include <memory>
#include <vector>

#include "desktop/control_panel.h"
#include "desktop/number_text.h"
#include "export/gif_file.h"
#include "export/mesh_file.h"
#include "export/vector_picture.h"
#include "platform/application.h"
#include "platform/message_box.h"
#include "runtime/fp_fault.h"
#include "runtime/numbers.h"
#include "runtime/parse_real.h"
#include "scene/render_scene.h"
#include "scene/turntable.h"

namespace axo::desktop {
namespace {

struct KindInfo {
  ExportKind Kind;
  const char* Entry;
  const char* Filter;
  const char* Suffix;
};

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
  return kKinds[0];
}

// The user cancelled: the export ends and writes nothing.
struct ExportCancelled {};

// Runs an export's drawings off the screen: counts their curves on a progress dialog that
// appears once the export has taken half a second, and ends it when the user cancels. A
// message of the formulas ends it too and is the export's error.
class ExportHost : public SweepHost {
 public:
  ExportHost(QWidget* parent, int curves)
      : progress_(QStringLiteral("Exporting…"), QStringLiteral("Cancel"), 0, curves, parent) {
    progress_.setWindowTitle(QStringLiteral("Export"));
    progress_.setWindowModality(Qt::ApplicationModal);
    progress_.setMinimumDuration(500);
    progress_.setAutoClose(false);
    progress_.setAutoReset(false);
    progress_.setValue(0);
  }
  void ShowMessage(const std::string& message) override { Message = message; }
  // Without a user to end it, a drawing that would repeat a curve forever ends there.
  bool ContinueEndless() override { return false; }
  void CurveDrawn(int, int) override {
    // A modal progress dialog handles pending events as it moves on: the Cancel button works.
    progress_.setValue(std::min(progress_.value() + 1, progress_.maximum()));
    if (progress_.wasCanceled()) throw ExportCancelled{};
  }

  std::string Message;

 private:
  QProgressDialog progress_;
};

// The curves of one drawing with these options: the values of r, then those of s.
int CurvesOf(const SceneOptions& options) {
  return options.CurvesR + options.CurvesS + 2;
}

}  // namespace

ExportCommands::ExportCommands(TControl_Panel& panel) : QObject(panel.Draw3D.get()), panel_(panel) {
  menu_ = panel.Draw3D->PictureMenu()->addMenu(QStringLiteral("Export"));
  for (const KindInfo& info : kKinds) {
    QAction* entry = menu_->addAction(QString::fromUtf8(info.Entry));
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

void ExportCommands::AskFrames() {
  auto* dialog = new QInputDialog(panel_.Draw3D.get());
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

void ExportCommands::AskFile(ExportKind kind, int frames) {
  const KindInfo& info = Info(kind);
  QFileDialog* dialog = NewSaveDialog(panel_.Draw3D.get(), QStringLiteral("Export"),
                                      QString::fromUtf8(info.Filter), QString::fromUtf8(info.Suffix));
  connect(dialog, &QFileDialog::fileSelected, this, [this, kind, frames](const QString& path) {
    RunHandler([this, kind, frames, path] {
      const QString error = Export(kind, path, frames);
      if (!error.isEmpty()) ShowErrorBox(QStringLiteral("Export"), error);
    });
  });
  dialog->open();
}

QString ExportCommands::Export(ExportKind kind, const QString& path, int frames) {
  const SceneOptions options = panel_.Choices->Options();
  const std::string file = path.toStdString();
  // Off the screen: the window's picture and state stay as they are.
  TDraw3D draw;
  std::string error;
  try {
    switch (kind) {
      case ExportKind::Svg:
      case ExportKind::Pdf: {
        ExportHost host(panel_.Draw3D.get(), CurvesOf(options));
        VectorPicture picture{options.Width, options.Height, options.Background, {}};
        PolylineCollector lines(picture);
        FieldTexts fields = panel_.Fields();
        RenderRequest request;
        request.Lines = &lines;
        RenderScene(draw, fields, true, options, host, request);
        if (!host.Message.empty()) return QString::fromStdString(host.Message);
        error = kind == ExportKind::Svg ? WriteSvgFile(picture, file) : WritePdfFile(picture, file);
        break;
      }
      case ExportKind::Gif: {
        ExportHost host(panel_.Draw3D.get(), frames);
        Settings settings;
        settings.Fields = panel_.Fields();
        settings.Y2Given = true;
        settings.Options = options;
        // The frames as they come, one step of the progress each.
        struct Kept final : FrameConsumer {
          explicit Kept(ExportHost& host) : Host(host) {}
          void Frame(int, const TDraw3D& picture) override {
            Frames.push_back(std::make_unique<TDraw3D>(picture));
            Host.CurveDrawn(1, 0);
          }
          ExportHost& Host;
          std::vector<std::unique_ptr<TDraw3D>> Frames;
        } kept(host);
        const TurntableOutcome turned = DrawTurntable(settings, frames, host, false, kept);
        if (!host.Message.empty()) return QString::fromStdString(host.Message);
        if (turned.Faulted) throw FpFault(turned.Fault);
        if (turned.FailedFrame >= 0) return {};
        std::vector<const TDraw3D*> pictures;
        for (const auto& frame : kept.Frames) pictures.push_back(frame.get());
        // About three seconds a turn.
        const int delay = std::clamp((3000 / frames + 5) / 10 * 10, kMinGifDelayMs, kMaxGifDelayMs);
        error = WriteGifFile(pictures, delay, file);
        break;
      }
      case ExportKind::Obj:
      case ExportKind::Stl:
      case ExportKind::Ply: {
        ExportHost host(panel_.Draw3D.get(), options.CurvesR + 1);
        FieldTexts fields = panel_.Fields();
        const SceneOutcome evaluated = EvaluateSurface(draw, fields, true, options, host);
        if (!host.Message.empty()) return QString::fromStdString(host.Message);
        if (evaluated.Grid == nullptr) return {};
        error = WriteMeshFile(*evaluated.Grid, file);
        break;
      }
    }
  } catch (const ExportCancelled&) {
    return {};
  }
  return QString::fromStdString(error);
}

}  // namespace axo::desktop
