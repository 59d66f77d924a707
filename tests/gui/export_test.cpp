// The menu's exports: each file is byte for byte what the renderer's writers make of the core's
// drawing for the same fields and options; failures say why and keep an existing file; a long
// export can be cancelled from its progress dialog.
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QProgressDialog>
#include <QTimer>
#include <fstream>
#include <memory>
#include <ostream>

#include "export/gif_file.h"
#include "export/mesh_file.h"
#include "export/vector_picture.h"
#include "gui_support.h"
#include "runtime/number_text.h"
#include "runtime/parse_real.h"
#include "scene/render_scene.h"

namespace axo::guitest {
namespace {

using desktop::ExportKind;

// What the writers make of the core's drawing, written to path.
std::string CoreExport(ExportKind kind, const FieldTexts& start, const SceneOptions& options, int frames,
                       const std::string& path) {
  CoreHost host;
  TDraw3D draw;
  FieldTexts fields = start;
  // Svg and Pdf collect polylines into a vector picture, and Gif renders one raster per frame.
  // Every other kind writes the evaluated surface grid as a mesh.
  switch (kind) {
    case ExportKind::Svg:
    case ExportKind::Pdf: {
      VectorPicture picture{options.Width, options.Height, options.Background, {}, {}, {}};
      PolylineCollector lines(picture);
      RenderRequest request;
      request.Lines = &lines;
      RenderScene(draw, fields, true, options, host, request);
      return kind == ExportKind::Svg ? WriteSvgFile(picture, path) : WritePdfFile(picture, path);
    }
    case ExportKind::Gif: {
      std::vector<std::unique_ptr<TDraw3D>> views;
      std::vector<const TDraw3D*> pictures;
      for (int k = 0; k < frames; ++k) {
        FieldTexts turned = start;
        // Frame k turns the horizontal angle by 360 × k / frames; with 4 frames the added angles
        // are 0, 90, 180 and 270.
        if (k > 0) turned.Alfa = ExactNumberText(FieldValue(start.Alfa) + 360.0 * k / frames);
        views.push_back(std::make_unique<TDraw3D>());
        RenderScene(*views.back(), turned, true, options, host);
        pictures.push_back(views.back().get());
      }
      // Rounds 3000 / frames to the nearest multiple of 10 with integer division. 4 frames give
      // (750 + 5) / 10 × 10 = 750, and 36 give (83 + 5) / 10 × 10 = 80.
      return WriteGifFile(pictures, (3000 / frames + 5) / 10 * 10, path);
    }
    default: {
      return WriteMeshFile(*EvaluateSurface(draw, fields, true, options, host).Grid, path);
    }
  }
}

struct ExportCase {
  const char* Name;
  ExportKind Kind;
  const char* Suffix;
};

std::ostream& operator<<(std::ostream& out, const ExportCase& c) {
  return out << c.Name;
}

const ExportCase kExports[] = {
    {"Svg", ExportKind::Svg, ".svg"}, {"Pdf", ExportKind::Pdf, ".pdf"}, {"Gif", ExportKind::Gif, ".gif"},
    {"Obj", ExportKind::Obj, ".obj"}, {"Stl", ExportKind::Stl, ".stl"}, {"Ply", ExportKind::Ply, ".ply"},
};

class ExportTest : public ProgramTest, public ::testing::WithParamInterface<ExportCase> {
 protected:
  // Each case writes into the test temp directory, using its own format's suffix.
  std::string Path(const char* stem) { return ::testing::TempDir() + stem + GetParam().Suffix; }
};

TEST_P(ExportTest, WritesWhatTheRenderersWritersMakeOfTheCoresDrawing) {
  const ExportCase& c = GetParam();
  panel->EditAlfa->setText("40");
  ClickStart();
  // Switches an option before exporting, so the comparison also shows that the menu's options
  // reach the exporter.
  panel->Choices->HiddenDimmed()->trigger();
  const std::string path = Path("axosurf_gui_export");
  const std::string expected = Path("axosurf_gui_export_core");
  ASSERT_EQ(panel->Exports->Export(c.Kind, QString::fromStdString(path), 4), "");
  // Fields() and Options() read back what the panel holds, so both sides start from the same texts
  // and options, with 4 GIF frames.
  ASSERT_EQ(CoreExport(c.Kind, panel->Fields(), panel->Choices->Options(), 4, expected), "");
  const std::string written = ReadAll(path);
  // More than 100 bytes rules out both sides agreeing on an empty or cut-short file.
  EXPECT_GT(written.size(), 100u);
  EXPECT_TRUE(written == ReadAll(expected));
  std::remove(path.c_str());
  std::remove(expected.c_str());
}

// A drawing that does not end complete writes no file, whatever the format: a message, a fault
// or a drawing that would never end says why, and an existing file stays as it was.
TEST_P(ExportTest, FailureSaysWhyAndKeepsTheExistingFile) {
  const std::string path = Path("axosurf_gui_kept");
  const struct {
    void (*Change)(desktop::TControl_Panel&);
    const char* Why;
  } failures[] = {
      {[](desktop::TControl_Panel& p) { p.EditRovX->setText("ln(3-r)"); }, "Nepřípustný argument logaritmu"},
      {[](desktop::TControl_Panel& p) { p.EditX2->setText("-7"); }, "Floating point division by zero."},
      {[](desktop::TControl_Panel& p) {
         // Doubles near 1e16 are 2 apart, and the upper limit is the next double after 1e16. The
         // expected message shows r staying at 1e16 after the step.
         p.EditR1->setText("1e16"), p.EditR2->setText("1.0000000000000002e16");
       },
       "The drawing would never end: adding the step leaves r at 10000000000000000, within its limit."},
  };
  for (const auto& failure : failures) {
    // The file is reset to "old" before each failure, and the fields go back to their defaults
    // after it, so every case starts from the same state.
    std::ofstream(path) << "old";
    failure.Change(*panel);
    EXPECT_EQ(panel->Exports->Export(GetParam().Kind, QString::fromStdString(path), 3).toStdString(),
              failure.Why);
    EXPECT_EQ(ReadAll(path), "old");
    for (const desktop::FieldEdit& field : desktop::kFieldEdits)
      (panel.get()->*field.Control)->setText(QString::fromStdString(FieldTexts{}.*field.Text));
  }
  std::remove(path.c_str());
  panel->EditRovX->setText("r");
  // A folder that does not exist makes the write fail, and the error must name the path.
  const QString error = panel->Exports->Export(
      GetParam().Kind, QString("/nonexistent-axosurf-folder/a") + GetParam().Suffix, 3);
  EXPECT_TRUE(error.contains("/nonexistent-axosurf-folder/a")) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Export, ExportTest, ::testing::ValuesIn(kExports),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ProgramTest, LongExportCanBeCancelledAndWritesNothing) {
  const std::string path = ::testing::TempDir() + "axosurf_gui_cancelled.gif";
  std::ofstream(path) << "old";
  SceneOptions options = panel->Choices->Options();
  options.Hidden = true;
  // Hidden lines with 300 curves each way, over 60 frames, keep the export busy long enough for
  // the 20 ms timer to find its progress dialog.
  options.CurvesR = options.CurvesS = 300;
  panel->Choices->SetOptions(options);
  bool seen = false;
  QTimer cancel;
  cancel.setInterval(20);
  QObject::connect(&cancel, &QTimer::timeout, [&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* progress = qobject_cast<QProgressDialog*>(window);
          progress != nullptr && progress->isVisible()) {
        // Cancels each visible progress dialog it finds; seen shows that one was open.
        seen = true;
        progress->cancel();
      }
    }
  });
  cancel.start();
  EXPECT_EQ(panel->Exports->Export(ExportKind::Gif, QString::fromStdString(path), 60),
            "The drawing was cancelled before it was complete.");
  EXPECT_TRUE(seen);
  EXPECT_EQ(ReadAll(path), "old");
  std::remove(path.c_str());
}

TEST_F(ProgramTest, GifAsksForFramesAndCancellingEitherDialogExportsNothing) {
  panel->Exports->Entry(ExportKind::Gif)->trigger();
  QInputDialog* frames = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QInputDialog*>(window); dialog != nullptr && dialog->isVisible())
      frames = dialog;
  }
  ASSERT_NE(frames, nullptr);
  // 36 is the frame count the dialog offers first. Rejecting it, and then the Svg file dialog,
  // must export nothing and leave the view undrawn.
  EXPECT_EQ(frames->intValue(), 36);
  frames->reject();
  panel->Exports->Entry(ExportKind::Svg)->trigger();
  QFileDialog* file = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog != nullptr && dialog->isVisible())
      file = dialog;
  }
  ASSERT_NE(file, nullptr);
  file->reject();
  QCoreApplication::processEvents();
  EXPECT_EQ(InkedPixels(view->Draw), 0);
}

}  // namespace
}  // namespace axo::guitest
