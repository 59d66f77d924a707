/*
 * Turns a mapped value or a triangle's normal into an 8-bit colour. MapColour clamps t and picks
 * one of 256 table entries. LightDirection builds the light vector from the view's projection
 * axes: toward the viewer, or turned from it by azimuth and elevation. Brightness mixes the
 * ambient part with the absolute cosine, and Shade scales a base colour by it, rounding once
 * through FloorOfSmall.
 */
#include "scene/shading.h"

#include <cmath>

#include "runtime/sin_cos.h"
#include "scene/colormap_tables.h"

namespace axo {
namespace {

// Coolwarm, and any value outside the enum, falls through to the coolwarm table.
const colormaps::Table& TableOf(Colormap map) {
  switch (map) {
    case Colormap::Viridis:
      return colormaps::kViridis;
    case Colormap::Cividis:
      return colormaps::kCividis;
    case Colormap::Magma:
      return colormaps::kMagma;
    case Colormap::Gray:
      return colormaps::kGray;
    case Colormap::Coolwarm:
      break;
  }
  return colormaps::kCoolwarm;
}

Vector3 Normalised(const Vector3& v) {
  const long double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero, NaN or infinite length gives the zero vector, which Brightness then treats as a normal
  // of no length.
  if (!(length > 0) || !std::isfinite(length)) return {0, 0, 0};
  return {v[0] / length, v[1] / length, v[2] / length};
}

// The floor of v in [0, 2^31) without changing the x87 rounding mode, as a plain conversion of
// a long double does: the nearest double's truncation is the floor or one above it.
int FloorOfSmall(long double v) {
  const auto k = static_cast<int>(static_cast<double>(v));
  // A v just below 3 whose nearest double is 3.0 gives k = 3 > v, so 2 is returned.
  return static_cast<long double>(k) > v ? k - 1 : k;
}

constexpr long double kPerDegree = 3.141592653589793238462643383279502884L / 180;

}  // namespace

Rgb MapColour(Colormap map, long double t) {
  const long double clamped = t > 0 ? (t < 1 ? t : 1) : 0;  // NaN fails both tests: 0
  // Rounds to the nearest entry, so t = 0.5 gives 128 and t = 1 gives 255.5, floored to 255; the
  // index stays in [0, 255].
  const auto index = static_cast<size_t>(FloorOfSmall(clamped * 255 + 0.5L));
  const std::array<uint8_t, 3>& c = TableOf(map)[index];
  return {c[0], c[1], c[2]};
}

Vector3 TowardViewer(const TDraw3D& draw) {
  const long double ux = draw.AxisXu, uy = draw.AxisYu, uz = draw.AxisZu;
  const long double vx = draw.AxisXv, vy = draw.AxisYv, vz = draw.AxisZv;
  // The cross product of the picture's right (u) and up (v) axes.
  return Normalised({uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx});
}

std::optional<Vector3> LightDirection(const TDraw3D& draw, const Lighting& lighting) {
  switch (lighting.What) {
    case Lighting::Kind::None:
      return std::nullopt;
    case Lighting::Kind::Headlight:
      return TowardViewer(draw);
    case Lighting::Kind::Direction:
      break;
  }
  const Vector3 toward = TowardViewer(draw);
  const Vector3 right = Normalised({draw.AxisXu, draw.AxisYu, draw.AxisZu});
  const Vector3 up = Normalised({draw.AxisXv, draw.AxisYv, draw.AxisZv});
  const long double az = lighting.Azimuth * kPerDegree, el = lighting.Elevation * kPerDegree;
  const long double ca = CosExt(az), sa = SinExt(az), ce = CosExt(el), se = SinExt(el);
  Vector3 light;
  // Azimuth 0 and elevation 0 give the viewer's direction; azimuth 90 turns it to the right, and
  // elevation 90 points it up.
  for (int k = 0; k < 3; ++k) light[k] = ce * (ca * toward[k] + sa * right[k]) + se * up[k];
  return Normalised(light);
}

long double Brightness(const Vector3& normal, const std::optional<Vector3>& light) {
  if (!light) return 1;
  const Vector3 n = Normalised(normal);
  const bool none = n[0] == 0 && n[1] == 0 && n[2] == 0;
  const long double cosine =
      none ? 0.5L : std::fabs(n[0] * (*light)[0] + n[1] * (*light)[1] + n[2] * (*light)[2]);
  return kAmbient + (1 - kAmbient) * cosine;
}

Rgb Shade(const Rgb& base, long double brightness) {
  const auto channel = [&](uint8_t c) {
    const long double v = c * brightness + 0.5L;
    // NaN counts as 0.
    if (!(v > 0)) return uint8_t{0};
    // Here v lies in (0, 256), within FloorOfSmall's range; for example, channel 200 at brightness
    // 0.3 gives 60.5, floored to 60.
    return v >= 256 ? uint8_t{255} : static_cast<uint8_t>(FloorOfSmall(v));
  };
  return {channel(base.R), channel(base.G), channel(base.B)};
}

}  // namespace axo
