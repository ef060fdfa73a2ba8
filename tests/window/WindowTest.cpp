// The game as a player meets it: build/quillimet in a real X11 window on Xvfb, with the build's whole
// Data folder, driven by real X events from xdotool, seen through the program's own captures and the
// X server's. Each test starts its own server and program, so the cases run side by side.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "WidgetAuditRules.h"
#include "game/HeadlessProgram.h"
#include "platform/LinkTestHelpers.h"
#include "platform/TempFolder.h"
#include "window/XSession.h"

namespace {

using headless::Picture;
using headless::Program;
using xsession::XServer;

// Where a failed run leaves its captures to look at.
const std::string FAILURES = std::string(QUILLIMET_BUILD_DIR) + "/window-failures";

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WaitForFile(const std::string& path, int timeoutMs = 180000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The mean colour of each cell of a grid over a part of a picture.
std::vector<double> CellMeans(const Picture& picture, int x0, int y0, int width, int height, int columns,
                              int rows) {
    std::vector<double> means;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            double sum[3] = {0, 0, 0};
            int count = 0;
            for (int y = y0 + row * height / rows; y < y0 + (row + 1) * height / rows; ++y) {
                for (int x = x0 + column * width / columns; x < x0 + (column + 1) * width / columns; ++x) {
                    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) {
                        continue;
                    }
                    const uint8_t* p = &picture.rgba[(size_t(y) * size_t(picture.width) + size_t(x)) * 4];
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += p[c];
                    }
                    ++count;
                }
            }
            for (double channel : sum) {
                means.push_back(count > 0 ? channel / count : 0.0);
            }
        }
    }
    return means;
}

// A run of the program in a real window on its own X server, with a user folder of its own.
class WindowRun {
public:
    WindowRun(int screenWidth, int screenHeight) : server(screenWidth, screenHeight) {
        std::filesystem::create_symlink(std::string(QUILLIMET_BUILD_DIR) + "/Data", work.Path() + "/Data");
        ::chmod(runtime.Path().c_str(), 0700);
    }
    void SetConfig(const std::vector<std::string>& lines) {
        WriteBytes(UserFolder() + "/config.osc", headless::CrLf(lines));
    }
    std::string UserFolder() const { return user.Path() + "/TrevinorGames/Quillimet"; }
    std::string WorkPath(const std::string& name) const { return work.Path() + "/" + name; }

    // Starts the program; extra holds more VAR=value settings.
    void Start(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> environment{"DISPLAY=" + server.Display(),
                                             "SDL_VIDEODRIVER=x11",
                                             "SDL_AUDIODRIVER=dummy",
                                             "LIBGL_ALWAYS_SOFTWARE=1",
                                             "GALLIUM_DRIVER=llvmpipe",
                                             "QUILLIMET_LOG_STDERR=1",
                                             "QUILLIMET_HEADLESS=",
                                             "XDG_DATA_HOME=" + user.Path(),
                                             "QUILLIMET_RUNTIME_DIR=" + runtime.Path()};
        environment.insert(environment.end(), extra.begin(), extra.end());
        program = std::make_unique<Program>(work.Path(), environment);
    }
    // Keeps a capture for a look after a failure.
    void Keep(const std::string& path, const std::string& name) const {
        std::filesystem::create_directories(FAILURES);
        std::error_code ignored;
        std::filesystem::copy_file(path, FAILURES + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    }

    // Script lines as the level editor sends them (the rig listens on the editor's socket once the
    // game is up, so the game starts as a player's does); each runs between two frames. Returns the
    // log lines the commands wrote, up to the echo that ends them.
    std::vector<std::string> Command(const std::vector<std::string>& lines) {
        if (!editor) {
            // Only once the start-up is done: a game that finds the editor at its start keeps its
            // menus hidden for it.
            if (!program->WaitForText("the game starts with its intro and menus", 240000)) {
                ADD_FAILURE() << "the game did not start";
                return {};
            }
            editor = std::make_unique<TestEditor>(runtime.Path() + "/editor.sock");
            if (!editor->IsListening() || !editor->Accept()) {
                ADD_FAILURE() << "the game did not connect to the editor's socket";
                return {};
            }
        }
        // The game drops editor lines while a load is queued: they go again until the echo comes.
        for (int attempt = 0; attempt < 60; ++attempt) {
            const std::string token = "rig-" + std::to_string(++commands) + "-done";
            const size_t from = program->Stderr().size();
            for (const std::string& line : lines) {
                editor->Write(Frame(line));
            }
            editor->Write(Frame("echo " + token));
            if (!program->WaitForText(token + "\n", 5000)) {
                continue;
            }
            std::vector<std::string> out;
            for (const std::string& line : headless::SplitLines(program->Stderr().substr(from))) {
                if (line.find(token) != std::string::npos) {
                    break;
                }
                out.push_back(line);
            }
            return out;
        }
        ADD_FAILURE() << "no answer to " << lines.front();
        return {};
    }
    // The window pixel of a world entity and whether the world hovers it; false when unseen.
    bool Locate(const std::string& entity, int& x, int& y, bool& hovered) {
        for (const std::string& line : Command({"locate " + entity})) {
            const size_t at = line.find("Locate " + entity + " ");
            int h = 0;
            if (at != std::string::npos &&
                std::sscanf(line.c_str() + at + 8 + entity.size(), "%d %d %d", &x, &y, &h) == 3) {
                hovered = h != 0;
                return true;
            }
        }
        return false;
    }

    XServer server;
    std::unique_ptr<Program> program;

private:
    TempFolder work;
    TempFolder user;
    TempFolder runtime;
    std::unique_ptr<TestEditor> editor;
    int commands = 0;
};

// Tools the label needs; the test fails with a hint when one is missing (./build.sh deps installs
// them).
void RequireTools() {
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
        ASSERT_FALSE(xsession::FindTool(tool).empty()) << tool << " is missing: ./build.sh deps installs it";
    }
}

// ---- the frame in the window --------------------------------------------------------------------

struct FrameCase {
    const char* name;
    int screenWidth, screenHeight;  // the X server's screen
    const char* desktop;            // QUILLIMET_DESKTOP, or empty
    std::vector<std::string> config;
    int windowWidth, windowHeight;  // the window the player gets
};

class WindowFrameTest : public ::testing::TestWithParam<FrameCase> {};

// The window shows the whole frame the program draws, at the window's own size: what the X server
// shows inside the window matches the program's capture of the same moment, cell by cell.
TEST_P(WindowFrameTest, TheWindowShowsTheWholeFrame) {
    RequireTools();
    const FrameCase& c = GetParam();
    WindowRun run(c.screenWidth, c.screenHeight);
    ASSERT_TRUE(run.server.Started());
    run.SetConfig(c.config);
    const std::string own = run.WorkPath("program.png");
    // Taken once the first page has slid in and the splashes have faded: the X server's picture is
    // taken a moment later, so both must show a page at rest.
    std::vector<std::string> extra{"QUILLIMET_CAPTURE=600:" + own};
    if (c.desktop[0] != 0) {
        extra.push_back(std::string("QUILLIMET_DESKTOP=") + c.desktop);
    }
    run.Start(extra);
    ASSERT_TRUE(run.program->Started());
    XServer::Geometry window;
    ASSERT_TRUE(run.server.FindWindow("Quillimet", window)) << run.program->Stderr();
    EXPECT_EQ(window.width, c.windowWidth);
    EXPECT_EQ(window.height, c.windowHeight);
    ASSERT_TRUE(WaitForFile(own)) << run.program->Stderr();
    const std::string shown = run.WorkPath("xserver.png");
    ASSERT_TRUE(run.server.Capture(shown));
    run.program->Signal(SIGTERM);
    run.program->Wait();

    const Picture frame(own);
    const Picture screen(shown);
    ASSERT_EQ(frame.width, c.windowWidth);
    ASSERT_EQ(frame.height, c.windowHeight);
    const std::vector<double> drawn = CellMeans(frame, 0, 0, frame.width, frame.height, 8, 6);
    const std::vector<double> seen = CellMeans(screen, window.x, window.y, window.width, window.height, 8, 6);
    double worst = 0.0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        worst = std::max(worst, std::abs(drawn[i] - seen[i]));
    }
    if (worst >= 40.0) {
        run.Keep(own, std::string("frame_") + c.name + "_program.png");
        run.Keep(shown, std::string("frame_") + c.name + "_xserver.png");
    }
    EXPECT_LT(worst, 40.0) << "the window shows another picture than the frame (captures in " << FAILURES
                           << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, WindowFrameTest,
    ::testing::Values(
        FrameCase{"desktop_smaller", 1920, 1080, "1024x768", {"fullscreen 1", "screensize 0 0"}, 1024, 768},
        FrameCase{"window_800", 1280, 1024, "", {"fullscreen 0", "screensize 800 600"}, 800, 600},
        FrameCase{"window_default", 1440, 900, "", {"fullscreen 0", "screensize 0 0"}, 1080, 675}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// ---- a new player's road ------------------------------------------------------------------------

// Layout faults the walk meets that the menus have not mended yet ("*" on every page), each by a part
// of its audit line; each goes with its mend.
struct KnownFault {
    const char* page;
    const char* fault;
};
const KnownFault KNOWN[] = {
    {"", ""},
};

bool Known(const std::string& page, const std::string& fault) {
    for (const KnownFault& known : KNOWN) {
        const bool here = std::string(known.page) == "*" || page == known.page;
        if (here && known.fault[0] != 0 && fault.find(known.fault) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The real-window run of one screen shape, with the helpers of a player's hand and eyes: buttons
// found by their labels as the program lays them out, world entities where the player sees them, X
// events for every press, key and letter, and a capture of the X server's screen at each page.
class WalkTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        const auto [w, h] = GetParam();
        shape = std::to_string(w) + "x" + std::to_string(h);
        captures = std::string(QUILLIMET_BUILD_DIR) + "/window-captures/" + shape;
        std::filesystem::remove_all(captures);
        std::filesystem::create_directories(captures);
        run = std::make_unique<WindowRun>(w, h);
    }
    // A failed walk shows the end of the program's log, and how it ended when it did.
    void TearDown() override {
        if (!HasFailure() || !run || !run->program) {
            return;
        }
        const std::vector<std::string> lines = run->program->Lines();
        std::string tail;
        for (size_t i = lines.size() > 60 ? lines.size() - 60 : 0; i < lines.size(); ++i) {
            tail += lines[i] + "\n";
        }
        ADD_FAILURE() << "the program's log ends:\n" << tail;
    }

    // Where the button of that label is, once a press there lands on it and (unless a disabled one
    // will do) it takes presses; false after the wait.
    bool FindButton(const std::string& label, int& x, int& y, int timeoutMs = 120000, bool enabled = true) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const std::string& line : run->Command({"locatebutton \"" + label + "\""})) {
                const size_t at = line.find("Locate " + label + " ");
                if (at != std::string::npos) {
                    lastAnswer = line.substr(at);
                }
                int lands = 0, on = 0;
                if (at != std::string::npos &&
                    std::sscanf(line.c_str() + at + 8 + label.size(), "%d %d %d %d", &x, &y, &lands, &on) ==
                        4 &&
                    lands && (on || !enabled)) {
                    x += window.x;
                    y += window.y;
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        return false;
    }
    // A player's click on the button: the pointer there, the button held about 100 ms. With a next
    // label, the click is made again (as a player would) while that button has not come within nextMs.
    void ClickButton(const std::string& label, const std::string& next = std::string(), int nextMs = 30000) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            int x = 0, y = 0;
            ASSERT_TRUE(FindButton(label, x, y))
                << "no button '" << label << "' to press at " << shape << " (" << lastAnswer << ")";
            ASSERT_TRUE(run->server.Click(x, y));
            if (next.empty() || FindButton(next, x, y, nextMs)) {
                return;
            }
        }
        FAIL() << "'" << label << "' pressed three times, and no '" << next << "' came at " << shape << " ("
               << lastAnswer << ")";
    }
    // The pointer after a world entity (the play camera follows the pointer, so the entity moves as
    // the hand does) until the world hovers it under the pointer, then a press of about 100 ms. A hand
    // new to the field first rests over its middle, where the camera settles; a practised one goes
    // straight on. The press waits until the entity's point lies by the pointer, not only hovered: a
    // camera still swinging after the last move carries a hovered entity on, and one hovered at its
    // edge slides out from under the pointer before the press is seen (pinned to one processor, a
    // frame takes a fifth of a second and the box moved 76 pixels between two looks at 1920 x 1080).
    void ClickEntity(const std::string& name, bool rest = true) {
        const auto moveTo = [this](int x, int y) {
            run->server.Xdotool({"mousemove", std::to_string(window.x + x), std::to_string(window.y + y)});
            pointerX = x;
            pointerY = y;
        };
        if (rest) {
            moveTo(window.width / 2, window.height / 2);
            WaitGameSeconds(2);
        }
        const int near = std::max(8, window.height / 50);
        aims.clear();
        for (int attempt = 0; attempt < 80; ++attempt) {
            int x = 0, y = 0;
            bool hovered = false;
            const bool seen = run->Locate(name, x, y, hovered);
            aims +=
                seen ? std::to_string(x) + "," + std::to_string(y) + (hovered ? " hovered" : "") : "unseen";
            aims += " (the pointer at " + std::to_string(pointerX) + "," + std::to_string(pointerY) + ")\n";
            if (!seen) {
                moveTo(window.width / 2, window.height / 2);
            } else if (hovered && std::abs(x - pointerX) <= near && std::abs(y - pointerY) <= near) {
                ASSERT_TRUE(run->server.Xdotool({"mousedown", "1", "sleep", "0.1", "mouseup", "1"}));
                return;
            } else if ((x < window.width / 10 || x >= window.width - window.width / 10 ||
                        y < window.height / 10 || y >= window.height - window.height / 10) &&
                       attempt < 20) {
                // At the window's edge, under the bars, a pointer there swings the camera further
                // away: the hand stays over the middle while the view comes back.
                moveTo(window.width / 2, window.height / 2);
            } else {
                moveTo(x, y);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the camera follows
        }
        FAIL() << "'" << name << "' never came under the pointer at " << shape << ":\n" << aims;
    }
    // A text as it stands still: the opacity codes ("#o3#O3") of a blinking caret left out.
    static std::string Steady(const std::string& shown) {
        std::string out;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (shown[i] == '#' && i + 2 < shown.size() && (shown[i + 1] == 'o' || shown[i + 1] == 'O') &&
                std::isdigit(static_cast<unsigned char>(shown[i + 2]))) {
                i += 2;
                continue;
            }
            out += shown[i];
        }
        return out;
    }
    // Waits until the pointer carries a seed (the carried seed's picture shows); false after the wait.
    bool WaitForSeedHeld(int timeoutMs = 20000) {
        const std::string tail = "/carriedSeedIcon";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const audit::Entry& entry : Widgets().entries) {
                if (entry.path.size() > tail.size() &&
                    entry.path.compare(entry.path.size() - tail.size(), tail.size(), tail) == 0) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }
    // The layout audit of the last frame drawn; an empty listing when none came.
    audit::Listing Widgets() {
        std::string log;
        for (const std::string& line : run->Command({"widgets"})) {
            log += line + "\n";
        }
        const std::vector<audit::Listing> listings = audit::Parse(log);
        return listings.empty() ? audit::Listing() : listings[0];
    }
    // What the text widget of that name (the last part of its path) shows on the screen now; empty
    // when it shows nothing.
    std::string Shown(const std::string& name) {
        const std::string tail = "/" + name;
        for (const audit::Entry& entry : Widgets().entries) {
            if (entry.kind == "text" && entry.path.size() > tail.size() &&
                entry.path.compare(entry.path.size() - tail.size(), tail.size(), tail) == 0) {
                return entry.shown;
            }
        }
        return std::string();
    }
    // Waits until some text on the screen shows the words; false after the wait.
    bool WaitForShown(const std::string& words, int timeoutMs = 30000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const audit::Entry& entry : Widgets().entries) {
                if (entry.shown.find(words) != std::string::npos) {
                    return true;
                }
            }
        }
        return false;
    }
    // Waits until the page stands still: three listings in a row, each a frame or more after the
    // last, alike in every widget, its text and whether it is seen and whether it covers what lies
    // under it, each rectangle within a sixtieth of the window's height of where it was (the title's
    // endless sway and the glows' pulse aside; the pointer left out), and nothing seen fading out
    // (dimmer in each of the last two listings: a page that comes in while the last one's texts fade
    // is at rest only once they are gone), so that a slow machine's slides and fades are waited out
    // however long they take. False when it still moves after the wait, with what moved last in
    // moving.
    bool WaitForRest(std::string* moving = nullptr, int timeoutMs = 60000) {
        const auto still = [](const audit::Listing& listing) {
            std::vector<audit::Entry> out;
            for (const audit::Entry& e : listing.entries) {
                if (e.kind != "pointer") {
                    out.push_back(e);
                }
            }
            return out;
        };
        const int near = std::max(4, window.height / 60);
        const auto alike = [near](const audit::Entry& a, const audit::Entry& b) {
            // A caret's blink changes its opacity codes and with them the opacity its ink is listed
            // at: a text whose codes alone changed is compared without its opacity.
            const bool blinked = a.shown != b.shown;
            return a.path == b.path && Steady(a.shown) == Steady(b.shown) &&
                   (blinked || (a.opacity >= audit::SEEN) == (b.opacity >= audit::SEEN)) &&
                   (blinked || (a.opacity > audit::COVERS) == (b.opacity > audit::COVERS)) &&
                   std::abs(a.x0 - b.x0) <= near && std::abs(a.y0 - b.y0) <= near &&
                   std::abs(a.x1 - b.x1) <= near && std::abs(a.y1 - b.y1) <= near;
        };
        const auto fading = [](const audit::Entry& older, const audit::Entry& last, const audit::Entry& now) {
            return older.path == now.path && last.path == now.path && now.opacity >= audit::SEEN &&
                   now.opacity < last.opacity - 0.01f && last.opacity < older.opacity - 0.01f;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::vector<audit::Entry> last = still(Widgets());
        std::vector<audit::Entry> older;
        for (int same = 0; std::chrono::steady_clock::now() < deadline;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const std::vector<audit::Entry> now = still(Widgets());
            std::string moved;
            for (size_t i = 0; i < std::max(now.size(), last.size()); ++i) {
                if (i >= now.size() || i >= last.size() || !alike(now[i], last[i]) ||
                    (i < older.size() && fading(older[i], last[i], now[i]))) {
                    moved += i < now.size() ? audit::Describe(now[i]) + "\n" : "(a widget gone)\n";
                }
            }
            same = !now.empty() && moved.empty() ? same + 1 : 0;
            if (same == 2) {
                return true;
            }
            if (moving && !moved.empty()) {
                *moving = moved;
            }
            older = std::move(last);
            last = now;
        }
        return false;
    }
    // Waits until the day's clock has run on by that many seconds, as the clock panel shows it; a
    // paused world or a slow machine waits the longer. Without a clock, the seconds on the wall.
    void WaitGameSeconds(int seconds) {
        const auto read = [this] {
            int minutes = 0, s = 0;
            return std::sscanf(Shown("clockText").c_str(), "%d:%d", &minutes, &s) == 2 ? minutes * 60 + s
                                                                                       : -1;
        };
        const int from = read();
        if (from < 0) {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60 * seconds);
        // The clock shows whole seconds: one more change than asked makes sure of the time.
        for (int changes = 0, shown = from;
             changes <= seconds && std::chrono::steady_clock::now() < deadline;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const int now = read();
            if (now >= 0 && now != shown) {
                ++changes;
                shown = now;
            }
        }
    }
    // Level 1 played by hand until its first order is filled: the seed box is picked and three more
    // beds planted, then the seed box and every bed are clicked in turn (a bed in bloom sends a bee for its
    // nectar, a thirsty one for water) until the bottom bar counts the money of a sold jar. The day's clock,
    // not a count of rounds, bounds the play: the order must come before half the day is gone.
    void FillTheFirstOrder() {
        const char* const beds[] = {"bed_1", "bed_2", "bed_3", "bed_4"};
        for (const char* bed : {"bed_2", "bed_3", "bed_4"}) {
            ASSERT_NO_FATAL_FAILURE(ClickEntity(bed));
        }
        const auto begun = std::chrono::steady_clock::now();
        int money = -1;
        for (int round = 0; money <= 0; ++round) {
            // The seed box first, as the hint asks while no seed is held (a bed clicked without
            // one plants nothing; a seed still held stays chosen).
            ASSERT_NO_FATAL_FAILURE(ClickEntity("seed_w1_1", false));
            for (const char* bed : beds) {
                ASSERT_NO_FATAL_FAILURE(ClickEntity(bed, false));
            }
            // The bottom bar's counter ("64") and the clock panel ("5:17").
            const std::string counter = Shown("moneyText");
            money = counter.empty() ? -1 : std::atoi(counter.c_str());
            int minutes = 0, seconds = 0;
            const int clock = std::sscanf(Shown("clockText").c_str(), "%d:%d", &minutes, &seconds) == 2
                                  ? minutes * 60 + seconds
                                  : -1;
            std::fprintf(stderr, "%s: round %d after %.0f s, the clock at %d s, $%d shown\n", shape.c_str(),
                         round,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count(),
                         clock, money);
            ASSERT_GT(clock, 210) << "no jar sold in the first half of level 1's day at " << shape;
        }
        EXPECT_TRUE(run->server.Capture(captures + "/order.png"));
    }
    // The X server's screen now, kept as <page>.png in build/window-captures/<shape>.
    // ... and the layout audit of the frame: no widget cut by the window's edge, no text covered
    // (but the known faults).
    void Shot(const std::string& page) {
        EXPECT_TRUE(run->server.Capture(captures + "/" + page + ".png")) << page;
        const audit::Listing listing = Widgets();
        ASSERT_FALSE(listing.entries.empty()) << page << ": no layout audit";
        EXPECT_EQ(listing.width, window.width) << page;
        EXPECT_EQ(listing.height, window.height) << page;
        for (const std::string& fault : audit::Faults(listing)) {
            if (!Known(page, fault)) {
                ADD_FAILURE() << shape << " " << page << ": " << fault;
            }
        }
    }

    std::string shape;
    std::string captures;
    std::string lastAnswer;  // the last answer to a button's search
    std::string aims;        // where the last entity's click found it, locate by locate
    int pointerX = -1000;    // where the hand last put the pointer, in window pixels
    int pointerY = -1000;
    std::unique_ptr<WindowRun> run;
    XServer::Geometry window;
};

// A new player at the desktop's shape names herself, walks every menu page and the map, starts
// level 1, skips its cut-scene, clicks the seed box and a bed, pauses with a tap of Escape, saves and
// quits, each press and key a real X event (taps of 10 ms, clicks of about 100 ms). A press that
// brings no page within 30 s is made again, as a player would, up to three times.
TEST_P(WalkTest, ANewPlayerWalksTheMenusAndPlaysLevelOne) {
    RequireTools();
    ASSERT_TRUE(run->server.Started());
    run->Start();
    ASSERT_TRUE(run->program->Started());
    ASSERT_TRUE(run->server.FindWindow("Quillimet", window)) << run->program->Stderr();
    EXPECT_EQ(window.width, GetParam().first);
    EXPECT_EQ(window.height, GetParam().second);

    // Name entry: the create page comes first for a new player; Return is tapped for 10 ms.
    int x = 0, y = 0;
    ASSERT_TRUE(FindButton("Back", x, y, 120000, false)) << "no create page";
    std::string moving;
    EXPECT_TRUE(WaitForRest(&moving)) << "the create page never stood still:\n" << moving;
    ASSERT_NO_FATAL_FAILURE(Shot("create"));
    ASSERT_TRUE(run->server.Type("Maya"));
    ASSERT_TRUE(WaitForShown("Maya")) << "the typed name never showed";
    ASSERT_TRUE(run->server.Tap("Return"));
    const std::string profile = run->UserFolder() + "/profile0.osc";
    ASSERT_TRUE(WaitForFile(profile, 30000)) << "a tap of Return made no player";
    EXPECT_NE(ReadText(profile).find("Maya"), std::string::npos);

    // The menu pages and back.
    ASSERT_TRUE(FindButton("Play", x, y));
    ASSERT_NO_FATAL_FAILURE(Shot("main"));
    const auto page = [this](const std::string& name) {
        std::string moving;
        EXPECT_TRUE(WaitForRest(&moving)) << "the page " << name << " never stood still:\n" << moving;
        ASSERT_NO_FATAL_FAILURE(Shot(name));
    };
    // A new player's challenges are all locked: the challenge map has no Start.
    ASSERT_NO_FATAL_FAILURE(ClickButton("Challenges", "Menu"));
    ASSERT_NO_FATAL_FAILURE(page("challenges"));
    ASSERT_NO_FATAL_FAILURE(ClickButton("Menu", "Options"));
    ASSERT_NO_FATAL_FAILURE(ClickButton("Options", "OK"));
    ASSERT_NO_FATAL_FAILURE(page("options"));
    ASSERT_NO_FATAL_FAILURE(ClickButton("OK", "Trophies"));
    ASSERT_NO_FATAL_FAILURE(ClickButton("Trophies", "Menu"));
    ASSERT_NO_FATAL_FAILURE(page("trophies"));
    ASSERT_NO_FATAL_FAILURE(ClickButton("Menu", "Change Player"));
    ASSERT_NO_FATAL_FAILURE(ClickButton("Change Player", "New Player"));
    ASSERT_NO_FATAL_FAILURE(page("choose"));
    ASSERT_NO_FATAL_FAILURE(ClickButton("Back", "Play"));

    // The map, level 1 and its cut-scene.
    ASSERT_NO_FATAL_FAILURE(ClickButton("Play", "Start"));
    ASSERT_NO_FATAL_FAILURE(page("map"));
    ASSERT_NO_FATAL_FAILURE(ClickButton("Start", "Skip", 240000));  // level 1 loads
    ASSERT_NO_FATAL_FAILURE(page("cutscene"));
    ASSERT_NO_FATAL_FAILURE(ClickButton("Skip"));
    // The skip fades the field out and in again: a player's hand waits for the day to begin, the
    // clock shown, before it reaches for the seed box (the field takes no clicks before).
    const auto clockDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (Shown("clockText").empty() && std::chrono::steady_clock::now() < clockDeadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_FALSE(Shown("clockText").empty()) << "no day's clock after the skip at " << shape;

    // Play: the seed box, then a bed; Escape tapped for 10 ms pauses. The box's click picks a seed,
    // which the pointer then carries.
    const size_t clickedFrom = run->program->Lines().size();
    ASSERT_NO_FATAL_FAILURE(ClickEntity("seed_w1_1"));
    if (!WaitForSeedHeld()) {
        // The hand presses only with the box's point by the pointer: a click that still picks
        // nothing fails, with where each look found the box, and the hand clicks again, as a player
        // would, so that the rest of the walk is still seen.
        const std::vector<std::string> lines = run->program->Lines();
        std::string said;
        for (size_t i = clickedFrom; i < lines.size(); ++i) {
            if (lines[i].find(" widget ") == std::string::npos) {
                said += lines[i] + "\n";
            }
        }
        int bx = 0, by = 0;
        bool boxHovered = false;
        run->Locate("seed_w1_1", bx, by, boxHovered);
        std::filesystem::create_directories(FAILURES);
        run->server.Capture(FAILURES + "/seedbox_" + shape + ".png");
        ADD_FAILURE() << "the first click on the seed box picked no seed at " << shape
                      << "; the box was found at\n"
                      << aims << "and is now at " << bx << "," << by << (boxHovered ? " hovered" : "")
                      << "; the log said:\n"
                      << said;
        ASSERT_NO_FATAL_FAILURE(ClickEntity("seed_w1_1", false));
        EXPECT_TRUE(WaitForSeedHeld()) << "two clicks on the seed box picked no seed at " << shape;
    }
    ASSERT_NO_FATAL_FAILURE(Shot("play"));
    ASSERT_NO_FATAL_FAILURE(ClickEntity("bed_1"));
    if (GetParam().first == 800 || GetParam().first == 1920) {
        ASSERT_NO_FATAL_FAILURE(FillTheFirstOrder());
    }
    ASSERT_TRUE(run->server.Tap("Escape"));
    ASSERT_TRUE(FindButton("Continue", x, y, 30000)) << "a tap of Escape did not pause";
    EXPECT_TRUE(WaitForRest(&moving)) << "the pause page never stood still:\n" << moving;
    ASSERT_NO_FATAL_FAILURE(Shot("pause"));
    ASSERT_NO_FATAL_FAILURE(ClickButton("Save and Quit", "Play", 240000));  // the menu level loads again
    ASSERT_NO_FATAL_FAILURE(Shot("main_after"));
    ASSERT_NO_FATAL_FAILURE(ClickButton("Quit"));
    EXPECT_EQ(run->program->Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WalkTest,
                         ::testing::Values(std::pair{800, 600}, std::pair{1280, 1024}, std::pair{1440, 900},
                                           std::pair{1920, 1080}),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
