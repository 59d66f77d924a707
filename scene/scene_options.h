// What a picture may ask for beyond the exact drawing of the control panel's fields: another
// picture size, another number of curves, hidden-line removal, a fitted window, colours and
// both limits sampled. The defaults are the exact drawing, byte for byte.
#pragma once

#include <cstdint>
#include <optional>

#include "view/draw3d.h"

namespace axo {

struct Rgb {
  uint8_t R = 0, G = 0, B = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr int kMinPictureSide = 16;
inline constexpr int kMaxPictureSide = 8192;
inline constexpr int kDefaultCurves = 50;
inline constexpr int kMaxCurves = 800;

struct SceneOptions {
  int32_t Width = kViewImageWidth;
  int32_t Height = kViewImageHeight;
  int CurvesR = kDefaultCurves;  // steps across r
  int CurvesS = kDefaultCurves;  // steps across s
  bool Hidden = false;
  std::optional<Rgb> HiddenColor;  // with Hidden: hidden parts in this colour instead of left out
  Rgb Color{255, 0, 0};
  Rgb Background{255, 255, 255};
  bool Fit = false;
  bool BothEnds = false;

  bool operator==(const SceneOptions&) const = default;
  // True when nothing differs from the exact drawing.
  bool IsDefault() const { return *this == SceneOptions{}; }
};

}  // namespace axo
