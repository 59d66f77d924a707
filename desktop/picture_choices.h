// The choices of the view window's menu beyond the exact drawing: the scene options every
// drawing then uses (Start and the frames of turning and zooming), fitting the window to the
// surface, and whether the picture follows the window's size. The window's caption says which
// of them differ from the default.
#pragma once

#include <QAction>
#include <QObject>
#include <QString>

#include "desktop/picture_model.h"
#include "desktop/picture_navigation.h"
#include "desktop/view_window.h"
#include "scene/scene_options.h"

class QColorDialog;

namespace axo::desktop {

// " — hidden, 120×120 curves": what differs from the default, "" when nothing does.
QString CaptionSuffix(const SceneOptions& options);

// The light tint in which dimmed hidden lines are drawn: the line colour most of the way to
// the background.
Rgb HiddenTint(const Rgb& line, const Rgb& background);

class PictureChoices : public QObject {
 public:
  // Adds its entries to the view window's menu; the view window must outlive it.
  PictureChoices(PictureModel& model, ViewWindow& view, PictureNavigation& navigation);

  const SceneOptions& Options() const { return model_.Options(); }
  // Takes new options (the raster takes their size) and with redraw draws again when something
  // was drawn; a drawing that runs is first let finish. The menu and the caption show the
  // model's options whoever sets them.
  void SetOptions(const SceneOptions& options, bool redraw = true);
  bool FollowsWindow() const { return follows_->isChecked(); }
  // Gives the raster the window's client size, clamped to the sizes a picture may have, when
  // it differs; draws again when something was drawn. While a drawing runs, once it has ended.
  void FitRasterToWindow();
  // Gives the raster this size, as a scene asks for it.
  void SetPictureSize(int32_t width, int32_t height);

  // The menu's entries, for the program's tests.
  QAction* HiddenLines() const { return hidden_; }
  QAction* HiddenDimmed() const { return dimmed_; }
  QAction* BothEnds() const { return bothEnds_; }
  QAction* Curves() const { return curves_; }
  QAction* Colours() const { return colours_; }
  QAction* FitToSurface() const { return fit_; }
  QAction* PictureFollowsWindow() const { return follows_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowOptions();
  void AskCurves();
  void AskColours();
  // Opens a colour dialog, window-modal so that a running drawing goes on.
  QColorDialog* OpenColourDialog(const QString& title, const Rgb& initial);

  PictureModel& model_;
  ViewWindow& view_;
  PictureNavigation& navigation_;
  QString caption_;  // the caption without suffix
  QAction* hidden_;
  QAction* dimmed_;
  QAction* bothEnds_;
  QAction* curves_;
  QAction* colours_;
  QAction* fit_;
  QAction* follows_;
};

}  // namespace axo::desktop
