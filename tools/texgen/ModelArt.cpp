// Model art: the models' palette textures (cells from data/art/palettes.txt), the two worlds' grass
// and the conveyor's belt. Names have nine characters and sit at the top of Textures.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Canvas.h"
#include "Recipe.h"

namespace {

constexpr int PALETTE_SIZE = 128;
constexpr int CELLS = 8;  // a row
constexpr int CELL = PALETTE_SIZE / CELLS;
const char* const PALETTES[] = {"pal_bug01", "pal_flw01", "pal_itm01", "pal_wld01", "pal_wld02"};

// Cell colours (ARGB) of one palette texture.
std::map<int, uint32_t> PaletteCells(const std::string& texture) {
    const std::string path = gArtFolder + "/palettes.txt";
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "texgen: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::map<int, uint32_t> cells;
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        if (line.empty() || line[0] == '#' || line[0] == '\r') {
            continue;
        }
        std::istringstream in(line);
        std::string owner, argb;
        int cell = -1;
        if (!(in >> owner >> cell >> argb) || cell < 0 || cell >= CELLS * CELLS || argb.size() != 8) {
            std::fprintf(stderr, "texgen: %s line %d cannot be read\n", path.c_str(), number);
            std::exit(1);
        }
        if (owner == "all" || owner == texture) {
            cells[cell] = uint32_t(std::stoul(argb, nullptr, 16));
        }
    }
    return cells;
}

// Short grass strokes of two shades, drawn from a seed and wrapped at the edges so the tile repeats.
void GrassStrokes(const Canvas& c, uint32_t seed, int count, const Colour& light, const Colour& dark) {
    cairo_t* cr = c.Cr();
    auto next = [&seed] {
        seed = seed * 69069 + 1;
        return (seed >> 8) / 16777216.0;
    };
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < count; ++i) {
        const double x = next() * 256, y = next() * 256, lean = next() * 6 - 3;
        const Colour shade = next() < 0.5 ? light : dark;
        c.SetColour(shade.WithAlpha(0.5));
        for (int dx = -256; dx <= 256; dx += 256) {
            for (int dy = -256; dy <= 256; dy += 256) {
                cairo_move_to(cr, x + dx, y + dy);
                cairo_line_to(cr, x + dx + lean, y + dy - 7);
            }
        }
        cairo_stroke(cr);
    }
}

// Grass that tiles: the base, soft mottling and 400 short strokes in two shades.
void Grass(Canvas& c, const Colour& base, const Colour& stroke1, const Colour& stroke2, uint32_t seed) {
    c.SetColour(base);
    cairo_paint(c.Cr());
    c.Mottle(3, 64, 0.12);
    c.Mottle(5, 16, 0.05);
    GrassStrokes(c, seed, 400, stroke1, stroke2);
}

}  // namespace

void AddModelArt(RecipeBook& book) {
    for (const char* name : PALETTES) {
        const std::string texture = name;
        book.push_back(
            {texture, PALETTE_SIZE, PALETTE_SIZE, PALETTE_SIZE, PALETTE_SIZE, [texture](Canvas& c) {
                 const std::map<int, uint32_t> cells = PaletteCells(texture);
                 cairo_set_operator(c.Cr(), CAIRO_OPERATOR_SOURCE);
                 cairo_set_antialias(c.Cr(), CAIRO_ANTIALIAS_NONE);
                 for (int cell = 0; cell < CELLS * CELLS; ++cell) {
                     const auto found = cells.find(cell);
                     c.SetColour(Colour::Argb(found == cells.end() ? 0xFFFF00FF : found->second));
                     cairo_rectangle(c.Cr(), (cell % CELLS) * CELL, (cell / CELLS) * CELL, CELL, CELL);
                     cairo_fill(c.Cr());
                 }
             }});
    }
    // Grass that tiles: a flat base, soft mottling and short strokes, all wrapping at the edges. It is
    // the largest area of a field frame, so it is a fifth darker than the palette's grass: the glow of
    // wide screens adds most of the picture again and would turn it yellow-white. World 3's orchard
    // grass is autumn-gold, world 4's heath grass a cool blue-green for its dusk light.
    book.push_back({"grass_g01", 256, 256, 256, 256, [](Canvas& c) {
                        Grass(c, art::GRASS.Lighter(-0.2), art::LEAF.Lighter(-0.1),
                              art::DEEP_LEAF.Lighter(0.1), 99);
                    }});
    book.push_back({"grass_g03", 256, 256, 256, 256, [](Canvas& c) {
                        Grass(c, Colour::Argb(0xFF7A7434).Lighter(-0.2),
                              Colour::Argb(0xFFA8843A).Lighter(-0.1), Colour::Argb(0xFF5E6A2E), 303);
                    }});
    book.push_back({"grass_g04", 256, 256, 256, 256, [](Canvas& c) {
                        Grass(c, Colour::Argb(0xFF3E6A5A).Lighter(-0.2),
                              Colour::Argb(0xFF3E6A62).Lighter(-0.1), Colour::Argb(0xFF6A5A8A), 404);
                    }});
    // World 2's meadow: warmer and yellower, with clover leaves and fallen blossom petals scattered
    // over it, as dark as the first field's grass for the same glow.
    book.push_back(
        {"grass_g02", 256, 256, 256, 256, [](Canvas& c) {
             cairo_t* cr = c.Cr();
             c.SetColour(Colour::Argb(0xFF8CAE48).Lighter(-0.22));
             cairo_paint(cr);
             c.Mottle(17, 64, 0.14);
             c.Mottle(19, 16, 0.05);
             GrassStrokes(c, 7, 330, Colour::Argb(0xFF9AB040).Lighter(-0.15), art::DEEP_LEAF.Lighter(0.15));
             uint32_t seed = 4242;
             auto next = [&seed] {
                 seed = seed * 69069 + 1;
                 return (seed >> 8) / 16777216.0;
             };
             // Clover: three small round leaves; petals: single pale pink ovals.
             for (int i = 0; i < 70; ++i) {
                 const double x = next() * 256, y = next() * 256, turn = next() * 2 * M_PI;
                 const bool clover = i % 3 != 0;
                 for (int dx = -256; dx <= 256; dx += 256) {
                     for (int dy = -256; dy <= 256; dy += 256) {
                         cairo_save(cr);
                         cairo_translate(cr, x + dx, y + dy);
                         cairo_rotate(cr, turn);
                         if (clover) {
                             for (int leaf = 0; leaf < 3; ++leaf) {
                                 const double a = leaf * 2 * M_PI / 3;
                                 cairo_arc(cr, std::cos(a) * 2.6, std::sin(a) * 2.6, 2.4, 0, 2 * M_PI);
                                 cairo_close_path(cr);
                             }
                             c.SetColour(art::DEEP_LEAF.Lighter(0.05).WithAlpha(0.55));
                         } else {
                             cairo_scale(cr, 1.0, 0.6);
                             cairo_arc(cr, 0, 0, 2.6, 0, 2 * M_PI);
                             c.SetColour(Colour::Argb(0xFFE8B0C0).Lighter(-0.15).WithAlpha(0.6));
                         }
                         cairo_fill(cr);
                         cairo_restore(cr);
                     }
                 }
             }
         }});
    // The belt: dark rubber with a tread ridge every 16 texels along u, the way the conveyor's
    // material scrolls it, so the ridges are seen to travel.
    book.push_back(
        {"belt_0001", 128, 128, 128, 128, [](Canvas& c) {
             cairo_t* cr = c.Cr();
             c.SetColour(Colour::Argb(0xFF3A3A3A));
             cairo_paint(cr);
             for (int x = 0; x < 128; x += 16) {
                 cairo_pattern_t* ridge = cairo_pattern_create_linear(x, 0, x + 5, 0);
                 cairo_pattern_add_color_stop_rgb(ridge, 0, 0x6A / 255.0, 0x6A / 255.0, 0x6A / 255.0);
                 cairo_pattern_add_color_stop_rgb(ridge, 1, 0x2A / 255.0, 0x2A / 255.0, 0x2A / 255.0);
                 cairo_rectangle(cr, x, 0, 5, 128);
                 cairo_set_source(cr, ridge);
                 cairo_fill(cr);
                 cairo_pattern_destroy(ridge);
             }
             c.Mottle(11, 16, 0.08);
         }});
}
