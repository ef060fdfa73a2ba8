// Gizmo art: the bugs' hover target and the flower beds' bonus-spot gizmos.
//   gui/gizmos/target_01      a honey ring with four ticks, drawn under a hovered bug
//   gui/gizmos/instant_01..09 a bonus spot: a sun burst in the species' colour (species 0 to 8)
#include <cmath>
#include <string>

#include "Canvas.h"
#include "Motifs.h"
#include "Recipe.h"

void AddGizmoArt(RecipeBook& book) {
    book.push_back({"gui/gizmos/target_01", 64, 64, 64, 64, [](Canvas& c) {
                        cairo_t* cr = c.Cr();
                        for (int pass = 0; pass < 2; ++pass) {
                            c.SetColour(pass == 0 ? art::BEE_DARK : art::HONEY.Lighter(0.2));
                            cairo_set_line_width(cr, pass == 0 ? 8 : 4);
                            c.Circle(32, 32, 22);
                            cairo_stroke(cr);
                            for (int i = 0; i < 4; ++i) {
                                const double a = i * M_PI / 2;
                                cairo_move_to(cr, 32 + std::cos(a) * 15, 32 + std::sin(a) * 15);
                                cairo_line_to(cr, 32 + std::cos(a) * 29, 32 + std::sin(a) * 29);
                            }
                            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                            cairo_stroke(cr);
                        }
                    }});
    for (int species = 0; species < 9; ++species) {
        const Colour colour = art::SPECIES[species];
        book.push_back(
            {"gui/gizmos/instant_0" + std::to_string(species + 1), 128, 128, 128, 128, [colour](Canvas& c) {
                 cairo_t* cr = c.Cr();
                 c.RadialGlow(64, 64, 62, colour.Lighter(0.4).WithAlpha(0.8));
                 motif::StarPath(c, 64, 64, 56, 30, 12);
                 c.SetColour(colour.Lighter(0.2).WithAlpha(0.75));
                 cairo_fill(cr);
                 motif::Flower(c, 64, 64, 30, 6, colour, art::HONEY);
             }});
    }
}
