// cText: the glyph layout and the text's escapes.
#include "gui/cText.h"

#include <algorithm>
#include <cstring>

#include "base/Color.h"
#include "engine/cConsole.h"
#include "gui/GlyphQuad.h"
#include "gui/cFont.h"
#include "gui/cInterface.h"
#include "render/cModel.h"

namespace {

// The RGB an escape's colour letter names, or -1 for a letter that names none.
int64_t LetterColor(uint8_t letter, uint32_t widgetColor) {
    switch (letter) {
        case '0':
            return widgetColor & 0xFFFFFFu;
        case 'a':
            return 0xFFFFFF;
        case 'b':
            return 0x4040FF;
        case 'c':
            return 0x00FFFF;
        case 'g':
            return 0x00FF00;
        case 'k':
            return 0x000000;
        case 'm':
            return 0xFF00FF;
        case 'r':
            return 0xFF0000;
        case 'y':
            return 0xFFFF00;
        default:
            return -1;
    }
}

// The alpha an escape's digit names, or -1.
int LetterAlpha(uint8_t letter, uint32_t widgetColor) {
    switch (letter) {
        case '0':
            return int(widgetColor >> 24);
        case '1':
            return 0x40;
        case '2':
            return 0x80;
        case '3':
            return 0xC0;
        case '4':
            return 0xFF;
        default:
            return -1;
    }
}

}  // namespace

cText::cText()
    : font(nullptr), glyphWidth(16.0f), glyphHeight(24.0f), spacing(0.125f), lineSpacing(0.0f),
      color(0xFFFFFFFFu), color2(0xFFFFFFFFu), alignment(ALIGN_LEFT), proportional(true), model(nullptr),
      textLength(0), offset{0.0f, 0.0f, 0.0f}, fadeElapsed(0.0f), fadeDuration(0.0f), fadeFrom(0),
      fadeFrom2(0), fadeTo(0), fadeTo2(0), textWidth(0.0f), textHeight(0.0f) {
    type = "TEXT";
    clipToRect = false;
    dirty = true;
    model = NEW cModel();
    AddModel(model);
}

cText::~cText() = default;

void cText::SetText(const cString& newText) {
    if (text == newText) {
        return;
    }
    text = newText;
    dirty = true;
}

void cText::SetFont(const cString& name) {
    SetFont(gInterface ? gInterface->FindFont(true, name) : nullptr);
}

void cText::SetFont(cFont* newFont) {
    if (newFont == font) {
        return;
    }
    font = newFont;
    if (font) {
        model->ReserveGroups(1);
        model->SetAllTextures(font->texture);
        model->SetAllMaterials(cString("SYSTEM/blendedgui"));
    }
    dirty = true;
}

void cText::SetStyle(int newAlignment, uint32_t newColor, float newGlyphWidth, float newGlyphHeight,
                     float newSpacing, uint32_t newColor2, float newLineSpacing) {
    alignment = newAlignment;
    color = newColor;
    glyphWidth = newGlyphWidth;
    glyphHeight = newGlyphHeight;
    spacing = newSpacing;
    color2 = newColor2;
    lineSpacing = newLineSpacing;
    proportional = true;
    dirty = true;
}

void cText::SetColors(uint32_t newColor, uint32_t newColor2) {
    color = newColor;
    color2 = newColor2;
    dirty = true;
}

void cText::FadeColors(uint32_t toColor, uint32_t toColor2, float seconds) {
    fadeFrom = color;
    fadeFrom2 = color2;
    fadeTo = toColor;
    fadeTo2 = toColor2;
    fadeDuration = seconds;
    fadeElapsed = 0.0f;
}

void cText::Update(float dt, float modelDt) {
    if (fadeDuration != 0.0f) {
        SetBusy(false);
        fadeElapsed = std::min(fadeElapsed + dt, fadeDuration);
        const float t = fadeElapsed / fadeDuration;
        color = LerpColor(fadeFrom, fadeTo, t);
        color2 = LerpColor(fadeFrom2, fadeTo2, t);
        if (fadeElapsed >= fadeDuration) {
            fadeDuration = 0.0f;
            if ((fadeTo >> 24) == 0 && (fadeTo2 >> 24) == 0) {
                SetBusy(true);
            }
        }
        dirty = true;
    }
    cInterfaceObject::Update(dt, modelDt);
}

void cText::SetBillboard(bool value) {
    model->SetBillboard(value);
}

float cText::Width(int code) const {
    return font ? font->widths[code] : 1.0f;
}

cText::Step cText::Decode(int at, const Pen& pen) const {
    const int length = textLength;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.GetText());
    if (at >= length) {
        return {STEP_END, 0, 0};
    }
    const uint8_t byte = bytes[at];
    if (byte == '\n') {
        return {STEP_LINEFEED, 0, 1};
    }
    if (byte == 0xFF) {
        // A form cut short by the end of the text ends it; a code outside the table is code 0.
        if (at + 2 >= length) {
            return {STEP_END, 0, 0};
        }
        const int code = (int(bytes[at + 1]) - 129) * 128 + int(bytes[at + 2]);
        return {STEP_GLYPH, code >= 0 && code < cFont::CODES ? code : 0, 3};
    }
    if (byte != '#') {
        return {STEP_GLYPH, byte, 1};
    }
    if (at + 1 >= length) {
        return {STEP_END, 0, 0};
    }
    const uint8_t selector = bytes[at + 1];
    if (std::strchr("+-CcOo", selector) == nullptr || selector == 0) {
        return {STEP_GLYPH, selector, 2};  // '#' before any other byte draws that byte
    }
    if (at + 2 >= length) {
        return {STEP_END, 0, 0};
    }
    // A transparency escape on a transparent colour is no escape: the selector is drawn.
    if ((selector == 'O' && (pen.top >> 24) == 0) || (selector == 'o' && (pen.bottom >> 24) == 0)) {
        return {STEP_GLYPH, selector, 2};
    }
    return {STEP_ESCAPE, 0, 3};
}

void cText::ApplyEscape(int at, Pen& pen) const {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.GetText());
    const uint8_t selector = bytes[at + 1];
    const uint8_t argument = bytes[at + 2];
    switch (selector) {
        case '+':
        case '-':
            if (argument >= '0' && argument <= '9') {
                const float d = float(argument - '0') * (selector == '+' ? 1.0f : -1.0f);
                pen.glyphWidth += d;
                pen.glyphHeight += d;
                pen.y0 -= d * 0.5f;
            }
            break;
        case 'C':
        case 'c': {
            const int64_t rgb = LetterColor(argument, selector == 'C' ? color : color2);
            uint32_t& target = selector == 'C' ? pen.top : pen.bottom;
            if (rgb >= 0) {
                target = (target & 0xFF000000u) | uint32_t(rgb);
            }
            break;
        }
        default: {  // 'O', 'o'
            const int alpha = LetterAlpha(argument, selector == 'O' ? color : color2);
            uint32_t& target = selector == 'O' ? pen.top : pen.bottom;
            if (alpha >= 0) {
                target = (target & 0xFFFFFFu) | (uint32_t(alpha) << 24);
            }
            break;
        }
    }
}

int cText::MeasureLine(int start, float penGlyphWidth, float* lineWidth) const {
    const int length = textLength;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.GetText());
    // Proportional widths from the font (a missing font's are all 1.0), else one advance for all.
    static const cFont noFont;
    const float* widths = proportional ? (font ? font->widths : noFont.widths) : nullptr;
    const float fixedAdvance = penGlyphWidth * (spacing + 1.0f);
    float measured = 0.0f;
    float breakWidth = 0.0f;
    int breakAt = -1;
    int at = start;
    while (at < length && bytes[at] != '\n') {
        if (measured > width && breakAt >= 0) {
            break;
        }
        if (bytes[at] == '#') {
            at += 3;  // escapes count nothing
            continue;
        }
        // Without a branch: spaces come at no pattern a predictor could learn.
        const bool space = bytes[at] == ' ';
        breakWidth = space ? measured : breakWidth;
        breakAt = space ? at : breakAt;
        int code = bytes[at];
        int taken = 1;
        if (code == 0xFF) {
            if (at + 2 >= length) {
                break;
            }
            code = (int(bytes[at + 1]) - 129) * 128 + int(bytes[at + 2]);
            code = code >= 0 && code < cFont::CODES ? code : 0;
            taken = 3;
        }
        measured += widths ? penGlyphWidth * (widths[code] + spacing) : fixedAdvance;
        at += taken;
    }
    at = std::min(at, length);
    if (measured > width && breakAt >= 0) {
        *lineWidth = breakWidth;
        return breakAt;
    }
    *lineWidth = measured;
    return at;
}

void cText::RowEdges(const Pen& pen, int line, float* top, float* bottom, float* extent) const {
    const float e = pen.glyphHeight;
    const float s = lineSpacing * float(line) * e;
    if (screenSpace) {
        *top = pen.y0 + float(line) * e + s;
        *bottom = pen.y0 + float(line + 1) * e + s;
    } else {
        *top = pen.y0 - float(line) * e + s;
        *bottom = pen.y0 - float(line + 1) * e + s;
    }
    *extent = pen.y0 + float(line + 1) * e + s;
}

void cText::Rebuild() {
    textWidth = textHeight = 0.0f;
    int glyphs = 0;
    textLength = text.GetLength();
    if (font) {
        const int length = textLength;
        const int reserve = std::min(length, MAX_GLYPHS);
        model->SetVertexFormat(GLYPH_VERTEX_FORMAT);
        model->ReserveGroups(1);
        if (model->GetVertexBytesCapacity() < reserve * 4 * model->GetStride()) {
            model->SetVertexCount(reserve * 4);
        }
        if (model->GetIndexBytesCapacity(0) < reserve * 6 * model->GetIndexSize()) {
            model->SetIndexCount(0, reserve * 6);
        }
        auto* vertices = reinterpret_cast<GlyphVertex*>(model->GetVertexData());
        auto* indices = reinterpret_cast<uint16_t*>(model->GetIndexData(0));
        Pen pen{glyphWidth, glyphHeight, offset[1], color, color2};
        const float ox = offset[0];
        const float oz = offset[2];
        const auto* textBytes = reinterpret_cast<const uint8_t*>(text.GetText());
        // Copies the loop can keep in registers: the vertex stores could otherwise alias them.
        const float* widths = font->widths;
        const bool isProportional = proportional;
        const float advance = spacing + 1.0f;
        float maxWidth = 0.0f, maxHeight = 0.0f;
        int line = 0;
        int at = 0;
        bool cut = false;
        bool ended = false;
        while (!ended && !cut) {
            float lineWidth = 0.0f;
            const int lineEnd = MeasureLine(at, pen.glyphWidth, &lineWidth);
            float g = 0.0f;
            if (alignment == ALIGN_CENTER) {
                g += (width - lineWidth) * 0.5f;
            } else if (alignment == ALIGN_RIGHT) {
                g += width - lineWidth;
            }
            // The row's edges change only with the line and with size escapes.
            float top = 0.0f, bottom = 0.0f, extent = 0.0f;
            RowEdges(pen, line, &top, &bottom, &extent);
            while (at < lineEnd) {
                // Most bytes are plain glyphs: only the three that start something else are decoded.
                const uint8_t byte = textBytes[at];
                const Step step =
                    byte != '#' && byte != 0xFF && byte != '\n' ? Step{STEP_GLYPH, byte, 1} : Decode(at, pen);
                if (step.kind == STEP_END) {
                    ended = true;
                    break;
                }
                if (step.kind == STEP_ESCAPE) {
                    ApplyEscape(at, pen);
                    RowEdges(pen, line, &top, &bottom, &extent);
                    at += step.bytes;
                    continue;
                }
                if (step.kind == STEP_LINEFEED) {
                    break;
                }
                if (glyphs == MAX_GLYPHS) {
                    LogMessage("Text cut at 16384 glyphs.", LOG_REFUSED, GetName(), type);
                    cut = true;
                    break;
                }
                const float f = pen.glyphWidth;
                const float w = widths[step.code];
                if (isProportional) {
                    g -= f * 0.5f * (1.0f - w);
                }
                const unsigned code = unsigned(step.code);
                const float cu = float(code % 16) * GLYPH_CELL;
                const float cv = float(code / 16) * GLYPH_CELL;
                GlyphVertex* v = vertices + glyphs * 4;
                v[0] = {g + ox, top, oz, pen.top, cu, cv};
                v[1] = {g + ox + f, top, oz, pen.top, cu + GLYPH_CELL, cv};
                v[2] = {g + ox, bottom, oz, pen.bottom, cu, cv + GLYPH_CELL};
                v[3] = {g + ox + f, bottom, oz, pen.bottom, cu + GLYPH_CELL, cv + GLYPH_CELL};
                maxWidth = std::max(maxWidth, g + f + ox);
                maxHeight = std::max(maxHeight, extent);
                WriteGlyphIndices(indices + glyphs * 6, glyphs);
                ++glyphs;
                g += isProportional ? f * (advance - (1.0f - w) * 0.5f) : f * advance;
                at += step.bytes;
            }
            at = std::max(at, lineEnd);
            // A line ends at the text's end, a line feed or the space it wraps at; anything else
            // is a three-byte form cut short, which ends the text.
            const char* bytes = text.GetText();
            if (at >= length || (bytes[at] != '\n' && bytes[at] != ' ')) {
                break;
            }
            // The line feed, or the space the line wrapped at, is dropped.
            ++at;
            ++line;
        }
        textWidth = maxWidth;
        textHeight = maxHeight;
        model->SetUsedVertexCount(glyphs * 4, false);
        model->SetUsedIndexCount(0, glyphs * 6, false);
    }
    cInterfaceObject::Rebuild();
}
