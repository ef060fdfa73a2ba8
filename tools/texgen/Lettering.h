// Lettering: text drawn into a canvas with FreeType glyph outlines (fonts-dejavu-core).
#pragma once

#include <string>

#include "Colour.h"

class Canvas;

namespace lettering {

// Adds the outline of the text to the canvas's current path, its baseline centre at (x, y), at the
// given pixel size, in DejaVu Sans Bold (bold) or DejaVu Sans. Returns the text's width in pixels, or
// -1 when the font cannot be read.
double TextPath(const Canvas& canvas, const std::string& text, double x, double y, double size, bool bold);
// True once a font could not be read (said on stderr): the lettered pictures lack their text.
bool Failed();

}  // namespace lettering
