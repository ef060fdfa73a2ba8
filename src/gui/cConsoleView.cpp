// The console view as the engine root creates it.
#include "gui/cConsoleView.h"

cConsoleView::cConsoleView() : console(nullptr), dirty(false) {
    type = "CONSOLEVIEW";
    SetName("ConsoleView");
    SetKey(3500);
}

cConsoleView::~cConsoleView() {}
