#include "desktop/picture_choices.h"

#include <QEvent>
#include <QMenu>
#include <QStringList>
#include <algorithm>

#include "desktop/control_panel.h"
#include "platform/application.h"

namespace axo::desktop {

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

PictureChoices::PictureChoices(TControl_Panel& panel)
    : QObject(panel.Draw3D.get()), panel_(panel), caption_(panel.Draw3D->windowTitle()) {
  ViewWindow& view = *panel.Draw3D;
  options_.Width = view.Draw.ImageWidth();
  options_.Height = view.Draw.ImageHeight();
  QMenu* menu = view.PictureMenu();
  follows_ = menu->addAction(QStringLiteral("Picture follows window"));
  follows_->setCheckable(true);
  connect(follows_, &QAction::toggled, this, [this](bool follows) {
    // Turned off, the raster keeps the size it has.
    if (follows) RunHandler([this] { FitRasterToWindow(); });
  });
  view.installEventFilter(this);
  ShowCaption();
}

void PictureChoices::SetOptions(const SceneOptions& options) {
  options_ = options;
  ShowCaption();
}

void PictureChoices::ShowCaption() {
  panel_.Draw3D->SetCaption(caption_ + CaptionSuffix(options_));
}

bool PictureChoices::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && FollowsWindow()) RunHandler([this] { FitRasterToWindow(); });
  return QObject::eventFilter(watched, event);
}

void PictureChoices::FitRasterToWindow() {
  ViewWindow& view = *panel_.Draw3D;
  const int width = std::clamp(view.ClientWidth(), kMinPictureSide, kMaxPictureSide);
  const int height = std::clamp(view.ClientHeight(), kMinPictureSide, kMaxPictureSide);
  if (width == view.Draw.ImageWidth() && height == view.Draw.ImageHeight()) return;
  // A resize during a drawing of Start waits for the next drawing: its raster must stay put.
  if (panel_.RunningDrawings() > 0) return;
  view.InitImage(width, height);
  view.ClearImage(options_.Background.R, options_.Background.G, options_.Background.B);
  options_.Width = width;
  options_.Height = height;
  ShowCaption();
  // The window's proportions change, and the upper edge with them.
  panel_.SetY2();
  if (panel_.HasDrawn()) panel_.Navigation->RequestFrame();
}

}  // namespace axo::desktop
