// cLoadScreen: what the frames show while a world loads: one of the seven insects idling in a white
// fog on a layer of its own. On wide screens it also sets up the glow that stays on for the whole
// run: its layer copies the picture into a blur material, which a full-screen rectangle on the
// interface layer adds on top.
#pragma once

#include <cstdint>

#include "base/cRandom.h"
#include "base/cTracked.h"

class cAnimatedObject;
class cInterfaceObject;
class cLayer;

class cLoadScreen : public cTracked {
public:
    static constexpr int LAYER_KEY = 192;
    static constexpr int CHOICES = 7;
    static constexpr int GLOW_WIDTH = 960;  // configured widths above this (or 0) get the glow
    static constexpr int GLOW_KEY = 5;      // the glow's widget: drawn before the in-game interface

    cLoadScreen();
    ~cLoadScreen();  // deletes the layer and the insect; the material and the glow widget stay

    void Create();
    void Show();  // a random insect
    void SetVisible(bool flag);
    // While a page hides the whole window the glow's rectangle is not drawn (the renderer leaves the
    // layers under the interface out, so the glow keeps the world's last picture).
    void SetCovered(bool covered);

    // The seed word a start tick gives: the tick mixed, so that ticks a round step apart differ.
    static uint32_t SeedFromTick(uint32_t tick);
    // The choice that a seed word picks, stepping it first: 0-6.
    static int NextChoice(cRandom& random);
    static const char* ChoiceModel(int choice);

    bool IsShown() const { return shown; }
    cLayer* GetLayer() const { return layer; }
    cAnimatedObject* GetInsect() const { return insect; }
    int GetChoice() const { return choice; }
    cRandom& GetRandom() { return random; }

private:
    void Dress(int insectChoice);  // the insect as that choice: model, idle, pose, material

    cLayer* layer;  // owned
    bool shown;
    cAnimatedObject* insect;                 // owned; the layer's only body
    cInterfaceObject* glowWidget = nullptr;  // the glow's widget, the interface's; null without the glow
    cRandom random;
    int choice;  // of the last Show
};
