// Menu art below gui/menu: panels, buttons, check boxes, the menu flower and the two lettered logos.
#include <cmath>

#include "Canvas.h"
#include "Lettering.h"
#include "Motifs.h"
#include "Recipe.h"

namespace {

// A button picture of w x h content in its texture, drawn inset by (ix, iy) on each side.
Recipe ButtonRecipe(const char* name, int width, int height, int w, int h, Colour colour, bool arrow,
                    int ix = 0, int iy = 0) {
    return {name, width, height, w, h, [w, h, colour, arrow, ix, iy](Canvas& c) {
                motif::Button(c, ix, iy, w - 2 * ix, h - 2 * iy, colour);
                if (arrow) {
                    cairo_t* cr = c.Cr();
                    const double x = w - h * 0.55, y = (h - 6) / 2.0;
                    cairo_move_to(cr, x - h * 0.12, y - h * 0.2);
                    cairo_line_to(cr, x + h * 0.16, y);
                    cairo_line_to(cr, x - h * 0.12, y + h * 0.2);
                    cairo_close_path(cr);
                    motif::FillOutlined(c, art::CREAM.Lighter(0.4), y - h * 0.2, y + h * 0.2, 4);
                }
            }};
}

// The menu pages write white, pale yellow and orange texts on their panels, so the panels are dark
// wood inside; the honey rim and corners keep them in the family of the HUD's cream panels.
const Colour PANEL_TOP = art::WOOD.Lighter(-0.38);
const Colour PANEL_BOTTOM = art::SOIL.Lighter(-0.35);

// A button shows at half brightness at rest, its label a middle grey there (a light-to-dark fade
// over the button's height), so the picture is a deep amber that rests dark under the label.
const Colour BUTTON = art::AMBER.Lighter(-0.25);

Recipe PanelRecipe(const char* name, int width, int height, int w, int h, double alpha) {
    return {name, width, height, w, h, [w, h, alpha](Canvas& c) {
                motif::Panel(c, 0, 0, w, h, 56, alpha, PANEL_TOP, PANEL_BOTTOM);
                // Two small honeycombs in the top corners.
                for (const double x : {44.0, w - 44.0}) {
                    motif::HexagonPath(c, x, 44, 14);
                    motif::FillOutlined(c, art::HONEY, 30, 58, 3);
                }
            }};
}

void Lettered(Canvas& c, const char* text, double x, double y, double size, const Colour& top,
              const Colour& bottom) {
    cairo_t* cr = c.Cr();
    c.WithShadow(size * 0.04, size * 0.07, size * 0.06, 0.5, [&](bool shadow) {
        cairo_t* k = c.Cr();
        lettering::TextPath(c, text, x, y, size, true, size * 0.06);
        cairo_set_line_join(k, CAIRO_LINE_JOIN_ROUND);
        c.SetColour(art::BEE_DARK);
        cairo_set_line_width(k, size * 0.12);
        cairo_stroke_preserve(k);
        if (shadow) {
            cairo_fill(k);
            return;
        }
        c.FillVertical(y - size * 0.75, y, top, bottom);
    });
    (void)cr;
}

}  // namespace

void AddMenuArt(RecipeBook& book) {
    book.push_back({"gui/menu/check_out", 64, 64, 64, 64, [](Canvas& c) {
                        c.RoundedRect(6, 6, 52, 52, 12);
                        motif::FillOutlined(c, art::CREAM.Lighter(0.3), 6, 58, 5);
                    }});
    book.push_back({"gui/menu/check_in", 64, 64, 64, 64, [](Canvas& c) {
                        cairo_t* cr = c.Cr();
                        c.RoundedRect(6, 6, 52, 52, 12);
                        motif::FillOutlined(c, art::CREAM.Lighter(0.3), 6, 58, 5);
                        cairo_move_to(cr, 16, 32);
                        cairo_line_to(cr, 28, 46);
                        cairo_line_to(cr, 50, 14);
                        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                        c.SetColour(art::BEE_DARK);
                        cairo_set_line_width(cr, 13);
                        cairo_stroke_preserve(cr);
                        c.SetColour(art::GOOD);
                        cairo_set_line_width(cr, 7);
                        cairo_stroke(cr);
                    }});
    book.push_back({"gui/menu/company_logo_01", 512, 256, 512, 256, [](Canvas& c) {
                        for (int i = 0; i < 3; ++i) {
                            motif::HexagonPath(c, 220 + i * 36, 70 + (i % 2) * 20, 22);
                            motif::FillOutlined(c, i == 1 ? art::AMBER : art::HONEY, 40, 110, 4);
                        }
                        Lettered(c, "Trevinor Games", 256, 190, 50, art::CREAM.Lighter(0.5), art::HONEY);
                    }});
    // The main menu's flower, white so that the menu's tint shows through.
    book.push_back({"gui/menu/flower_01", 256, 256, 256, 256, [](Canvas& c) {
                        c.WithShadow(4, 6, 6, 0.35, [&](bool) {
                            // Petals and shadow keep clear of the labels of the buttons above Quit's;
                            // the label across the heart reads on its cream.
                            motif::Flower(c, 128, 128, 110, 8, art::WHITE.Lighter(-0.02),
                                          art::CREAM.Lighter(0.2));
                        });
                    }});
    book.push_back(PanelRecipe("gui/menu/menu_briefing_panel", 1024, 1024, 1024, 720, 0.85));
    book.push_back(PanelRecipe("gui/menu/menu_pause_panel", 1024, 1024, 800, 800, 0.95));
    book.push_back(PanelRecipe("gui/menu/menu_popup_panel", 1024, 512, 1024, 400, 0.95));
    book.push_back(PanelRecipe("gui/menu/menu_profile_panel", 1024, 1024, 800, 900, 0.95));
    book.push_back(PanelRecipe("gui/menu/menu_profilecreate_panel", 1024, 1024, 800, 900, 0.95));
    book.push_back(ButtonRecipe("gui/menu/menu_pause_button", 512, 128, 512, 80, BUTTON, false));
    // The two Menu buttons hang from the top left corner 32 units to the left of and 16 above the
    // screen: the picture keeps that margin on every side, so their buttons lie whole in the corner.
    book.push_back(ButtonRecipe("gui/menu/menu_popup_button", 256, 128, 256, 96, BUTTON, false, 32, 16));
    // START and Skip write orange and yellow at rest: their button is the deep amber of the others.
    book.push_back(ButtonRecipe("gui/menu/menu_popup_button_dir", 512, 128, 352, 104, BUTTON, true));
    // The choose page sets its rows 68 apart and its Back button 50 under the eighth row; the bottom
    // bar's Change-player button stands 48 below the bar's top edge, 80 above the screen's bottom.
    book.push_back(ButtonRecipe("gui/menu/menu_profile_button", 512, 64, 480, 50, BUTTON, false));
    // The create page sets OK and Back 224 units apart.
    book.push_back(ButtonRecipe("gui/menu/menu_profilecreate_button", 256, 128, 224, 80, BUTTON, false));
    book.push_back({"gui/menu/menu_delete_button", 64, 64, 64, 64, [](Canvas& c) {
                        cairo_t* cr = c.Cr();
                        // Within the 50-unit row of the profile button it stands on, 6 units down.
                        c.Circle(32, 25, 19);
                        motif::FillOutlined(c, art::ALERT, 6, 44, 5);
                        cairo_move_to(cr, 25, 18);
                        cairo_line_to(cr, 39, 32);
                        cairo_move_to(cr, 39, 18);
                        cairo_line_to(cr, 25, 32);
                        c.SetColour(art::WHITE);
                        cairo_set_line_width(cr, 7);
                        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                        cairo_stroke(cr);
                    }});
    book.push_back({"gui/menu/quillimet_logo_v01", 1024, 512, 1024, 384, [](Canvas& c) {
                        cairo_t* cr = c.Cr();
                        cairo_move_to(cr, 90, 330);
                        cairo_curve_to(cr, 400, 370, 760, 350, 900, 170);
                        c.SetColour(art::BEE_DARK.WithAlpha(0.6));
                        const double dashes[] = {14, 14};
                        cairo_set_dash(cr, dashes, 2, 0);
                        cairo_set_line_width(cr, 6);
                        cairo_stroke(cr);
                        cairo_set_dash(cr, nullptr, 0, 0);
                        Lettered(c, "Quillimet", 450, 260, 165, art::HONEY.Lighter(0.6), art::AMBER);
                        motif::Bee(c, 940, 110, 70);
                    }});
}
