// The open console: log lines of every level, from modules with and without a type, and a line
// being typed at the prompt with the cursor showing.
#include "GuiScene.h"
#include "engine/cConsole.h"
#include "engine/cInterpreter.h"
#include "gui/cConsoleView.h"
#include "gui/cInterface.h"

GUI_SCENE(console) {
    cConsoleView* view = nullptr;
    for (int i = 0; i < ui.GetWidgetCount(); ++i) {
        if (auto* found = dynamic_cast<cConsoleView*>(ui.GetWidget(i))) {
            view = found;
        }
    }
    if (!gConsole || !view) {
        return;
    }
    // 150 frames of 1/60 s end 0.1 s into a 0.6-s period: the cursor shows. The start-up's last
    // three lines follow these, so the sixteen rows hold them all.
    gInterpreter->ExecuteLine(cString("blinkdelay 0.6"), view);
    const struct {
        int level;
        const char* name;
        const char* type;
        const char* text;
    } lines[] = {
        {LOG_MISSING, "ResourceManager", "RESOURCEMANAGER", "Texture 'gui/missing' not found."},
        {LOG_PROGRESS, "Game", "GAME", "Loading level 'meadow_01'..."},
        {1, "World", "WORLD", "Spawned 12 flowers and 3 bees."},
        {LOG_REFUSED, "Interpreter", "INTERPRETER", "Cannot add Command 'fontsize'. Name already exists."},
        {LOG_PROGRESS, "SoundManager", "SOUNDMANAGER", "32 channels ready."},
        {LOG_ERROR, "Game", "GAME", "Level file 'meadow_02.osc' not found."},
        {LOG_PROGRESS, "", "",
         "The quick brown fox jumps over the lazy dog 0123456789 !\"#$%&'()*+,-./:;<=>?@[]^_{|}~"},
        {LOG_MISSING, "", "BODY", "Property 'Speed' not found."},
        {LOG_ERROR, "Interpreter", "INTERPRETER", "Command 'frobnicate' not found."},
        {LOG_PROGRESS, "", "", "*Orbel>echo hello"},
        {LOG_PROGRESS, "", "", "hello"},
        {LOG_PROGRESS, "", "", " "},
    };
    for (const auto& line : lines) {
        LogMessage(cString(line.text), line.level, cString(line.name), cString(line.type));
    }
    gConsole->SetOpen(true);
    for (const char* c = "enter Renderer"; *c; ++c) {
        gConsole->OnChar(*c);
    }
}
