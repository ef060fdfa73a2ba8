// Canvas: cairo drawing into a power-of-two texture, box blur, value noise, and the texture writer.
#include "Canvas.h"

#include <algorithm>
#include <cmath>

#include "PictureWriter.h"

Canvas::Canvas(int width_, int height_, int contentWidth_, int contentHeight_)
    : width(width_), height(height_), contentWidth(contentWidth_), contentHeight(contentHeight_) {
    // A new cairo image surface starts fully transparent. ARGB32 stores colour premultiplied by
    // alpha, which every method that touches the bytes directly has to respect.
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
}

Canvas::~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void Canvas::SetColour(const Colour& colour) const {
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
}

// Only adds to the current path; the caller fills or strokes it. The radius is capped at half the
// shorter side so that the corners cannot overlap: 20 by 10 with radius 8 gets 5. Cairo draws the
// straight sides itself, joining each arc to the end of the one before.
void Canvas::RoundedRect(double x, double y, double w, double h, double radius) const {
    radius = std::min({radius, w / 2, h / 2});
    // Without a new sub-path, cairo would draw a line from the current point to the first arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Canvas::Circle(double x, double y, double radius) const {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
    cairo_close_path(cr);
}

// The middle stop makes the glow fall off faster than a straight ramp: alpha 0.8 at the centre is
// 0.36 at half the radius and 0 at the rim. The fill consumes the current path, including anything
// the caller left in it, and the gradient stays set as the source afterwards.
void Canvas::RadialGlow(double x, double y, double radius, const Colour& colour) const {
    cairo_pattern_t* pattern = cairo_pattern_create_radial(x, y, 0, x, y, radius);
    cairo_pattern_add_color_stop_rgba(pattern, 0, colour.r, colour.g, colour.b, colour.a);
    cairo_pattern_add_color_stop_rgba(pattern, 0.5, colour.r, colour.g, colour.b, colour.a * 0.45);
    cairo_pattern_add_color_stop_rgba(pattern, 1, colour.r, colour.g, colour.b, 0);
    cairo_set_source(cr, pattern);
    Circle(x, y, radius);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this releases only the one taken
    // here.
    cairo_pattern_destroy(pattern);
}

// Fills the path the caller has already built, and consumes it. Parts of the path above y0 or
// below y1 take the plain end colours, as cairo extends linear gradients that way by default.
void Canvas::FillVertical(double y0, double y1, const Colour& top, const Colour& bottom) const {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

namespace {

// One box-blur pass along rows (step 1) or columns (step = stride), premultiplied bytes.
void BoxPass(uint8_t* data, int count, int lines, int along, int across, int radius) {
    // Holds a copy of the line being blurred, because results are written in place and the sliding
    // sum still needs the original values behind it.
    std::vector<uint32_t> line(size_t(count) * 4);
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        uint8_t* start = data + size_t(l) * across;
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < 4; ++c) {
                line[size_t(i) * 4 + c] = start[size_t(i) * along + c];
            }
        }
        uint32_t sum[4] = {0, 0, 0, 0};
        // The sum for texel 0. Positions outside the line add nothing but still count in the
        // divisor, so the picture fades at the texture's edges as if transparency lay beyond; the
        // clamp only keeps the index valid.
        for (int i = -radius; i <= radius; ++i) {
            const int k = std::clamp(i, 0, count - 1);
            for (int c = 0; c < 4; ++c) {
                sum[c] += i < 0 || i >= count ? 0 : line[size_t(k) * 4 + c];
            }
        }
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < 4; ++c) {
                // Adding half the window rounds to nearest: with radius 2 a sum of 13 gives (13 +
                // 2) / 5 = 3.
                start[size_t(i) * along + c] = uint8_t((sum[c] + window / 2) / window);
            }
            // Slides the window on by one texel, so the cost does not grow with the radius. With
            // radius 2, going from texel 2 to 3 drops texel 0 and adds texel 5.
            const int out = i - radius;
            const int in = i + radius + 1;
            for (int c = 0; c < 4; ++c) {
                if (out >= 0) {
                    sum[c] -= line[size_t(out) * 4 + c];
                }
                if (in < count) {
                    sum[c] += line[size_t(in) * 4 + c];
                }
            }
        }
    }
}

// Relies on unsigned wrap-around and has no state, so the same cell and seed give the same value
// on every run.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

// Maps 0 to 0 and 1 to 1 with zero slope at both ends, so the noise shows no creases where cells
// meet; 0.25 becomes about 0.16.
double Smooth(double t) {
    return t * t * (3 - 2 * t);
}

}  // namespace

// Three box passes in each direction come close to a Gaussian blur. Each spreads by the radius, so
// radius 4 reaches up to 12 texels from the drawn shape. Averaging premultiplied bytes keeps
// transparent texels from tinting the result.
void Canvas::Blur(int radius) {
    if (radius <= 0) {
        return;
    }
    // Cairo must finish pending drawing before the bytes are touched directly, and be told by
    // mark_dirty afterwards that they changed. The other methods that edit the bytes keep the same
    // order.
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int pass = 0; pass < 3; ++pass) {
        BoxPass(data, width, height, 4, stride, radius);
        BoxPass(data, height, width, stride, 4, radius);
    }
    cairo_surface_mark_dirty(surface);
}

void Canvas::ClearRect(int x, int y, int w, int h) {
    // Save and restore bring back the caller's operator, but not its path: an open path would be
    // cleared along with the rectangle.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Canvas::ClearOutsideContent() {
    // The right strip takes the full height and the lower one only the content's width, so they
    // meet without overlapping. For a 256 by 128 texture with 200 by 100 of content they are 56 by
    // 128 and 200 by 28.
    ClearRect(contentWidth, 0, width - contentWidth, height);
    ClearRect(0, contentHeight, contentWidth, height - contentHeight);
}

void Canvas::Mottle(uint32_t seed, double cell, double amplitude) {
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Value noise that wraps at the texture's edges, so tiling textures stay seamless.
    const int cellsX = std::max(1, int(std::lround(width / cell)));
    // The cell count is rounded to a whole number so that the noise repeats exactly at the edge;
    // the real cell size shifts a little. A side of 256 with cell 50 gets 5 cells of 51.2 texels.
    const int cellsY = std::max(1, int(std::lround(height / cell)));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double fx = double(x) / width * cellsX;
            const double fy = double(y) / height * cellsY;
            const int x0 = int(fx), y0 = int(fy);
            const double tx = Smooth(fx - x0), ty = Smooth(fy - y0);
            auto v = [&](int cx, int cy) {
                // The modulo sends the corner past the last cell back to cell 0, which makes
                // opposite edges match.
                return (Hash(uint32_t(cx % cellsX), uint32_t(cy % cellsY), seed) & 0xFFFF) / 65535.0;
            };
            const double n = (v(x0, y0) * (1 - tx) + v(x0 + 1, y0) * tx) * (1 - ty) +
                             (v(x0, y0 + 1) * (1 - tx) + v(x0 + 1, y0 + 1) * tx) * ty;
            // Noise from 0 to 1 becomes a factor from 1 - amplitude to 1 + amplitude: with
            // amplitude 0.1, noise 0.75 gives 1.05.
            const double factor = 1 - amplitude + 2 * amplitude * n;
            uint8_t* p = data + size_t(y) * stride + size_t(x) * 4;
            for (int c = 0; c < 3; ++c) {
                // Premultiplied colour may not exceed its alpha, so brightening stops there. Alpha
                // itself is left alone.
                p[c] = uint8_t(std::clamp(std::lround(p[c] * factor), 0L, long(p[3])));
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}

void Canvas::Desaturate(double amount) {
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = data + size_t(y) * stride + size_t(x) * 4;
            // The weights follow the B, G, R byte order and add up to 1, so the grey cannot exceed
            // the texel's alpha. An amount of 0 changes nothing and 1 gives full grey.
            const double grey = 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2];
            for (int c = 0; c < 3; ++c) {
                p[c] = uint8_t(std::lround(p[c] + (grey - p[c]) * amount));
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}

// Scales all four bytes alike, since premultiplied colour has to fall together with alpha. The
// factor belongs in 0 to 1; a larger one could push a byte past 255.
void Canvas::Fade(double factor) {
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 4; ++x) {
            uint8_t* p = data + size_t(y) * stride + size_t(x);
            *p = uint8_t(std::lround(*p * factor));
        }
    }
    cairo_surface_mark_dirty(surface);
}

// Returns straight, not premultiplied, alpha in rows without padding, whatever the surface's
// stride. The surface itself is not changed.
std::vector<uint8_t> Canvas::Bgra() const {
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint8_t> texels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // cairo keeps native-endian premultiplied ARGB words: B, G, R, A bytes on this machine.
            const uint8_t* p = data + size_t(y) * stride + size_t(x) * 4;
            uint8_t* t = texels.data() + (size_t(y) * width + x) * 4;
            const int a = p[3];
            for (int c = 0; c < 3; ++c) {
                // Undoes the premultiplication, rounded to nearest: 64 at alpha 128 gives (64 *
                // 255 + 64) / 128 = 128. Alpha 0 is handled apart to avoid dividing by zero.
                t[c] = a == 0 ? 0 : uint8_t(std::min(255, (p[c] * 255 + a / 2) / a));
            }
            t[3] = uint8_t(a);
        }
    }
    // Transparent texels take the colour of their drawn neighbours (a few texels deep), so that
    // filtering at a picture's rim does not darken it.
    std::vector<uint8_t> known(size_t(width) * height);
    for (size_t i = 0; i < known.size(); ++i) {
        known[i] = texels[i * 4 + 3] != 0;
    }
    for (int round = 0; round < 4; ++round) {
        // Texels filled in this round are marked only in the copy, so they do not serve as sources
        // until the next one. The colour thus grows by one texel a round in every direction,
        // whatever the scan order.
        std::vector<uint8_t> next = known;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t i = size_t(y) * width + x;
                if (known[i]) {
                    continue;
                }
                int sum[3] = {0, 0, 0};
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height ||
                            !known[size_t(ny) * width + nx]) {
                            continue;
                        }
                        const uint8_t* n = texels.data() + (size_t(ny) * width + nx) * 4;
                        sum[0] += n[0];
                        sum[1] += n[1];
                        sum[2] += n[2];
                        ++count;
                    }
                }
                if (count > 0) {
                    for (int c = 0; c < 3; ++c) {
                        // Only the colour is filled in; alpha stays 0, so the texel remains
                        // invisible. Those beyond the fourth ring stay black.
                        texels[i * 4 + c] = uint8_t((sum[c] + count / 2) / count);
                    }
                    next[i] = 1;
                }
            }
        }
        known.swap(next);
    }
    return texels;
}

// The texels are made afresh from the surface on each call, so the canvas can be drawn on further
// and written again.
bool Canvas::Write(const std::string& dataFolder, const std::string& name) const {
    return WriteOtx(dataFolder + "/Textures/" + name + ".otx", width, height, contentWidth, contentHeight,
                    Bgra());
}
