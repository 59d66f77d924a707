// The settings of the current picture, shared by the control panel, the navigation, the menu's
// choices and its scene and export commands, which observe it: the thirteen field texts, the
// scene options, the picture's further surfaces, the settings of the picture the window shows,
// and the drawings that run.
#pragma once

#include <QObject>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/settings.h"
#include "view/draw3d.h"

namespace axo::desktop {

// The thirteen fields, in the order the sweep reads them.
inline constexpr std::string FieldTexts::*kFields[] = {
    &FieldTexts::X1,   &FieldTexts::X2,   &FieldTexts::Y1,   &FieldTexts::Y2,   &FieldTexts::R1,
    &FieldTexts::R2,   &FieldTexts::S1,   &FieldTexts::S2,   &FieldTexts::RovX, &FieldTexts::RovY,
    &FieldTexts::RovZ, &FieldTexts::Alfa, &FieldTexts::Beta,
};

class PictureModel : public QObject {
  Q_OBJECT

 public:
  const FieldTexts& Fields() const { return fields_; }
  // Changes one field's text, or all of them; FieldsChanged follows when a text changed.
  void SetField(std::string FieldTexts::*field, const std::string& text);
  void SetFields(const FieldTexts& fields);
  // The upper edge of the drawing window from x1, x2 and y1 for a client area of this size, as
  // two-decimal text (SetY2, which also stores the window's edges in draw). Faults leave as
  // axo::FpFault, the upper edge then as it was.
  void DeriveUpperEdge(TDraw3D& draw, int32_t clientWidth, int32_t clientHeight);

  const SceneOptions& Options() const { return options_; }
  // OptionsChanged follows when they changed.
  void SetOptions(const SceneOptions& options);

  // The surfaces after the first, as a scene gives them (the fields and options describe the
  // first); OptionsChanged follows when they are set.
  const std::vector<Settings>& More() const { return more_; }
  void SetMore(std::vector<Settings> more);

  // The picture as it stands: the fields (with the upper edge as they hold it), the options and
  // the further surfaces.
  Settings Current() const { return Settings{fields_, true, options_, more_}; }

  // The settings of the picture the window shows: those of the last drawing begun, with the
  // upper edge it drew with. Before the first drawing, the fields and options as they stand.
  Settings Shown() const;

  // Drawings of the window (Start, frames) running now, nested in one another.
  int RunningDrawings() const { return running_; }
  // Whether a drawing of the window ever began.
  bool HasDrawn() const { return hasDrawn_; }

  // A drawing of the window, from its start with these settings to its end, also when an
  // exception leaves it.
  class Drawing {
   public:
    Drawing(PictureModel& model, const Settings& picture);
    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    // The drawing fitted its window: the fields it ended with.
    void Fitted(const FieldTexts& fields);

   private:
    PictureModel& model_;
  };

 signals:
  void FieldsChanged();
  void OptionsChanged();
  // The last drawing that ran has ended: what waited for it may go ahead.
  void DrawingsEnded();

 private:
  FieldTexts fields_;
  SceneOptions options_;
  std::vector<Settings> more_;
  bool hasDrawn_ = false;
  Settings shown_;
  int running_ = 0;
};

}  // namespace axo::desktop
