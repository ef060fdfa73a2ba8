// cConsoleView: the on-screen view of the console: the newest lines of the log ring, formatted as the
// console formats them, and, while the console is open, the input line behind a prompt with a
// blinking cursor. One plain glyph model of fixed-pitch cells from "fonts/system", refilled every
// frame into storage reserved once; the view follows the console's open flag.
#pragma once

#include <cstdint>

#include "engine/cConsoleLine.h"
#include "gui/cInterfaceObject.h"

class cConsole;
class cModel;

class cConsoleView : public cInterfaceObject {
public:
    enum Command { CMD_FONTSIZE = 0, CMD_COLORS = 1, CMD_BLINKDELAY = 2 };
    static constexpr int KEY = 3500;
    static constexpr int MAX_QUADS = 2048;  // storage; a frame draws fewer (see Update)
    static constexpr int ROW_CHARS = 259;   // a longer row shows its first ROW_CHARS characters
    static constexpr int OPEN_ROWS = 17;    // 16 log rows and the input row
    static constexpr int CLOSED_ROWS = 4;
    static constexpr float ADVANCE = 0.7f;     // glyph advance in glyph widths: cells overlap
    static constexpr float MIN_BLINK = 0.01f;  // seconds

    cConsoleView();
    ~cConsoleView() override;

    void SetConsole(cConsole* value) {
        console = value;
        dirty = true;
    }
    cConsole* GetConsole() const { return console; }

    void RegisterCommands() override;
    void CreateModels() override;
    void Rebuild() override;
    void ExecuteCommand(cCommand* command) override;
    // Blink, the rows of this frame into the glyph model, then the widget's own update.
    void Update(float dt, float modelDt) override;

    cModel* GetGlyphModel() const { return model; }
    int GetLineCount() const { return lineCount; }
    int GetGlyphCount() const { return glyphCount; }  // quads written by the last Update
    float GetGlyphWidth() const { return glyphWidth; }
    float GetGlyphHeight() const { return glyphHeight; }
    uint32_t GetColor() const { return color; }
    uint32_t GetColor2() const { return color2; }
    float GetBlinkDelay() const { return blinkDelay; }
    float GetBlinkTimer() const { return blinkTimer; }

private:
    // The text of row r into rowText; its length.
    int ComposeRow(int r, bool open);
    // Row r's quads from the running glyph count on.
    void WriteRow(int r, int length);

    cModel* model;      // in the body's model list, deleted with the body
    cConsole* console;  // not owned
    int lineCount;      // rows this frame: OPEN_ROWS or CLOSED_ROWS
    float glyphWidth;   // interface units
    float glyphHeight;  // interface units
    float blinkTimer;   // seconds, 0 .. blinkDelay
    float blinkDelay;   // seconds, at least MIN_BLINK
    uint32_t color;     // ARGB, top edge of every glyph
    uint32_t color2;    // ARGB, bottom edge of every glyph
    int glyphCount;     // quads written this frame
    char rowText[ROW_CHARS + 1];
    // Each row's copy of its ring entry, kept so that a steady log is copied without allocating.
    cConsoleLine entries[OPEN_ROWS];
};
