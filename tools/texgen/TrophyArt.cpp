// Trophy art: gui/main/trophy_0<a>_0<b>, eight trophies (a = 1 to 8) in four finishes (b = 0 grey, not
// yet won; 1 bronze, 2 silver, 3 gold), each standing on its base at the bottom of a 128 x 128 picture.
#include <cmath>
#include <string>

#include "Canvas.h"
#include "Motifs.h"
#include "Recipe.h"

namespace {

// Both rectangles are centred on x = 64. The y values passed to FillOutlined are the top and
// bottom of the path (104 + 18 = 122, 96 + 10 = 106), so they must change with the rectangle. The
// metal collar comes second and overlaps the wood by 2 pixels.
void Base(const Canvas& c, const Colour& metal) {
    c.RoundedRect(34, 104, 60, 18, 5);
    motif::FillOutlined(c, art::WOOD, 104, 122, 3);
    c.RoundedRect(46, 96, 36, 10, 3);
    motif::FillOutlined(c, metal, 96, 106, 3);
}

// Each shape fills its path with the finish; (x, y) = (64, 56) is the picture's middle above the base.
void Shape(const Canvas& c, int shape, const Colour& metal) {
    cairo_t* cr = c.Cr();
    switch (shape) {
        case 0:  // cup
            cairo_move_to(cr, 34, 18);
            cairo_line_to(cr, 94, 18);
            cairo_curve_to(cr, 94, 60, 80, 74, 70, 76);
            cairo_line_to(cr, 70, 96);
            cairo_line_to(cr, 58, 96);
            cairo_line_to(cr, 58, 76);
            cairo_curve_to(cr, 48, 74, 34, 60, 34, 18);
            cairo_close_path(cr);
            motif::FillOutlined(c, metal, 18, 96, 4);
            // The handles are half circles centred at x = 30 and x = 98. Cairo's y axis points
            // down, so pi/2 to 3pi/2 runs through the left side and -pi/2 to pi/2 through the
            // right.
            for (int side = -1; side <= 1; side += 2) {
                cairo_arc(cr, 64 + side * 34, 38, 12, side < 0 ? M_PI / 2 : -M_PI / 2,
                          side < 0 ? 3 * M_PI / 2 : M_PI / 2);
                c.SetColour(art::BEE_DARK);
                cairo_set_line_width(cr, 9);
                // Keeps the arc for the second stroke: 5 wide over 9 leaves a dark rim of 2 on
                // each side.
                cairo_stroke_preserve(cr);
                c.SetColour(metal);
                cairo_set_line_width(cr, 5);
                cairo_stroke(cr);
            }
            break;
        case 1:  // medal on a ribbon
            cairo_move_to(cr, 44, 8);
            cairo_line_to(cr, 64, 50);
            cairo_line_to(cr, 84, 8);
            c.SetColour(art::BEE_DARK);
            cairo_set_line_width(cr, 16);
            cairo_stroke_preserve(cr);
            c.SetColour(art::ALERT);
            cairo_set_line_width(cr, 10);
            cairo_stroke(cr);
            // Drawn after the ribbon so that the disc, from y = 34 to 90, covers the ribbon's
            // point at y = 50.
            c.Circle(64, 62, 28);
            motif::FillOutlined(c, metal, 34, 90, 4);
            motif::StarPath(c, 64, 62, 16, 7, 5);
            c.SetColour(metal.Lighter(0.4));
            cairo_fill(cr);
            break;
        case 2:  // honey pot: Honey Maker
            c.RoundedRect(30, 34, 68, 62, 24);
            motif::FillOutlined(c, metal, 34, 96, 4);
            c.RoundedRect(38, 18, 52, 20, 8);
            motif::FillOutlined(c, metal.Lighter(-0.1), 18, 38, 4);
            motif::DropPath(c, 64, 66, 10);
            c.SetColour(metal.Lighter(-0.35));
            cairo_fill(cr);
            break;
        case 3:  // shield
            cairo_move_to(cr, 64, 12);
            cairo_curve_to(cr, 80, 20, 92, 18, 98, 16);
            cairo_curve_to(cr, 100, 56, 86, 80, 64, 94);
            cairo_curve_to(cr, 42, 80, 28, 56, 30, 16);
            cairo_curve_to(cr, 36, 18, 48, 20, 64, 12);
            cairo_close_path(cr);
            motif::FillOutlined(c, metal, 12, 94, 4);
            motif::HexagonPath(c, 64, 48, 16);
            c.SetColour(metal.Lighter(-0.3));
            cairo_fill(cr);
            break;
        case 4:  // flower
            motif::Flower(c, 64, 52, 42, 6, metal, metal.Lighter(-0.25));
            break;
        case 5:  // star: Bonus Bloomer
            motif::Star(c, 64, 54, 44, metal);
            break;
        case 6: {  // bee statue: a bee cast in the metal
            // The group collects the bee on its own transparent layer, so that its shape can serve
            // as a mask below.
            cairo_push_group(cr);
            motif::Bee(c, 64, 56, 40);
            cairo_pattern_t* bee = cairo_pop_group(cr);
            cairo_set_source(cr, bee);
            cairo_paint(cr);
            // This operator takes hue and saturation from the metal and keeps the luminosity of
            // the bee already painted, so its shading survives. Masking with the bee leaves the
            // base untinted.
            cairo_set_operator(cr, CAIRO_OPERATOR_HSL_COLOR);
            c.SetColour(metal);
            cairo_mask(cr, bee);
            // The operator was set outside the group, so it stays in force for later drawing
            // unless it is put back.
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            // cairo_pop_group hands its reference to the caller, who must release it.
            cairo_pattern_destroy(bee);
            break;
        }
        default:  // crown
            cairo_move_to(cr, 28, 86);
            cairo_line_to(cr, 24, 30);
            cairo_line_to(cr, 46, 52);
            cairo_line_to(cr, 64, 18);
            cairo_line_to(cr, 82, 52);
            cairo_line_to(cr, 104, 30);
            cairo_line_to(cr, 100, 86);
            cairo_close_path(cr);
            motif::FillOutlined(c, metal, 18, 86, 4);
            for (const double x : {24.0, 64.0, 104.0}) {
                // Centres a jewel on each point of the crown: the middle one at y = 18, the outer
                // ones at y = 30.
                c.Circle(x, x == 64 ? 18 : 30, 6);
                // One range serves all three jewels: 18 - 6 = 12 is the highest top and 30 + 6 =
                // 36 the lowest bottom.
                motif::FillOutlined(c, art::ALERT, 12, 36, 2);
            }
            break;
    }
}

}  // namespace

void AddTrophyArt(RecipeBook& book) {
    const Colour finishes[4] = {Colour::Argb(0xFF8C8C88), Colour::Argb(0xFFC87A40), Colour::Argb(0xFFD4DCE4),
                                Colour::Argb(0xFFF0C040)};
    for (int shape = 0; shape < 8; ++shape) {
        for (int finish = 0; finish < 4; ++finish) {
            const Colour metal = finishes[finish];
            // Shape 0 with finish 3 gives trophy_01_03. The lambda captures by value because main
            // calls it after this function has returned, when the finishes array is gone.
            book.push_back({"gui/main/trophy_0" + std::to_string(shape + 1) + "_0" + std::to_string(finish),
                            128, 128, 128, 128, [shape, finish, metal](Canvas& c) {
                                if (finish > 0) {
                                    // The glow goes first so that it lies behind the trophy; grey
                                    // trophies get none.
                                    c.RadialGlow(64, 56, 60, metal.Lighter(0.5).WithAlpha(0.5));
                                }
                                Base(c, metal);
                                Shape(c, shape, metal);
                                // Comes last so that it applies to the base and the shape
                                // together.
                                if (finish == 0) {
                                    c.Fade(0.7);
                                }
                            }});
        }
    }
}
