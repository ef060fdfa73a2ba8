// Motifs: shared shapes of the game's pictures.
#include "Motifs.h"

#include <cmath>

#include "Canvas.h"

namespace motif {

namespace {

// FillOutlined strokes with this colour, so callers in the other files get the same dark edge
// without naming one.
const Colour OUTLINE = art::BEE_DARK;

// Adds a turned ellipse to the path by scaling a unit circle. The transform is undone before the
// caller strokes, so the line keeps an even width, while the path itself outlives cairo_restore.
// Neither radius may be zero: cairo refuses a scale by zero and puts the context in an error
// state.
void Ellipse(cairo_t* cr, double x, double y, double rx, double ry, double turn = 0) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, turn);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void Highlight(const Canvas& c, double x, double y, double rx, double ry) {
    cairo_t* cr = c.Cr();
    // The turn of -0.5 radians runs anticlockwise on screen, since y points down, so the right end
    // of the shine sits higher.
    Ellipse(cr, x, y, rx, ry, -0.5);
    c.SetColour(art::WHITE.WithAlpha(0.55));
    cairo_fill(cr);
}

// The spread is half the distance between the eyes, as they sit at x - spread and x + spread. It
// ends on a fill, so the path is empty afterwards, but source and line width are changed for the
// caller.
void Eyes(const Canvas& c, double x, double y, double spread, double size) {
    cairo_t* cr = c.Cr();
    for (int side = -1; side <= 1; side += 2) {
        c.Circle(x + side * spread, y, size);
        c.SetColour(art::WHITE);
        cairo_fill_preserve(cr);
        c.SetColour(OUTLINE);
        cairo_set_line_width(cr, size * 0.25);
        cairo_stroke(cr);
        // The pupil's shift to the right is not multiplied by side, so both eyes look the same way
        // instead of squinting.
        c.Circle(x + side * spread + size * 0.15, y + size * 0.1, size * 0.5);
        c.SetColour(OUTLINE);
        cairo_fill(cr);
        c.Circle(x + side * spread + size * 0.3, y - size * 0.15, size * 0.18);
        c.SetColour(art::WHITE);
        cairo_fill(cr);
    }
}

}  // namespace

void StarPath(const Canvas& c, double x, double y, double outer, double inner, int points, double turn) {
    cairo_t* cr = c.Cr();
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Corners lie half a point apart and start straight up. With 5 points the step is 36
        // degrees: corner 0 at -90 degrees takes the outer radius, corner 1 at -54 the inner one.
        const double angle = turn - M_PI / 2 + i * M_PI / points;
        const double r = i % 2 == 0 ? outer : inner;
        cairo_line_to(cr, x + r * std::cos(angle), y + r * std::sin(angle));
    }
    cairo_close_path(cr);
}

void HexagonPath(const Canvas& c, double x, double y, double radius) {
    cairo_t* cr = c.Cr();
    cairo_new_sub_path(cr);
    for (int i = 0; i < 6; ++i) {
        // Corners fall at 30, 90, 150, 210, 270 and 330 degrees, so the cell stands on a corner
        // and has upright sides.
        const double angle = M_PI / 6 + i * M_PI / 3;
        cairo_line_to(cr, x + radius * std::cos(angle), y + radius * std::sin(angle));
    }
    cairo_close_path(cr);
}

void DropPath(const Canvas& c, double x, double y, double size) {
    cairo_t* cr = c.Cr();
    cairo_new_sub_path(cr);
    // The tip is 1.7 sizes above the centre and the bottom one size below, so a drop is 2.7 sizes
    // high. Callers need these figures for their gradients.
    cairo_move_to(cr, x, y - size * 1.7);
    cairo_curve_to(cr, x + size * 0.35, y - size * 1.05, x + size, y - size * 0.55, x + size, y);
    // From 0 to pi the arc runs through the bottom, because y points down. It starts just where
    // the curve ended, and the curve arrives there vertically, so the side has no kink.
    cairo_arc(cr, x, y, size, 0, M_PI);
    cairo_curve_to(cr, x - size, y - size * 0.55, x - size * 0.35, y - size * 1.05, x, y - size * 1.7);
    cairo_close_path(cr);
}

// The stroke comes first because the fill then covers its inner half: with an opaque colour and a
// line of 6, about 3 units show outside the shape. Lines between overlapping parts of one path
// vanish the same way. Top and bottom are not measured from the path, so the caller must pass its
// real extent.
void FillOutlined(const Canvas& c, const Colour& colour, double top, double bottom, double line) {
    cairo_t* cr = c.Cr();
    c.SetColour(OUTLINE);
    cairo_set_line_width(cr, line);
    // The round join and the line width stay set on the context after the call.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    c.FillVertical(top, bottom, colour.Lighter(0.25), colour.Lighter(-0.15));
}

void Flower(const Canvas& c, double x, double y, double radius, int petals, const Colour& petal,
            const Colour& heart) {
    cairo_t* cr = c.Cr();
    const double line = std::max(1.0, radius * 0.07);
    // All the petals are outlined in the first pass and filled in the second. The fill hides the
    // lines where petals overlap, which leaves one edge round the whole flower. This is also why
    // the first pass strokes at double width: half of it gets covered.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < petals; ++i) {
            const double angle = i * 2 * M_PI / petals - M_PI / 2;
            // Each petal's long axis points away from the centre. Its middle is at 0.55 of the
            // radius and its half length is 0.45, so the tip just reaches the radius.
            Ellipse(cr, x + std::cos(angle) * radius * 0.55, y + std::sin(angle) * radius * 0.55,
                    radius * 0.45, radius * 0.26, angle);
        }
        if (pass == 0) {
            c.SetColour(OUTLINE);
            cairo_set_line_width(cr, line * 2);
            cairo_stroke(cr);
        } else {
            cairo_pattern_t* p = cairo_pattern_create_radial(x, y, radius * 0.2, x, y, radius);
            const Colour inner = petal.Lighter(0.35), outer = petal;
            cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
            cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            // The context holds its own reference to the source, so only the one taken at creation
            // is given up here.
            cairo_pattern_destroy(p);
        }
    }
    c.Circle(x, y, radius * 0.3);
    FillOutlined(c, heart, y - radius * 0.3, y + radius * 0.3, line);
    Highlight(c, x - radius * 0.1, y - radius * 0.12, radius * 0.1, radius * 0.06);
}

void Drop(const Canvas& c, double x, double y, double size, const Colour& colour) {
    DropPath(c, x, y, size);
    // The gradient spans the height DropPath gives: for size 10, from 17 above the centre to 10
    // below.
    FillOutlined(c, colour, y - size * 1.7, y + size, std::max(1.0, size * 0.12));
    Highlight(c, x - size * 0.4, y - size * 0.3, size * 0.18, size * 0.32);
}

void Coin(const Canvas& c, double x, double y, double radius) {
    cairo_t* cr = c.Cr();
    const Colour gold = Colour::Argb(0xFFF0C040);
    c.Circle(x, y, radius);
    FillOutlined(c, gold, y - radius, y + radius, std::max(1.0, radius * 0.1));
    // The ring and the cell are drawn over the filled disc, so they must follow it.
    c.Circle(x, y, radius * 0.72);
    c.SetColour(art::AMBER);
    cairo_set_line_width(cr, std::max(1.0, radius * 0.08));
    cairo_stroke(cr);
    // A honeycomb cell stamped in the middle.
    HexagonPath(c, x, y, radius * 0.38);
    c.SetColour(art::AMBER.WithAlpha(0.85));
    cairo_fill(cr);
    Highlight(c, x - radius * 0.35, y - radius * 0.4, radius * 0.22, radius * 0.12);
}

void Star(const Canvas& c, double x, double y, double radius, const Colour& colour) {
    // The inner radius of 0.48 makes the arms stout; the first point faces up because the turn is
    // left at 0.
    StarPath(c, x, y, radius, radius * 0.48, 5);
    FillOutlined(c, colour, y - radius, y + radius, std::max(1.0, radius * 0.1));
}

void Seed(const Canvas& c, double x, double y, double size, double turn, const Colour& colour) {
    cairo_t* cr = c.Cr();
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, turn);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0, -size);
    cairo_curve_to(cr, size * 0.75, -size * 0.6, size * 0.7, size * 0.8, 0, size);
    cairo_curve_to(cr, -size * 0.7, size * 0.8, -size * 0.75, -size * 0.6, 0, -size);
    cairo_close_path(cr);
    // Only the path is turned. With the rotation undone here, the gradient and the highlight keep
    // their light from above whatever the turn.
    cairo_restore(cr);
    FillOutlined(c, colour, y - size, y + size, std::max(1.0, size * 0.12));
    Highlight(c, x - size * 0.2, y - size * 0.35, size * 0.12, size * 0.25);
}

void Panel(Canvas& c, double x, double y, double w, double h, double radius, double alpha, const Colour& top,
           const Colour& bottom) {
    cairo_t* cr = c.Cr();
    // The rim grows with the shorter side but never drops below 4: a side of 100 gives 3, raised
    // to 4, and a side of 400 gives 12.
    const double rim = std::max(4.0, std::min(w, h) * 0.03);
    // The callback draws a plain opaque silhouette when the flag is set and the real panel
    // otherwise. It asks the canvas for its context each time instead of keeping the one from
    // outside.
    c.WithShadow(rim * 0.8, rim * 1.2, rim * 1.5, 0.45 * alpha, [&](bool shadow) {
        c.RoundedRect(x + rim / 2, y + rim / 2, w - rim * 2, h - rim * 2, radius);
        if (shadow) {
            cairo_set_source_rgba(c.Cr(), 0, 0, 0, 1);
            cairo_fill(c.Cr());
            return;
        }
        cairo_t* k = c.Cr();
        c.SetColour(art::AMBER.WithAlpha(alpha));
        // Of this stroke 0.8 rim lies outside the edge, and the fill covers the inner half. The
        // honey line then takes 0.3 rim on either side of the edge, so with a rim of 10 a band of
        // 5 stays amber outside it.
        cairo_set_line_width(k, rim * 1.6);
        cairo_stroke_preserve(k);
        c.FillVertical(y, y + h, top.WithAlpha(alpha), bottom.WithAlpha(alpha));
        c.RoundedRect(x + rim / 2, y + rim / 2, w - rim * 2, h - rim * 2, radius);
        c.SetColour(art::HONEY.Lighter(0.3).WithAlpha(alpha));
        cairo_set_line_width(k, rim * 0.6);
        cairo_stroke(k);
    });
    (void)cr;
}

void Button(Canvas& c, double x, double y, double w, double h, const Colour& colour) {
    c.WithShadow(2, 4, 4, 0.45, [&](bool shadow) {
        cairo_t* k = c.Cr();
        // The corner radius is half the body's height, which gives round ends: a height of 60
        // makes a body of 52 with a radius of 26. The height must be more than 8.
        c.RoundedRect(x + 2, y + 2, w - 8, h - 8, (h - 8) / 2);
        if (shadow) {
            cairo_set_source_rgba(k, 0, 0, 0, 1);
            cairo_fill(k);
            return;
        }
        FillOutlined(c, colour, y, y + h, 4);
        // The shine starts 8 units in from each end of the body and also has a radius of half its
        // height.
        c.RoundedRect(x + 10, y + 7, w - 24, (h - 8) * 0.38, (h - 8) * 0.19);
        c.SetColour(art::WHITE.WithAlpha(0.35));
        cairo_fill(k);
    });
}

void Bee(const Canvas& c, double x, double y, double radius) {
    cairo_t* cr = c.Cr();
    const double line = std::max(1.0, radius * 0.05);
    // Wings behind the body.
    for (int side = -1; side <= 1; side += 2) {
        // The wings come first so that the body and head hide their inner ends.
        Ellipse(cr, x + side * radius * 0.5, y - radius * 0.45, radius * 0.42, radius * 0.28, side * 0.6);
        c.SetColour(Colour::Argb(0xC8E8F6FF));
        cairo_fill_preserve(cr);
        c.SetColour(OUTLINE);
        cairo_set_line_width(cr, line);
        cairo_stroke(cr);
    }
    // Striped body.
    Ellipse(cr, x, y + radius * 0.15, radius * 0.62, radius * 0.7);
    cairo_save(cr);
    // The clip cuts the wide stripe rectangles to the body's curve. Preserving the path lets the
    // next fill use it too.
    cairo_clip_preserve(cr);
    c.SetColour(art::HONEY);
    cairo_fill(cr);
    c.SetColour(art::BEE_DARK);
    for (int i = 0; i < 3; ++i) {
        // Stripes start at -0.05, 0.31 and 0.67 of the radius, inside a body that runs from -0.55
        // to 0.85.
        cairo_rectangle(cr, x - radius, y - radius * 0.05 + i * radius * 0.36, radius * 2, radius * 0.16);
    }
    cairo_fill(cr);
    cairo_restore(cr);
    // The fill used up the path, so it is built again. The outline waits until the clip is gone,
    // or its outer half would be cut off.
    Ellipse(cr, x, y + radius * 0.15, radius * 0.62, radius * 0.7);
    c.SetColour(OUTLINE);
    cairo_set_line_width(cr, line * 1.5);
    cairo_stroke(cr);
    // Head with eyes and antennae.
    cairo_set_line_width(cr, line * 1.2);
    for (int side = -1; side <= 1; side += 2) {
        // The roots lie inside the head's circle, which is drawn later and covers them. Strokes
        // and knobs use the outline colour still set from the body.
        cairo_move_to(cr, x + side * radius * 0.12, y - radius * 0.75);
        cairo_curve_to(cr, x + side * radius * 0.2, y - radius * 1.0, x + side * radius * 0.35,
                       y - radius * 1.0, x + side * radius * 0.4, y - radius * 0.95);
        cairo_stroke(cr);
        c.Circle(x + side * radius * 0.4, y - radius * 0.95, radius * 0.07);
        cairo_fill(cr);
    }
    c.Circle(x, y - radius * 0.5, radius * 0.38);
    FillOutlined(c, art::HONEY.Lighter(0.15), y - radius * 0.9, y - radius * 0.1, line * 1.5);
    Eyes(c, x, y - radius * 0.52, radius * 0.15, radius * 0.12);
}

void Bumblebee(const Canvas& c, double x, double y, double radius) {
    cairo_t* cr = c.Cr();
    const double line = std::max(1.0, radius * 0.05);
    for (int side = -1; side <= 1; side += 2) {
        Ellipse(cr, x + side * radius * 0.62, y - radius * 0.4, radius * 0.36, radius * 0.22, side * 0.5);
        c.SetColour(Colour::Argb(0xB0E0EEF8));
        cairo_fill_preserve(cr);
        c.SetColour(OUTLINE);
        cairo_set_line_width(cr, line);
        cairo_stroke(cr);
    }
    Ellipse(cr, x, y + radius * 0.1, radius * 0.78, radius * 0.72);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    c.SetColour(Colour::Argb(0xFF2A2420));
    cairo_fill(cr);
    c.SetColour(Colour::Argb(0xFFF0C030));
    // Both bands go into one path and are cut by the body's clip, as with the bee's stripes.
    cairo_rectangle(cr, x - radius, y - radius * 0.1, radius * 2, radius * 0.3);
    cairo_rectangle(cr, x - radius, y + radius * 0.45, radius * 2, radius * 0.2);
    cairo_fill(cr);
    cairo_restore(cr);
    Ellipse(cr, x, y + radius * 0.1, radius * 0.78, radius * 0.72);
    c.SetColour(OUTLINE);
    cairo_set_line_width(cr, line * 1.5);
    cairo_stroke(cr);
    // Angry brows over the eyes.
    Eyes(c, x, y - radius * 0.3, radius * 0.22, radius * 0.15);
    cairo_set_line_width(cr, line * 2);
    c.SetColour(art::ALERT.Lighter(-0.3));
    for (int side = -1; side <= 1; side += 2) {
        // The outer end is at -0.55 of the radius and the inner one at -0.43, which is lower on
        // screen, so the brows slope down to the middle.
        cairo_move_to(cr, x + side * radius * 0.42, y - radius * 0.55);
        cairo_line_to(cr, x + side * radius * 0.08, y - radius * 0.43);
        cairo_stroke(cr);
    }
}

void Caterpillar(const Canvas& c, double x, double y, double radius) {
    const Colour body = Colour::Argb(0xFF7CC242);
    // Runs from the tail to the head so that each segment overlaps the one behind it. Centres are
    // 0.3 of the radius apart and segments 0.56 wide; the sine lifts or lowers each a little, and
    // the shades alternate.
    for (int i = 4; i >= 1; --i) {
        const double sx = x - radius * 0.75 + i * radius * 0.3;
        const double sy = y + radius * 0.35 - std::sin(i * 1.3) * radius * 0.12;
        c.Circle(sx, sy, radius * 0.28);
        FillOutlined(c, i % 2 ? body : body.Lighter(-0.12), sy - radius * 0.28, sy + radius * 0.28,
                     radius * 0.05);
    }
    c.Circle(x - radius * 0.55, y - radius * 0.1, radius * 0.42);
    FillOutlined(c, body.Lighter(0.1), y - radius * 0.52, y + radius * 0.32, radius * 0.06);
    Eyes(c, x - radius * 0.55, y - radius * 0.18, radius * 0.17, radius * 0.12);
    cairo_t* cr = c.Cr();
    cairo_set_line_width(cr, radius * 0.05);
    c.SetColour(OUTLINE);
    // An arc through the bottom gives a smile. Eyes ended on a fill, so there is no current point
    // for cairo to join to the arc with a line.
    cairo_arc(cr, x - radius * 0.55, y + radius * 0.02, radius * 0.14, 0.3, M_PI - 0.3);
    cairo_stroke(cr);
}

void Runner(const Canvas& c, double x, double y, double radius) {
    cairo_t* cr = c.Cr();
    const double line = std::max(1.0, radius * 0.05);
    cairo_set_line_width(cr, line * 1.6);
    c.SetColour(OUTLINE);
    // Three pairs of legs, 0.3 of the radius apart at the body and 0.4 at the feet, so they fan
    // out. They are drawn before the body, which hides their inner ends.
    for (int i = -1; i <= 1; ++i) {
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, x + side * radius * 0.4, y + i * radius * 0.3 + radius * 0.15);
            cairo_line_to(cr, x + side * radius * 0.85, y + i * radius * 0.4 + radius * 0.3);
            cairo_stroke(cr);
        }
    }
    Ellipse(cr, x, y + radius * 0.15, radius * 0.55, radius * 0.68);
    FillOutlined(c, Colour::Argb(0xFF3C5A8C), y - radius * 0.5, y + radius * 0.8, line * 1.5);
    // The line down the back starts at -0.2 of the radius, under the head, whose lower edge is at
    // -0.15.
    cairo_move_to(cr, x, y - radius * 0.2);
    cairo_line_to(cr, x, y + radius * 0.82);
    c.SetColour(OUTLINE);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
    Highlight(c, x - radius * 0.25, y, radius * 0.1, radius * 0.25);
    c.Circle(x, y - radius * 0.45, radius * 0.3);
    FillOutlined(c, Colour::Argb(0xFF23365A), y - radius * 0.75, y - radius * 0.15, line * 1.5);
    Eyes(c, x, y - radius * 0.5, radius * 0.13, radius * 0.1);
}

}  // namespace motif
