// cMousePointer: the drawn arrow and glow, and the image cursor placed round the hot spot.
#include "gui/cMousePointer.h"

#include "base/cMatrix.h"
#include "base/cVector.h"
#include "gui/GuiImage.h"
#include "scene/cRadialPoly.h"
#include "scene/cSprite.h"

namespace {

const char* const MATERIAL = "SYSTEM/blendedgui";
constexpr float ARROW_TURN = -1.0471976f;  // -60 degrees: the arrow points up and to the left

}  // namespace

cMousePointer::cMousePointer()
    : arrow(nullptr), glow(nullptr), color(0xFF0000FFu), mode(MODE_ARROW), sprite(nullptr) {
    SetKey(KEY);
    type = "MOUSEPOINTER";
    SetName("MousePointer");
    // The pointer widget lies at the spot being tested, so without this the hit test could return
    // it instead of the widget beneath.
    hitTransparent = true;
}

void cMousePointer::CreateModels() {
    sprite = NEW cSprite();
    AddModel(sprite);
    sprite->ReserveGroups(1);
    sprite->SetAllMaterials(cString(MATERIAL));
    // Stays hidden until Rebuild picks the look from the mode.
    sprite->SetVisible(false);
    arrow = NEW cRadialPoly();
    arrow->SetAllMaterials(cString(MATERIAL));
    arrow->SetScreenSpace();
    glow = NEW cRadialPoly();
    glow->SetAllMaterials(cString(MATERIAL));
    glow->SetScreenSpace();
    AddModel(arrow);
    AddModel(glow);
    dirty = true;
}

// Call it after CreateModels: without a sprite only the mode changes, and the texture name is not
// kept for later. A picture of 32 by 32 pixels becomes 41.6 units wide and high.
void cMousePointer::SetImage(const cString& textureName) {
    mode = MODE_IMAGE;
    if (sprite) {
        if (const cTexture* shown = ShowImage(sprite, textureName)) {
            sprite->SetSize(float(shown->GetContentWidth()) * IMAGE_SCALE,
                            float(shown->GetContentHeight()) * IMAGE_SCALE);
            sprite->SetAnchored(true);
            sprite->SetPosition(IMAGE_LEFT, IMAGE_TOP, 0.0f);
            sprite->Invalidate();
        }
    }
    dirty = true;
}

void cMousePointer::Rebuild() {
    // Before CreateModels there is nothing to fill; the base still clears the dirty flag, which
    // CreateModels sets again.
    if (arrow && glow && sprite) {
        cMatrix turn;
        turn.SetIdentity();
        turn.RotateZ(ARROW_TURN);
        // Turned by the same angle as the arrow's first ring, so the offsets of arrow and glow
        // below follow ARROW_TURN.
        cVector d(0.0f, -1.0f, 0.0f);
        d.Transform(turn);
        // The colour's own alpha is discarded and fixed values are used: 0xFF0000FF gives
        // 0x400000FF for the arrow and 0x600000FF for the glow.
        const uint32_t rgb = color & 0x00FFFFFFu;

        arrow->SetSides(4);
        arrow->SetSideOffset(0, 0.0f, 1.0f, 0.0f);
        arrow->SetSideOffset(1, -0.75f, -1.0f, 0.0f);
        arrow->SetSideOffset(2, 0.0f, -0.5f, 0.0f);
        arrow->SetSideOffset(3, 0.75f, -1.0f, 0.0f);
        arrow->SetColor(rgb | 0x40000000u);
        arrow->SetRing(0, 24.0f, ARROW_TURN, 0xC0FFFFFFu);
        arrow->SetRing(1, 6.0f, 0.0f, 0x00FFFFFFu);  // a transparent copy 1.25 times as large: a soft edge
        arrow->Build();
        // The distance equals the radius of ring 0, so the two values must change together.
        const cVector arrowAt = d * -24.0f;
        arrow->SetPosition(arrowAt.x, arrowAt.y, arrowAt.z);

        glow->SetSides(16);
        glow->SetColor(rgb | 0x60000000u);
        glow->SetRing(0, 40.0f, 0.0f, 0x00FFFFFFu);
        glow->Build();
        const cVector glowAt = d * -30.0f;
        glow->SetPosition(glowAt.x, glowAt.y, glowAt.z);

        // Exactly one look is visible at a time; a mode outside these two would leave the
        // visibility untouched.
        if (mode == MODE_ARROW || mode == MODE_IMAGE) {
            arrow->SetVisible(mode == MODE_ARROW);
            glow->SetVisible(mode == MODE_ARROW);
            sprite->SetVisible(mode == MODE_IMAGE);
        }
    }
    cInterfaceObject::Rebuild();
}
