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

// What a byte starts for the layout loops: a one-byte glyph, a space (a glyph and a break point),
// or a step they leave to the slow path: an escape ('#'), a three-byte form (0xFF), a line feed or
// the zero byte that ends every text.
enum ByteKind : uint8_t { BYTE_GLYPH = 0, BYTE_SPACE = 1, BYTE_STEP = 2 };

struct ByteKinds {
    uint8_t kind[256];
    constexpr ByteKinds() : kind{} {
        kind[uint8_t(' ')] = BYTE_SPACE;
        kind[uint8_t('#')] = kind[0xFF] = kind[uint8_t('\n')] = kind[0] = BYTE_STEP;
    }
};
constexpr ByteKinds BYTE_KINDS;

// What the glyph quads of a run share: where they go, the font's widths, the pen's size and
// colours and the row's edges. The glyph loop takes it by value so that no vertex store can alias it.
struct GlyphStyle {
    GlyphVertex* vertices;
    const float* widths;
    float f;        // the pen's glyph width
    float advance;  // 1 + spacing, in glyph widths
    float ox, oz;   // origin of the quads
    float top, bottom;
    uint32_t topColor, bottomColor;
};

// The quad of glyph k at pen x g, which then advances; maxWidth takes its right edge.
template <bool PROPORTIONAL>
__attribute__((always_inline)) inline void PutGlyph(const GlyphStyle& s, int k, unsigned code, float& g,
                                                    float& maxWidth) {
    const float f = s.f;
    const float w = s.widths[code];
    // The glyph sits half its unused width left of the pen; the pen then moves by the glyph's own
    // advance, one addition, so that glyph after glyph waits on a single sum.
    const float left = PROPORTIONAL ? g - f * 0.5f * (1.0f - w) + s.ox : g + s.ox;
    WriteGlyphQuad(s.vertices + k * 4, left, left + f, s.top, s.bottom, s.oz, s.topColor, s.bottomColor,
                   code);
    maxWidth = std::max(maxWidth, left + f);
    g += PROPORTIONAL ? f * (s.advance - (1.0f - w)) : f * s.advance;
}

// The font-texture cell of each one-byte code: its left and top texture coordinates.
struct CellOrigins {
    float uv[256][2];
    constexpr CellOrigins() : uv{} {
        for (int c = 0; c < 256; ++c) {
            uv[c][0] = float(c % 16) * GLYPH_CELL;
            uv[c][1] = float(c / 16) * GLYPH_CELL;
        }
    }
};
constexpr CellOrigins CELL_ORIGINS;

// Places the one-byte glyphs from at up to stop or the first byte that starts a step; returns
// where it stopped. Out of line and free of calls, so that the loop's values stay in registers:
// the cells come from a table. The quads' indices are written apart (they depend on nothing but
// the quad's number).
template <bool PROPORTIONAL>
__attribute__((noinline)) int PlaceGlyphs(const GlyphStyle s, const uint8_t* bytes, int at, int stop,
                                          int& glyphs, float& penX, float& maxWidth) {
    int k = glyphs;
    float g = penX;
    float right = maxWidth;
    const float f = s.f;
    while (at < stop && BYTE_KINDS.kind[bytes[at]] != BYTE_STEP) {
        const unsigned code = bytes[at];
        const float w = s.widths[code];
        const float left = PROPORTIONAL ? g - f * 0.5f * (1.0f - w) + s.ox : g + s.ox;
        const float cu = CELL_ORIGINS.uv[code][0];
        const float cv = CELL_ORIGINS.uv[code][1];
        GlyphVertex* v = s.vertices + k * 4;
        v[0] = {left, s.top, s.oz, s.topColor, cu, cv};
        v[1] = {left + f, s.top, s.oz, s.topColor, cu + GLYPH_CELL, cv};
        v[2] = {left, s.bottom, s.oz, s.bottomColor, cu, cv + GLYPH_CELL};
        v[3] = {left + f, s.bottom, s.oz, s.bottomColor, cu + GLYPH_CELL, cv + GLYPH_CELL};
        right = std::max(right, left + f);
        g += PROPORTIONAL ? f * (s.advance - (1.0f - w)) : f * s.advance;
        ++k;
        ++at;
    }
    glyphs = k;
    penX = g;
    maxWidth = right;
    return at;
}

}  // namespace

cText::cText()
    : font(nullptr), glyphWidth(16.0f), glyphHeight(24.0f), spacing(0.125f), lineSpacing(0.0f),
      color(0xFFFFFFFFu), color2(0xFFFFFFFFu), alignment(ALIGN_LEFT), proportional(true), model(nullptr),
      textLength(0), offset{0.0f, 0.0f, 0.0f}, fadeElapsed(0.0f), fadeDuration(0.0f), fadeFrom(0),
      fadeFrom2(0), fadeTo(0), fadeTo2(0), textWidth(0.0f), textHeight(0.0f), widestLine(0.0f), lineCount(0),
      indexedStorage(nullptr), indexedGlyphs(0), outlineAlpha(0), outlineReach(0.0f), outline(nullptr) {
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

void cText::SetGlyphSize(float newGlyphWidth, float newGlyphHeight) {
    if (glyphWidth != newGlyphWidth || glyphHeight != newGlyphHeight) {
        glyphWidth = newGlyphWidth;
        glyphHeight = newGlyphHeight;
        dirty = true;
    }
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
        const uint32_t before = color;
        const uint32_t before2 = color2;
        color = LerpColor(fadeFrom, fadeTo, t);
        color2 = LerpColor(fadeFrom2, fadeTo2, t);
        if (fadeElapsed >= fadeDuration) {
            fadeDuration = 0.0f;
            if ((fadeTo >> 24) == 0 && (fadeTo2 >> 24) == 0) {
                SetBusy(true);
            }
        }
        // A step that changes no colour (a fade asked for anew every frame settles) lays nothing out.
        if (color != before || color2 != before2) {
            dirty = true;
        }
    }
    cInterfaceObject::Update(dt, modelDt);
}

void cText::SetBillboard(bool value) {
    model->SetBillboard(value);
    if (outline) {
        outline->SetBillboard(value);
    }
}

void cText::SetOutline(uint32_t alpha, float reach) {
    alpha = std::min(alpha, 255u);
    if (alpha == outlineAlpha && reach == outlineReach) {
        return;
    }
    outlineAlpha = alpha;
    outlineReach = reach;
    if (alpha != 0 && !outline) {
        // Drawn before the glyphs: the models draw in their list's order. Adding a model marks a
        // body saveable; a text its owner keeps out of the saved world stays out.
        const bool wasSaveable = IsSaveable();
        outline = NEW cModel();
        outline->SetBillboard(model->IsBillboard());
        RemoveModel(model);
        AddModel(outline);
        AddModel(model);
        if (!wasSaveable) {
            ClearSaveable();
        }
    }
    dirty = true;
}

void cText::LayOutOutline(int glyphs) {
    if (!outline) {
        return;
    }
    if (outlineAlpha == 0 || glyphs > OUTLINED_GLYPHS) {
        glyphs = 0;
    }
    const int quads = glyphs * OUTLINE_COPIES;
    outline->SetVertexFormat(GLYPH_VERTEX_FORMAT);
    outline->ReserveGroups(1);
    // The glyphs' picture and way of blending, which their owners may set after the font. A world
    // draws a material's models in the order they took it: the glyphs take theirs again after the
    // outline.
    cMaterial* material = model->GetMaterial(0);
    if (outline->GetMaterial(0) != material) {
        outline->SetMaterial(0, material);
        model->SetMaterial(0, material);
    }
    if (outline->GetTexture(0, 0) != model->GetTexture(0, 0)) {
        outline->SetTexture(0, model->GetTexture(0, 0), 0);
    }
    if (outline->GetVertexBytesCapacity() < quads * 4 * outline->GetStride()) {
        outline->SetVertexCount(quads * 4);
    }
    if (outline->GetIndexBytesCapacity(0) < quads * 6 * outline->GetIndexSize()) {
        outline->SetIndexCount(0, quads * 6);
    }
    const auto* from = reinterpret_cast<const GlyphVertex*>(model->GetVertexData());
    auto* to = reinterpret_cast<GlyphVertex*>(outline->GetVertexData());
    auto* indices = reinterpret_cast<uint16_t*>(outline->GetIndexData(0));
    const float d = outlineReach * glyphHeight;
    const float diagonal = d * 0.7071f;
    const float shifts[OUTLINE_COPIES][2] = {{-d, 0.0f},
                                             {d, 0.0f},
                                             {0.0f, -d},
                                             {0.0f, d},
                                             {-diagonal, -diagonal},
                                             {diagonal, -diagonal},
                                             {-diagonal, diagonal},
                                             {diagonal, diagonal}};
    int k = 0;
    for (const auto& shift : shifts) {
        for (int g = 0; g < glyphs; ++g, ++k) {
            for (int c = 0; c < 4; ++c) {
                GlyphVertex v = from[g * 4 + c];
                v.x += shift[0];
                v.y += shift[1];
                v.color = ((v.color >> 24) * outlineAlpha / 255u) << 24;
                to[k * 4 + c] = v;
            }
            WriteGlyphIndices(indices + k * 6, k);
        }
    }
    outline->SetUsedVertexCount(quads * 4, false);
    outline->SetUsedIndexCount(0, quads * 6, false);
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
    // Proportional widths from the font, else 1.0 for every glyph (a missing font's widths): one
    // advance for all.
    static const cFont noFont;
    const float* widths = proportional && font ? font->widths : noFont.widths;
    const float glyphSpacing = spacing;
    const float limit = width;
    float measured = 0.0f;
    // Every character writes its position and the width before it into one of two slots: a space
    // into slot 1, which so holds the last break point, any other into slot 0. No branch on
    // spaces, which come at no pattern a predictor could learn.
    float slotWidth[2] = {0.0f, 0.0f};
    int slotAt[2] = {-1, -1};
    int at = start;
    for (;;) {
        if (measured > limit && slotAt[BYTE_SPACE] >= 0) {
            break;
        }
        const uint8_t byte = bytes[at];
        const int kind = BYTE_KINDS.kind[byte];
        int code = byte;
        int taken = 1;
        if (kind == BYTE_STEP) {
            if (at >= length || byte == '\n') {
                break;
            }
            if (byte == '#') {
                // Escapes count nothing. An escape takes two bytes after the '#', a '#' before any
                // other byte only that one, as placing takes them: else "##" before a line feed
                // would measure past the line's end and the lines after it would go undrawn.
                const uint8_t selector = at + 1 < length ? bytes[at + 1] : 0;
                at += selector != 0 && std::strchr("+-CcOo", selector) != nullptr ? 3 : 2;
                if (at >= length) {
                    break;
                }
                continue;
            }
            if (at + 2 >= length) {
                break;  // a three-byte form cut short ends the text
            }
            code = (int(bytes[at + 1]) - 129) * 128 + int(bytes[at + 2]);
            code = code >= 0 && code < cFont::CODES ? code : 0;
            taken = 3;
        }
        slotWidth[kind & BYTE_SPACE] = measured;
        slotAt[kind & BYTE_SPACE] = at;
        measured += penGlyphWidth * (widths[code] + glyphSpacing);
        at += taken;
    }
    at = std::min(at, length);
    if (measured > limit && slotAt[BYTE_SPACE] >= 0) {
        *lineWidth = slotWidth[BYTE_SPACE];
        return slotAt[BYTE_SPACE];
    }
    *lineWidth = measured;
    return at;
}

cText::Row cText::RowAt(const Pen& pen, int line) const {
    const float e = pen.glyphHeight;
    const float s = lineSpacing * float(line) * e;
    const float extent = pen.y0 + float(line + 1) * e + s;
    if (screenSpace) {
        return {pen.y0 + float(line) * e + s, extent, extent};
    }
    return {pen.y0 - float(line) * e + s, pen.y0 - float(line + 1) * e + s, extent};
}

void cText::Rebuild() {
    textWidth = textHeight = 0.0f;
    widestLine = 0.0f;
    lineCount = 0;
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
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.GetText());
        Pen pen{glyphWidth, glyphHeight, offset[1], color, color2};
        GlyphStyle style{};
        style.vertices = reinterpret_cast<GlyphVertex*>(model->GetVertexData());
        style.widths = font->widths;
        style.advance = spacing + 1.0f;
        style.ox = offset[0];
        style.oz = offset[2];
        float extent = 0.0f;  // how far down the row reaches
        // The row's edges and the pen's size and colours change only with the line and with escapes.
        const auto takePen = [&](int line) {
            const Row row = RowAt(pen, line);
            style.top = row.top;
            style.bottom = row.bottom;
            extent = row.extent;
            style.f = pen.glyphWidth;
            style.topColor = pen.top;
            style.bottomColor = pen.bottom;
        };
        const auto placeGlyphs = proportional ? PlaceGlyphs<true> : PlaceGlyphs<false>;
        const auto putGlyph = proportional ? PutGlyph<true> : PutGlyph<false>;
        float maxWidth = 0.0f, maxHeight = 0.0f;
        int line = 0;
        int at = 0;
        bool cut = false;
        bool ended = false;
        while (!ended && !cut) {
            float lineWidth = 0.0f;
            const int lineEnd = MeasureLine(at, pen.glyphWidth, &lineWidth);
            widestLine = std::max(widestLine, lineWidth);
            lineCount = line + 1;
            float g = 0.0f;
            if (alignment == ALIGN_CENTER) {
                g += (width - lineWidth) * 0.5f;
            } else if (alignment == ALIGN_RIGHT) {
                g += width - lineWidth;
            }
            takePen(line);
            while (at < lineEnd) {
                // A run of one-byte glyphs, as many as the glyph limit leaves room for, then the
                // step that stopped it.
                const int runStart = at;
                at = placeGlyphs(style, bytes, at, std::min(lineEnd, at + (MAX_GLYPHS - glyphs)), glyphs, g,
                                 maxWidth);
                if (at > runStart) {
                    maxHeight = std::max(maxHeight, extent);
                }
                if (at >= lineEnd) {
                    break;
                }
                Step step{STEP_GLYPH, bytes[at], 1};
                if (BYTE_KINDS.kind[bytes[at]] == BYTE_STEP) {
                    step = Decode(at, pen);
                }
                if (step.kind == STEP_END) {
                    ended = true;
                    break;
                }
                if (step.kind == STEP_LINEFEED) {
                    break;
                }
                if (step.kind == STEP_ESCAPE) {
                    ApplyEscape(at, pen);
                    takePen(line);
                } else if (glyphs == MAX_GLYPHS) {
                    LogMessage("Text cut at 16384 glyphs.", LOG_REFUSED, GetName(), type);
                    cut = true;
                    break;
                } else {
                    putGlyph(style, glyphs, unsigned(step.code), g, maxWidth);
                    maxHeight = std::max(maxHeight, extent);
                    ++glyphs;
                }
                at += step.bytes;
            }
            at = std::max(at, lineEnd);
            // A line ends at the text's end, a line feed or the space it wraps at; anything else
            // is a three-byte form cut short, which ends the text.
            if (at >= length || (bytes[at] != '\n' && bytes[at] != ' ')) {
                break;
            }
            // The line feed, or the space the line wrapped at, is dropped.
            ++at;
            ++line;
        }
        textWidth = maxWidth;
        textHeight = maxHeight;
        // A quad's indices depend only on its number: those the storage holds from an earlier
        // layout stay, and only quads beyond them are given theirs (all again in new storage).
        auto* indices = reinterpret_cast<uint16_t*>(model->GetIndexData(0));
        if (indices != indexedStorage) {
            indexedStorage = indices;
            indexedGlyphs = 0;
        }
        for (int k = indexedGlyphs; k < glyphs; ++k) {
            WriteGlyphIndices(indices + k * 6, k);
        }
        indexedGlyphs = std::max(indexedGlyphs, glyphs);
        model->SetUsedVertexCount(glyphs * 4, false);
        model->SetUsedIndexCount(0, glyphs * 6, false);
    }
    LayOutOutline(font ? glyphs : 0);
    cInterfaceObject::Rebuild();
}
