#include "desktop/picture_drawing.h"

#include "desktop/surface_drawing.h"
#include "runtime/number_text.h"
#include "runtime/parse_real.h"

namespace axo::desktop {

SweepOutcome PictureDrawing::Draw(SweepHost& host, bool fit, SampleCache* samples) {
  // A copy: the fields and the menu's options may change while this drawing yields.
  Settings picture = model_.Current();
  picture.Options.Fit = fit;
  PictureModel::Drawing drawing(model_, picture);
  const DrawingWatchdog::Running keepExitReachable(watchdog_);
  LabellingHost labelling(host, picture);
  const SweepOutcome outcome = DrawWindowPicture(view_.Draw, picture, labelling, samples);
  if (fit) {
    // The fitted window, in the fields' shortest exact form: Start then draws the same.
    FieldTexts& fields = picture.Fields;
    for (const auto edge : {&FieldTexts::X1, &FieldTexts::X2, &FieldTexts::Y1, &FieldTexts::Y2}) {
      fields.*edge = ExactNumberText(FieldValue(fields.*edge));
      model_.SetField(edge, fields.*edge);
    }
    drawing.Fitted(fields);
  }
  return outcome;
}

}  // namespace axo::desktop
