// ceTextHolder: the pop-up text entity.
#include "entities/ceTextHolder.h"

#include <cmath>

#include "base/MathUtil.h"
#include "entities/GameLinks.h"
#include "gui/cInterface.h"
#include "gui/cText.h"
#include "scene/cSprite.h"

namespace {

constexpr float WORLD_ACROSS = -64.0f;  // centres the 128-wide world text on the holder
constexpr float SLIDE = 1024.0f;        // how far styles 4 and 5 slide on the screen
constexpr float SETTLE = 25.0f;         // how far style 3 settles and rises in the world

// Null when there is no current world, so callers must test the result.
cGameInterface* GameInterface() {
    cGameWorld* world = CurrentWorld();
    return world ? world->GetGameInterface() : nullptr;
}

// Compares addresses without following the child pointer, so it can be asked about a child that
// may already be deleted. A null parent lists nothing.
bool Lists(const cModule* parent, const cModule* child) {
    for (int i = 0; parent && i < parent->GetChildCount(); ++i) {
        if (parent->GetChild(i) == child) {
            return true;
        }
    }
    return false;
}

}  // namespace

// A holder stays idle until Show stores the timings and attaches the text, either to this entity
// or to the game interface. Update then runs it through appear, hold and fade: ApplyRow and
// ApplyHold turn the phase time into size, colour and offsets, and Place writes them to the text.
// After the fade the holder kills itself.
ceTextHolder::ceTextHolder()
    : arrow(nullptr), text(nullptr), phase(PHASE_IDLE), style(0), appearTime(0.0f), holdTime(0.0f),
      fadeTime(0.0f), autoFade(false), inWorld(false), colourTop(0), colourBottom(0), size(0.0f),
      phaseTime(0.0f), age(0.0f), glyph(0.0f), arrowWidth(0.0f), arrowHeight(0.0f), arrowBob(0.0f),
      screenShiftX(0.0f), screenShiftY(0.0f), columnShiftY(0.0f), appliedShiftX(0.0f), appliedShiftY(0.0f),
      placeX(0.0f), placeY(0.0f), onScreen(false) {
    type = TYPE;
}

ceTextHolder::~ceTextHolder() {
    if (FindGroup("TextHolders")) {
        LeaveGroup("TextHolders");
    }
    // Who deletes the text depends on where it hangs: on screen DropScreenText takes it from the
    // interface, in the world it goes with this entity's children, and before the first Show
    // nobody else holds it.
    if (onScreen) {
        DropScreenText();
    } else if (text && !Lists(this, text)) {
        delete text;  // never shown: attached nowhere
    }
    text = nullptr;  // an in-world text goes with the children
}

void ceTextHolder::DropScreenText() {
    if (!onScreen) {
        return;
    }
    onScreen = false;
    // The interface deletes its children with it: once it is gone, so is the text.
    cGameInterface* gui = GameInterface();
    if (gui && Lists(gui, text)) {
        gui->RemoveChild(text);
        delete text;
    }
    text = nullptr;
}

cBody* ceTextHolder::Spawn(const cString& spawnName) {
    ceTextHolder* entity = NEW ceTextHolder();
    entity->SetName(spawnName);
    return entity;
}

void ceTextHolder::Init() {
    if (!text) {
        text = NEW cText();
        // The interface loads its fonts when it is made; a load may run on the job thread, which
        // must not load one.
        text->SetFont(gInterface ? gInterface->FindFont(false, "menufont_01") : nullptr);
        text->SetText(cString());
        // Pop-ups and hints stand on the field, the meters and the bars: outlined, each reads.
        text->SetOutline();
    }
    if (!arrow) {
        arrow = NEW cSprite();
        arrow->SetBillboard(true);
        // Zero alpha here and zero size below keep the arrow unseen until SetArrow runs, which
        // happens only for style 3 in the world.
        arrow->SetColor(0x00FFFFFFu);
        arrow->ReserveGroups(1);
        arrow->SetAllMaterials(cString("SYSTEM/zblended"));
        arrow->SetAllTexturesByName("gui/main/arrow", 0);
        arrow->SetSize(0.0f, 0.0f);
        arrow->SetTextureRect(1.0f, 1.0f, 0.0f, 0.0f);  // the picture turned half a turn: it points down
        AddModel(arrow);
    }
    JoinGroup("TextHolders");
}

void ceTextHolder::SetFont(const cString& name) {
    if (!text) {
        return;
    }
    text->SetFont(gInterface ? gInterface->FindFont(false, name) : nullptr);
    if (phase != PHASE_IDLE && inWorld && text->GetGlyphModel()) {
        text->GetGlyphModel()->SetAllMaterials(cString("SYSTEM/zblended"));
    }
}

void ceTextHolder::Show(bool world, int textStyle, float appear, float hold, float fade, bool fades,
                        const cVector& where, const cString& shown, float textSize, uint32_t top,
                        uint32_t bottom) {
    inWorld = world;
    style = textStyle;
    appearTime = appear;
    holdTime = hold;
    fadeTime = fade;
    autoFade = fades;
    position = where;
    size = textSize;
    colourTop = top;
    colourBottom = bottom;
    velocity = cVector();
    columnShiftY = 0.0f;
    phase = PHASE_APPEAR;
    if (!text) {
        return;
    }
    // Zero glyph size and clear colours hide the text until the first Place, so it does not flash
    // up at full size before its appear phase.
    text->SetStyle(cText::ALIGN_CENTER, 0, 0.0f, 0.0f, 0.0f, 0, 0.0f);
    text->SetText(shown);
    if (inWorld) {
        text->SetSize(128.0f, 32.0f);
        text->SetOffset(WORLD_ACROSS, 0.0f, 0.0f);
        text->SetBillboard(true);
        text->SetScreenSpace(false);
        text->SetPositionFollows(false);
        text->GetGlyphModel()->SetAllMaterials(cString("SYSTEM/zblended"));
        // A repeated Show in the world finds the text already among the children and does not add
        // it twice.
        if (!Lists(this, text)) {
            AddChild(text);
        }
        return;
    }
    text->SetSize(1600.0f, 64.0f);
    text->SetPositionFollows(true);
    text->GetGlyphModel()->SetAllMaterials(cString("SYSTEM/blendedgui"));
    cGameInterface* gui = GameInterface();
    // A second Show keeps the widget attached once.
    if (gui && !onScreen) {
        gui->AddChild(text);
        onScreen = true;
    }
}

// Scales only the alpha byte; f must lie in 0 to 1. For alpha 255 and f = 0.5, a is 127 and the
// result 126. Even f = 1 gives 254, because the division is by 256.
uint32_t ceTextHolder::FadeColour(uint32_t colour, float f) {
    const uint32_t a = static_cast<uint32_t>(255.0f * f);
    const uint32_t alpha = ((colour >> 24) * a) / 256u;
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

// A negative f means no fading: the colours are used as stored, which the hold phase relies on.
// The across value acts only on the screen and rise only in the world, while vertical moves the
// text's offset in both.
void ceTextHolder::Place(float glyphSize, float f, float vertical, float across, float rise) {
    glyph = glyphSize;
    appliedShiftX = screenShiftX;
    appliedShiftY = screenShiftY;
    textOffset = inWorld ? cVector(WORLD_ACROSS + screenShiftX, vertical + screenShiftY, 0.0f)
                         : cVector(0.0f, vertical, 0.0f);
    if (!text) {
        return;
    }
    const uint32_t top = f < 0.0f ? colourTop : FadeColour(colourTop, f);
    const uint32_t bottom = f < 0.0f ? colourBottom : FadeColour(colourBottom, f);
    text->SetStyle(cText::ALIGN_CENTER, top, glyph, glyph, 0.0f, bottom, 0.0f);
    text->SetOffset(textOffset.x, textOffset.y, 0.0f);
    if (inWorld) {
        SetPosition(position.x, position.y, position.z - rise);
    } else {
        placeX = position.x + across;
        placeY = position.y;
        text->SetIPosition(placeX + screenShiftX, placeY + screenShiftY);
    }
}

void ceTextHolder::ApplyScreenShift() {
    if (!text || phase == PHASE_IDLE) {
        return;
    }
    if (inWorld) {
        // The offset already contains the shift applied last, so only the change is added: going
        // from 3 to 10 adds 7. The screen branch starts from a place stored without any shift and
        // so adds the whole of it.
        textOffset.x += screenShiftX - appliedShiftX;
        textOffset.y += screenShiftY - appliedShiftY;
        text->SetOffset(textOffset.x, textOffset.y, 0.0f);
    } else {
        text->SetIPosition(placeX + screenShiftX, placeY + screenShiftY);
    }
    appliedShiftX = screenShiftX;
    appliedShiftY = screenShiftY;
}

void ceTextHolder::SetArrow(float f, float k) {
    arrowWidth = 2.5f * size * k;
    arrowHeight = 5.0f * size * k;
    if (!arrow) {
        return;
    }
    const uint32_t a = static_cast<uint32_t>(255.0f * f);
    // Full strength gives 255 * 207 / 256 = 206, so the arrow stays slightly see-through even when
    // the text is fully shown.
    arrow->SetColor(0x00FFFFFFu | (((a * 207u) / 256u) << 24));
    arrow->SetSize(arrowWidth, arrowHeight);
}

void ceTextHolder::Bob() {
    // Swings between -0.2 and 0 with a period of two seconds, so the arrow never moves above its
    // rest offset.
    arrowBob = 0.1f * std::sin(PI * age) - 0.1f;
    if (!arrow) {
        return;
    }
    arrow->SetEdgeOffsets(0.0f, arrowBob, 0.0f, arrowBob);
    arrow->Invalidate();  // the offsets alone do not mark the sprite for a rebuild
}

// The value f is how far the text is present: it climbs from 0 towards 1 while appearing and falls
// back towards 0 while fading. Its complement g therefore measures the distance from the hold
// pose, and terms in g vanish as that pose is reached.
void ceTextHolder::ApplyRow(float f, bool appearing) {
    const float s = size;
    const float g = 1.0f - f;
    switch (style) {
        case 1:
            Place(s, f, 0.0f, 0.0f, 0.0f);
            return;
        case 2:
            // Starts at double size and shrinks into place: with size 20 and f = 0.5 the glyphs
            // are 30 and the offset 5, reaching 20 and 0 at f = 1. The fade runs the same way
            // back.
            Place((2.0f - f) * s, f, g * s / 2.0f, 0.0f, 0.0f);
            return;
        case 3: {
            // The scale grows from 0 to 1 while appearing and goes on from 1 to 2 while fading, so
            // the text swells away instead of shrinking back.
            const float k = appearing ? f : 2.0f - f;
            const float glyph = appearing ? f * s : (2.0f - f) * s;
            if (!inWorld) {
                Place(glyph, f, 0.0f, 0.0f, 0.0f);
                return;
            }
            // At k = 1 this becomes 3.5 * s + 2 minus the sine, the same height ApplyHold uses, so
            // the text does not jump between phases. Change the two together.
            const float vertical = 3.5f * s * k - (s - k * s) / 2.0f + 2.0f - std::sin(PI * age);
            Place(glyph, f, vertical, 0.0f, SETTLE * g * g);
            SetArrow(f, k);
            Bob();
            return;
        }
        case 4:
        case 5: {
            // 4 slides in from the left and out to the right, 5 the other way; not in the world.
            const float fromLeft = (style == 4) == appearing ? -1.0f : 1.0f;
            // Squaring g makes the slide slow down near the hold place: halfway through, the text
            // is 1024 * 0.25 = 256 units away.
            Place(s, f, 0.0f, inWorld ? 0.0f : fromLeft * SLIDE * g * g, 0.0f);
            return;
        }
        default:
            return;  // no appear or fade row: the text shows only in its hold
    }
}

void ceTextHolder::ApplyHold() {
    if (style == 3 && inWorld) {
        // The arrow is not resized here; it keeps the size and colour from the last appear step.
        Place(size, -1.0f, 3.5f * size + 2.0f - std::sin(PI * age), 0.0f, 0.0f);
        Bob();
        return;
    }
    Place(size, -1.0f, 0.0f, 0.0f, 0.0f);
}

void ceTextHolder::Update(float dt, float modelDt) {
    phaseTime += dt;
    age += dt;
    position += velocity * dt;
    switch (phase) {
        case PHASE_APPEAR:
            // Testing the time before dividing also keeps a zero appearTime from becoming a
            // divisor. The surplus carries over: with appearTime 0.5 and phaseTime 0.53 the hold
            // starts at 0.03.
            if (phaseTime >= appearTime) {
                phaseTime -= appearTime;
                phase = PHASE_HOLD;
            } else {
                ApplyRow(phaseTime / appearTime, true);
            }
            break;
        case PHASE_HOLD:
            if (phaseTime >= holdTime && autoFade) {
                phaseTime -= holdTime;
                phase = PHASE_FADE;
            } else {
                // Held past its time, a later AllowFade starts the fade at the next update.
                if (phaseTime > holdTime) {
                    phaseTime = holdTime;
                }
                ApplyHold();
            }
            break;
        case PHASE_FADE:
            if (phaseTime >= fadeTime) {
                phaseTime = 0.0f;
                phase = PHASE_IDLE;
                // Takes an on-screen text off the interface at once; for a text in the world it
                // does nothing.
                DropScreenText();
                Kill();
            } else {
                ApplyRow((fadeTime - phaseTime) / fadeTime, false);
            }
            break;
        default:
            break;
    }
    cBody::Update(dt, modelDt);
}
