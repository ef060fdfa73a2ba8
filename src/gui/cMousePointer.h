// cMousePointer: the pointer the interface draws itself while custom cursors are on. A
// hit-transparent widget whose position is the hot spot; it shows either a drawn arrow with a soft
// glow (two radial polygons tinted by its colour) or, once an image is set, a sprite of that image.
#pragma once

#include <cstdint>

#include "base/cString.h"
#include "gui/cInterfaceObject.h"

class cRadialPoly;
class cSprite;

class cMousePointer : public cInterfaceObject {
public:
    enum Mode { MODE_ARROW = 0, MODE_IMAGE = 1 };
    static constexpr int KEY = 4000;
    static constexpr float IMAGE_SCALE = 1.3f;   // picture pixels to interface units
    static constexpr float IMAGE_LEFT = -16.0f;  // the picture's top-left corner from the hot spot
    static constexpr float IMAGE_TOP = -26.0f;

    cMousePointer();  // the models go with the body

    // Sprite, arrow and glow, in that order in the body's models.
    void CreateModels() override;
    void Rebuild() override;
    // The image look, even when the texture is missing: the sprite then keeps what it showed.
    void SetImage(const cString& textureName);

    void SetColor(uint32_t argb) {
        color = argb;
        dirty = true;
    }
    uint32_t GetColor() const { return color; }
    int GetMode() const { return mode; }
    cSprite* GetSprite() const { return sprite; }
    cRadialPoly* GetArrow() const { return arrow; }
    cRadialPoly* GetGlow() const { return glow; }

private:
    cRadialPoly* arrow;  // in the body's models
    cRadialPoly* glow;   // in the body's models
    uint32_t color;      // red, green and blue tint the drawn look
    int mode;
    cSprite* sprite;  // in the body's models
};
