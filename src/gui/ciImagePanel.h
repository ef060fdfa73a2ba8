// ciImagePanel: a texture shown at its own pixel size through one sprite, with a timed tint fade;
// a fade that ends transparent suspends the panel.
#pragma once

#include <cstdint>

#include "base/cString.h"
#include "gui/cInterfaceObject.h"

class cSprite;

class ciImagePanel : public cInterfaceObject {
public:
    ciImagePanel();
    ~ciImagePanel() override;

    void Rebuild() override;
    void Update(float dt, float modelDt) override;

    // Gets or loads the texture; a found one sizes the panel to its picture. A missing one keeps
    // the old texture and size, but the name is recorded all the same.
    void SetImage(const cString& name);
    const cString& GetImageName() const { return imageName; }
    void SetColor(uint32_t c);
    uint32_t GetColor() const;
    // Skipped when no fade runs and c is the tint already, or when a fade runs toward c.
    void FadeColor(uint32_t c, float seconds);
    bool IsFading() const { return fadeDuration != 0.0f; }
    void StopFade() { fadeDuration = 0.0f; }  // the tint stays where the fade has brought it
    // The tint a running fade ends at and its length; the tint and 0 while none runs.
    uint32_t GetFadeTarget() const { return IsFading() ? fadeTo : GetColor(); }
    float GetFadeDuration() const { return fadeDuration; }
    cSprite* GetSprite() const { return sprite; }

private:
    cSprite* sprite;  // in the body's model list
    cString imageName;
    float fadeElapsed, fadeDuration;  // seconds; duration 0: no fade
    uint32_t fadeFrom, fadeTo;        // ARGB
};
