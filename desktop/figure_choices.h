// The figure around the surfaces, as the view window's menu offers it: the axes (none, the box
// with three ticked axes, or the axes alone), the title, the axes' names and the colour bar. The
// choices are the picture's options, so Start, drags, exports, scenes and "Copy as command" take
// them as they take every other choice.
#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <array>

#include "desktop/picture_choices.h"
#include "desktop/picture_model.h"
#include "desktop/view_window.h"
#include "scene/scene_options.h"

namespace axo::desktop {

class FigureChoices : public QObject {
 public:
  // Adds its entries to the view window's menu after the picture's choices, through which it
  // sets the options; the view window must outlive it.
  FigureChoices(PictureModel& model, ViewWindow& view, PictureChoices& choices);

  // The menu's entries, for the program's tests.
  QMenu* AxesMenu() const { return axesMenu_; }
  QAction* Axes(AxesStyle style) const { return axes_[static_cast<int>(style)]; }
  QAction* Title() const { return title_; }
  QAction* AxisLabels() const { return labels_; }
  QAction* ColourBar() const { return colourBar_; }

 private:
  void ShowOptions();
  void AskTitle();
  void AskAxisLabels();

  PictureModel& model_;
  ViewWindow& view_;
  PictureChoices& choices_;
  QMenu* axesMenu_;
  std::array<QAction*, kAxesNames.size()> axes_{};
  QAction* title_;
  QAction* labels_;
  QAction* colourBar_;
};

}  // namespace axo::desktop
