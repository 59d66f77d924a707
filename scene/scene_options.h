// What a picture may ask for beyond the exact drawing of the control panel's fields: another
// picture size, another number of curves, hidden-line removal, a fitted window, colours, both
// limits sampled, filled, lit surfaces, and the figure's axes, box, labels, title and colour
// bar. The defaults are the exact drawing, byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scene/ticks.h"
#include "view/draw3d.h"

namespace axo {

struct Rgb {
  uint8_t R = 0, G = 0, B = 0;
  bool operator==(const Rgb&) const = default;
};

// How a surface is filled: not at all (a wireframe), in one colour, or by a colour map over
// the height z or over the parameter r or s.
struct SurfaceFill {
  enum class Kind : uint8_t { None, Colour, Z, R, S };
  Kind What = Kind::None;
  Rgb Colour{};  // Kind::Colour
  bool operator==(const SurfaceFill&) const = default;
};

// Where the light of filled surfaces comes from: with the viewer (a headlight), nowhere (every
// colour as it is), or from an azimuth to the right and an elevation upward, in degrees,
// relative to the direction of view.
struct Lighting {
  enum class Kind : uint8_t { Headlight, None, Direction };
  Kind What = Kind::Headlight;
  double Azimuth = 0, Elevation = 0;
  bool operator==(const Lighting&) const = default;
};

inline constexpr int kMinPictureSide = 16;
inline constexpr int kMaxPictureSide = 8192;
inline constexpr int kDefaultCurves = 50;
inline constexpr int kMaxCurves = 800;

inline constexpr std::array<std::string_view, 3> kAxesNames{"none", "box", "frame"};
enum class AxesStyle { None, Box, Frame };
// The ticks setting: kAutoTicks, kTicksNone or a count from 1 to kMaxTicks.
inline constexpr int kTicksNone = -1;
inline constexpr double kMinFontSizePoints = 1;
inline constexpr double kMaxFontSizePoints = 1000;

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
  // Filled surfaces: the surface's own settings...
  SurfaceFill Fill;
  int Colormap = 0;         // index into the colour maps' names (viridis first)
  std::optional<Rgb> Back;  // the back side's colour; the front's when unset
  bool Lines = true;        // the curves drawn over the fill where they are seen
  // ... and the picture's.
  Lighting Light;
  int Shading = 0;  // 0: flat, one colour per triangle; 1: smooth, colours from vertex normals
  // The figure around the surfaces: none of it unless asked for.
  int Axes = 0;  // index into kAxesNames: none, box, frame
  std::string XLabel = "x", YLabel = "y", ZLabel = "z";
  std::string Title;
  int Ticks = kAutoTicks;  // kAutoTicks, kTicksNone or a count of ticks per axis
  bool Colorbar = false;   // with a colour-map fill: a bar of the map beside the picture
  std::string Font;        // the font file; DejaVu Sans when empty
  double FontSize = 0;     // in points; 0: from the picture's height

  bool operator==(const SceneOptions&) const = default;
  // True when nothing differs from the exact drawing.
  bool IsDefault() const { return *this == SceneOptions{}; }
};

}  // namespace axo
