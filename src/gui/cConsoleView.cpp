// The console view as the engine root creates it.
#include "gui/cConsoleView.h"

cConsoleView::cConsoleView() : console(nullptr) {
    type = "CONSOLEVIEW";
    SetName("ConsoleView");
    SetKey(KEY);
    SetVisible(false);
    SetHitTransparent(true);
}

cConsoleView::~cConsoleView() {}
