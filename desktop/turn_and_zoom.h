// The arithmetic of turning and zooming by hand, apart from the window: the angles a turn gives
// and the drawing window a zoom gives, as the texts the fields take.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sweep/sweep.h"

namespace axo::desktop {

// The angles after turning by whole degrees. The horizontal angle stays in (0, 360] and the
// vertical one in (0, 180), where the projection is defined and a turn goes on smoothly: the
// horizontal angle goes round, the vertical one stops short of the poles. An angle outside its
// range (typed so) is first taken as the angle within it that gives the same picture.
double TurnAlfa(double alfa, int degrees);
double TurnBeta(double beta, int degrees);

// The drawing window's four edges as field texts.
struct WindowTexts {
  std::string X1, X2, Y1, Y2;
  bool operator==(const WindowTexts&) const = default;
};

// What a zoom keeps exactly from one step to the next: the point of the drawing plane under the
// zooming pixel, and the window's width. Zooming again at the same pixel starts from these, not
// from the rounded texts, so that the point stays put however deep the zoom goes.
struct ZoomView {
  long double U = 0, V = 0, Width = 0;
};

// The view of the window the fields give, through the raster pixel (x, y) of a width x height
// picture.
ZoomView ViewOfFields(const FieldTexts& fields, int32_t width, int32_t height, int32_t x, int32_t y);

// The view scaled by factor (< 1 enlarges the picture) about the pixel, and its window: the
// point under the pixel stays there and the window takes the picture's proportion, y2 derived
// from the other three as the upper edge is, with the digits it needs. nullopt where the
// numbers cannot zoom further: a pixel would span too few doubles to tell points apart, or the
// window would grow beyond the doubles; the view is then as it was.
std::optional<WindowTexts> ZoomWindow(ZoomView& view, int32_t width, int32_t height, int32_t x, int32_t y,
                                      long double factor);

}  // namespace axo::desktop
