// Lettering: text drawn into a canvas with FreeType glyph outlines (fonts-dejavu-core).
#pragma once

#include <string>

#include "Colour.h"

class Canvas;

namespace lettering {

// Adds the outline of the text to the canvas's current path, its baseline centre at (x, y), at the
// given pixel size, in DejaVu Sans Bold (bold) or DejaVu Sans. Returns the text's width in pixels, or
// -1 when the font cannot be read. Letters, widened by margin pixels on each side (an outline's
// half width), that would run past the canvas's content are said on stderr and fail the run.
double TextPath(const Canvas& canvas, const std::string& text, double x, double y, double size, bool bold,
                double margin = 0);
// True once a font could not be read or a text ran past its canvas (said on stderr).
bool Failed();

}  // namespace lettering
