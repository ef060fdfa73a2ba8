// Map art below gui/map: the mission map of the four worlds, its trails, the world locks and the
// mission buttons. The map is drawn once in map pixels (1821 x 1024) and scaled for the low
// resolution set; the islands and the trails come from data/art/map_stations.txt.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Motifs.h"
#include "Recipe.h"

namespace {

// The width is odd, so MapRecipe's halving drops a remainder: 1821 / 2 is 910, while the
// half-scale drawing is 910.5 wide and loses its last half pixel on the right.
constexpr int MAP_WIDTH = 1821;
constexpr int MAP_HEIGHT = 1024;
constexpr double STATION_MIDDLE = 44;  // from a station (a button's corner) to the button's middle

struct Point {
    double x, y;
};

// rx and ry are the half axes before Blob's wobble, which stretches or shrinks them by up to 12
// percent.
struct Island {
    Point middle;
    double rx, ry;
};

// The recipe, read once: the trail points of the four worlds (index 0 to 3) and their islands.
struct MapSources {
    // Each trail keeps its points in the order of the file's lines, already moved to the buttons'
    // middles.
    std::vector<std::vector<Point>> trails;
    std::vector<Island> islands;
};

// Reads the recipe file at the first call, which comes from Map or Path while a picture is drawn,
// not when AddMapArt lists the recipes. Any unreadable line ends the run, so callers get four
// trails and four islands without checking.
const MapSources& Sources() {
    static MapSources recipe;
    // A non-empty outer vector marks the recipe as loaded. The resize to four below sets that mark
    // before the file is read, which works because each failure on the way exits instead of
    // returning.
    if (!recipe.trails.empty()) {
        return recipe;
    }
    recipe.trails.resize(4);
    recipe.islands.resize(4);
    const std::string path = gArtFolder + "/map_stations.txt";
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "texgen: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::string line;
    int number = 0;
    // Remembers which islands were given, since a missing one would otherwise pass as an island of
    // size zero at the origin.
    std::vector<bool> haveIsland(4, false);
    while (std::getline(file, line)) {
        // Comments and blank lines count too, so the number in an error message matches the one an
        // editor shows.
        ++number;
        // getline strips only the newline, so a blank line in a file with Windows line ends
        // arrives as a lone carriage return.
        if (line.empty() || line[0] == '#' || line[0] == '\r') {
            continue;
        }
        std::istringstream in(line);
        int world = 0;
        // With a start position of 0, rfind matches only at the beginning of the line, so this is
        // a prefix test. Everything else is read as a trail point.
        if (line.rfind("island ", 0) == 0) {
            std::string word;
            Island island{};
            if (!(in >> word >> world >> island.middle.x >> island.middle.y >> island.rx >> island.ry) ||
                world < 1 || world > 4) {
                std::fprintf(stderr, "texgen: %s line %d cannot be read\n", path.c_str(), number);
                std::exit(1);
            }
            // Worlds are 1 to 4 in the file and 0 to 3 here. A second island line for the same
            // world replaces the first, whereas trail lines add up.
            recipe.islands[world - 1] = island;
            haveIsland[world - 1] = true;
            continue;
        }
        int point = 0;
        double x = 0, y = 0;
        if (!(in >> world >> point >> x >> y) || world < 1 || world > 4) {
            std::fprintf(stderr, "texgen: %s line %d cannot be read\n", path.c_str(), number);
            std::exit(1);
        }
        // The point number is read but does not sort anything: the order of the lines shapes the
        // trail. The line "2 1 300 400" appends (344, 444) to trails[1].
        recipe.trails[world - 1].push_back({x + STATION_MIDDLE, y + STATION_MIDDLE});
    }
    for (int w = 0; w < 4; ++w) {
        if (!haveIsland[w]) {
            std::fprintf(stderr, "texgen: %s gives world %d no island\n", path.c_str(), w + 1);
            std::exit(1);
        }
    }
    return recipe;
}

const std::vector<std::vector<Point>>& Trails() {
    return Sources().trails;
}

// Adds a closed, wavy ellipse to the current path and leaves the filling to the caller. The seed
// shifts the phase of the waves, so equal seeds give the same shape at different radii.
void Blob(const Canvas& c, Point p, double rx, double ry, int seed) {
    cairo_t* cr = c.Cr();
    cairo_new_sub_path(cr);
    for (int i = 0; i <= 48; ++i) {
        const double a = i * 2 * M_PI / 48;
        // The factor stays between 0.88 and 1.12. The waves run 3 and 7 whole times round the
        // circle, so the last point (i = 48) meets the first without a step.
        const double wobble = 1 + 0.07 * std::sin(a * 3 + seed) + 0.05 * std::sin(a * 7 + seed * 2);
        cairo_line_to(cr, p.x + std::cos(a) * rx * wobble, p.y + std::sin(a) * ry * wobble);
    }
    cairo_close_path(cr);
}

void Tree(const Canvas& c, double x, double y, double r, const Colour& leaf) {
    cairo_t* cr = c.Cr();
    cairo_rectangle(cr, x - r * 0.15, y, r * 0.3, r * 0.7);
    c.SetColour(art::WOOD.Lighter(-0.2));
    // The fill empties the path, so the crown added next does not take the trunk along.
    cairo_fill(cr);
    c.Circle(x, y - r * 0.1, r);
    motif::FillOutlined(c, leaf, y - r, y + r, 2.5);
}

// Adds one open curve through the points and leaves the stroke to the caller. No points add
// nothing, and a single point only moves the pen.
void TrailPath(const Canvas& c, const std::vector<Point>& points) {
    cairo_t* cr = c.Cr();
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0) {
            cairo_move_to(cr, points[i].x, points[i].y);
            continue;
        }
        // A soft curve through the midpoints.
        const Point a = points[i - 1], b = points[i];
        // The control points lie symmetrically about the middle of the segment, which makes a soft
        // S. From (100, 100) to (200, 200) they are (130, 110) and (170, 190).
        cairo_curve_to(cr, a.x + (b.x - a.x) * 0.3, a.y + (b.y - a.y) * 0.1, a.x + (b.x - a.x) * 0.7,
                       a.y + (b.y - a.y) * 0.9, b.x, b.y);
    }
}

// Paints from back to front, each step covering the ones before it, so the order of the blocks
// matters. Coordinates are full map pixels for both sizes, because MapRecipe does the scaling.
void Map(Canvas& c) {
    cairo_t* cr = c.Cr();
    // Sea, darker towards the edges.
    cairo_rectangle(cr, 0, 0, MAP_WIDTH, MAP_HEIGHT);
    c.FillVertical(0, MAP_HEIGHT, art::WATER.Lighter(-0.1), art::WATER.Lighter(-0.3));
    c.Mottle(7, 96, 0.06);
    const Colour lands[4] = {art::GRASS, Colour::Argb(0xFFA8BC48), art::DEEP_LEAF.Lighter(0.15),
                             Colour::Argb(0xFFB89A60)};
    const std::vector<Island>& islands = Sources().islands;
    for (int w = 0; w < 4; ++w) {
        const Island& island = islands[size_t(w)];
        c.WithShadow(0, 14, 18, 0.35, [&](bool) {
            // The shore takes the same seed as the land, so its waves run in step with the land's
            // and a strip of about 21 to 27 pixels (24 times the wobble) shows all round.
            Blob(c, island.middle, island.rx + 24, island.ry + 24, w);
            c.SetColour(Colour::Argb(0xFFE0CC90));  // sandy shore
            cairo_fill(c.Cr());
        });
        Blob(c, island.middle, island.rx, island.ry, w);
        c.FillVertical(island.middle.y - island.ry, island.middle.y + island.ry, lands[w].Lighter(0.1),
                       lands[w].Lighter(-0.1));
    }
    // A bridge of stepping stones between the islands.
    c.SetColour(art::STONE);
    // Three rows of ten stones, filled together after the loop. The first runs from (720, 740) to
    // (846, 560). The coordinates are fixed here, so moving an island in the recipe file does not
    // move its stones.
    for (int i = 0; i < 10; ++i) {
        c.Circle(720 + i * 14, 740 - i * 20, 7);
        c.Circle(640 + i * 2, 560 - i * 12, 6);
        c.Circle(760 + i * 14, 260 - (i % 2) * 4, 6);
    }
    cairo_fill(cr);
    // World details: meadow flowers, orchard trees, a forest, rocks and autumn trees.
    uint32_t seed = 12345;
    // A small generator with a fixed start, so every run draws the same map. The seed wraps at 32
    // bits, and its upper 24 bits become a number from 0 up to but not including 1; the first is
    // about 0.199.
    auto next = [&seed] {
        seed = seed * 69069 + 1;
        return (seed >> 8) / 16777216.0;
    };
    for (int w = 0; w < 4; ++w) {
        for (int i = 0; i < 60; ++i) {
            // The square root spreads the points evenly over the area instead of crowding the
            // middle. The limit of 0.85 lies below Blob's smallest factor of 0.88, so the centres
            // stay on land. Both numbers are drawn even when nothing is placed, so changing one
            // world's choice leaves the other positions alone.
            const double a = next() * 2 * M_PI, d = std::sqrt(next()) * 0.85;
            const Island& island = islands[size_t(w)];
            const double x = island.middle.x + std::cos(a) * island.rx * d;
            const double y = island.middle.y + std::sin(a) * island.ry * d;
            switch (w) {
                case 0:
                    c.Circle(x, y, 5);
                    c.SetColour(art::SPECIES[i % 6].WithAlpha(0.9));
                    cairo_fill(cr);
                    break;
                case 1:
                    if (i % 3 == 0)
                        Tree(c, x, y, 16, art::LEAF.Lighter(0.1));
                    break;
                case 2:
                    if (i % 2 == 0)
                        Tree(c, x, y, 20, art::DEEP_LEAF);
                    break;
                default:
                    // Out of each three points, one gets a tree, one a rock and one stays bare.
                    if (i % 3 == 0) {
                        Tree(c, x, y, 15, art::AMBER);
                    } else if (i % 3 == 1) {
                        c.Circle(x, y, 9);
                        motif::FillOutlined(c, art::STONE, y - 9, y + 9, 2);
                    }
                    break;
            }
        }
    }
    // Faint trails on the map itself; the path pictures draw the walked ones.
    for (const auto& trail : Trails()) {
        // Each trail is stroked by itself, so no line joins one world to the next here, unlike in
        // Path.
        TrailPath(c, trail);
        c.SetColour(art::SOIL.WithAlpha(0.35));
        cairo_set_line_width(cr, 10);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    // A parchment-coloured frame.
    c.RoundedRect(6, 6, MAP_WIDTH - 12, MAP_HEIGHT - 12, 40);
    c.SetColour(art::AMBER);
    cairo_set_line_width(cr, 12);
    cairo_stroke(cr);
}

// The walked trail through the first `worlds` worlds, joined world to world.
void Path(Canvas& c, int worlds) {
    cairo_t* cr = c.Cr();
    std::vector<Point> points;
    for (int w = 0; w < worlds; ++w) {
        // Putting the points into one list lets TrailPath draw the link from a world's last point
        // to the next one's first. The count must not exceed 4, the number of trails.
        points.insert(points.end(), Trails()[w].begin(), Trails()[w].end());
    }
    // A solid dark line goes down first, then narrower bright dashes, leaving a 3 pixel dark rim
    // (14 against 8 wide). The path is built again in each pass because cairo_stroke clears it.
    for (int pass = 0; pass < 2; ++pass) {
        TrailPath(c, points);
        c.SetColour(pass == 0 ? art::BEE_DARK.WithAlpha(0.7) : art::HONEY.Lighter(0.3));
        cairo_set_line_width(cr, pass == 0 ? 14 : 8);
        // Round caps add 4 pixels to both ends of a dash at width 8, so the dashes look 26 long
        // with gaps of 6.
        const double dashes[] = {18, 14};
        cairo_set_dash(cr, dashes, pass == 0 ? 0 : 2, 0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    // The dash pattern belongs to the cairo state and outlives the stroke, so it is switched off
    // for whatever is drawn next.
    cairo_set_dash(cr, nullptr, 0, 0);
}

// Wraps a drawing made in map pixels into a recipe for either set. The map keeps its own
// proportions inside a larger texture: 1821 x 1024 in 2048 x 1024, or 910 x 512 in 1024 x 512. The
// lambda copies low and draw because it outlives this call.
template <typename Draw>
Recipe MapRecipe(const std::string& name, bool low, Draw draw) {
    const int width = low ? 1024 : 2048, height = low ? 512 : 1024;
    const int cw = low ? MAP_WIDTH / 2 : MAP_WIDTH, ch = low ? MAP_HEIGHT / 2 : MAP_HEIGHT;
    return {name + (low ? "_lowres" : ""), width, height, cw, ch, [low, draw](Canvas& c) {
                cairo_save(c.Cr());
                if (low) {
                    cairo_scale(c.Cr(), 0.5, 0.5);
                }
                draw(c);
                cairo_restore(c.Cr());
            }};
}

void Mission(Canvas& c, const Colour& colour, int mark) {
    cairo_t* cr = c.Cr();
    c.WithShadow(2, 5, 4, 0.5, [&](bool) {
        c.Circle(52, 50, 44);
        // 6 and 94 are the top and bottom of the circle, 50 minus and plus 44, so they must change
        // along with it.
        motif::FillOutlined(c, colour, 6, 94, 6);
    });
    switch (mark) {
        case 0:
            motif::Flower(c, 52, 50, 28, 6, art::WHITE, art::HONEY);
            break;
        case 1:  // completed: a tick
            cairo_move_to(cr, 30, 50);
            cairo_line_to(cr, 46, 68);
            cairo_line_to(cr, 76, 30);
            c.SetColour(art::WHITE);
            cairo_set_line_width(cr, 12);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
            break;
        case 2:
            motif::Star(c, 52, 52, 30, Colour::Argb(0xFFFFE070));
            break;
        default:  // locked: a padlock
            c.RoundedRect(34, 48, 36, 28, 6);
            motif::FillOutlined(c, art::STONE.Lighter(-0.3), 48, 76, 4);
            // With y growing downwards, the arc from pi to two pi is the upper half circle,
            // standing on the body's top edge at y = 48.
            cairo_arc(cr, 52, 48, 11, M_PI, 2 * M_PI);
            c.SetColour(art::BEE_DARK);
            cairo_set_line_width(cr, 6);
            cairo_stroke(cr);
            break;
    }
}

}  // namespace

void AddMapArt(RecipeBook& book) {
    for (const bool low : {false, true}) {
        // MapRecipe appends "_lowres" to the low name, so the pair comes out as map_bg_hires and
        // map_bg_lowres. The path pictures have no suffix in the high set.
        book.push_back(MapRecipe(low ? "gui/map/map_bg" : "gui/map/map_bg_hires", low, Map));
        for (int worlds = 1; worlds <= 4; ++worlds) {
            // The count is captured by value, since the loop variable is gone when the recipe is
            // drawn.
            book.push_back(MapRecipe("gui/map/map_path_0" + std::to_string(worlds), low,
                                     [worlds](Canvas& c) { Path(c, worlds); }));
        }
    }
    book.push_back({"gui/map/map_mission", 128, 128, 104, 104, [](Canvas& c) { Mission(c, art::HONEY, 0); }});
    book.push_back(
        {"gui/map/map_mission_ready", 128, 128, 104, 104, [](Canvas& c) { Mission(c, art::GOOD, 1); }});
    book.push_back({"gui/map/map_mission_expert", 128, 128, 104, 104,
                    [](Canvas& c) { Mission(c, Colour::Argb(0xFFF0C040), 2); }});
    book.push_back(
        {"gui/map/map_mission_lock", 128, 128, 104, 104, [](Canvas& c) { Mission(c, art::STONE, 3); }});
    book.push_back({"gui/map/map_completed", 128, 128, 104, 104, [](Canvas& c) {
                        cairo_t* cr = c.Cr();
                        cairo_move_to(cr, 14, 56);
                        cairo_line_to(cr, 40, 86);
                        cairo_line_to(cr, 94, 16);
                        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                        c.SetColour(art::BEE_DARK);
                        cairo_set_line_width(cr, 22);
                        // Keeping the path lets the green stroke follow the same tick, with a dark
                        // rim of 4.5 pixels left on each side (22 against 13 wide).
                        cairo_stroke_preserve(cr);
                        c.SetColour(art::GOOD);
                        cairo_set_line_width(cr, 13);
                        cairo_stroke(cr);
                    }});
    // A closed world: a cloud with a padlock in the middle of its square, small enough that the
    // world's mission buttons, which ring it, stay clear of it.
    book.push_back({"gui/map/map_loc_lock", 256, 256, 256, 256, [](Canvas& c) {
                        cairo_t* cr = c.Cr();
                        c.WithShadow(0, 6, 6, 0.4, [&](bool) {
                            // The first entry spells out its type because the compiler cannot
                            // deduce one from bare braces; the others follow it.
                            for (const auto& b : {std::array<double, 3>{97.6, 146.8, 36},
                                                  {139.6, 128.8, 43.2},
                                                  {163.6, 155.8, 31.2},
                                                  {121.6, 164.8, 33.6}}) {
                                c.Circle(b[0], b[1], b[2]);
                            }
                            // The circles reach from 85.6 (128.8 - 43.2) down to 198.4 (164.8 +
                            // 33.6), which the range 84 to 200 just encloses.
                            motif::FillOutlined(c, art::CREAM.Lighter(0.5), 84, 200, 5);
                        });
                        c.RoundedRect(103, 136, 50, 42, 7);
                        motif::FillOutlined(c, art::HONEY, 136, 178, 5);
                        cairo_arc(cr, 128, 136, 17, M_PI, 2 * M_PI);
                        c.SetColour(art::BEE_DARK);
                        cairo_set_line_width(cr, 9);
                        cairo_stroke_preserve(cr);
                        c.SetColour(art::METAL);
                        cairo_set_line_width(cr, 4.5);
                        cairo_stroke(cr);
                        c.Circle(128, 154, 6);
                        c.SetColour(art::BEE_DARK);
                        cairo_fill(cr);
                    }});
}
