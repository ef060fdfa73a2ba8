// cConsoleView: the on-screen view of the console ring and its input line. So far a hidden widget
// that never takes the pointer, holding the console it will show and its place among the top-level
// widgets.
#pragma once

#include "gui/cInterfaceObject.h"

class cConsole;

class cConsoleView : public cInterfaceObject {
public:
    static constexpr int KEY = 3500;

    cConsoleView();
    ~cConsoleView() override;

    void SetConsole(cConsole* value) { console = value; }
    cConsole* GetConsole() const { return console; }

private:
    cConsole* console;  // not owned
};
