// The choices of the view window's menu beyond the exact drawing: the scene options every
// drawing then uses (Start and the frames of turning and zooming), fitting the window to the
// surface, and whether the picture follows the window's size; the style of the picture and the
// colours and light of filled surfaces. The window's caption says which of them differ from the
// default.
#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QString>
#include <array>
#include <functional>

#include "desktop/picture_model.h"
#include "desktop/picture_navigation.h"
#include "desktop/view_window.h"
#include "scene/scene_options.h"
#include "scene/settings.h"
#include "scene/shading.h"

class QColorDialog;

namespace axo::desktop {

// " — shaded, hidden, 120×120 curves": how the picture is drawn and what else differs from the
// default, "" when nothing does.
QString CaptionSuffix(const Settings& picture);

// How the picture is drawn, as the Style menu offers it: the surfaces' curves alone, with what
// lies behind the surface removed, or filled surfaces without or with their curves.
enum class PictureStyle { Wireframe, HiddenLines, Shaded, ShadedWithCurves };
PictureStyle StyleOf(const Settings& picture);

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
  QAction* Style(PictureStyle style) const { return styles_[static_cast<int>(style)]; }
  QMenu* StyleMenu() const { return styleMenu_; }
  // One colour…, Height, r, s.
  QAction* ColourBy(SurfaceFill::Kind kind) const;
  QMenu* ColourByMenu() const { return colourByMenu_; }
  QAction* ColourMap(Colormap map) const { return maps_[static_cast<int>(map)]; }
  QMenu* ColourMapMenu() const { return mapMenu_; }
  // Headlight, From upper left (Direction), None.
  QAction* Light(Lighting::Kind kind) const { return lights_[static_cast<int>(kind)]; }
  QMenu* LightMenu() const { return lightMenu_; }
  QAction* SmoothShading() const { return smooth_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowOptions();
  void AskCurves();
  void AskColours();
  void AskFillColour();
  // Adds the menus of the picture's style and of its filled surfaces.
  void AddShadingMenus(QMenu* menu);
  // Applies change to the first surface, or with every to each surface of the picture, then the
  // picture's own to the first surface's options, and draws again as SetOptions does.
  void ChangeSurfaces(bool every, const std::function<void(SceneOptions&)>& change,
                      const std::function<void(SceneOptions&)>& picture = nullptr);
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
  QMenu* styleMenu_;
  std::array<QAction*, 4> styles_{};
  QMenu* colourByMenu_;
  std::array<QAction*, 5> colourBy_{};  // by SurfaceFill::Kind; None has no entry
  QMenu* mapMenu_;
  std::array<QAction*, kColormapNames.size()> maps_{};
  QMenu* lightMenu_;
  std::array<QAction*, 3> lights_{};  // by Lighting::Kind
  QAction* smooth_;
};

}  // namespace axo::desktop
