// Panels: the four shaded border styles on gradient fills, a flat panel with a soft shadow, a
// custom outline, and image panels of textures from the Data (at their own size, stretched and
// tinted) under a half-transparent fader that dims everything below its order key.
#include "GuiScene.h"
#include "gui/cFader.h"
#include "gui/cInterface.h"
#include "gui/cPanel.h"
#include "gui/ciImagePanel.h"

namespace {

constexpr int UNDER_FADER = 1000;
constexpr int FADER = 2000;
constexpr int OVER_FADER = 2500;

cPanel* AddPanel(cInterface& ui, float x, float y, float w, float h, int key) {
    cPanel* panel = NEW cPanel();
    panel->SetRect(x, y, w, h);
    panel->SetKey(key);
    ui.AddWidget(panel);
    return panel;
}

ciImagePanel* AddImage(cInterface& ui, const char* texture, float x, float y) {
    ciImagePanel* image = NEW ciImagePanel();
    image->SetImage(cString(texture));
    image->SetIPosition(x, y);
    image->SetKey(UNDER_FADER);
    ui.AddWidget(image);
    return image;
}

}  // namespace

GUI_SCENE(panels) {
    // Backdrops, so dark edges and shadows show: grey above, a light gradient below that the fader
    // dims.
    cPanel* top = AddPanel(ui, 0.0f, 0.0f, ui.GetWidth(), 640.0f, OVER_FADER - 1);
    top->SetStyle(0xFF8C949Cu, 0xFF8C949Cu, 0, 0xFF000000u, 0.0f);
    cPanel* backdrop = AddPanel(ui, 0.0f, 640.0f, ui.GetWidth(), 560.0f, UNDER_FADER - 1);
    backdrop->SetStyle(0xFFB0C8E0u, 0xFF607890u, 0, 0xFF000000u, 0.0f);

    for (int style = 1; style <= 4; ++style) {
        cPanel* panel = AddPanel(ui, 80.0f + 380.0f * float(style - 1), 60.0f, 300.0f, 200.0f, OVER_FADER);
        panel->SetStyle(0xFF4080C0u, 0xFF102040u, style, 0xFFE0E0E0u, 6.0f);
    }

    cPanel* shadowed = AddPanel(ui, 80.0f, 340.0f, 400.0f, 220.0f, OVER_FADER);
    shadowed->SetStyle(0xFFE0C060u, 0xFFA06020u, 0, 0xFF402000u, 3.0f);
    shadowed->SetShadowColor(0xC0000000u);
    shadowed->SetShadowEdge(24.0f);
    shadowed->SetShadowOffset(24.0f, 24.0f, 0.0f);
    cPanel* hexagon = AddPanel(ui, 620.0f, 340.0f, 260.0f, 220.0f, OVER_FADER);
    hexagon->SetStyle(0xFF40A040u, 0xFF40A040u, 1, 0xFFFFFFFFu, 4.0f);
    const float outline[6][2] = {{65, 0}, {195, 0}, {260, 110}, {195, 220}, {65, 220}, {0, 110}};
    for (int i = 0; i < 6; ++i) {
        hexagon->SetPoint(i, outline[i][0], outline[i][1], 0.0f);
    }

    // A 128 x 128 picture at its own size, then stretched and tinted; a cursor picture whose 32 x 48
    // content sits in a 32 x 64 texture, at its own size and stretched six times.
    AddImage(ui, "glass_reflection_01", 60.0f, 700.0f);
    ciImagePanel* tinted = AddImage(ui, "glass_reflection_01", 220.0f, 700.0f);
    tinted->SetSize(384.0f, 384.0f);
    tinted->SetColor(0xFFFF8040u);
    AddImage(ui, "gui/gizmos/cursor_v1_a", 660.0f, 700.0f);
    ciImagePanel* cursor = AddImage(ui, "gui/gizmos/cursor_v1_a", 720.0f, 700.0f);
    cursor->SetSize(192.0f, 288.0f);

    // Half-transparent black over everything below its key; the panel after it stays bright.
    cFader* fader = NEW cFader();
    fader->CreateModels();
    fader->SetKey(FADER);
    fader->SetColor(0x80000000u);
    fader->SetOpaque();
    ui.AddWidget(fader);
    cPanel* over = AddPanel(ui, 1180.0f, 760.0f, 340.0f, 260.0f, OVER_FADER);
    over->SetStyle(0xFFB0C8E0u, 0xFF607890u, 1, 0xFFFFFFFFu, 4.0f);

    ui.SortWidgets();
}
