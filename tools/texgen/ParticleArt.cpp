// Particle art: sprites of the world's particle systems and of the entities' small sprites.
// The 2 x 2 atlases keep a transparent margin round every frame, and their bottom texel row stays
// transparent: an emitter whose frame range runs one past the last frame samples below the atlas,
// where clamping repeats that row.
#include <cmath>

#include "Canvas.h"
#include "Motifs.h"
#include "Recipe.h"

namespace {

constexpr int ATLAS = 128;  // 2 x 2 frames of 64 texels

// Calls draw for each of the four frames with the frame's centre; clears the margins after.
template <typename Draw>
void Atlas(Canvas& c, Draw draw) {
    // The frame size comes from the canvas width, so the same code cuts 128 into frames of 64 and
    // 256 into frames of 128. The canvas must be square, as rows use the same size. Frames 0 and 1
    // are the top row, 2 and 3 the bottom one.
    const int frame = c.Width() / 2;
    for (int i = 0; i < 4; ++i) {
        cairo_save(c.Cr());
        // Clips each frame 2 texels inside its border, so neighbours stay 4 apart and filtering
        // does not mix them. In a 128 atlas, frame 3 may paint from 66 to 126 both ways.
        cairo_rectangle(c.Cr(), (i % 2) * frame + 2, (i / 2) * frame + 2, frame - 4, frame - 4);
        cairo_clip(c.Cr());
        draw(i, (i % 2) * frame + frame / 2.0, (i / 2) * frame + frame / 2.0);
        // Drops the clip, and with it the line width, cap and source the frame set, so every frame
        // starts from the same state.
        cairo_restore(c.Cr());
    }
    c.ClearRect(0, c.Height() - 1, c.Width(), 1);
}

// Five soft glows set round an off-centre ring merge into one uneven cloud. The variant turns the
// ring and shifts which glows are larger, so each frame differs without random numbers and comes
// out the same on each run.
void Puff(const Canvas& c, double x, double y, double r, int variant, const Colour& colour) {
    for (int k = 0; k < 5; ++k) {
        const double a = k * 1.3 + variant;
        // The sizes cycle through 0.55, 0.63 and 0.71 of r. The farthest reach is about 1.06 r,
        // which for the smoke's 24 is some 25 texels, inside the 30 the atlas clip allows.
        c.RadialGlow(x + std::cos(a) * r * 0.35, y + std::sin(a) * r * 0.3,
                     r * (0.55 + 0.08 * ((k + variant) % 3)), colour);
    }
}

}  // namespace

void AddParticleArt(RecipeBook& book) {
    book.push_back(
        {"Particles/blob_01", 64, 64, 64, 64, [](Canvas& c) { c.RadialGlow(32, 32, 30, art::WHITE); }});
    book.push_back(
        {"Particles/glow_a", 64, 64, 64, 64, [](Canvas& c) { c.RadialGlow(32, 32, 31, art::WHITE); }});
    book.push_back({"Particles/bubble_01", 64, 64, 64, 64, [](Canvas& c) {
                        cairo_t* cr = c.Cr();
                        // The faint fill keeps the path so that the rim can be stroked on the same
                        // circle.
                        c.Circle(32, 32, 26);
                        c.SetColour(Colour::Argb(0x408FD0F0));
                        cairo_fill_preserve(cr);
                        c.SetColour(Colour::Argb(0xE0FFFFFF));
                        cairo_set_line_width(cr, 3);
                        cairo_stroke(cr);
                        // With y pointing down, 1.1 pi to 1.45 pi is the upper left, so this is
                        // the glint inside the rim. It is stroked in the rim's near-opaque white.
                        cairo_arc(cr, 32, 32, 19, M_PI * 1.1, M_PI * 1.45);
                        cairo_set_line_width(cr, 4);
                        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                        cairo_stroke(cr);
                    }});
    book.push_back({"Particles/nectar_a", 64, 64, 64, 64, [](Canvas& c) {
                        // The glow goes down first, as a halo behind the drop.
                        c.RadialGlow(32, 36, 30, art::HONEY.Lighter(0.3).WithAlpha(0.7));
                        motif::Drop(c, 32, 38, 15, art::HONEY);
                    }});
    // Seeds in light shades: the sprites tint them with the species colour.
    book.push_back({"Particles/seeds_a", ATLAS, ATLAS, ATLAS, ATLAS, [](Canvas& c) {
                        Atlas(c, [&](int i, double x, double y) {
                            // From frame 0 to 3 the size falls from 18 to 15 and the turn goes
                            // from -0.6 to 0.6. The outline atlas below uses the same steps, so
                            // change both together.
                            motif::Seed(c, x, y, 18 - i, 0.4 * i - 0.6, Colour::Argb(0xFFF0E8D8));
                        });
                    }});
    book.push_back({"Particles/seeds_outline_a", ATLAS, ATLAS, ATLAS, ATLAS, [](Canvas& c) {
                        Atlas(c, [&](int i, double x, double y) {
                            cairo_t* cr = c.Cr();
                            // Four units larger than the seed in the same frame: 22 against 18 in
                            // frame 0. The curve repeats the one in motif::Seed, which cannot be
                            // called here because it also fills.
                            const double size = 18 - i + 4;
                            cairo_save(cr);
                            cairo_translate(cr, x, y);
                            cairo_rotate(cr, 0.4 * i - 0.6);
                            cairo_move_to(cr, 0, -size);
                            cairo_curve_to(cr, size * 0.75, -size * 0.6, size * 0.7, size * 0.8, 0, size);
                            cairo_curve_to(cr, -size * 0.7, size * 0.8, -size * 0.75, -size * 0.6, 0, -size);
                            cairo_close_path(cr);
                            cairo_restore(cr);
                            c.SetColour(art::WHITE);
                            cairo_set_line_width(cr, 4);
                            cairo_stroke(cr);
                        });
                    }});
    // Four grass blades (tufts), rooted at the bottom of their frame.
    book.push_back({"Particles/foliage_grass_01", 256, 256, 256, 256, [](Canvas& c) {
                        Atlas(c, [&](int i, double x, double y) {
                            cairo_t* cr = c.Cr();
                            // The clip ends at y + 62, so the roots stand 2 texels above it and
                            // are not cut.
                            const double bottom = y + 60;
                            const int blades = 3 + i;
                            for (int b = 0; b < blades; ++b) {
                                // Spreads the roots evenly over 60 texels, each in the middle of
                                // its share: three blades stand at -20, 0 and 20 from the centre.
                                const double root = x - 30 + 60.0 * (b + 0.5) / blades;
                                // Blades fan out from the middle, and the whole tuft leans right
                                // in odd frames and left in even ones.
                                const double lean = (b - blades / 2.0) * 9 + (i % 2 ? 8 : -6);
                                // Heights stay between 65 and 115, so with the roots at y + 60 the
                                // tips remain under the clip's top at y - 62.
                                const double height = 90 + 25 * std::sin(b * 2.1 + i);
                                cairo_move_to(cr, root - 7, bottom);
                                cairo_curve_to(cr, root - 5, bottom - height * 0.5, root + lean * 0.6,
                                               bottom - height * 0.8, root + lean, bottom - height);
                                cairo_curve_to(cr, root + lean * 0.5, bottom - height * 0.75, root + 5,
                                               bottom - height * 0.45, root + 7, bottom);
                                cairo_close_path(cr);
                                const Colour green = (b + i) % 2 ? art::GRASS : art::LEAF;
                                // Each blade is filled by itself, so it gets a gradient over its
                                // own height and covers the blades before it.
                                c.FillVertical(bottom - height, bottom, green.Lighter(0.3),
                                               green.Lighter(-0.25));
                            }
                        });
                    }});
    book.push_back(
        {"Particles/sprites_smoke", ATLAS, ATLAS, ATLAS, ATLAS, [](Canvas& c) {
             // The frame number serves as the variant, and the half-transparent white lets
             // overlapping glows build up a denser middle.
             Atlas(c, [&](int i, double x, double y) { Puff(c, x, y, 24, i, art::WHITE.WithAlpha(0.5)); });
         }});
    // Frames 0 and 1 fire, 2 and 3 rain.
    book.push_back({"Particles/sprites_fire_rain", ATLAS, ATLAS, ATLAS, ATLAS, [](Canvas& c) {
                        Atlas(c, [&](int i, double x, double y) {
                            cairo_t* cr = c.Cr();
                            if (i < 2) {
                                c.RadialGlow(x, y + 4, 28, Colour::Argb(0xC0E88420));
                                // Uses the bare drop path, not motif::Drop, so the flame has no
                                // dark outline. In frame 0 it runs from about y - 16 to y + 22,
                                // within the gradient's span.
                                motif::DropPath(c, x, y + 8, 14 - i * 2);
                                c.FillVertical(y - 20, y + 22, Colour::Argb(0xFFFFF4A0),
                                               Colour::Argb(0xFFE86010));
                            } else {
                                for (int k = 0; k < 3; ++k) {
                                    // Three streaks 12 apart, the middle one 10 lower; frame 3
                                    // moves them all 4 to the right so that the two rain frames
                                    // differ.
                                    const double sx = x - 12 + k * 12 + (i == 3 ? 4 : 0);
                                    const double sy = y - 14 + (k % 2) * 10;
                                    cairo_move_to(cr, sx + 3, sy - 12);
                                    cairo_line_to(cr, sx - 3, sy + 12);
                                }
                                c.SetColour(Colour::Argb(0xD0D8F0FF));
                                cairo_set_line_width(cr, 3);
                                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                                // One stroke draws the three streaks, since each cairo_move_to
                                // began a new piece of the same path.
                                cairo_stroke(cr);
                            }
                        });
                    }});
    book.push_back({"Particles/sprites_compost", ATLAS, ATLAS, ATLAS, ATLAS, [](Canvas& c) {
                        Atlas(c, [&](int i, double x, double y) {
                            cairo_t* cr = c.Cr();
                            for (int k = 0; k < 6; ++k) {
                                const double a = k * 1.7 + i;
                                // The remainder is taken before doubling, so the radii cycle
                                // through 5, 7 and 9. The farthest clod edge is 23 from the
                                // centre, clear of the clip.
                                c.Circle(x + std::cos(a) * 14, y + std::sin(a) * 12, 5 + (k + i) % 3 * 2);
                            }
                            c.SetColour(Colour::Argb(0xFFC89868));
                            cairo_fill(cr);
                        });
                    }});
    book.push_back({"Particles/sprites_stars", ATLAS, ATLAS, ATLAS, ATLAS, [](Canvas& c) {
                        Atlas(c, [&](int i, double x, double y) {
                            c.RadialGlow(x, y, 26, art::WHITE.WithAlpha(0.6));
                            // From frame to frame the outer radius goes 26, 23, 20, 17 while the
                            // points alternate between 4 and 5. The inner radius stays 6, so later
                            // stars look stubbier.
                            motif::StarPath(c, x, y, 26 - i * 3, 6, 4 + i % 2, i * 0.3);
                            c.SetColour(art::WHITE);
                            cairo_fill(c.Cr());
                        });
                    }});
}
