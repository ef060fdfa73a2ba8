// Window: the frame widget in its bevelled and its plain look, each open with a panel in its
// content and minimised to its title bar.
#include "GuiScene.h"
#include "gui/cInterface.h"
#include "gui/cPanel.h"
#include "gui/cWindow.h"

namespace {

cWindow* AddWindow(cInterface& ui, int style, const char* title, float x, float y, bool minimised) {
    cWindow* window = NEW cWindow();
    window->SetStyle(style);
    window->SetTitle(cString(title));
    window->SetRect(x, y, 640.0f, 420.0f);
    ui.AddWidget(window);
    window->Rebuild();
    // The owner's widgets go into the content panel.
    cPanel* inside = NEW cPanel();
    inside->SetRect(40.0f, 40.0f, 240.0f, 120.0f);
    inside->SetStyle(0xFFE0C060u, 0xFFA06020u, 3, 0xFFFFFFFFu, 3.0f);
    window->GetContent()->AddChild(inside);
    if (minimised) {
        window->OnDoubleClick();
    }
    return window;
}

}  // namespace

GUI_SCENE(window) {
    cPanel* backdrop = NEW cPanel();
    backdrop->SetRect(0.0f, 0.0f, ui.GetWidth(), 1200.0f);
    backdrop->SetStyle(0xFF70A070u, 0xFF203820u, 0, 0xFF000000u, 0.0f);
    backdrop->SetKey(500);
    ui.AddWidget(backdrop);

    AddWindow(ui, cWindow::STYLE_BEVELLED, "Hive", 100.0f, 80.0f, false);
    AddWindow(ui, 0, "Garden", 860.0f, 80.0f, false);
    AddWindow(ui, cWindow::STYLE_BEVELLED, "Shed", 100.0f, 700.0f, true);
    AddWindow(ui, 0, "Pond", 860.0f, 700.0f, true);
    ui.SortWidgets();
}
