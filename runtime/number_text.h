// The text in which the program writes a number into a field, a scene file or a command: a
// decimal that the fields read back (through ParseReal) as this very double.
#pragma once

#include <string>

namespace axo {

// The shortest such text with at least leastDigits significant digits (0: the shortest of all),
// in the C form of printf's %g whatever the locale ("0.5", "1e-06", "-7.4012345678901234").
// The renderer writes the windows it fits with 17 digits, as its summary has always shown them;
// the desktop program writes the shortest. A finite value is expected; infinities and NaN give
// "inf", "-inf" and "nan".
std::string ExactNumberText(double value, int leastDigits = 0);

// The shortest text that the fields read as a double no farther than tolerance from value, in
// the form ExactNumberText gives it: a zoomed window edge need not keep digits far below a pixel.
std::string NearNumberText(double value, double tolerance);

}  // namespace axo
