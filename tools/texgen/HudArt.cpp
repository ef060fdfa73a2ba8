// HUD art: the in-game interface's pictures below gui/main (the power-ups, trophies and the queen's
// portraits have files of their own).
#include <cmath>
#include <string>

#include "Canvas.h"
#include "Motifs.h"
#include "Recipe.h"

namespace {

// The glass tube of the coin gauge: 256 wide, the tube's centre at x = 128.
void Tube(Canvas& c, double top, double bottom, bool closedTop, bool closedBottom) {
    cairo_t* cr = c.Cr();
    // One radius serves all four corners, so either flag rounds both ends. The callers run the
    // open end past the texture instead: top -20 for the lower piece, bottom 280 in a 256 texture
    // for the upper one. That way its outline does not cross the tube where the pieces meet.
    c.RoundedRect(56, top, 144, bottom - top, closedTop || closedBottom ? 28 : 0);
    c.SetColour(Colour::Argb(0x60C8E8F8));
    // The path is kept for the outline. The stroke then uses it up, so the highlight's rectangle
    // starts a fresh path.
    cairo_fill_preserve(cr);
    c.SetColour(art::BEE_DARK);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    // The highlight stops 12 short of both ends, clear of the outline, whose inner half is 3 wide.
    cairo_rectangle(cr, 70, top + 12, 14, bottom - top - 24);
    c.SetColour(art::WHITE.WithAlpha(0.45));
    cairo_fill(cr);
}

// Spans x 36 to 220, centred on 128 like the tube and 20 wider on each side. It has to be drawn
// after the tube to cover the tube's end.
void Cap(Canvas& c, double y, double h) {
    motif::Button(c, 36, y, 184, h, art::WOOD);
}

}  // namespace

// Appends one entry per picture: name, texture size, content size and the function that draws it.
// Nothing is drawn here; the functions are only stored, so what they need from this scope must be
// captured by value. Within a function, later shapes cover earlier ones, so the order of the steps
// is the layering.
void AddHudArt(RecipeBook& book) {
    // The hint arrow, pointing down at what it shows: the world sprite keeps the picture as drawn.
    book.push_back({"gui/main/arrow", 128, 128, 128, 128, [](Canvas& c) {
                        // WithShadow calls the function twice and swaps the canvas's context for
                        // the shadow's during the first call. The context is therefore fetched
                        // inside the function; one fetched before the call would send both passes
                        // to the real picture and leave the shadow empty.
                        c.WithShadow(3, 5, 4, 0.5, [&](bool) {
                            cairo_t* cr = c.Cr();
                            cairo_move_to(cr, 64, 116);
                            cairo_line_to(cr, 112, 62);
                            cairo_line_to(cr, 82, 62);
                            cairo_line_to(cr, 82, 8);
                            cairo_line_to(cr, 46, 8);
                            cairo_line_to(cr, 46, 62);
                            cairo_line_to(cr, 16, 62);
                            cairo_close_path(cr);
                            // 8 and 116 are the highest and lowest y of the path just laid. The
                            // other outlined shapes here pass their own extents in the same way,
                            // so moving a shape means changing these numbers with it.
                            motif::FillOutlined(c, art::HONEY, 8, 116, 6);
                        });
                    }});
    // The goal marker: a band across the coin gauge's tube whose tip points at the goal's label.
    book.push_back({"gui/main/arrow_coin", 256, 64, 192, 48, [](Canvas& c) {
                        cairo_t* cr = c.Cr();
                        // The marker sits 16 units left of the gauge: its band starts 22 in.
                        cairo_move_to(cr, 22, 14);
                        // The band widens from 20 high at the left (14 to 34) to 28 at x = 150 (10
                        // to 38), and its tip lies at y = 24, the middle of the 48-high content.
                        cairo_line_to(cr, 150, 10);
                        cairo_line_to(cr, 186, 24);
                        cairo_line_to(cr, 150, 38);
                        cairo_line_to(cr, 22, 34);
                        cairo_close_path(cr);
                        motif::FillOutlined(c, art::ALERT, 10, 38, 4);
                        cairo_rectangle(cr, 28, 16, 114, 4);
                        c.SetColour(art::WHITE.WithAlpha(0.45));
                        cairo_fill(cr);
                    }});
    // The bar repeats sideways every 512 texels: nothing in it depends on x.
    book.push_back({"gui/main/bottom_bar", 512, 128, 512, 128, [](Canvas& c) {
                        cairo_t* cr = c.Cr();
                        cairo_rectangle(cr, 0, 14, 512, 114);
                        c.FillVertical(14, 128, art::CREAM.Lighter(0.2), art::CREAM.Lighter(-0.1));
                        cairo_rectangle(cr, 0, 6, 512, 14);
                        c.FillVertical(6, 20, art::HONEY.Lighter(0.25), art::AMBER);
                        cairo_rectangle(cr, 0, 4, 512, 3);
                        c.SetColour(art::BEE_DARK);
                        cairo_fill(cr);
                        // A shadow under the honey band, starting where the band ends and fading
                        // out over ten rows.
                        cairo_rectangle(cr, 0, 20, 512, 10);
                        c.FillVertical(20, 30, art::BEE_DARK.WithAlpha(0.3), art::BEE_DARK.WithAlpha(0));
                    }});
    // A coin seen edge-on, stacked ten units apart in the gauge.
    book.push_back({"gui/main/coin", 128, 32, 128, 24, [](Canvas& c) {
                        cairo_t* cr = c.Cr();
                        // The radius is half the height of 18, which makes the ends full half
                        // circles.
                        c.RoundedRect(6, 3, 116, 18, 9);
                        motif::FillOutlined(c, Colour::Argb(0xFFF0C040), 3, 21, 3);
                        cairo_rectangle(cr, 20, 7, 88, 3);
                        c.SetColour(art::WHITE.WithAlpha(0.5));
                        cairo_fill(cr);
                    }});
    book.push_back({"gui/main/coin_feeder_down", 256, 256, 256, 256, [](Canvas& c) {
                        // The gauge stands 64 units above the bar, 125 above the screen's bottom: its
                        // cap, shadow and all, ends 186 units down, under the lowest coin (128 to 152).
                        Tube(c, -20, 166, false, true);
                        // Covers y 146 to 182 and so hides the tube's rounded end at 166.
                        Cap(c, 146, 36);
                    }});
    book.push_back({"gui/main/coin_feeder_up", 256, 256, 256, 256, [](Canvas& c) {
                        // The tube starts at 40, behind the cap's 8 to 64. Both pieces get their
                        // sides from Tube, so they line up when one stands above the other.
                        Tube(c, 40, 280, true, false);
                        Cap(c, 8, 56);
                        // A honeycomb badge on the top cap.
                        motif::HexagonPath(c, 128, 36, 16);
                        // The badge is centred on the cap, 8 + 56 / 2 = 36, and 20 and 52 are that
                        // centre less and plus its size of 16.
                        motif::FillOutlined(c, art::HONEY, 20, 52, 3);
                    }});
    // The glow ends 8 texels before the texture's edge, so no straight cut shows around it.
    book.push_back({"gui/main/coin_light", 256, 256, 256, 256,
                    [](Canvas& c) { c.RadialGlow(128, 128, 120, art::HONEY.Lighter(0.5).WithAlpha(0.7)); }});
    book.push_back({"gui/main/coin_sp_a", 64, 64, 64, 64, [](Canvas& c) { motif::Coin(c, 32, 32, 27); }});
    book.push_back({"gui/main/compost_sp_a", 64, 64, 64, 64, [](Canvas& c) {
                        cairo_t* cr = c.Cr();
                        // The sack: a flat bottom at y = 56, with sides that curve in to a neck
                        // between x 24 and 40 at y = 14.
                        cairo_move_to(cr, 14, 56);
                        cairo_curve_to(cr, 8, 30, 18, 16, 24, 14);
                        cairo_line_to(cr, 40, 14);
                        cairo_curve_to(cr, 46, 16, 56, 30, 50, 56);
                        cairo_close_path(cr);
                        motif::FillOutlined(c, Colour::Argb(0xFFD8B078), 14, 56, 3);
                        // The rolled top reaches from 6 to 18 and is drawn after the body, so it
                        // covers the body's upper edge at 14.
                        c.RoundedRect(20, 6, 24, 12, 5);
                        motif::FillOutlined(c, Colour::Argb(0xFFD8B078), 6, 18, 3);
                        motif::Flower(c, 32, 38, 10, 5, art::LEAF, art::SOIL);
                    }});
    book.push_back(
        {"gui/main/drop_a_a", 64, 64, 64, 64, [](Canvas& c) { motif::Drop(c, 32, 40, 16, art::WATER); }});
    book.push_back({"gui/main/drop_a_b", 64, 64, 64, 64, [](Canvas& c) {
                        c.RadialGlow(32, 36, 30, art::WATER.Lighter(0.5).WithAlpha(0.8));
                        // Only the outline is stroked, which leaves the glow visible inside the
                        // drop.
                        motif::DropPath(c, 32, 40, 18);
                        c.SetColour(art::WHITE.WithAlpha(0.9));
                        cairo_set_line_width(c.Cr(), 3);
                        cairo_stroke(c.Cr());
                    }});
    book.push_back({"gui/main/drop_a_c", 64, 64, 64, 64, [](Canvas& c) {
                        motif::Drop(c, 32, 40, 16, art::ALERT);
                        cairo_t* cr = c.Cr();
                        // An exclamation mark: the bar ends at y = 38 and the dot starts at 41.5.
                        // Both go into one path and one fill.
                        cairo_rectangle(cr, 29, 22, 6, 16);
                        c.Circle(32, 45, 3.5);
                        c.SetColour(art::WHITE);
                        cairo_fill(cr);
                    }});
    // A water tap: the bed waits for its pipe.
    book.push_back({"gui/main/drop_a_pipe", 64, 64, 64, 64, [](Canvas& c) {
                        cairo_t* cr = c.Cr();
                        // The pipe is 12 thick, runs in from the left between y 16 and 28 and
                        // bends down to a mouth from x 44 to 56 at y = 34.
                        cairo_move_to(cr, 6, 16);
                        cairo_line_to(cr, 40, 16);
                        cairo_curve_to(cr, 52, 16, 56, 24, 56, 34);
                        cairo_line_to(cr, 44, 34);
                        cairo_curve_to(cr, 44, 30, 42, 28, 38, 28);
                        cairo_line_to(cr, 6, 28);
                        cairo_close_path(cr);
                        motif::FillOutlined(c, art::METAL, 16, 34, 3);
                        // The handle's lower edge, 6 + 10 = 16, rests on the pipe's upper edge.
                        c.RoundedRect(20, 6, 12, 10, 3);
                        motif::FillOutlined(c, art::ALERT, 6, 16, 3);
                        // x = 50 is the middle of the mouth, so the drop hangs straight below it.
                        motif::Drop(c, 50, 52, 6, art::WATER);
                    }});
    // Kind 0 stands for no species and takes the honey colours; kind k uses SPECIES[k - 1], so
    // kind 3 is the bluebell at index 2. The test for 0 also keeps the index from becoming -1. The
    // name puts a fixed 0 before the number, which suits one digit only.
    for (int kind = 0; kind <= 8; ++kind) {
        const Colour petal = kind == 0 ? art::HONEY : art::SPECIES[kind - 1];
        const Colour heart = kind == 0 ? art::AMBER : art::HONEY;
        book.push_back({"gui/main/flower_icon_0" + std::to_string(kind) + "_a", 64, 64, 64, 64,
                        [petal, heart](Canvas& c) {
                            // The flower is centred at 31 rather than 32, which leaves a little
                            // more room on the side the shadow moves to.
                            c.WithShadow(2, 3, 2, 0.45,
                                         [&](bool) { motif::Flower(c, 31, 31, 27, 6, petal, heart); });
                        }});
    }
    book.push_back({"gui/main/hidden_box", 512, 256, 384, 192, [](Canvas& c) {
                        // The panel keeps 4 texels free on each side of the 384 x 192 content: 4 +
                        // 376 = 380 and 4 + 184 = 188.
                        motif::Panel(c, 4, 4, 376, 184, 48, 0.9);
                        motif::HexagonPath(c, 68, 96, 40);
                        motif::FillOutlined(c, art::HONEY, 56, 136, 5);
                    }});
    book.push_back({"gui/main/hidden_hud_glow", 256, 256, 256, 256,
                    [](Canvas& c) { c.RadialGlow(128, 128, 124, art::HONEY.Lighter(0.4).WithAlpha(0.85)); }});
    // The volume bar: its content is exactly 238 x 26, its width full volume.
    book.push_back({"gui/main/maingui_basebar_small", 256, 32, 238, 26, [](Canvas& c) {
                        cairo_t* cr = c.Cr();
                        // One texel stays free on every side for the smoothed edge: 1 + 236 = 237
                        // of 238 and 1 + 24 = 25 of 26.
                        c.RoundedRect(1, 1, 236, 24, 12);
                        c.FillVertical(1, 25, art::WHITE, art::WHITE.Lighter(-0.3));
                        c.RoundedRect(8, 4, 222, 7, 3.5);
                        c.SetColour(art::WHITE.WithAlpha(0.6));
                        cairo_fill(cr);
                    }});
    book.push_back({"gui/main/maingui_black", 16, 16, 16, 16, [](Canvas& c) {
                        cairo_paint(c.Cr());  // the default source is opaque black
                    }});
    // The empty function leaves the canvas as it was created, fully transparent.
    book.push_back({"gui/main/maingui_transparent", 16, 16, 16, 16, [](Canvas&) {}});
    book.push_back({"gui/main/queen_frame", 512, 512, 448, 448, [](Canvas& c) {
                        // The frame's place leaves it 445 units to the screen's bottom and right edges.
                        motif::Panel(c, 4, 4, 436, 432, 64, 0.95);
                        // The disc spans y 232 - 186 = 46 to 232 + 186 = 418, the two ends of its
                        // gradient.
                        c.Circle(224, 232, 186);
                        c.FillVertical(46, 418, Colour::Argb(0xFFBFE6F5), Colour::Argb(0xFF9CD080));
                        c.Circle(224, 232, 186);
                        c.SetColour(art::AMBER);
                        // The ring is stroked after the fill because its inner half, 5 texels,
                        // lies over the disc; filled later, the disc would cover that half.
                        cairo_set_line_width(c.Cr(), 10);
                        cairo_stroke(c.Cr());
                    }});
    book.push_back({"gui/main/queen_light", 512, 512, 384, 384,
                    [](Canvas& c) { c.RadialGlow(192, 192, 190, art::WHITE.WithAlpha(0.8)); }});
    // The queen's speech bubble, its tail to the right towards her frame.
    book.push_back({"gui/main/queen_text", 1024, 512, 960, 448, [](Canvas& c) {
                        cairo_t* cr = c.Cr();
                        c.WithShadow(6, 10, 10, 0.4, [&](bool) {
                            c.RoundedRect(190, 30, 700, 400, 70);
                            cairo_move_to(cr, 880, 200);
                            cairo_line_to(cr, 950, 260);
                            cairo_line_to(cr, 880, 300);
                            cairo_close_path(cr);
                            c.SetColour(art::AMBER);
                            cairo_set_line_width(cr, 12);
                            cairo_stroke_preserve(cr);
                            // Dark as the clock's face: the hint text is pale.
                            c.FillVertical(30, 430, art::BEE_DARK.Lighter(0.25), art::BEE_DARK);
                        });
                    }});
    book.push_back({"gui/main/time_display", 512, 128, 384, 96, [](Canvas& c) {
                        c.WithShadow(3, 5, 5, 0.45, [&](bool) {
                            // The radius of 41 is half the height, so the ends are half circles;
                            // the inner face does the same with 29 of 58.
                            c.RoundedRect(8, 6, 368, 82, 41);
                            motif::FillOutlined(c, art::HONEY, 6, 88, 5);
                        });
                        // The face is inset 20 at the sides and 12 above and below. It is drawn
                        // outside WithShadow, so it casts no shadow, and its alpha of 0.75 lets
                        // some honey through.
                        c.RoundedRect(28, 18, 328, 58, 29);
                        c.SetColour(art::BEE_DARK.WithAlpha(0.75));
                        cairo_fill(c.Cr());
                    }});
    // The trophy cabinet: three shelves under the eight trophies' places.
    book.push_back({"gui/main/trophy_bg", 1024, 1024, 1024, 960, [](Canvas& c) {
                        motif::Panel(c, 150, 380, 724, 540, 60, 0.95);
                        // The shelves' upper edges, in texels. The lowest ends at 844 + 20 = 864,
                        // inside the panel, which ends at 380 + 540 = 920.
                        for (const double y : {559.0, 703.0, 844.0}) {
                            c.RoundedRect(190, y, 644, 20, 8);
                            motif::FillOutlined(c, art::WOOD, y, y + 20, 4);
                        }
                    }});
}
