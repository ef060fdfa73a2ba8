// Portrait art for the queen's hint box: the queen's face in five moods and the three pests, each a
// 384 x 384 picture.
#include <cmath>

#include "Canvas.h"
#include "Motifs.h"
#include "Recipe.h"

namespace {

enum class Mood { EXPLANATORY, FRIENDLY, FURIOUS, RUEFUL, WHATSUP };

// Paints from back to front: the face covers the antennae's roots, the crown covers the top of the
// face, and the features go on last. The mood changes only the eyes, brows and mouth; the rest is
// the same in all five pictures.
void Queen(Canvas& c, Mood mood) {
    cairo_t* cr = c.Cr();
    const double line = 7;
    // Antennae.
    cairo_set_line_width(cr, line * 1.3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int side = -1; side <= 1; side += 2) {
        c.SetColour(art::BEE_DARK);
        cairo_move_to(cr, 192 + side * 50, 110);
        cairo_curve_to(cr, 192 + side * 70, 50, 192 + side * 110, 40, 192 + side * 125, 52);
        cairo_stroke(cr);
        c.Circle(192 + side * 125, 52, 13);
        motif::FillOutlined(c, art::HONEY, 40, 64, 5);
    }
    // Face.
    c.WithShadow(4, 8, 8, 0.4, [&](bool) {
        cairo_t* k = c.Cr();
        cairo_save(k);
        cairo_translate(k, 192, 220);
        cairo_scale(k, 150, 138);
        cairo_new_sub_path(k);
        cairo_arc(k, 0, 0, 1, 0, 2 * M_PI);
        // Undoes the uneven scale before the outline, which would otherwise be thicker at the
        // sides than at the top. The gradient limits are the face's ends, 220 - 138 and 220 + 138.
        cairo_restore(k);
        motif::FillOutlined(c, art::HONEY.Lighter(0.22), 82, 358, line);
    });
    // Crown.
    cairo_move_to(cr, 122, 108);
    cairo_line_to(cr, 112, 40);
    cairo_line_to(cr, 152, 74);
    cairo_line_to(cr, 192, 24);
    cairo_line_to(cr, 232, 74);
    cairo_line_to(cr, 272, 40);
    cairo_line_to(cr, 262, 108);
    cairo_close_path(cr);
    motif::FillOutlined(c, Colour::Argb(0xFFF0C040), 24, 108, line);
    c.Circle(192, 84, 11);
    motif::FillOutlined(c, Colour::Argb(0xFFD02060), 73, 95, 4);
    // Cheeks.
    for (int side = -1; side <= 1; side += 2) {
        c.RadialGlow(192 + side * 95, 262, 30, Colour::Argb(0xA0F09090));
    }
    // Eyes, with the mood in the lids and brows.
    for (int side = -1; side <= 1; side += 2) {
        const double ex = 192 + side * 56, ey = 205;
        cairo_save(cr);
        cairo_translate(cr, ex, ey);
        // Fury narrows the eyes: the half height falls from 36 to 26 while the width stays.
        cairo_scale(cr, 30, mood == Mood::FURIOUS ? 26 : 36);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        c.SetColour(art::WHITE);
        cairo_fill_preserve(cr);
        c.SetColour(art::BEE_DARK);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        // Added to the usual 4 units outwards. For WHATSUP the sum is 2 units inwards on both
        // sides; for RUEFUL the pupils go 12 and 4 to the right, and also lower, for a look aside
        // and down.
        const double look = mood == Mood::WHATSUP ? -side * 6 : mood == Mood::RUEFUL ? 8 : 0;
        c.Circle(ex + look + side * 4, ey + (mood == Mood::RUEFUL ? 8 : 4), 17);
        c.SetColour(art::BEE_DARK);
        cairo_fill(cr);
        c.Circle(ex + look + side * 4 + 6, ey - 4, 6);
        c.SetColour(art::WHITE);
        cairo_fill(cr);
        // Brows.
        double inner = 0, outer = 0;
        // The offsets are heights for the brow's two ends, inner being the one near the nose, and
        // positive means lower. For FURIOUS the inner end drops to 173 and the outer rises to 143,
        // a frown; RUEFUL slopes the other way. EXPLANATORY and WHATSUP treat the sides
        // differently, which lifts one brow above the other.
        switch (mood) {
            case Mood::EXPLANATORY:
                inner = side < 0 ? -6 : 6;
                outer = side < 0 ? -4 : 10;
                break;
            case Mood::FRIENDLY:
                inner = -2;
                outer = 4;
                break;
            case Mood::FURIOUS:
                inner = 18;
                outer = -12;
                break;
            case Mood::RUEFUL:
                inner = -14;
                outer = 8;
                break;
            case Mood::WHATSUP:
                inner = side < 0 ? -16 : 0;
                outer = side < 0 ? -12 : 0;
                break;
        }
        // Multiplying by side mirrors the brow, so its outer end always points away from the nose.
        cairo_move_to(cr, ex - side * 4, ey - 50 + inner);
        cairo_line_to(cr, ex + side * 34, ey - 50 + outer);
        c.SetColour(art::BEE_DARK);
        cairo_set_line_width(cr, 11);
        cairo_stroke(cr);
    }
    // Mouth.
    c.SetColour(art::BEE_DARK);
    cairo_set_line_width(cr, 8);
    switch (mood) {
        case Mood::EXPLANATORY:
            cairo_save(cr);
            cairo_translate(cr, 192, 292);
            cairo_scale(cr, 30, 18);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            c.SetColour(Colour::Argb(0xFF8A2A30));
            cairo_fill_preserve(cr);
            c.SetColour(art::BEE_DARK);
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
            break;
        case Mood::FRIENDLY:
            // Passes through the bottom of the circle, so the corners turn up.
            cairo_arc(cr, 192, 262, 50, 0.35, M_PI - 0.35);
            cairo_stroke(cr);
            break;
        case Mood::FURIOUS:
            // Passes through the top of a circle centred lower down, so the corners turn down.
            cairo_arc(cr, 192, 330, 46, M_PI + 0.5, 2 * M_PI - 0.5);
            cairo_stroke(cr);
            break;
        case Mood::RUEFUL:
            cairo_move_to(cr, 150, 300);
            // Its ends differ in height, 300 and 288, and the control points pull opposite ways,
            // which gives an uneven, wavering line.
            cairo_curve_to(cr, 170, 285, 210, 300, 234, 288);
            cairo_stroke(cr);
            break;
        case Mood::WHATSUP:
            // A small round mouth, 8 units right of the face's middle line.
            c.Circle(200, 295, 14);
            c.SetColour(Colour::Argb(0xFF8A2A30));
            cairo_fill_preserve(cr);
            c.SetColour(art::BEE_DARK);
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
            break;
    }
}

// Takes any motif with the bugs' common signature. A bug of radius 160 round (192, 210) spans 32
// to 352 across, which leaves a margin in the 384 square for the glow and the shadow.
void Pest(Canvas& c, void (*draw)(const Canvas&, double, double, double)) {
    c.RadialGlow(192, 200, 180, art::ALERT.Lighter(0.5).WithAlpha(0.35));
    c.WithShadow(4, 8, 8, 0.4, [&](bool) { draw(c, 192, 210, 160); });
}

}  // namespace

void AddQueenArt(RecipeBook& book) {
    const struct {
        const char* name;
        Mood mood;
    } moods[] = {{"explanatory", Mood::EXPLANATORY},
                 {"friendly", Mood::FRIENDLY},
                 {"furious", Mood::FURIOUS},
                 {"rueful", Mood::RUEFUL},
                 {"whatsup", Mood::WHATSUP}};
    for (const auto& m : moods) {
        // Copied into the recipe, since the table of moods ends with this method while the book
        // keeps the recipe. The names come out as gui/main/queen_furious and the like.
        const Mood mood = m.mood;
        book.push_back({std::string("gui/main/queen_") + m.name, 512, 512, 384, 384,
                        [mood](Canvas& c) { Queen(c, mood); }});
    }
    book.push_back(
        {"gui/main/bug_bumblebee", 512, 512, 384, 384, [](Canvas& c) { Pest(c, motif::Bumblebee); }});
    book.push_back(
        {"gui/main/bug_caterpillar", 512, 512, 384, 384, [](Canvas& c) { Pest(c, motif::Caterpillar); }});
    // The motif is passed as a plain function pointer, so the lambda captures nothing; another
    // pest needs only a motif with the same parameters and a recipe like this one.
    book.push_back({"gui/main/bug_runner", 512, 512, 384, 384, [](Canvas& c) { Pest(c, motif::Runner); }});
}
