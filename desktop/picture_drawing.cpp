#include "desktop/picture_drawing.h"

#include "desktop/number_text.h"
#include "desktop/surface_drawing.h"
#include "runtime/parse_real.h"

namespace axo::desktop {

SweepOutcome PictureDrawing::Draw(SweepHost& host, bool fit, SampleCache* samples) {
  // Copies: the fields and the menu's options may change while this drawing yields.
  FieldTexts fields = model_.Fields();
  SceneOptions options = model_.Options();
  options.Fit = fit;
  PictureModel::Drawing drawing(model_, fields, options);
  const DrawingWatchdog::Running keepExitReachable(watchdog_);
  const SweepOutcome outcome = DrawWindowPicture(view_.Draw, fields, options, host, samples);
  if (fit) {
    // The fitted window, in the fields' shortest exact form: Start then draws the same.
    for (const auto edge : {&FieldTexts::X1, &FieldTexts::X2, &FieldTexts::Y1, &FieldTexts::Y2}) {
      fields.*edge = NumberText(FieldValue(fields.*edge));
      model_.SetField(edge, fields.*edge);
    }
    drawing.Fitted(fields);
  }
  return outcome;
}

}  // namespace axo::desktop
