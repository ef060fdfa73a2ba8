// cConsoleView: the on-screen view of the console ring and its input line. So far only what the
// engine root sets up: the console it shows and its place among the top-level widgets.
#pragma once

#include "engine/cModule.h"

class cConsole;

class cConsoleView : public cModule {
public:
    cConsoleView();
    ~cConsoleView() override;

    void CreateModels() {}
    void SetConsole(cConsole* value) { console = value; }
    cConsole* GetConsole() const { return console; }
    void SetDirty() { dirty = true; }
    bool IsDirty() const { return dirty; }

private:
    cConsole* console;  // not owned
    bool dirty;         // rebuild before the next draw
};
