// Numbers the program itself writes into the control panel's fields.
#pragma once

#include <string>

namespace axo::desktop {

// The shortest text that the fields read back as this very double. A finite value is expected.
std::string NumberText(double value);

// The shortest text that the fields read as a double no farther than tolerance from value, in
// the form NumberText gives it: a zoomed window edge need not keep digits far below a pixel.
std::string NumberTextNear(double value, double tolerance);

}  // namespace axo::desktop
