#include "desktop/picture_model.h"

#include <utility>

#include "sweep/set_y2.h"

namespace axo::desktop {

void PictureModel::SetField(std::string FieldTexts::*field, const std::string& text) {
  if (fields_.*field == text) return;
  fields_.*field = text;
  emit FieldsChanged();
}

void PictureModel::SetFields(const FieldTexts& fields) {
  bool changed = false;
  for (const auto field : kFields) changed = changed || fields_.*field != fields.*field;
  fields_ = fields;
  if (changed) emit FieldsChanged();
}

void PictureModel::DeriveUpperEdge(TDraw3D& draw, int32_t clientWidth, int32_t clientHeight) {
  SetField(&FieldTexts::Y2, SetY2(draw, fields_.X1, fields_.X2, fields_.Y1, clientWidth, clientHeight));
}

void PictureModel::SetOptions(const SceneOptions& options) {
  if (options == options_) return;
  options_ = options;
  emit OptionsChanged();
}

void PictureModel::SetMore(std::vector<Settings> more) {
  more_ = std::move(more);
  emit OptionsChanged();
}

Settings PictureModel::Shown() const {
  if (hasDrawn_) return shown_;
  // The field holds the upper edge a drawing would take; nothing may derive it again.
  return Current();
}

PictureModel::Drawing::Drawing(PictureModel& model, const Settings& picture) : model_(model) {
  ++model_.running_;
  model_.hasDrawn_ = true;
  model_.shown_ = picture;
}

PictureModel::Drawing::~Drawing() {
  if (--model_.running_ == 0) emit model_.DrawingsEnded();
}

void PictureModel::Drawing::Fitted(const FieldTexts& fields) {
  model_.shown_.Fields = fields;
  // The fitted window is in the fields now: drawing them again gives the same picture.
  model_.shown_.Options.Fit = false;
}

}  // namespace axo::desktop
