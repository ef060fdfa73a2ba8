// cConsoleView: the three commands, the glyph storage and the rows written every frame.
#include "gui/cConsoleView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cInterpreter.h"
#include "gui/GlyphQuad.h"
#include "platform/Clock.h"
#include "render/cModel.h"
#include "render/cResourceManager.h"

namespace {

constexpr int LOG_ROWS_OPEN = cConsoleView::OPEN_ROWS - 1;

// Appends a piece to a row, cut at the row's length limit.
void Append(char* row, int& length, const char* piece, int pieceLength) {
    const int taken = std::min(pieceLength, cConsoleView::ROW_CHARS - length);
    if (taken > 0) {
        std::memcpy(row + length, piece, static_cast<size_t>(taken));
        length += taken;
    }
}

void Append(char* row, int& length, const cString& piece) {
    Append(row, length, piece.GetText(), piece.GetLength());
}

}  // namespace

cConsoleView::cConsoleView()
    : model(nullptr), console(nullptr), lineCount(CLOSED_ROWS), glyphWidth(16.0f), glyphHeight(24.0f),
      blinkTimer(0.0f), blinkDelay(0.5f), color(0x00808080u), color2(0xFFFFFFFFu), glyphCount(0), rowText{} {
    type = "CONSOLEVIEW";
    className = "ConsoleView";
    SetName("ConsoleView");
    SetKey(KEY);
    SetVisible(false);
    SetHitTransparent(true);
}

cConsoleView::~cConsoleView() {}

void cConsoleView::RegisterCommands() {
    if (!gInterpreter || gInterpreter->HasModuleCommands(type)) {
        return;
    }
    gInterpreter->AddCommand(this, CMD_FONTSIZE, "fontsize 16 24");
    gInterpreter->AddCommand(this, CMD_COLORS, "colors 00808080 FFFFFFFF");
    gInterpreter->AddCommand(this, CMD_BLINKDELAY, "blinkdelay 0.5");
}

void cConsoleView::CreateModels() {
    RegisterCommands();
    if (model) {
        return;  // one glyph model for the view's life
    }
    model = NEW cModel();
    model->ReserveGroups(1);
    model->SetAllMaterials(cString("SYSTEM/blendedgui"));
    if (gResourceManager) {
        if (cTexture* texture = gResourceManager->FindTexture(cString("fonts/system"), true)) {
            model->SetAllTextures(texture);
        }
    }
    AddModel(model);
    dirty = true;
}

void cConsoleView::Rebuild() {
    if (model) {
        // Same sizes every time: the storage is made by the first call only.
        model->SetVertexFormat(GLYPH_VERTEX_FORMAT);
        model->SetVertexCount(4 * MAX_QUADS);
        model->SetIndexCount(0, 6 * MAX_QUADS);
    }
    cInterfaceObject::Rebuild();
}

void cConsoleView::ExecuteCommand(cCommand* command) {
    auto argument = [command](int i) -> const cArgument* {
        return i < command->GetArgumentCount() ? command->GetArgument(i) : nullptr;
    };
    const cArgument* a0 = argument(0);
    const cArgument* a1 = argument(1);
    switch (command->GetId()) {
        case CMD_FONTSIZE:
            if (a0 && a1) {
                glyphWidth = a0->GetFloat();
                glyphHeight = a1->GetFloat();
            }
            break;
        case CMD_COLORS:
            if (a0 && a1) {
                color = static_cast<uint32_t>(a0->GetInt());
                color2 = static_cast<uint32_t>(a1->GetInt());
            }
            break;
        case CMD_BLINKDELAY:
            if (a0) {
                blinkDelay = std::max(a0->GetFloat(), MIN_BLINK);
            }
            break;
        default:
            break;
    }
    dirty = true;
}

int cConsoleView::ComposeRow(int r, bool open) {
    int length = 0;
    if (open && r == LOG_ROWS_OPEN) {
        // The prompt: the current module's name and type, then the typed line and the cursor.
        const cString none;  // holds no buffer
        const cModule* current = gInterpreter ? gInterpreter->GetCurrentModule() : nullptr;
        Append(rowText, length, current ? current->GetName() : none);
        Append(rowText, length, "[", 1);
        Append(rowText, length, current ? current->GetType() : none);
        Append(rowText, length, "]>", 2);
        Append(rowText, length, console->GetInput());
        if (blinkTimer < blinkDelay * 0.5f) {
            Append(rowText, length, "_", 1);
        }
    } else {
        // Copied under the ring's lock: the job thread may be logging into this very entry.
        cConsoleLine& entry = entries[r];
        const int distance = (open ? LOG_ROWS_OPEN : CLOSED_ROWS) - r;
        if (console->GetLine(distance, entry)) {
            length = cConsole::FormatLine(entry.level, entry.text, entry.moduleName, entry.moduleType,
                                          rowText, ROW_CHARS);
        }
    }
    rowText[length] = 0;
    return length;
}

void cConsoleView::WriteRow(int r, int length) {
    auto* vertices = reinterpret_cast<GlyphVertex*>(model->GetVertexData()) + 4 * glyphCount;
    auto* indices = reinterpret_cast<uint16_t*>(model->GetIndexData(0)) + 6 * glyphCount;
    const float top = static_cast<float>(r) * glyphHeight;
    const float bottom = top + glyphHeight;
    const float advance = glyphWidth * ADVANCE;
    for (int i = 0; i < length; ++i) {
        const unsigned c = static_cast<uint8_t>(rowText[i]);
        const float left = static_cast<float>(i) * advance;
        WriteGlyphQuad(vertices + 4 * i, left, left + glyphWidth, top, bottom, 0.0f, color, color2, c);
        WriteGlyphIndices(indices + 6 * i, glyphCount + i);
    }
    glyphCount += length;
}

void cConsoleView::Update(float dt, float modelDt) {
    // While a headless run holds its test timing (a load) the cursor keeps its phase, so that a
    // capture shows the same cursor however many frames the load took.
    if (!plat::IsTestTimingHeld()) {
        blinkTimer += dt;
    }
    if (!std::isfinite(blinkTimer)) {
        blinkTimer = 0.0f;
    } else if (blinkTimer > blinkDelay) {
        // What subtracting the period until the timer is within it gives, in one step whatever dt is.
        blinkTimer = std::fmod(blinkTimer, blinkDelay);
        if (blinkTimer == 0.0f) {
            blinkTimer = blinkDelay;
        }
    }
    glyphCount = 0;
    const bool hasStorage = model && model->GetVertexFormat() == GLYPH_VERTEX_FORMAT &&
                            model->GetVertexBytesCapacity() >= 4 * MAX_QUADS * model->GetStride() &&
                            model->GetIndexBytesCapacity(0) >= 6 * MAX_QUADS * model->GetIndexSize();
    if (console && hasStorage) {
        const bool open = console->IsOpen();
        lineCount = open ? OPEN_ROWS : CLOSED_ROWS;
        SetVisible(open);
        for (int r = 0; r < lineCount; ++r) {
            const int length = ComposeRow(r, open);
            // A row that would reach the storage's last quad is skipped; later, shorter rows may fit.
            if (length > 0 && glyphCount + length < MAX_QUADS) {
                WriteRow(r, length);
            }
        }
    }
    if (model) {
        model->ReserveGroups(1);
        model->SetUsedVertexCount(4 * glyphCount, false);
        model->SetUsedIndexCount(0, 6 * glyphCount, false);
    }
    cInterfaceObject::Update(dt, modelDt);
}
