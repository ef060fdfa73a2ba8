// Text: the text widget's layout of a screen of text (50 wrapped lines of about 100 characters,
// proportional widths, a few colour escapes) and the console view's frame with the console open and
// 16 long rows, each against a plain loop writing the same number of 24-byte quads and their indices
// into reserved storage with a fixed advance (no measuring, no escapes, no formatting).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "RunTimes.h"
#include "engine/cConsole.h"
#include "gui/GlyphQuad.h"
#include "gui/cConsoleView.h"
#include "gui/cFont.h"
#include "gui/cText.h"
#include "render/cModel.h"

namespace {

constexpr int TEXT_LINES = 50;
constexpr int LINE_CHARS = 100;
constexpr int CONSOLE_ROW_CHARS = 120;  // 16 rows of these and the prompt stay below the glyph limit

// The peer: quads for a run of bytes, row after row, at a fixed advance.
struct PlainQuads {
    std::vector<GlyphVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<std::string> rows;
    int glyphs = 0;

    void Reserve(int quads) {
        vertices.resize(4 * size_t(quads));
        indices.resize(6 * size_t(quads));
    }
    void Build(float advance, float w, float h) {
        int k = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            const float top = float(r) * h;
            const std::string& row = rows[r];
            for (size_t i = 0; i < row.size(); ++i) {
                const int c = uint8_t(row[i]);
                const float cu = float(c % 16) * 0.0625f;
                const float cv = float(c / 16) * 0.0625f;
                const float x = float(i) * advance;
                GlyphVertex* v = &vertices[4 * size_t(k)];
                v[0] = {x, top, 0.0f, 0xFFFFFFFFu, cu, cv};
                v[1] = {x + w, top, 0.0f, 0xFFFFFFFFu, cu + 0.0625f, cv};
                v[2] = {x, top + h, 0.0f, 0xFF808080u, cu, cv + 0.0625f};
                v[3] = {x + w, top + h, 0.0f, 0xFF808080u, cu + 0.0625f, cv + 0.0625f};
                WriteGlyphIndices(&indices[6 * size_t(k)], k);
                ++k;
            }
        }
        glyphs = k;
    }
};

cFont gFont;
cText* gText = nullptr;
PlainQuads gTextPeer;
cConsole* gConsoleLog = nullptr;
cConsoleView* gView = nullptr;
PlainQuads gViewPeer;

// Words of 2 to 9 letters with a colour escape now and then; lines of about LINE_CHARS characters
// once wrapped at the widget width.
std::string ScreenOfText() {
    std::string text;
    uint32_t seed = 12345;
    int words = 0;
    while (text.size() < size_t(TEXT_LINES * LINE_CHARS)) {
        seed = seed * 69069u + 1u;
        const int letters = 2 + int((seed >> 16) % 8);
        for (int i = 0; i < letters; ++i) {
            seed = seed * 69069u + 1u;
            text += char('a' + (seed >> 16) % 26);
        }
        if (++words % 40 == 0) {
            text += words % 80 == 0 ? "#C0" : "#Cr";
        }
        text += ' ';
    }
    return text;
}

void SetupText() {
    for (int c = 0; c < 256; ++c) {
        gFont.widths[c] = 0.4f + float(c % 7) * 0.08f;  // 0.4 to 0.88 of a cell
    }
    gText = NEW cText();
    gText->SetFont(&gFont);
    const std::string text = ScreenOfText();
    gText->SetText(cString(text.c_str(), int(text.size())));
    // The average advance times the line length: about LINE_CHARS characters a line.
    float advance = 0.0f;
    for (char c : text) {
        advance += 16.0f * (gFont.widths[uint8_t(c)] + 0.125f);
    }
    gText->SetSize(advance / float(text.size()) * float(LINE_CHARS), 2000.0f);
    gText->SetStyle(cText::ALIGN_LEFT, 0xFFFFFFFFu, 16.0f, 24.0f, 0.125f, 0xFF808080u, 0.0f);
    gText->Rebuild();

    // The peer draws the same glyphs: the text without its escapes, in lines as long.
    const int lines = int(gText->GetTextHeight() / 24.0f + 0.5f);
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '#') {
            i += 2;
        } else if (text[i] != ' ') {
            plain += text[i];
        }
    }
    const int glyphs = gText->GetGlyphModel()->GetVertexCount() / 4;
    const size_t perLine = (size_t(glyphs) + size_t(lines) - 1) / size_t(lines);
    std::string all = plain;
    all.resize(size_t(glyphs), 'x');
    for (size_t at = 0; at < all.size(); at += perLine) {
        gTextPeer.rows.push_back(all.substr(at, perLine));
    }
    gTextPeer.Reserve(int(text.size()));
    gTextPeer.Build(18.0f, 16.0f, 24.0f);
    std::printf("text: %d wrapped lines, %d glyphs, %d bytes\n", lines, glyphs, int(text.size()));
}

void SetupConsoleView() {
    gConsoleLog = NEW cConsole();
    gConsoleLog->Init();
    for (int r = 0; r < 16; ++r) {
        const std::string text(CONSOLE_ROW_CHARS - 24, char('a' + r));
        gConsoleLog->AddLine(r % 5, cString(text.c_str()), cString("Loader"), cString("JOB"));
    }
    gConsoleLog->SetOpen(true);
    for (char c : std::string("echo timing")) {
        gConsoleLog->OnChar(c);
    }
    gView = NEW cConsoleView();
    gView->CreateModels();
    gView->SetConsole(gConsoleLog);
    gView->Rebuild();
    gView->Update(0.016f, 0.016f);

    cConsoleLine line;
    for (int distance = 16; distance >= 1; --distance) {
        gConsoleLog->GetLine(distance, line);
        gViewPeer.rows.push_back(
            cConsole::FormatLine(line.level, line.text, line.moduleName, line.moduleType).GetText());
    }
    gViewPeer.rows.push_back("[]>echo timing_");
    gViewPeer.Reserve(cConsoleView::MAX_QUADS);
    gViewPeer.Build(16.0f * 0.7f, 16.0f, 24.0f);
    std::printf("console view: %d glyphs, peer %d\n", gView->GetGlyphCount(), gViewPeer.glyphs);
}

void BM_TextRebuild(benchmark::State& state) {
    for (auto _ : state) {
        gText->Rebuild();
        benchmark::DoNotOptimize(gText->GetGlyphModel()->GetVertexData());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TextRebuild);

void BM_TextPlainLoop(benchmark::State& state) {
    for (auto _ : state) {
        gTextPeer.Build(18.0f, 16.0f, 24.0f);
        benchmark::DoNotOptimize(gTextPeer.vertices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TextPlainLoop);

void BM_ConsoleViewUpdate(benchmark::State& state) {
    for (auto _ : state) {
        gView->Update(0.016f, 0.016f);
        benchmark::DoNotOptimize(gView->GetGlyphModel()->GetVertexData());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConsoleViewUpdate);

void BM_ConsolePlainLoop(benchmark::State& state) {
    for (auto _ : state) {
        gViewPeer.Build(16.0f * 0.7f, 16.0f, 24.0f);
        benchmark::DoNotOptimize(gViewPeer.vertices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConsolePlainLoop);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = RunTimes::WithRepetitions(argc, argv, 9);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    SetupText();
    SetupConsoleView();
    if (gView->GetGlyphCount() != gViewPeer.glyphs) {
        std::printf("the console view and its peer draw different glyph counts: no timing\n");
        return 1;
    }
    RunTimes times(RunTimes::CPU_TIME);
    benchmark::RunSpecifiedBenchmarks(&times);
    times.PrintRatio("text layout / plain loop", "BM_TextRebuild", "BM_TextPlainLoop", 1.5);
    times.PrintRatio("console view frame / plain loop", "BM_ConsoleViewUpdate", "BM_ConsolePlainLoop", 1.25);
    benchmark::Shutdown();
    delete gView;
    delete gText;
    delete gConsoleLog;
    return 0;
}
