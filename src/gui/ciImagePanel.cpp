// ciImagePanel: the sprite's texture, size and tint fade.
#include "gui/ciImagePanel.h"

#include "base/Color.h"
#include "gui/GuiImage.h"
#include "scene/cSprite.h"

// Shows a named image on one sprite and fades its tint over time. FadeColor records the start,
// target and duration; Update advances the fade and raises busy when it ends fully transparent. A
// fadeDuration of zero means no fade is running.
ciImagePanel::ciImagePanel()
    : sprite(nullptr), fadeElapsed(0.0f), fadeDuration(0.0f), fadeFrom(0), fadeTo(0) {
    type = "IMAGEPANEL";
    sprite = NEW cSprite();
    sprite->SetMaterialByName(0, cString("SYSTEM/blendedgui"));
    AddModel(sprite);
    dirty = true;
}

// The sprite goes with the body.
ciImagePanel::~ciImagePanel() = default;

void ciImagePanel::SetImage(const cString& name) {
    if (name == imageName) {
        return;
    }
    if (const cTexture* texture = ShowImage(sprite, name)) {
        SetSize(static_cast<float>(texture->GetContentWidth()),
                static_cast<float>(texture->GetContentHeight()));
    }
    imageName = name;
}

// During a fade the next Update overwrites a tint set here.
void ciImagePanel::SetColor(uint32_t c) {
    sprite->SetColor(c);  // only a changed tint marks the sprite dirty
}

uint32_t ciImagePanel::GetColor() const {
    return sprite->GetColor();
}

void ciImagePanel::FadeColor(uint32_t c, float seconds) {
    const bool fading = fadeDuration != 0.0f;
    // Asking again for the current target does not restart the fade.
    if ((!fading && c == sprite->GetColor()) || (fading && c == fadeTo)) {
        return;
    }
    if (!(seconds > 0.0f)) {
        // No time to fade in: the tint is set at once and the fade's end applies now.
        fadeDuration = 0.0f;
        SetColor(c);
        busy = (c >> 24) == 0;
        return;
    }
    // Starts from the tint now showing, so redirecting a running fade causes no jump.
    fadeFrom = sprite->GetColor();
    fadeTo = c;
    fadeElapsed = 0.0f;
    fadeDuration = seconds;
}

void ciImagePanel::Update(float dt, float modelDt) {
    if (fadeDuration != 0.0f) {
        busy = false;
        fadeElapsed += dt;
        // Clamped so the last step lands exactly on the target and the equality test below holds.
        if (fadeElapsed > fadeDuration) {
            fadeElapsed = fadeDuration;
        }
        SetColor(LerpColor(fadeFrom, fadeTo, fadeElapsed / fadeDuration));
        if (fadeElapsed == fadeDuration) {
            fadeDuration = 0.0f;
            if ((fadeTo >> 24) == 0) {
                busy = true;
            }
        }
    }
    cInterfaceObject::Update(dt, modelDt);
}

void ciImagePanel::Rebuild() {
    sprite->SetSize(width, height);
    // Half the size less one unit: a 100 by 40 panel puts it at (49, 19).
    sprite->SetPosition(width / 2.0f - 1.0f, height / 2.0f - 1.0f, 0.0f);
    sprite->Build();
    cInterfaceObject::Rebuild();
}
