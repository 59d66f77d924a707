// The control panel: every input of a drawing as text, the buttons Start and Exit, and the
// creation of the view window and of the helpers around it. Start runs the surface sweep in
// the view window. The edits show the model's fields, and what is typed into them goes there.
#pragma once

#include <memory>

#include "desktop/drawing_watchdog.h"
#include "desktop/export_commands.h"
#include "desktop/figure_choices.h"
#include "desktop/picture_choices.h"
#include "desktop/picture_drawing.h"
#include "desktop/picture_model.h"
#include "desktop/picture_navigation.h"
#include "desktop/scene_commands.h"
#include "desktop/view_window.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "sweep/sweep.h"

namespace axo::desktop {

// Drawings started by Start while others run nest inside them; a click beyond this is ignored.
inline constexpr int kMaxNestedDrawings = 16;

class TControl_Panel : public Form {
 public:
  TControl_Panel();
  ~TControl_Panel() override;

  // The controls in declaration order, which is also their tab order.
  Button* Start_Button;
  StaticText* StaticText10;
  Edit* EditAlfa;
  Edit* EditBeta;
  StaticText* StaticText14;
  StaticText* StaticText15;
  StaticText* StaticText16;
  Edit* EditX1;
  Edit* EditX2;
  Edit* EditY1;
  Edit* EditY2;
  Button* Exit_Button;
  StaticText* StaticText1;
  Edit* EditR1;
  Edit* EditR2;
  Edit* EditS1;
  Edit* EditS2;
  StaticText* StaticText2;
  StaticText* StaticText3;
  StaticText* StaticText4;
  Edit* EditRovX;
  Edit* EditRovY;
  Edit* EditRovZ;
  StaticText* StaticText5;
  StaticText* StaticText6;
  StaticText* StaticText7;
  StaticText* StaticText8;
  StaticText* StaticText11;
  StaticText* StaticText12;

  // Handlers.
  void Plocha();     // Start: the surface sweep
  void Exit();       // hides the view window and ends the program at once
  void SetY2();      // the upper edge of the drawing window from the other three and the view's size
  void SetDraw3D();  // creation: the view window

  // The thirteen fields as the sweep reads them.
  const FieldTexts& Fields() const { return Model.Fields(); }
  int RunningDrawings() const { return Model.RunningDrawings(); }

  // The current picture's settings, declared first: everything below observes it.
  PictureModel Model;
  std::unique_ptr<ViewWindow> Draw3D;
  // Turning and zooming in the view window, the choices of its menu, its scene and export
  // entries; owned by the view window.
  PictureNavigation* Navigation = nullptr;
  PictureChoices* Choices = nullptr;
  FigureChoices* Figure = nullptr;
  SceneCommands* Scenes = nullptr;
  ExportCommands* Exports = nullptr;

 protected:
  void FormCreate() override { SetDraw3D(); }

 private:
  DrawingWatchdog watchdog_;
  std::unique_ptr<PictureDrawing> drawing_;
};

// Which edit holds which field of a drawing.
struct FieldEdit {
  Edit* TControl_Panel::*Control;
  std::string FieldTexts::*Text;
};

inline constexpr FieldEdit kFieldEdits[] = {
    {&TControl_Panel::EditX1, &FieldTexts::X1},     {&TControl_Panel::EditX2, &FieldTexts::X2},
    {&TControl_Panel::EditY1, &FieldTexts::Y1},     {&TControl_Panel::EditY2, &FieldTexts::Y2},
    {&TControl_Panel::EditR1, &FieldTexts::R1},     {&TControl_Panel::EditR2, &FieldTexts::R2},
    {&TControl_Panel::EditS1, &FieldTexts::S1},     {&TControl_Panel::EditS2, &FieldTexts::S2},
    {&TControl_Panel::EditRovX, &FieldTexts::RovX}, {&TControl_Panel::EditRovY, &FieldTexts::RovY},
    {&TControl_Panel::EditRovZ, &FieldTexts::RovZ}, {&TControl_Panel::EditAlfa, &FieldTexts::Alfa},
    {&TControl_Panel::EditBeta, &FieldTexts::Beta},
};

}  // namespace axo::desktop
