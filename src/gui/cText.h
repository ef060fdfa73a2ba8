// cText: a string laid out as one quad per glyph in a single model. Glyphs take two colours (top
// and bottom edge); inline escapes change colour, transparency and size; lines wrap at the last
// space that fits the widget width and are aligned left, centred or right.
#pragma once

#include <cstdint>

#include "base/cString.h"
#include "gui/cInterfaceObject.h"

class cFont;
class cModel;

class cText : public cInterfaceObject {
public:
    enum Alignment { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2 };
    static constexpr int MAX_GLYPHS = 16384;  // 4 vertices each must stay within 16-bit indices

    cText();
    ~cText() override;

    void Rebuild() override;
    // Advances the colour fade; a fade to two transparent colours suspends the widget at its end.
    void Update(float dt, float modelDt) override;

    void SetText(const cString& newText);
    const cString& GetText() const { return text; }
    void SetFont(const cString& name);
    void SetFont(cFont* newFont);  // the glyph texture and material on every group; dirty
    cFont* GetFont() const { return font; }
    void SetStyle(int newAlignment, uint32_t newColor, float newGlyphWidth, float newGlyphHeight,
                  float newSpacing, uint32_t newColor2, float newLineSpacing);
    // The glyphs' size alone, the colours and their fade kept.
    void SetGlyphSize(float newGlyphWidth, float newGlyphHeight);
    float GetGlyphHeight() const { return glyphHeight; }
    void SetColors(uint32_t newColor, uint32_t newColor2);
    void FadeColors(uint32_t toColor, uint32_t toColor2, float seconds);
    uint32_t GetColor() const { return color; }
    uint32_t GetColor2() const { return color2; }
    bool IsFading() const { return fadeDuration != 0.0f; }
    void SetProportional(bool value) {
        proportional = value;
        dirty = true;
    }
    void SetOffset(float ox, float oy, float oz) {
        offset[0] = ox;
        offset[1] = oy;
        offset[2] = oz;
    }
    void SetBillboard(bool value);
    float GetTextWidth() const { return textWidth; }
    float GetTextHeight() const { return textHeight; }
    // The last layout's widest line and its lines, whatever the offset (the text's width and height
    // above are where its glyphs end, from the widget's corner, and never below 0).
    float GetWidestLine() const { return widestLine; }
    int GetLineCount() const { return lineCount; }
    cModel* GetGlyphModel() const { return model; }
    // A dark outline drawn with the letters, under them, so that a text of a fixed colour reads on a
    // bright or busy ground: every glyph again in black, shifted by reach times the glyph height in
    // eight directions, at alpha (0-255) times the glyph's own alpha. Alpha 0: none. Only texts of
    // up to OUTLINED_GLYPHS glyphs get one.
    void SetOutline(uint32_t alpha, float reach);
    // The interface's one outline look, that lets a text of a fixed colour read at 4.5:1 on the
    // field, on a busy picture or on a panel of near its brightness.
    void SetOutline() { SetOutline(OUTLINE_ALPHA, OUTLINE_REACH); }
    static constexpr uint32_t OUTLINE_ALPHA = 0xFFu;
    static constexpr float OUTLINE_REACH = 0.06f;
    uint32_t GetOutlineAlpha() const { return outlineAlpha; }
    cModel* GetOutlineModel() const { return outline; }
    static constexpr int OUTLINE_COPIES = 8;
    static constexpr int OUTLINED_GLYPHS = MAX_GLYPHS / OUTLINE_COPIES;

private:
    // One step through the text: a glyph, an escape applied, a line feed, or the end.
    enum StepKind { STEP_GLYPH, STEP_ESCAPE, STEP_LINEFEED, STEP_END };
    struct Step {
        StepKind kind;
        int code;   // glyph code, 0-1023
        int bytes;  // bytes the step takes
    };
    struct Pen {
        float glyphWidth, glyphHeight, y0;
        uint32_t top, bottom;
    };
    Step Decode(int at, const Pen& pen) const;
    void ApplyEscape(int at, Pen& pen) const;
    // The top and bottom edge of a line's glyphs for the pen, and how far down the line reaches.
    struct Row {
        float top, bottom, extent;
    };
    Row RowAt(const Pen& pen, int line) const;
    // The line from start: its end (the line feed, the space it wraps at, or the text's end) and width.
    int MeasureLine(int start, float glyphWidth, float* lineWidth) const;
    // The outline's quads from the glyph model's first glyphs quads.
    void LayOutOutline(int glyphs);

    cString text;
    cFont* font;  // owned by the interface's font list
    float glyphWidth, glyphHeight;
    float spacing;      // extra advance per glyph, in glyph widths
    float lineSpacing;  // extra distance per line, in glyph heights
    uint32_t color, color2;
    int alignment;
    bool proportional;
    cModel* model;   // in the body's model list
    int textLength;  // bytes of the text at the last layout
    float offset[3];
    float fadeElapsed, fadeDuration;  // duration 0: no fade running
    uint32_t fadeFrom, fadeFrom2, fadeTo, fadeTo2;
    float textWidth, textHeight;
    float widestLine;
    int lineCount;
    const uint16_t* indexedStorage;  // the glyph model's index storage at the last layout
    int indexedGlyphs;               // quads whose indices that storage holds
    uint32_t outlineAlpha;
    float outlineReach;  // in glyph heights
    cModel* outline;     // in the body's model list before the glyphs; null until an outline is set
};
