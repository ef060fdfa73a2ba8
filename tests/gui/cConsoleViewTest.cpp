// Tests of the console view, read back from its glyph model as the rows of text the quads spell:
// row formats, the open and closed console, the blinking cursor, the glyph limit, the row length
// limit, the commands, and the job thread logging while the view draws.
#include "gui/cConsoleView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine/InterpreterFixture.h"
#include "engine/cConsole.h"
#include "platform/Clock.h"
#include "platform/ScopedEnv.h"
#include "render/ManagerFixture.h"
#include "render/cModel.h"
#include "render/cTexture.h"

namespace {

struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

class cConsoleViewTest : public InterpreterFixture {
protected:
    void SetUp() override {
        InterpreterFixture::SetUp();
        console = NEW cConsole();
        console->Init();
        view = NEW cConsoleView();
        view->CreateModels();
        view->SetConsole(console);
        view->Rebuild();
        prompt = NEW cTestModule("Prompt");
        root->AddChild(prompt);
        interpreter->SetCurrentModule(prompt);
    }
    void TearDown() override {
        delete view;
        delete console;
        InterpreterFixture::TearDown();
    }

    const Vertex* Vertices() const {
        return reinterpret_cast<const Vertex*>(view->GetGlyphModel()->GetVertexData());
    }

    // The text each row's quads spell, from their cells and places; checks every quad's shape and
    // indices on the way.
    std::vector<std::string> Rows() {
        cModel* model = view->GetGlyphModel();
        const int quads = model->GetVertexCount() / 4;
        EXPECT_EQ(quads, view->GetGlyphCount());
        EXPECT_EQ(model->GetIndexCount(0), quads * 6);
        const Vertex* v = Vertices();
        const auto* i = reinterpret_cast<const uint16_t*>(model->GetIndexData(0));
        const float w = view->GetGlyphWidth();
        const float h = view->GetGlyphHeight();
        std::vector<std::string> rows(view->GetLineCount());
        for (int q = 0; q < quads; ++q) {
            const Vertex* k = v + 4 * q;
            EXPECT_NEAR(k[1].x - k[0].x, w, 1e-3f);
            EXPECT_FLOAT_EQ(k[2].y - k[0].y, h);
            EXPECT_FLOAT_EQ(k[3].u - k[0].u, 0.0625f);
            EXPECT_FLOAT_EQ(k[3].v - k[0].v, 0.0625f);
            const std::vector<uint16_t> expected{uint16_t(4 * q),     uint16_t(4 * q + 1),
                                                 uint16_t(4 * q + 2), uint16_t(4 * q + 3),
                                                 uint16_t(4 * q + 2), uint16_t(4 * q + 1)};
            EXPECT_EQ(std::vector<uint16_t>(i + 6 * q, i + 6 * q + 6), expected);
            const int row = int(std::lround(k[0].y / h));
            const int column = int(std::lround(k[0].x / (w * 0.7f)));
            const int code = int(std::lround(k[0].u / 0.0625f)) + 16 * int(std::lround(k[0].v / 0.0625f));
            EXPECT_GE(row, 0);
            EXPECT_LT(row, int(rows.size()));
            if (row < 0 || row >= int(rows.size())) {
                continue;
            }
            std::string& text = rows[row];
            EXPECT_EQ(int(text.size()), column) << "row " << row << " has a gap";
            text += char(code);
        }
        return rows;
    }
    void Log(const std::string& text, int level = 0, const char* name = "", const char* type = "") {
        console->AddLine(level, cString(text.c_str()), cString(name), cString(type));
    }
    void Type(const std::string& text) {
        for (char c : text) {
            console->OnChar(c);
        }
    }
    void Frame(float dt = 0.0f) { view->Update(dt, dt); }

    cConsole* console = nullptr;
    cConsoleView* view = nullptr;
    cTestModule* prompt = nullptr;
};

TEST_F(cConsoleViewTest, RowsAreFormattedAsTheConsoleFormatsThem) {
    const struct {
        int level;
        const char* name;
        const char* type;
        const char* text;
        const char* row;
    } cases[] = {
        {4, "Interpreter", "INTERPRETER", "x", "Interpreter[INTERPRETER]: Error: x"},
        {0, "", "", "bare", "bare"},
        {2, "Mod", "", "gone", "Mod: Warning: gone"},
        {3, "", "TYPE", "refused", "[TYPE]: Warning: refused"},
        {1, "A", "B", "plain", "A[B]: plain"},
    };
    for (const auto& c : cases) {
        Log(c.text, c.level, c.name, c.type);
        Frame();
        const std::vector<std::string> rows = Rows();
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[3], c.row);
    }
}

TEST_F(cConsoleViewTest, ClosedShowsTheFourNewestHiddenOpenShowsSixteenAndThePrompt) {
    for (int i = 0; i < 20; ++i) {
        Log("line" + std::to_string(i));
    }
    Frame();
    EXPECT_FALSE(view->IsVisible());
    EXPECT_EQ(view->GetLineCount(), 4);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"line16", "line17", "line18", "line19"}));

    console->SetOpen(true);
    Type("ab");
    Frame();
    EXPECT_TRUE(view->IsVisible());
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[0], "line4");
    EXPECT_EQ(rows[15], "line19");
    EXPECT_EQ(rows[16], "Prompt[TESTMOD]>ab_");

    console->SetOpen(false);
    Frame();
    EXPECT_FALSE(view->IsVisible());
    EXPECT_EQ(Rows().size(), 4u);
}

TEST_F(cConsoleViewTest, AYoungRingLeavesTheOlderRowsEmptyInPlace) {
    Log("only");
    console->SetOpen(true);
    Frame();
    std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 17u);
    for (int r = 0; r < 15; ++r) {
        EXPECT_EQ(rows[r], "") << r;
    }
    EXPECT_EQ(rows[15], "only");

    // A ring without entries draws only the prompt; without a current module it is bare.
    console->Resize(0);
    interpreter->SetCurrentModule(nullptr);
    Frame();
    rows = Rows();
    EXPECT_EQ(rows[15], "");
    EXPECT_EQ(rows[16], "[]>_");
}

TEST_F(cConsoleViewTest, GlyphPlacesCellsAndColours) {
    Log("r0");
    Log("r1");
    Log("abcd");
    Log("z");
    Frame();
    // Row 2, third character 'c': x from 2 * 16 * 0.7, y 48 to 72.
    const Vertex* c = Vertices() + 4 * (2 + 2 + 2);
    EXPECT_FLOAT_EQ(c[0].x, 22.4f);
    EXPECT_FLOAT_EQ(c[1].x, 22.4f + 16.0f);
    EXPECT_FLOAT_EQ(c[0].y, 48.0f);
    EXPECT_FLOAT_EQ(c[2].y, 72.0f);
    EXPECT_FLOAT_EQ(c[0].z, 0.0f);
    EXPECT_FLOAT_EQ(c[0].u, ('c' % 16) * 0.0625f);
    EXPECT_FLOAT_EQ(c[0].v, ('c' / 16) * 0.0625f);
    EXPECT_EQ(c[0].color, 0x00808080u);
    EXPECT_EQ(c[1].color, 0x00808080u);
    EXPECT_EQ(c[2].color, 0xFFFFFFFFu);
    EXPECT_EQ(c[3].color, 0xFFFFFFFFu);

    // A byte above 127 takes its own cell.
    Log("\xE9");
    Frame();
    const Vertex* e = Vertices() + 4 * (2 + 4 + 1);
    EXPECT_FLOAT_EQ(e[0].u, (0xE9 % 16) * 0.0625f);
    EXPECT_FLOAT_EQ(e[0].v, (0xE9 / 16) * 0.0625f);
}

TEST_F(cConsoleViewTest, CursorBlinksInTheFirstHalfOfEachPeriod) {
    console->SetOpen(true);
    const struct {
        float dt;
        bool cursor;
    } steps[] = {{0.1f, true}, {0.2f, false}, {0.15f, false}, {0.1f, true}, {0.5f, true}, {0.3f, false}};
    for (const auto& step : steps) {
        Frame(step.dt);
        EXPECT_EQ(Rows()[16], step.cursor ? "Prompt[TESTMOD]>_" : "Prompt[TESTMOD]>")
            << view->GetBlinkTimer();
        EXPECT_GT(view->GetBlinkTimer(), 0.0f);
        EXPECT_LE(view->GetBlinkTimer(), view->GetBlinkDelay());
    }
    // A frame of a very long time still ends within one period.
    Frame(1.0e9f);
    EXPECT_GE(view->GetBlinkTimer(), 0.0f);
    EXPECT_LE(view->GetBlinkTimer(), view->GetBlinkDelay());
}

// A headless run's frames during a load (test timing held) leave the cursor's phase alone: the
// number of such frames depends on how fast the machine loads.
TEST_F(cConsoleViewTest, HeldTestTimingStopsTheCursorsBlink) {
    ScopedEnv env("QUILLIMET_HEADLESS", "1");
    console->SetOpen(true);
    Frame(0.1f);
    plat::HoldTestTiming(true);
    for (int i = 0; i < 7; ++i) {
        Frame(0.2f);
    }
    plat::HoldTestTiming(false);
    EXPECT_FLOAT_EQ(view->GetBlinkTimer(), 0.1f);
    EXPECT_EQ(Rows()[16], "Prompt[TESTMOD]>_");
    Frame(0.2f);  // the blink goes on once the timing runs again
    EXPECT_EQ(Rows()[16], "Prompt[TESTMOD]>");
}

TEST_F(cConsoleViewTest, ARowThatWouldReachTwoThousandFortyEightGlyphsIsSkipped) {
    for (int i = 0; i < 16; ++i) {
        Log(std::string(130, char('a' + i)));
    }
    console->SetOpen(true);
    // The prompt "Prompt[TESTMOD]>" is 16 characters: with 81 typed and the cursor it is 98.
    Type(std::string(80, 'z'));
    Frame();
    std::vector<std::string> rows = Rows();
    EXPECT_EQ(rows[14], std::string(130, 'o'));
    EXPECT_EQ(rows[15], "");  // 1950 + 130 would make 2080
    EXPECT_EQ(rows[16].size(), 97u);
    EXPECT_EQ(view->GetGlyphCount(), 1950 + 97);

    Type("z");
    Frame();
    rows = Rows();
    EXPECT_EQ(rows[16], "");  // 1950 + 98 = 2048
    EXPECT_EQ(view->GetGlyphCount(), 1950);
}

TEST_F(cConsoleViewTest, RowsShowTheirFirstTwoHundredFiftyNineCharacters) {
    const std::string longText = std::string(250, 'x') + "0123456789abcdef";
    Log(longText, 4, "N", "T");
    console->SetOpen(true);
    Type(std::string(300, 'y'));
    Frame();
    const std::vector<std::string> rows = Rows();
    EXPECT_EQ(rows[15], ("N[T]: Error: " + longText).substr(0, 259));
    EXPECT_EQ(rows[16], ("Prompt[TESTMOD]>" + std::string(300, 'y')).substr(0, 259));
}

TEST_F(cConsoleViewTest, CommandsSetSizesColoursAndBlink) {
    EXPECT_FALSE(view->IsDirty());
    interpreter->ExecuteLine("fontsize 8 12", view);
    EXPECT_FLOAT_EQ(view->GetGlyphWidth(), 8.0f);
    EXPECT_FLOAT_EQ(view->GetGlyphHeight(), 12.0f);
    EXPECT_TRUE(view->IsDirty());
    interpreter->ExecuteLine("colors FF000000 FF00FF00", view);
    interpreter->ExecuteLine("blinkdelay 0.001", view);
    EXPECT_FLOAT_EQ(view->GetBlinkDelay(), 0.01f);
    interpreter->ExecuteLine("blinkdelay 2", view);
    EXPECT_FLOAT_EQ(view->GetBlinkDelay(), 2.0f);

    Log("ab");
    Frame();
    EXPECT_EQ(Rows()[3], "ab");
    const Vertex* b = Vertices() + 4;
    EXPECT_FLOAT_EQ(b[0].x, 8.0f * 0.7f);
    EXPECT_FLOAT_EQ(b[2].y, 4 * 12.0f);
    EXPECT_EQ(b[0].color, 0xFF000000u);
    EXPECT_EQ(b[3].color, 0xFF00FF00u);

    // A template's defaults fill what a line leaves out.
    interpreter->ExecuteLine("fontsize", view);
    EXPECT_FLOAT_EQ(view->GetGlyphWidth(), 16.0f);
    EXPECT_FLOAT_EQ(view->GetGlyphHeight(), 24.0f);

    // A second view registers nothing again.
    log.Clear();
    cConsoleView second;
    second.CreateModels();
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(cConsoleViewTest, StorageIsReservedOnceAndAViewWithoutItDrawsNothing) {
    cModel* model = view->GetGlyphModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetVertexFormat(), 1);
    EXPECT_EQ(model->GetVertexBytesCapacity(), 8192 * 24);
    EXPECT_EQ(model->GetIndexBytesCapacity(0), 12288 * 2);
    EXPECT_EQ(model->GetGroupCount(), 1);
    const uint8_t* vertices = model->GetVertexData();
    for (int i = 0; i < 30; ++i) {
        Log(std::string(200, 'q'));
    }
    console->SetOpen(true);
    Frame(0.1f);
    interpreter->ExecuteLine("fontsize 10 10", view);
    view->Rebuild();
    Frame(0.1f);
    EXPECT_EQ(model->GetVertexData(), vertices);
    EXPECT_EQ(model->GetVertexBytesCapacity(), 8192 * 24);

    // Before storage and without a console nothing is written, and the view stays hidden.
    cConsoleView fresh;
    fresh.CreateModels();
    fresh.SetConsole(console);
    fresh.Update(0.1f, 0.1f);
    EXPECT_EQ(fresh.GetGlyphCount(), 0);
    EXPECT_FALSE(fresh.IsVisible());
    fresh.Rebuild();
    fresh.SetConsole(nullptr);
    fresh.Update(0.1f, 0.1f);
    EXPECT_EQ(fresh.GetGlyphCount(), 0);
    EXPECT_EQ(fresh.GetGlyphModel()->GetVertexCount(), 0);
    EXPECT_FALSE(fresh.IsVisible());
}

// The glyph model draws with the interface's blended material and the font texture, found by the
// name the view asks for whatever the folder's spelling on disk.
using cConsoleViewResources = ManagerFixture;

TEST_F(cConsoleViewResources, TheGlyphModelTakesTheSystemFontTexture) {
    WriteBytes("Data/Textures/Fonts/system.otx", OtxBytes(16, 16, 16, 16, {}));
    Command("CreateMaterial SYSTEM/blendedgui");
    cConsoleView view;
    view.CreateModels();
    cModel* model = view.GetGlyphModel();
    ASSERT_EQ(model->GetGroupCount(), 1);
    cTexture* texture = model->GetTexture(0, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, manager->FindTexture("fonts/system", false));
    EXPECT_EQ(texture->GetContentWidth(), 16);  // the file was read
    EXPECT_STREQ(model->GetMaterialName(0).GetText(), "SYSTEM/blendedgui");
}

// The job thread logs during loads while the main thread draws: every row drawn is a whole line.
using cConsoleViewThreads = cConsoleViewTest;

TEST_F(cConsoleViewThreads, RowsDrawnWhileTheJobThreadLogsAreWholeLines) {
    console->SetOpen(true);
    std::atomic<bool> stop{false};
    std::atomic<int> logged{0};
    std::thread logger([&] {
        for (int i = 0; !stop.load(); ++i) {
            // Lines of one letter and of lengths that make the strings grow and shrink.
            Log(std::string(1 + (i * 37) % 240, char('a' + i % 26)), i % 5, i % 2 ? "Job" : "", "");
            logged.store(i + 1);
        }
    });
    // Frames go on until the ring has turned over a few times under them.
    for (int frame = 0; frame < 300 || (logged.load() < 5000 && frame < 100000); ++frame) {
        Frame(0.016f);
        const std::vector<std::string> rows = Rows();
        for (int r = 0; r < 16; ++r) {
            std::string text = rows[r];
            for (const char* prefix : {"Job: ", "Warning: ", "Error: "}) {
                if (text.rfind(prefix, 0) == 0) {
                    text = text.substr(std::string(prefix).size());
                }
            }
            if (!text.empty()) {
                EXPECT_EQ(text, std::string(text.size(), text[0])) << "row " << r << ": " << rows[r];
            }
        }
    }
    stop.store(true);
    logger.join();
}

}  // namespace
