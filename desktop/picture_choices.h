// The choices of the view window's menu beyond the exact drawing: the scene options every
// drawing then uses (Start and the frames of turning and zooming) and whether the picture
// follows the window's size. The window's caption says which of them differ from the default.
#pragma once

#include <QAction>
#include <QObject>
#include <QString>

#include "scene/scene_options.h"

namespace axo::desktop {

class TControl_Panel;

// " — hidden, 120×120 curves": what differs from the default, "" when nothing does.
QString CaptionSuffix(const SceneOptions& options);

class PictureChoices : public QObject {
 public:
  // Adds its entries to the view window's menu; the view window must exist and outlive it.
  explicit PictureChoices(TControl_Panel& panel);

  const SceneOptions& Options() const { return options_; }
  // Takes new options (the picture size follows the raster's) and shows them in the caption.
  void SetOptions(const SceneOptions& options);
  bool FollowsWindow() const { return follows_->isChecked(); }
  void SetFollowsWindow(bool follows) { follows_->setChecked(follows); }
  // Gives the raster the window's client size, clamped to the sizes a picture may have, when
  // it differs; draws again when something was drawn. Not while a drawing of Start runs.
  void FitRasterToWindow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowCaption();

  TControl_Panel& panel_;
  SceneOptions options_;
  QString caption_;  // the caption without suffix
  QAction* follows_;
};

}  // namespace axo::desktop
