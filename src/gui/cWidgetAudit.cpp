// The layout audit: the interface's drawing order walked as the renderer walks it, each widget's
// models measured in window pixels, textured quads down to the texels that show.
#include "gui/cWidgetAudit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "base/cMatrix.h"
#include "engine/cConsole.h"
#include "gui/GlyphQuad.h"
#include "gui/cButton.h"
#include "gui/cConsoleView.h"
#include "gui/cFader.h"
#include "gui/cInterface.h"
#include "gui/cMousePointer.h"
#include "gui/cPanel.h"
#include "gui/cText.h"
#include "gui/ciImagePanel.h"
#include "platform/GfxTypes.h"
#include "render/cMaterial.h"
#include "render/cModel.h"
#include "render/cTexture.h"

namespace {

// Lists what an interface draws by walking its body tree, parents before children, and bounding
// each active widget's visible output. Collect sets the scale from interface units to window
// pixels and starts a Walker at each body of the layer. The Walker gathers a widget's models into
// one Drawn through MeasureModel, which asks cInkReader what part of each textured quad shows.
// Positions stay in interface units until the Walker scales them into entries. The reader lives
// inside the Walker, so scanned texels are remembered for one Collect and dropped with it. Log
// prints the result, one Format line per entry.
constexpr int SHOWN_LIMIT = 60;  // characters of a text the listing quotes

// A bounding rectangle that grows as shapes are added. The flag, not the zero coordinates, marks
// it as empty; without it the origin would be drawn into the bounds of the first shape.
struct Box {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    bool empty = true;
    // Corners may come in either order, as mirrored quads give them: (5, 2) and (1, 8) become x 1
    // to 5, y 2 to 8. Passing the same point twice adds a single vertex.
    void Add(float ax, float ay, float bx, float by) {
        if (ax > bx) {
            std::swap(ax, bx);
        }
        if (ay > by) {
            std::swap(ay, by);
        }
        if (empty) {
            *this = {ax, ay, bx, by, false};
            return;
        }
        x0 = std::min(x0, ax);
        y0 = std::min(y0, ay);
        x1 = std::max(x1, bx);
        y1 = std::max(y1, by);
    }
};

// The texels of a texture's rectangle [u0, u1) x [v0, v1) (in texture coordinates, either way round)
// at or above the ink alpha: their bounds as fractions of the rectangle, and their highest alpha.
struct Ink {
    float f0 = 0.0f, g0 = 0.0f, f1 = 0.0f, g1 = 0.0f;  // fractions along u and v, from u0 and v0
    int alpha = 0;                                     // 0 when nothing shows
    // The ends of every inked row, as (f, g) pairs: turned with its quad, their bounds are the ink's.
    std::vector<std::pair<float, float>> rowEnds;
};

// Finds the visible part of a texture rectangle and remembers it, since a text repeats the same
// glyphs many times. An entry is not refreshed if the texels change, so a reader should not
// outlive one pass over the interface.
class cInkReader {
public:
    Ink Read(cTexture* texture, float u0, float v0, float u1, float v1) {
        // The coordinates are compared exactly and in the order given, so a mirrored rectangle has
        // its own entry: its fractions run the other way.
        const auto key = std::make_tuple(texture, u0, v0, u1, v1);
        const auto found = cache.find(key);
        if (found != cache.end()) {
            return found->second;
        }
        const Ink ink = Scan(texture, u0, v0, u1, v1);
        cache.emplace(key, ink);
        return ink;
    }

private:
    // Treats the full rectangle as ink. The four corners serve as row ends, so a turned quad is
    // still bounded correctly.
    static Ink Whole(int alpha) {
        return {0.0f, 0.0f, 1.0f, 1.0f, alpha, {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}}};
    }

    static Ink Scan(cTexture* texture, float u0, float v0, float u1, float v1) {
        const int w = texture->GetWidth();
        const int h = texture->GetHeight();
        const int format = texture->GetFormat();
        // A format without alpha counts as opaque. Zero sizes must leave here too, because the
        // clamps and divisions below need at least one texel each way.
        if (w <= 0 || h <= 0 || format == cTexture::FORMAT_X8R8G8B8) {
            return Whole(255);
        }
        // A rectangle past the texture's edge repeats it: its whole extent counts.
        const float lowU = std::min(u0, u1), highU = std::max(u0, u1);
        const float lowV = std::min(v0, v1), highV = std::max(v0, v1);
        if (lowU < -0.001f || highU > 1.001f || lowV < -0.001f || highV > 1.001f) {
            return Whole(255);
        }
        // The slack of 0.01 texel absorbs rounding in the coordinates: a left edge at 15.995
        // starts at column 16, not 15, and a right edge at 32.005 ends before column 32, not 33.
        // The lower clamp on the end keeps at least one column, and likewise one row.
        const int c0 = std::clamp(static_cast<int>(std::floor(lowU * w + 0.01f)), 0, w - 1);
        const int c1 = std::clamp(static_cast<int>(std::ceil(highU * w - 0.01f)), c0 + 1, w);
        const int r0 = std::clamp(static_cast<int>(std::floor(lowV * h + 0.01f)), 0, h - 1);
        const int r1 = std::clamp(static_cast<int>(std::ceil(highV * h - 0.01f)), r0 + 1, h);
        // Noted before locking, so that a texture someone else holds locked is not unlocked here.
        const bool lockedBefore = texture->GetImage().locked;
        const cTexture::cImage& image = texture->Lock(true);
        if (!image.bits) {
            return Whole(255);
        }
        const int stride = image.bytesPerTexel > 0 ? image.bytesPerTexel : 4;
        // An A8 texel is its alpha byte alone; in the other formats read here alpha is taken from
        // the fourth byte.
        const int alphaByte = format == cTexture::FORMAT_A8 ? 0 : 3;
        // Texel edges as fractions from (u0, v0) towards (u1, v1).
        const auto along = [](float t, float from, float to) {
            return to != from ? (t - from) / (to - from) : 0.0f;
        };
        Ink ink;
        // The bounds start inside out, so the first inked texel sets both sides, and a right still
        // below its left means no ink was found.
        int left = c1, right = c0 - 1, top = r1, bottom = r0 - 1, highest = 0;
        for (int r = r0; r < r1; ++r) {
            const uint8_t* row = image.bits + static_cast<size_t>(r) * static_cast<size_t>(image.pitch);
            int rowLeft = c1, rowRight = c0 - 1;
            for (int c = c0; c < c1; ++c) {
                const int a = row[c * stride + alphaByte];
                if (a >= cWidgetAudit::INK_ALPHA) {
                    rowLeft = std::min(rowLeft, c);
                    // Columns are visited left to right, so the latest inked one is the rightmost.
                    rowRight = c;
                    highest = std::max(highest, a);
                }
            }
            if (rowRight < rowLeft) {
                continue;
            }
            left = std::min(left, rowLeft);
            right = std::max(right, rowRight);
            top = std::min(top, r);
            bottom = r;
            const float ga = along(static_cast<float>(r) / h, v0, v1);
            const float gb = along(static_cast<float>(r + 1) / h, v0, v1);
            const float fa = along(static_cast<float>(rowLeft) / w, u0, u1);
            const float fb = along(static_cast<float>(rowRight + 1) / w, u0, u1);
            // Both the upper and lower edge of the row are kept, so the bounds of a turned quad
            // cover whole texels rather than their top edges.
            ink.rowEnds.insert(ink.rowEnds.end(), {{fa, ga}, {fa, gb}, {fb, ga}, {fb, gb}});
        }
        if (!lockedBefore) {
            texture->Unlock();
        }
        // The default Ink has alpha 0, which tells MeasureModel to skip the quad.
        if (highest == 0) {
            return {};
        }
        // With a mirrored rectangle f0 exceeds f1: u from 1 to 0 over 10 columns, inked in columns
        // 2 to 4, gives f0 = 0.8 and f1 = 0.5. Box::Add puts them in order later.
        ink.f0 = along(static_cast<float>(left) / w, u0, u1);
        ink.f1 = along(static_cast<float>(right + 1) / w, u0, u1);
        ink.g0 = along(static_cast<float>(top) / h, v0, v1);
        ink.g1 = along(static_cast<float>(bottom + 1) / h, v0, v1);
        ink.alpha = highest;
        return ink;
    }

    std::map<std::tuple<cTexture*, float, float, float, float>, Ink> cache;
};

// The leading fields copied from each vertex when a model is not measured as textured quads; the
// stride steps over whatever follows them.
struct Vertex {
    float x, y, z;
    uint32_t color;
};

// What one model draws, in interface units: its covered box and highest opacity.
struct Drawn {
    Box box;
    float opacity = 0.0f;
    bool coloured = false;   // some drawn part has a colour other than black
    bool keepQuads = false;  // a text's: every inked glyph's box is kept in quads
    std::vector<Box> quads;
};

// A text's inked glyphs in blocks of lines: a band free of ink taller than the block's
// tallest glyph (a blank line) parts two blocks, so that what stands in a text's blank lines (a
// card's icons and counts) lies beside its letters, not under them.
std::vector<Box> Blocks(std::vector<Box> quads) {
    // Sorted by top edge, one pass can compare each glyph with the bottom of the current block.
    // Glyphs at y 0 to 10, 12 to 22 and 40 to 50 make two blocks: the gap of 2 joins the second to
    // the first, while the gap of 18 exceeds the tallest height, 10, and starts another.
    std::sort(quads.begin(), quads.end(), [](const Box& a, const Box& b) { return a.y0 < b.y0; });
    std::vector<Box> blocks;
    float tallest = 0.0f;
    for (const Box& quad : quads) {
        if (blocks.empty() || quad.y0 - blocks.back().y1 > tallest) {
            blocks.push_back(quad);
            // The measure starts afresh with each block, so a tall heading does not widen the gap
            // needed further down.
            tallest = quad.y1 - quad.y0;
            continue;
        }
        blocks.back().Add(quad.x0, quad.y0, quad.x1, quad.y1);
        tallest = std::max(tallest, quad.y1 - quad.y0);
    }
    return blocks;
}

// Takes a model point through the world matrix and keeps only x and y; depth plays no part in the
// layout.
void Place(const cMatrix& world, float x, float y, float z, float& outX, float& outY) {
    cVector p(x, y, z);
    p.Transform(world);
    outX = p.x;
    outY = p.y;
}

// Adds to drawn rather than replacing it, so calling it for each model of a widget yields their
// joint box and their highest opacity.
void MeasureModel(cModel* model, cInkReader& reader, Drawn& drawn) {
    const int format = model->GetVertexFormat();
    const int stride = model->GetStride();
    // Only vertex formats 0 and 1 are understood. The stride test also protects the division that
    // gives the vertex count.
    if (!model->IsVisible() || (format != 0 && format != 1) || stride <= 0 || !model->GetVertexData()) {
        return;
    }
    const int count = model->GetVertexBytesUsed() / stride;
    const uint8_t* data = model->GetVertexData();
    const cMatrix& world = model->GetWorldMatrix();
    // A picture added onto what lies under it (a glow) lights it and hides nothing.
    if (cMaterial* material = model->GetMaterial(0)) {
        const cRenderStates& states = material->GetRenderStates();
        if (states.alphaBlend != 0 && states.destinationBlend == plat::GFX_BLEND_ONE) {
            return;
        }
    }
    cTexture* texture = format == 1 ? model->GetTexture(0, 0) : nullptr;
    const auto vertex = [&](int i) {
        Vertex v;
        // Copied out because the vertex bytes carry no promise of alignment for a Vertex.
        std::memcpy(&v, data + static_cast<size_t>(i) * static_cast<size_t>(stride), sizeof v);
        return v;
    };
    const auto alphaOf = [](uint32_t c) { return static_cast<int>(c >> 24); };
    const auto colourOf = [](uint32_t c) { return (c & 0x00FFFFFFu) != 0; };
    // A textured model whose vertex count is not a multiple of four falls through to the plain
    // bounds below, without its texels being read.
    if (texture && count >= 4 && count % 4 == 0) {
        // Quads of four corners, the top edge first (sprites and glyphs).
        for (int q = 0; q < count; q += 4) {
            GlyphVertex corner[4];
            for (int k = 0; k < 4; ++k) {
                std::memcpy(&corner[k], data + static_cast<size_t>(q + k) * static_cast<size_t>(stride),
                            sizeof(GlyphVertex));
            }
            // The stronger of the top and bottom edge counts, so a quad that fades out downwards
            // still counts by its upper end.
            const int tint = std::max(alphaOf(corner[0].color), alphaOf(corner[2].color));
            if (tint == 0) {
                continue;
            }
            // Corner 0 is the origin of the fractions; corner 1 gives the far end along u and
            // corner 2 the far end along v.
            const Ink ink = reader.Read(texture, corner[0].u, corner[0].v, corner[1].u, corner[2].v);
            if (ink.alpha == 0) {
                continue;
            }
            // Turns ink fractions into a placed point. With corners at x 100 and 140, f = 0.25
            // lands at 110 before the world matrix applies.
            const auto at = [&](float f, float g, float& px, float& py) {
                Place(world, corner[0].x + (corner[1].x - corner[0].x) * f,
                      corner[0].y + (corner[2].y - corner[0].y) * g, corner[0].z, px, py);
            };
            Box quad;
            // These two terms mix x and y. When both are near zero the quad is upright, and two
            // opposite corners of the ink are enough to bound it.
            if (std::fabs(world.m[1]) < 1e-4f && std::fabs(world.m[4]) < 1e-4f) {
                float px0, py0, px1, py1;
                at(ink.f0, ink.g0, px0, py0);
                at(ink.f1, ink.g1, px1, py1);
                quad.Add(px0, py0, px1, py1);
            } else {
                // Turned: the inked rows' ends, turned with it (a turning flower keeps its round bounds).
                for (const auto& [f, g] : ink.rowEnds) {
                    float px, py;
                    at(f, g, px, py);
                    quad.Add(px, py, px, py);
                }
            }
            // A quad flattened to a line or a point covers nothing, so it must not stretch the
            // widget's box.
            if (quad.empty || quad.x0 == quad.x1 || quad.y0 == quad.y1) {
                continue;
            }
            drawn.box.Add(quad.x0, quad.y0, quad.x1, quad.y1);
            if (drawn.keepQuads) {
                drawn.quads.push_back(quad);
            }
            // The vertex tint and the texel alpha multiply: 128 of 255 in both gives about 0.25.
            // Overlapping quads are not summed; the highest value stands.
            drawn.opacity = std::max(drawn.opacity, tint / 255.0f * ink.alpha / 255.0f);
            drawn.coloured = drawn.coloured || colourOf(corner[0].color) || colourOf(corner[2].color);
        }
        return;
    }
    // Everything else is bounded by all its vertices as one box, with opacity taken from the
    // vertex colours alone.
    Box box;
    int highest = 0;
    bool coloured = false;
    for (int i = 0; i < count; ++i) {
        const Vertex v = vertex(i);
        float px, py;
        Place(world, v.x, v.y, v.z, px, py);
        box.Add(px, py, px, py);
        highest = std::max(highest, alphaOf(v.color));
        coloured = coloured || colourOf(v.color);
    }
    if (box.empty || highest == 0 || box.x0 == box.x1 || box.y0 == box.y1) {
        return;
    }
    drawn.box.Add(box.x0, box.y0, box.x1, box.y1);
    drawn.opacity = std::max(drawn.opacity, highest / 255.0f);
    drawn.coloured = drawn.coloured || coloured;
}

// The first match decides, so the order of the tests matters for a widget that is more than one of
// these types.
int KindOf(const cInterfaceObject* widget) {
    if (dynamic_cast<const cButton*>(widget)) {
        return cWidgetAudit::KIND_BUTTON;
    }
    if (dynamic_cast<const cText*>(widget)) {
        return cWidgetAudit::KIND_TEXT;
    }
    if (dynamic_cast<const ciImagePanel*>(widget)) {
        return cWidgetAudit::KIND_IMAGE;
    }
    if (dynamic_cast<const cFader*>(widget)) {
        return cWidgetAudit::KIND_FADER;
    }
    if (dynamic_cast<const cPanel*>(widget)) {
        return cWidgetAudit::KIND_PANEL;
    }
    if (dynamic_cast<const cMousePointer*>(widget)) {
        return cWidgetAudit::KIND_POINTER;
    }
    if (dynamic_cast<const cConsoleView*>(widget)) {
        return cWidgetAudit::KIND_CONSOLE;
    }
    return cWidgetAudit::KIND_WIDGET;
}

// A text as one line for the listing: line feeds shown as "\n", quotes as '.
cString Shown(const cString& text) {
    cString out;
    const char* bytes = text.GetText();
    // The length is tested before each character, and a line feed adds two, so the result can
    // reach 61 characters.
    for (int i = 0; i < text.GetLength() && out.GetLength() < SHOWN_LIMIT; ++i) {
        const char c = bytes[i];
        // Format encloses the text in double quotes; one inside it would look like the end.
        const char one[2] = {c == '"' ? '\'' : c, 0};
        out += c == '\n' ? "\\n" : one;
    }
    return out;
}

struct Walker {
    cInkReader reader;
    std::vector<cWidgetAudit::cEntry> entries;
    // Goes up only for a widget that gets listed, so the numbers run without gaps.
    int order = 0;  // widgets listed so far
    float scaleX = 1.0f, scaleY = 1.0f;

    void Walk(cBody* body, const cString& parentPath) {
        if (!body || !body->IsActive()) {
            return;  // the renderer skips the whole subtree
        }
        // A body that is no interface widget gets no entry, but its name still enters the path and
        // its children are walked.
        auto* widget = dynamic_cast<cInterfaceObject*>(body);
        const cString path =
            parentPath.GetLength() > 0 ? parentPath + "/" + body->GetName() : body->GetName();
        if (widget) {
            auto* text = dynamic_cast<cText*>(widget);
            Drawn drawn;
            drawn.keepQuads = text != nullptr;
            for (int i = 0; i < body->GetModelCount(); ++i) {
                MeasureModel(body->GetModel(i), reader, drawn);
            }
            if (auto* fader = dynamic_cast<cFader*>(widget)) {
                // The level caps what the models gave: level 0.5 with a colour alpha of 128 allows
                // at most about 0.25.
                drawn.opacity =
                    std::min(drawn.opacity, fader->GetLevel() * (fader->GetColor() >> 24) / 255.0f);
            }
            if (!drawn.box.empty && drawn.opacity > 0.0f) {
                cWidgetAudit::cEntry entry;
                entry.order = ++order;
                entry.kind = KindOf(widget);
                entry.opacity = std::min(drawn.opacity, 1.0f);
                entry.path = path;
                if (text) {
                    // Letters drawn only in black are taken for a shadow; a single coloured glyph
                    // makes the whole widget a text.
                    entry.letters =
                        drawn.coloured ? cWidgetAudit::LETTERS_TEXT : cWidgetAudit::LETTERS_SHADOW;
                    entry.shown = Shown(text->GetText());
                } else if (entry.kind == cWidgetAudit::KIND_CONSOLE) {
                    entry.letters = cWidgetAudit::LETTERS_TEXT;
                }
                // A text is listed once per block of its lines, each under the text's one order.
                const std::vector<Box> parts = text ? Blocks(drawn.quads) : std::vector<Box>();
                // The joint box is used when there are no blocks, as for widgets other than texts
                // or a text whose models were not measured as quads.
                for (const Box& part : parts.empty() ? std::vector<Box>{drawn.box} : parts) {
                    entry.x0 = part.x0 * scaleX;
                    entry.y0 = part.y0 * scaleY;
                    entry.x1 = part.x1 * scaleX;
                    entry.y1 = part.y1 * scaleY;
                    entries.push_back(entry);
                }
            }
        }
        // Children follow their parent, so they get higher order numbers. A child that is not a
        // body becomes null here and Walk returns at once.
        for (int i = 0; i < body->GetChildCount(); ++i) {
            Walk(dynamic_cast<cBody*>(body->GetChild(i)), path);
        }
    }
};

}  // namespace

std::vector<cWidgetAudit::cEntry> cWidgetAudit::Collect(cInterface& layer, int windowWidth,
                                                        int windowHeight) {
    Walker walker;
    // Each axis has its own scale: a window 1600 pixels wide over a layer of 800 units doubles
    // every x, whatever the height does.
    walker.scaleX = static_cast<float>(windowWidth) / layer.GetWidth();
    walker.scaleY = static_cast<float>(windowHeight) / cInterface::HEIGHT;
    for (int i = 0; i < layer.GetBodyCount(); ++i) {
        walker.Walk(layer.GetBody(i), cString());
    }
    return walker.entries;
}

const char* cWidgetAudit::KindName(int kind) {
    // Indexed by Kind, so the names must stay in the order of its values; a number outside the
    // table reads as "widget".
    static const char* const NAMES[] = {"widget", "image", "text",    "button",
                                        "panel",  "fader", "pointer", "console"};
    return kind >= 0 && kind < static_cast<int>(sizeof NAMES / sizeof NAMES[0]) ? NAMES[kind] : "widget";
}

cString cWidgetAudit::Format(const cEntry& entry) {
    static const char* const LETTERS[] = {"-", "text", "shadow"};
    char line[160];
    // Rounded outwards, so partly covered pixels count: 10.2 to 19.1 prints as 10 and 20. The path
    // is appended after the fixed buffer, so a long one is not cut.
    std::snprintf(line, sizeof line, "widget %d %s %d %d %d %d %.2f %s ", entry.order, KindName(entry.kind),
                  static_cast<int>(std::floor(entry.x0)), static_cast<int>(std::floor(entry.y0)),
                  static_cast<int>(std::ceil(entry.x1)), static_cast<int>(std::ceil(entry.y1)), entry.opacity,
                  LETTERS[entry.letters]);
    cString out = cString(line) + entry.path;
    // A console is marked as drawing letters too, but it has no quoted text to print.
    if (entry.letters != LETTERS_NONE && entry.kind == KIND_TEXT) {
        out += " \"";
        out += entry.shown.GetText();
        out += "\"";
    }
    return out;
}

void cWidgetAudit::Log(cInterface& layer, int windowWidth, int windowHeight) {
    const std::vector<cEntry> entries = Collect(layer, windowWidth, windowHeight);
    char head[128];
    std::snprintf(head, sizeof head,
                  "widgets: a %dx%d window, an interface of %dx%d units, drawn first to last", windowWidth,
                  windowHeight, static_cast<int>(layer.GetWidth()), static_cast<int>(cInterface::HEIGHT));
    LogMessage(cString(head), LOG_PROGRESS, layer.GetName(), layer.GetType());
    for (const cEntry& entry : entries) {
        LogMessage(Format(entry), LOG_PROGRESS, layer.GetName(), layer.GetType());
    }
    // Counts entries, not widgets: a text in three blocks adds three.
    LogMessage("widgets: " + cString(static_cast<int>(entries.size()), 1) + " listed", LOG_PROGRESS,
               layer.GetName(), layer.GetType());
}
