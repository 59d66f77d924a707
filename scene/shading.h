// The colours of filled surfaces: colour maps over a mapped value, and Lambert lighting with an
// ambient part, seen from both sides. All arithmetic is in extended precision and rounded once to
// 8 bits, so a triangle has the same colour on any machine and in every output.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "scene/scene_options.h"
#include "view/draw3d.h"

namespace axo {

enum class Colormap : uint8_t { Viridis, Cividis, Magma, Gray, Coolwarm };

// The map's names as scene files and options write them, in the enum's order.
inline constexpr std::array<std::string_view, 5> kColormapNames{"viridis", "cividis", "magma", "gray",
                                                                "coolwarm"};

// The colour of t in [0, 1] (clamped; NaN counts as 0): one of the map's 256 colours.
Rgb MapColour(Colormap map, long double t);

using Vector3 = std::array<long double, 3>;

// The unit vector toward the light, in the surface's coordinates, for the view set in draw.
// Lighting::Kind::None gives no vector.
std::optional<Vector3> LightDirection(const TDraw3D& draw, const Lighting& lighting);

// The unit vector toward the viewer, in the surface's coordinates: the direction that maps to no
// point of the picture, oriented so that the picture's right, up and it form a right-handed frame.
Vector3 TowardViewer(const TDraw3D& draw);

// The share of a colour that a surface element with this normal shows: an ambient part plus a
// diffuse part by the cosine between normal and light, whichever side the normal points to.
// A normal of no length (a degenerate triangle) gets the ambient part and half the diffuse part.
long double Brightness(const Vector3& normal, const std::optional<Vector3>& light);

// base scaled by brightness, each channel rounded once.
Rgb Shade(const Rgb& base, long double brightness);

inline constexpr long double kAmbient = 0.3L;

}  // namespace axo
