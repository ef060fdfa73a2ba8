// Power-up art: six power-ups (rain, speed, pesticide, money, time, seeds), each as
//   gui/main/hidden_<type>hud_00      the slot's dim icon
//   gui/main/hidden_<type>hud_01..04  the four quarters of the bright icon, each on the full 256 x 256
//                                     canvas (top left, top right, bottom left, bottom right)
//   gui/main/hidden_<type>point_01..04 the hidden pick-ups: the same quarters, glowing, as small sprites
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "Canvas.h"
#include "Motifs.h"
#include "Recipe.h"

namespace {

using Icon = std::function<void(Canvas&)>;  // draws the bright icon in a 256 x 256 square

void Rain(Canvas& c) {
    cairo_t* cr = c.Cr();
    // Four overlapping circles become one cloud, as the fill in FillOutlined hides the lines
    // inside. Their joint extent gives its 40 and 168: 96 - 56 at the top and 128 + 40 at the
    // bottom.
    for (const auto& b :
         {std::array<double, 3>{90, 110, 44}, {140, 96, 56}, {180, 120, 38}, {120, 128, 40}}) {
        c.Circle(b[0], b[1], b[2]);
    }
    motif::FillOutlined(c, art::WHITE.Lighter(-0.1), 40, 168, 6);
    for (int i = 0; i < 3; ++i) {
        motif::Drop(c, 88 + i * 40, 200 + (i % 2) * 14, 13, art::WATER);
    }
    (void)cr;
}

void Speed(Canvas& c) {
    cairo_t* cr = c.Cr();
    cairo_move_to(cr, 150, 24);
    cairo_line_to(cr, 70, 140);
    cairo_line_to(cr, 122, 140);
    cairo_line_to(cr, 98, 232);
    cairo_line_to(cr, 190, 106);
    cairo_line_to(cr, 136, 106);
    cairo_close_path(cr);
    // The gradient limits are the bolt's highest and lowest corners.
    motif::FillOutlined(c, art::HONEY.Lighter(0.1), 24, 232, 7);
}

void Pesticide(Canvas& c) {
    cairo_t* cr = c.Cr();
    c.RoundedRect(84, 80, 88, 150, 18);
    motif::FillOutlined(c, art::GOOD, 80, 230, 6);
    // The cap reaches 4 units into the can, which ends at 80, and is drawn later so that it covers
    // the can's top edge.
    c.RoundedRect(108, 44, 40, 40, 8);
    motif::FillOutlined(c, art::METAL, 44, 84, 6);
    c.RoundedRect(140, 52, 40, 16, 6);
    motif::FillOutlined(c, art::METAL, 52, 68, 5);
    for (int i = 0; i < 4; ++i) {
        // The spray moves away from the nozzle as the dots shrink: radius 6 at (196, 42) down to 3
        // at (226, 78).
        c.Circle(196 + i * 10, 60 - 18 + i * 12, 6 - i);
    }
    c.SetColour(art::WHITE.WithAlpha(0.9));
    cairo_fill(cr);
    // A crossed-out bug on the can.
    motif::Runner(c, 128, 160, 30);
    // The stroke must come after the bug to cross it out.
    cairo_move_to(cr, 96, 126);
    cairo_line_to(cr, 160, 196);
    c.SetColour(art::ALERT);
    cairo_set_line_width(cr, 10);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void Money(Canvas& c) {
    // Counts down so that the lowest coin edge is drawn first and each higher one covers it. The
    // edges are 30 high but only 18 apart: the lowest starts at 164, the top one at 110. The large
    // coin comes last and overlaps the top edge.
    for (int i = 3; i >= 0; --i) {
        c.RoundedRect(60, 150 + i * 18 - 40, 136, 30, 15);
        motif::FillOutlined(c, Colour::Argb(0xFFF0C040), 110 + i * 18, 140 + i * 18, 5);
    }
    motif::Coin(c, 128, 88, 62);
}

void Time(Canvas& c) {
    cairo_t* cr = c.Cr();
    c.Circle(128, 136, 92);
    motif::FillOutlined(c, art::CREAM.Lighter(0.3), 44, 228, 8);
    c.Circle(128, 136, 76);
    c.SetColour(art::HONEY);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        // The marks run from 62 to 70, just inside the ring, whose inner edge is at 72.
        cairo_move_to(cr, 128 + std::cos(a) * 62, 136 + std::sin(a) * 62);
        cairo_line_to(cr, 128 + std::cos(a) * 70, 136 + std::sin(a) * 70);
    }
    c.SetColour(art::BEE_DARK);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    cairo_move_to(cr, 128, 136);
    cairo_line_to(cr, 128, 84);
    // Going back to the centre starts the second hand as its own piece, so one stroke draws both
    // without joining their ends.
    cairo_move_to(cr, 128, 136);
    cairo_line_to(cr, 166, 150);
    cairo_set_line_width(cr, 9);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    c.RoundedRect(108, 24, 40, 24, 8);
    motif::FillOutlined(c, art::ALERT, 24, 48, 5);
}

void Seeds(Canvas& c) {
    cairo_t* cr = c.Cr();
    cairo_move_to(cr, 70, 230);
    cairo_curve_to(cr, 50, 150, 66, 96, 86, 80);
    cairo_line_to(cr, 170, 80);
    cairo_curve_to(cr, 190, 96, 206, 150, 186, 230);
    cairo_close_path(cr);
    motif::FillOutlined(c, Colour::Argb(0xFFD8B078), 80, 230, 7);
    // The neck overlaps the sack's top by 8 units and hides the seam, so it is drawn after it.
    c.RoundedRect(80, 48, 96, 40, 12);
    motif::FillOutlined(c, Colour::Argb(0xFFD8B078), 48, 88, 7);
    motif::Flower(c, 128, 160, 40, 6, art::SPECIES[4], art::HONEY);
    (void)cr;
}

// Draws the whole icon into a group and paints only one quarter of it, so icons need not know they
// are being cut. Quarter 2, for example, is the square from (0, 128) to (128, 256). The alpha
// applies to the finished icon once, not to each overlapping shape.
void Quarter(Canvas& c, const Icon& icon, int quarter, double alpha) {
    cairo_t* cr = c.Cr();
    // The group also saves the graphics state and the pop restores it, so line widths and caps set
    // by the icon do not leak out. The popped pattern belongs to this method, which destroys it at
    // the end.
    cairo_push_group(cr);
    icon(c);
    cairo_pattern_t* group = cairo_pop_group(cr);
    cairo_save(cr);
    cairo_rectangle(cr, (quarter % 2) * 128, (quarter / 2) * 128, 128, 128);
    cairo_clip(cr);
    cairo_set_source(cr, group);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_pattern_destroy(group);
}

}  // namespace

void AddPowerUpArt(RecipeBook& book) {
    const struct {
        const char* type;
        Icon icon;
        Colour glow;
    } powerUps[] = {{"rain_", Rain, art::WATER},          {"speed_", Speed, art::HONEY},
                    {"pesticide_", Pesticide, art::GOOD}, {"money_", Money, art::HONEY},
                    {"time_", Time, art::CREAM},          {"seeds_", Seeds, art::LEAF}};
    for (const auto& p : powerUps) {
        // The type already ends in an underscore, so the first name comes out as
        // gui/main/hidden_rain_hud_00.
        const std::string stem = std::string("gui/main/hidden_") + p.type;
        // The recipes hold copies, because the book keeps them after this method's table is gone.
        const Icon icon = p.icon;
        const Colour glow = p.glow;
        book.push_back({stem + "hud_00", 256, 256, 256, 256, [icon](Canvas& c) {
                            icon(c);
                            // Both steps work on the finished picture, so they must follow the
                            // icon.
                            c.Desaturate(0.8);
                            c.Fade(0.45);
                        }});
        for (int q = 0; q < 4; ++q) {
            book.push_back({stem + "hud_0" + std::to_string(q + 1), 256, 256, 256, 256,
                            [icon, q](Canvas& c) { Quarter(c, icon, q, 1); }});
            book.push_back(
                {stem + "point_0" + std::to_string(q + 1), 128, 128, 128, 128, [icon, q, glow](Canvas& c) {
                     c.RadialGlow(64, 64, 62, glow.Lighter(0.4).WithAlpha(0.9));
                     // A cream tile the piece lies on, one of four puzzle pieces.
                     c.RoundedRect(14, 14, 100, 100, 18);
                     motif::FillOutlined(c, art::CREAM.Lighter(0.3), 14, 114, 4);
                     cairo_t* cr = c.Cr();
                     cairo_save(cr);
                     // The quarter, moved to the middle and shown at 3/4 of its size.
                     cairo_translate(cr, 64, 64);
                     cairo_scale(cr, 0.75, 0.75);
                     // Read the three steps from the last to the first: the quarter's centre goes
                     // to the origin, shrinks, then moves to (64, 64). Quarter 3, from 128 to 256,
                     // ends up at 16 to 112, just inside the tile's 14 to 114.
                     cairo_translate(cr, -((q % 2) * 128 + 64), -((q / 2) * 128 + 64));
                     Quarter(c, icon, q, 1);
                     cairo_restore(cr);
                 }});
        }
    }
}
