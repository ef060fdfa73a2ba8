// Lettering: FreeType faces through cairo's FreeType font backend, opened once per run.
#include "Lettering.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

#include "Canvas.h"

namespace {

// Lays a line of text as a path on a canvas, centred on x, for the caller to fill or stroke.
// TextPath takes the regular or bold face from Face, which opens it on first use and keeps it,
// then measures the text and checks its ink against the content. A font that cannot be opened or a
// text that does not fit sets gFailed. Nothing resets that flag, so Failed speaks for all the text
// laid so far and belongs after the drawing.
constexpr const char* FONT_FOLDER = "/usr/share/fonts/truetype/dejavu/";
bool gFailed = false;

cairo_font_face_t* Face(bool bold) {
    static FT_Library library = nullptr;
    static cairo_font_face_t* faces[2] = {nullptr, nullptr};
    cairo_font_face_t*& face = faces[bold ? 1 : 0];
    // Only a face that opened is kept; after a failure the next call tries again and reports
    // again.
    if (face) {
        return face;
    }
    if (!library && FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "texgen: FreeType cannot start\n");
        gFailed = true;
        return nullptr;
    }
    const std::string path = std::string(FONT_FOLDER) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    FT_Face ftFace = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &ftFace) != 0) {
        std::fprintf(stderr, "texgen: cannot read the font %s (package fonts-dejavu-core)\n", path.c_str());
        gFailed = true;
        return nullptr;
    }
    // The cairo face goes on using ftFace, so ftFace must not be released while the cairo face is
    // in use.
    face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    return face;
}

}  // namespace

namespace lettering {

double TextPath(const Canvas& canvas, const std::string& text, double x, double y, double size, bool bold,
                double margin) {
    cairo_font_face_t* face = Face(bold);
    if (!face) {
        return -1;
    }
    cairo_t* cr = canvas.Cr();
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // Centred by advance, not by ink: x = 64 with an advance of 40 starts at 44. y is the
    // baseline.
    const double left = x - extents.x_advance / 2;
    const double inkLeft = left + extents.x_bearing - margin;
    const double inkRight = left + extents.x_bearing + extents.width + margin;
    const double inkTop = y + extents.y_bearing - margin;
    const double inkBottom = y + extents.y_bearing + extents.height + margin;
    // Text that does not fit is reported but still laid, so one run can show several misfits; only
    // a missing face returns -1, with no path.
    if (inkLeft < 0 || inkTop < 0 || inkRight > canvas.ContentWidth() || inkBottom > canvas.ContentHeight()) {
        std::fprintf(stderr,
                     "texgen: \"%s\" at size %g runs past its %dx%d canvas (%.0f,%.0f to %.0f,%.0f)\n",
                     text.c_str(), size, canvas.ContentWidth(), canvas.ContentHeight(), inkLeft, inkTop,
                     inkRight, inkBottom);
        gFailed = true;
    }
    cairo_move_to(cr, left, y);
    cairo_text_path(cr, text.c_str());
    return extents.x_advance;
}

bool Failed() {
    return gFailed;
}

}  // namespace lettering
