// Canvas: one texture being drawn with cairo, written as a texture file. The picture (content) sits in
// the top-left corner of a power-of-two texture; the rest stays transparent.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Colour.h"

class Canvas {
public:
    Canvas(int width, int height, int contentWidth, int contentHeight);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* Cr() const { return cr; }
    int Width() const { return width; }
    int Height() const { return height; }
    int ContentWidth() const { return contentWidth; }
    int ContentHeight() const { return contentHeight; }

    // Drawing helpers on the cairo context (coordinates in texels).
    void SetColour(const Colour& colour) const;
    void RoundedRect(double x, double y, double w, double h, double radius) const;
    void Circle(double x, double y, double radius) const;
    // A soft drop shadow of whatever the function draws (filled in black at the given alpha), blurred
    // by the radius and moved by (dx, dy); the function is then called again for the real shape.
    template <typename Draw>
    void WithShadow(double dx, double dy, double radius, double alpha, Draw draw);
    // A soft radial blob: colour at the centre fading to transparent at the radius.
    void RadialGlow(double x, double y, double radius, const Colour& colour) const;
    // Linear gradient fill of the current path from top colour to bottom colour.
    void FillVertical(double y0, double y1, const Colour& top, const Colour& bottom) const;

    // Box-blurs the whole picture three times (close to a Gaussian of that radius).
    void Blur(int radius);
    // Sets every texel's alpha outside the content rectangle to zero.
    void ClearOutsideContent();
    // Clears a band of texels: the texture's bottom row and right column, for atlases whose emitters
    // can pick a frame past the last.
    void ClearRect(int x, int y, int w, int h);
    // Multiplies the picture by a pattern of value noise (amplitude 0 .. 1), seeded.
    void Mottle(uint32_t seed, double cell, double amplitude);

    // Moves every texel's colour towards its grey by the amount (0 .. 1).
    void Desaturate(double amount);
    // Multiplies every texel's opacity by the factor.
    void Fade(double factor);

    // The texels as B, G, R, A, not premultiplied.
    std::vector<uint8_t> Bgra() const;
    // Writes Data/Textures/<name>.otx below the data folder. False when it cannot be written.
    bool Write(const std::string& dataFolder, const std::string& name) const;

private:
    int width;
    int height;
    int contentWidth;
    int contentHeight;
    cairo_surface_t* surface;
    cairo_t* cr;
};

template <typename Draw>
void Canvas::WithShadow(double dx, double dy, double radius, double alpha, Draw draw) {
    Canvas shadow(width, height, width, height);
    cairo_t* s = shadow.Cr();
    cairo_translate(s, dx, dy);
    cairo_t* saved = cr;
    cr = s;
    draw(true);
    cr = saved;
    shadow.Blur(int(radius));
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, alpha);
    cairo_mask_surface(cr, shadow.surface, 0, 0);
    cairo_restore(cr);
    draw(false);
}
