// Buttons: the panel look idle, hovered, held under the pointer and disabled; check boxes off and
// on; a radio group with its middle choice taken; image buttons idle and checked, one labelled.
#include "GuiScene.h"
#include "gui/cButton.h"
#include "gui/cInterface.h"

namespace {

constexpr uint32_t BLUE = 0xFF3060C0u;
constexpr uint32_t GOLD = 0xFFFFE0A0u;

cButton* AddButton(cInterfaceObject& parent, const char* label, int look, int mode, float x, float y, float w,
                   float h) {
    cButton* button = NEW cButton();
    button->Setup(cString(label), cString("menufont_01"), 32.0f, look, mode, BLUE, GOLD, 0.0f);
    button->SetRect(x, y, w, h);
    parent.AddChild(button);
    return button;
}

}  // namespace

GUI_SCENE(buttons) {
    // One parent widget holds them all, so the radio buttons are siblings.
    cInterfaceObject* page = NEW cInterfaceObject();
    page->SetRect(0.0f, 0.0f, ui.GetWidth(), 1200.0f);
    ui.AddWidget(page);

    AddButton(*page, "Play", cButton::LOOK_PANEL, cButton::MODE_PUSH, 100.0f, 100.0f, 420.0f, 80.0f);
    // Hovered without the pointer, which presses the next one.
    AddButton(*page, "Options", cButton::LOOK_PANEL, cButton::MODE_PUSH, 100.0f, 220.0f, 420.0f, 80.0f)
        ->OnMouseEnter();
    AddButton(*page, "Held", cButton::LOOK_PANEL, cButton::MODE_PUSH, 100.0f, 340.0f, 420.0f, 80.0f);
    AddButton(*page, "Locked", cButton::LOOK_PANEL, cButton::MODE_PUSH, 100.0f, 460.0f, 420.0f, 80.0f)
        ->SetEnabled(false);

    AddButton(*page, "Music", cButton::LOOK_CHECKBOX, cButton::MODE_TOGGLE, 640.0f, 100.0f, 400.0f, 56.0f);
    AddButton(*page, "Sound", cButton::LOOK_CHECKBOX, cButton::MODE_TOGGLE, 640.0f, 180.0f, 400.0f, 56.0f)
        ->Check();
    const char* const sizes[3] = {"Small", "Medium", "Large"};
    for (int i = 0; i < 3; ++i) {
        cButton* radio = AddButton(*page, sizes[i], cButton::LOOK_CHECKBOX, cButton::MODE_RADIO, 640.0f,
                                   300.0f + 80.0f * float(i), 400.0f, 56.0f);
        if (i == 1) {
            radio->Check();
        }
    }

    for (int i = 0; i < 2; ++i) {
        cButton* image = AddButton(*page, i == 0 ? "" : "Shop", cButton::LOOK_IMAGE, cButton::MODE_TOGGLE,
                                   0.0f, 0.0f, 0.0f, 0.0f);
        image->SetImage(cString("glass_reflection_01"));
        image->SetRect(1140.0f + 200.0f * float(i), 100.0f, 160.0f, 160.0f);
        if (i == 1) {
            image->Check();
        }
    }

    // The pointer goes down on "Held" and stays down: the button is hovered and held, and the
    // pointer shows its pressed picture.
    const float toClientX = float(ui.GetClientWidth()) / ui.GetWidth();
    const float toClientY = float(ui.GetClientHeight()) / 1200.0f;
    ui.SetMouseClientPosition(int(300.0f * toClientX), int(380.0f * toClientY));
    ui.Update(0.0f);
    ui.MouseDown(0);
}
