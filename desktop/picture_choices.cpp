#include "desktop/picture_choices.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QMenu>
#include <QSpinBox>
#include <QStringList>
#include <algorithm>

#include "platform/application.h"

namespace axo::desktop {
namespace {

QColor ToQColor(const Rgb& c) {
  return QColor(c.R, c.G, c.B);
}

Rgb ToRgb(const QColor& c) {
  return Rgb{static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue())};
}

QAction* AddCheckable(QMenu* menu, const QString& text) {
  QAction* action = menu->addAction(text);
  action->setCheckable(true);
  return action;
}

}  // namespace

QString CaptionSuffix(const SceneOptions& options) {
  const SceneOptions standard;
  QStringList parts;
  if (options.Hidden)
    parts << (options.HiddenColor ? QStringLiteral("hidden dimmed") : QStringLiteral("hidden"));
  if (options.CurvesR != standard.CurvesR || options.CurvesS != standard.CurvesS)
    parts << QStringLiteral("%1×%2 curves").arg(options.CurvesR).arg(options.CurvesS);
  if (options.Color != standard.Color || options.Background != standard.Background)
    parts << QStringLiteral("colours");
  if (options.BothEnds) parts << QStringLiteral("both ends");
  if (options.Fit) parts << QStringLiteral("fit");
  if (options.Width != standard.Width || options.Height != standard.Height)
    parts << QStringLiteral("%1×%2").arg(options.Width).arg(options.Height);
  return parts.isEmpty() ? QString() : QStringLiteral(" — ") + parts.join(QStringLiteral(", "));
}

Rgb HiddenTint(const Rgb& line, const Rgb& background) {
  const auto mix = [](uint8_t from, uint8_t to) { return static_cast<uint8_t>(from + (to - from) * 7 / 10); };
  return Rgb{mix(line.R, background.R), mix(line.G, background.G), mix(line.B, background.B)};
}

PictureChoices::PictureChoices(PictureModel& model, ViewWindow& view, PictureNavigation& navigation)
    : QObject(&view), model_(model), view_(view), navigation_(navigation), caption_(view.windowTitle()) {
  SceneOptions sized = model.Options();
  sized.Width = view.Draw.ImageWidth();
  sized.Height = view.Draw.ImageHeight();
  model.SetOptions(sized);
  QMenu* menu = view.PictureMenu();
  menu->addSeparator();
  hidden_ = AddCheckable(menu, QStringLiteral("Hidden lines"));
  dimmed_ = AddCheckable(menu, QStringLiteral("Hidden lines dimmed"));
  bothEnds_ = AddCheckable(menu, QStringLiteral("Both ends"));
  curves_ = menu->addAction(QStringLiteral("Curves…"));
  colours_ = menu->addAction(QStringLiteral("Colours…"));
  fit_ = menu->addAction(QStringLiteral("Fit to surface"));
  follows_ = AddCheckable(menu, QStringLiteral("Picture follows window"));

  // triggered, not toggled: only the user's choice changes the options.
  connect(hidden_, &QAction::triggered, this, [this](bool on) {
    RunHandler([this, on] {
      SceneOptions options = Options();
      options.Hidden = on;
      if (!on) options.HiddenColor.reset();
      SetOptions(options);
    });
  });
  connect(dimmed_, &QAction::triggered, this, [this](bool on) {
    RunHandler([this, on] {
      SceneOptions options = Options();
      if (on) {
        options.Hidden = true;
        options.HiddenColor = HiddenTint(options.Color, options.Background);
      } else {
        options.HiddenColor.reset();
      }
      SetOptions(options);
    });
  });
  connect(bothEnds_, &QAction::triggered, this, [this](bool on) {
    RunHandler([this, on] {
      SceneOptions options = Options();
      options.BothEnds = on;
      SetOptions(options);
    });
  });
  connect(curves_, &QAction::triggered, this, [this] { RunHandler([this] { AskCurves(); }); });
  connect(colours_, &QAction::triggered, this, [this] { RunHandler([this] { AskColours(); }); });
  connect(fit_, &QAction::triggered, this, [this] { RunHandler([this] { navigation_.DrawFrame(true); }); });
  connect(follows_, &QAction::triggered, this, [this](bool follows) {
    // Turned off, the raster keeps the size it has.
    if (follows) RunHandler([this] { FitRasterToWindow(); });
  });
  view.installEventFilter(this);
  connect(&model, &PictureModel::OptionsChanged, this, [this] { ShowOptions(); });
  // A resize that a drawing had to let pass.
  connect(&model, &PictureModel::DrawingsEnded, this, [this] {
    if (!FollowsWindow()) return;
    QMetaObject::invokeMethod(
        this, [this] { RunHandler([this] { FitRasterToWindow(); }); }, Qt::QueuedConnection);
  });
  ShowOptions();
}

void PictureChoices::SetOptions(const SceneOptions& options, bool redraw) {
  if (options.Width != Options().Width || options.Height != Options().Height) {
    view_.InitImage(options.Width, options.Height);
    view_.ClearImage(options.Background.R, options.Background.G, options.Background.B);
  }
  model_.SetOptions(options);
  if (redraw && model_.HasDrawn()) navigation_.DrawFrame();
}

void PictureChoices::SetPictureSize(int32_t width, int32_t height) {
  SceneOptions options = Options();
  options.Width = width;
  options.Height = height;
  SetOptions(options);
}

void PictureChoices::ShowOptions() {
  const SceneOptions& options = Options();
  hidden_->setChecked(options.Hidden);
  dimmed_->setChecked(options.Hidden && options.HiddenColor.has_value());
  bothEnds_->setChecked(options.BothEnds);
  view_.SetCaption(caption_ + CaptionSuffix(options));
}

void PictureChoices::AskCurves() {
  auto* dialog = new QDialog(&view_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Curves"));
  dialog->setWindowModality(Qt::WindowModal);
  auto* layout = new QFormLayout(dialog);
  auto* acrossR = new QSpinBox(dialog);
  auto* acrossS = new QSpinBox(dialog);
  for (QSpinBox* box : {acrossR, acrossS}) box->setRange(1, kMaxCurves);
  acrossR->setValue(Options().CurvesR);
  acrossS->setValue(Options().CurvesS);
  acrossR->setObjectName(QStringLiteral("N"));
  acrossS->setObjectName(QStringLiteral("M"));
  layout->addRow(QStringLiteral("Steps across r (N):"), acrossR);
  layout->addRow(QStringLiteral("Steps across s (M):"), acrossS);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  layout->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  connect(dialog, &QDialog::accepted, this, [this, acrossR, acrossS] {
    RunHandler([this, n = acrossR->value(), m = acrossS->value()] {
      SceneOptions options = Options();
      options.CurvesR = n;
      options.CurvesS = m;
      SetOptions(options);
    });
  });
  dialog->open();
}

QColorDialog* PictureChoices::OpenColourDialog(const QString& title, const Rgb& initial) {
  auto* dialog = new QColorDialog(ToQColor(initial), &view_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(title);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
  return dialog;
}

void PictureChoices::AskColours() {
  // The line colour first, then the background; cancelling either changes nothing.
  QColorDialog* line = OpenColourDialog(QStringLiteral("Line colour"), Options().Color);
  connect(line, &QColorDialog::colorSelected, this, [this](const QColor& lineColour) {
    RunHandler([this, lineColour] {
      QColorDialog* background = OpenColourDialog(QStringLiteral("Background colour"), Options().Background);
      connect(background, &QColorDialog::colorSelected, this, [this, lineColour](const QColor& backColour) {
        RunHandler([this, lineColour, backColour] {
          SceneOptions options = Options();
          options.Color = ToRgb(lineColour);
          options.Background = ToRgb(backColour);
          if (options.HiddenColor) options.HiddenColor = HiddenTint(options.Color, options.Background);
          SetOptions(options);
        });
      });
    });
  });
}

bool PictureChoices::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && FollowsWindow()) RunHandler([this] { FitRasterToWindow(); });
  return QObject::eventFilter(watched, event);
}

void PictureChoices::FitRasterToWindow() {
  const int width = std::clamp(view_.ClientWidth(), kMinPictureSide, kMaxPictureSide);
  const int height = std::clamp(view_.ClientHeight(), kMinPictureSide, kMaxPictureSide);
  if (width == view_.Draw.ImageWidth() && height == view_.Draw.ImageHeight()) return;
  // A resize during a drawing waits for its end: the drawing's raster must stay put.
  if (model_.RunningDrawings() > 0) return;
  SceneOptions options = Options();
  options.Width = width;
  options.Height = height;
  view_.InitImage(width, height);
  view_.ClearImage(options.Background.R, options.Background.G, options.Background.B);
  model_.SetOptions(options);
  // The window's proportions change, and the upper edge with them.
  model_.DeriveUpperEdge(view_.Draw, view_.ClientWidth(), view_.ClientHeight());
  if (model_.HasDrawn()) navigation_.RequestFrame();
}

}  // namespace axo::desktop
