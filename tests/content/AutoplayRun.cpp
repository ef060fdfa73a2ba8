// AutoplayRun: a level's autoplay run, its verdict, its result file and the fair-play table.
#include "AutoplayRun.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "cCampaign.h"
#include "cPlan.h"
#include "game/HeadlessProgram.h"

namespace autoplay {

namespace {

// Matched with case and anywhere in a line: "Error: x" counts, "error: x" does not.
const char* const BAD_PARTS[] = {"not found", "Cannot find", "Cannot read", "Error:"};

// Rounds to whole dollars for messages and the table, while Judge compares the unrounded sums. A
// day of 499.6 against a goal of 500 is too low, yet reads "$500" in the fault.
std::string Money(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "$%.0f", static_cast<double>(value));
    return text;
}

// The number after key in the text ("Day over in 'x': $" 674 ...), or -1 without the key.
float After(const std::string& text, const std::string& key) {
    // Takes the first place the key stands. strtof skips blanks before the number and stops at the
    // first character that is no part of it, so a key followed by no number gives 0, not -1.
    const size_t at = text.find(key);
    return at == std::string::npos ? -1.0f : std::strtof(text.c_str() + at + key.size(), nullptr);
}

// "M:SS.CC" after key as seconds, -1 without the key.
float TimeAfter(const std::string& text, const std::string& key) {
    const size_t at = text.find(key);
    if (at == std::string::npos) {
        return -1.0f;
    }
    char* end = nullptr;
    // end is left at the first character after the minutes, which has to be the colon: "1:23.45"
    // gives 1 * 60 + 23.45 = 83.45, and "83.45" without a colon gives -1.
    const float minutes = std::strtof(text.c_str() + at + key.size(), &end);
    if (!end || *end != ':') {
        return -1.0f;
    }
    return minutes * 60.0f + std::strtof(end + 1, nullptr);
}

// The state a profile gives the level ("SetLevelState "level_1_01" 2"), -1 without its line.
int LevelState(const std::string& profile, const std::string& level) {
    // Both quotes belong to the key, so a level whose name merely begins like another's cannot be
    // taken for it.
    const float state = After(profile, "SetLevelState \"" + level + "\" ");
    return state < 0.0f ? -1 : static_cast<int>(state);
}

int RunTimeoutSeconds() {
    const char* value = std::getenv("QUILLIMET_AUTOPLAY_TIMEOUT");
    // atoi gives 0 for text that is no number, so an unset, unreadable, zero or negative value
    // falls back to 900.
    const int seconds = value ? std::atoi(value) : 0;
    return seconds > 0 ? seconds : 900;
}

}  // namespace

std::string ReadFile(const fs::path& path) {
    // Binary keeps the bytes as they are, "\r\n" included. A file that is not there simply reads
    // as empty, which Run relies on for levels without hand lines.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the next step reads it or the program starts.
    std::ofstream(path, std::ios::binary) << bytes;
}

const char* KindName(Kind kind) {
    // These words become part of the run folder and result file names and of the "kind" line.
    // ReadResult and Table spell them out again, so a change here has to be made there too.
    return kind == Kind::PLAY ? "play" : kind == Kind::IDLE ? "idle" : "menu";
}

std::string BadLines(const std::string& log) {
    std::string bad;
    for (const std::string& line : headless::SplitLines(log)) {
        for (const char* part : BAD_PARTS) {
            if (line.find(part) != std::string::npos) {
                bad += line + "\n";
                // A line holding two of the parts is still listed once.
                break;
            }
        }
    }
    return bad;
}

void Judge(const cLevelPlanner::cFacts& facts, int status, const std::string& log, const std::string& profile,
           Result& result) {
    const std::string& level = result.level;
    // Faults add up instead of ending the verdict, so one run can report several. Result.level and
    // result.kind must be set before the call, since every message and check below depends on
    // them.
    const auto fault = [&](const std::string& why) { result.faults.push_back(level + ": " + why); };
    // Run passes -1 when the program never started, so that ends up here as well.
    if (status != 0) {
        fault("the program ended with status " + std::to_string(status));
    }
    const std::string bad = BadLines(log);
    if (!bad.empty()) {
        fault("the log names what is missing or wrong:\n" + bad);
    }
    // A menu has no day to end and no level to complete: exit status and log decide alone, and
    // money and seconds stay -1.
    if (result.kind == Kind::MENU) {
        return;
    }
    const bool challenge = facts.type == "challenge";
    // The closing level is a cut-scene that cannot be failed: left alone it completes too.
    const bool closing = level == "level_4_11";
    const std::string who = result.kind == Kind::PLAY ? "the autoplay" : "idle play";
    if (challenge) {
        const std::string key = "Challenge done in '" + level + "': $";
        result.money = After(log, key);
        const size_t at = log.find(key);
        // The time is looked for only from this level's own line onwards, so an " earned in "
        // earlier in the log cannot be taken for it.
        result.seconds = at == std::string::npos ? -1.0f : TimeAfter(log.substr(at), " earned in ");
        // The -1 of a challenge that was not completed fails the first test. A time equal to the
        // window still counts as done.
        const bool done = result.seconds >= 0.0f && result.seconds <= cLevelPlanner::CHALLENGE_WINDOW;
        if (result.kind == Kind::PLAY && !done) {
            fault(who + " did not complete the challenge within " +
                  std::to_string(static_cast<int>(cLevelPlanner::CHALLENGE_WINDOW)) + " s");
        }
        if (result.kind == Kind::IDLE && done) {
            fault(who + " completed the challenge: the level is too easy");
        }
    } else {
        // A negative sum stands for a missing line, so it has to be ruled out before the sum is
        // compared with the goal.
        result.money = After(log, "Day over in '" + level + "': $");
        if (result.money < 0.0f) {
            fault("the day did not end within the run");
        } else if (result.kind == Kind::PLAY &&
                   result.money * 5.0f < facts.goal * 6.0f) {  // 1.2 times, exactly
            // Both sides are scaled to whole factors because 1.2 has no exact float. With a goal
            // of 500 the bound is 3000: 600 * 5 = 3000 passes, 599 * 5 = 2995 fails.
            fault(who + " earned " + Money(result.money) + ", below 1.2 times the goal of " +
                  Money(facts.goal) + ": the level cannot be won with a margin");
        } else if (result.kind == Kind::IDLE && result.money >= facts.goal && !closing) {
            // Reaching the goal exactly is already too much for idle play: with a goal of 500, 500
            // fails and 499 passes.
            fault(who + " earned " + Money(result.money) + ", not below the goal of " + Money(facts.goal) +
                  ": the level is too easy");
        }
    }
    if (result.kind == Kind::IDLE && !closing) {
        // Checked apart from the money, so a level marked completed is caught even when the sum
        // stayed low. A profile without the level's line gives -1 and passes here.
        const int state = LevelState(profile, level);
        if (state == 2 || state == 3) {
            fault("idle play left the level completed in the profile");
        }
    }
    if (result.kind == Kind::PLAY) {
        const int state = LevelState(profile, level);
        // Here a missing line (-1) is a fault, unlike for idle play.
        if (state != 2 && state != 3) {
            fault("the profile holds the level in state " + std::to_string(state) +
                  ", not completed (2 or 3)");
        }
        for (const std::string& next : facts.opened) {
            // A level without a line gives -1 and counts as not opened, like state 0. Any state
            // from 1 up will do.
            if (LevelState(profile, next) < 1) {
                fault("the profile has not opened " + next);
            }
        }
    }
}

Result Run(const fs::path& data, const fs::path& hands, const fs::path& work, const std::string& level,
           Kind kind, bool keep) {
    Result result;
    result.level = level;
    result.kind = kind;
    // Started before the planning, so wall covers making the plan as well as playing it. The
    // steady clock is not moved by changes to the system time.
    const auto started = std::chrono::steady_clock::now();
    cCampaign campaign;
    cLevelPlanner planner;
    std::string error;
    const std::string hand = ReadFile(hands / (level + ".plan"));
    // The planner needs the campaign read first, and || stops at the first failure, so error holds
    // the reason of the step that failed.
    if (!campaign.Read(data.string(), error) ||
        !planner.Make(campaign, level, hand, kind == Kind::PLAY ? cLevelPlanner::PLAY : cLevelPlanner::IDLE,
                      error)) {
        result.faults.push_back(level + ": no plan: " + error);
        return result;
    }
    const cLevelPlanner::cFacts& facts = planner.GetFacts();
    // Filled before the plan is read, so a result that ends with an unreadable plan still carries
    // the level's type and sums.
    result.type = facts.type;
    result.goal = facts.goal;
    result.expert = facts.expert;
    cPlan plan;
    if (!plan.Read(planner.GetPlan(), error)) {
        result.faults.push_back(level + ": the plan cannot be read: " + error);
        return result;
    }

    result.folder = work / "runs" / (level + "." + KindName(kind));
    // Clears what an earlier run left, so no old profile or log can enter the verdict and the link
    // below can be made. remove_all deletes the Data link itself and does not follow it, so the
    // real Data folder keeps its files.
    fs::remove_all(result.folder);
    fs::create_directories(result.folder);
    // The target must be absolute: a relative one would be resolved from the run folder, where the
    // link stands, not from the current folder.
    fs::create_directory_symlink(fs::absolute(data), result.folder / "Data");
    // Has to stay below the folder given as XDG_DATA_HOME further down.
    const fs::path user = result.folder / "user/TrevinorGames/Quillimet";
    WriteFile(user / "config.osc", "screensize 640 480\r\nfullscreen 0\r\nLastProfile profile0\r\n");
    // Named by LastProfile in the config above. The verdict reads this same file again after the
    // run.
    WriteFile(user / "profile0.osc", planner.GetProfile());
    WriteFile(result.folder / "plan.txt", planner.GetPlan());
    // QUILLIMET_INPUT below gives this file by name, so the two must agree.
    WriteFile(result.folder / "input.txt", plan.GetInput());
    // The runtime folder (the instance lock, the editor's socket) on a short path of its own.
    char runtime[] = "/tmp/quillimet-autoplay-XXXXXX";
    // mkdtemp writes the made name over the X's, so the template has to be a writable array and
    // the environment can be built only afterwards. The short path matters because a Unix socket's
    // path has room for only about a hundred bytes.
    if (!::mkdtemp(runtime)) {
        result.faults.push_back(level + ": no runtime folder");
        return result;
    }
    // The LIBGL and GALLIUM settings make Mesa draw in software, so the runs need no graphics
    // card.
    const std::vector<std::string> environment = {
        "QUILLIMET_HEADLESS=1",
        "LIBGL_ALWAYS_SOFTWARE=1",
        "GALLIUM_DRIVER=llvmpipe",
        "XDG_DATA_HOME=" + (result.folder / "user").string(),
        "QUILLIMET_RUNTIME_DIR=" + std::string(runtime),
        "QUILLIMET_DESKTOP=1920x1200",
        "QUILLIMET_FIXED_DT=0.05",
        "QUILLIMET_TICK0=100000",
        "QUILLIMET_INPUT=input.txt",
        "QUILLIMET_QUIT_AFTER=" + std::to_string(plan.GetFrameBudget()),
        "QUILLIMET_CAPTURE=" + plan.GetCaptures(result.folder.string()),
        "QUILLIMET_DRAW=captures",
    };
    // Stays -1 when the program does not start, which Judge reports as a bad status.
    int status = -1;
    std::string log;
    {
        // The block ends the Program object before its runtime folder is removed. The timeout is
        // handed over in milliseconds: 900 s becomes 900000.
        headless::Program program(result.folder.string(), environment, RunTimeoutSeconds() * 1000);
        if (program.Started()) {
            status = program.Wait();
        }
        // Taken after Wait, so it covers the run to its end.
        log = program.Stderr();
    }
    fs::remove_all(runtime);
    // Written before the verdict, so a failed run's folder has the log to look into.
    WriteFile(result.folder / "log.txt", log);
    Judge(facts, status, log, ReadFile(user / "profile0.osc"), result);
    result.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // An empty folder path in the result tells the caller that nothing is left on disk.
    if (result.Passed() && !keep) {
        fs::remove_all(result.folder);
        result.folder.clear();
    }
    return result;
}

void WriteResult(const fs::path& work, const Result& result) {
    const fs::path file = work / "results" / (result.level + "." + KindName(result.kind) + ".txt");
    Result before;
    std::string previous;
    // The old file must be read before it is overwritten at the end. Without one, previous stays
    // empty and no "previous" line is written.
    if (ReadResult(file, before)) {
        // Cut to whole dollars, not rounded: 812.9 becomes "812". Table forms the current sum in
        // the same way, and the two are compared as text.
        previous = before.money >= 0.0f ? std::to_string(static_cast<int>(before.money)) : "none";
    }
    std::ostringstream out;
    out << "level " << result.level << "\nkind " << KindName(result.kind) << "\ntype " << result.type
        << "\ngoal " << result.goal << "\nexpert " << result.expert << "\nmoney " << result.money
        << "\nseconds " << result.seconds << "\nwall " << result.wall << "\n";
    if (!previous.empty()) {
        out << "previous " << previous << "\n";
    }
    for (const std::string& fault : result.faults) {
        std::string line = fault;
        for (char& c : line) {
            // A fault can span several lines, as the one quoting the log does. The format has one
            // entry per line, so the rest would otherwise be read as keys of their own.
            c = c == '\n' ? ' ' : c;
        }
        out << "fault " << line << "\n";
    }
    WriteFile(file, out.str());
}

bool ReadResult(const fs::path& file, Result& result) {
    std::ifstream in(file);
    if (!in) {
        return false;
    }
    // Clears a reused result, so faults of another file do not pile up. When the file cannot be
    // opened the result is left untouched.
    result = Result();
    std::string line;
    while (std::getline(in, line)) {
        // Only the first blank divides key from value, so fault texts keep theirs. A line without
        // a blank is all key with an empty value, and unknown keys are passed over.
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (key == "level") {
            result.level = value;
        } else if (key == "kind") {
            result.kind = value == "idle" ? Kind::IDLE : value == "menu" ? Kind::MENU : Kind::PLAY;
        } else if (key == "type") {
            result.type = value;
        } else if (key == "goal") {
            result.goal = std::strtof(value.c_str(), nullptr);
        } else if (key == "expert") {
            result.expert = std::strtof(value.c_str(), nullptr);
        } else if (key == "money") {
            result.money = std::strtof(value.c_str(), nullptr);
        } else if (key == "seconds") {
            result.seconds = std::strtof(value.c_str(), nullptr);
        } else if (key == "wall") {
            result.wall = std::strtod(value.c_str(), nullptr);
        } else if (key == "previous") {
            result.previous = value;
        } else if (key == "fault") {
            result.faults.push_back(value);
        }
    }
    // A file that names no level counts as no result, even if other lines were read.
    return !result.level.empty();
}

std::string Table(const fs::path& data, const fs::path& work) {
    cCampaign campaign;
    std::string error;
    if (!campaign.Read(data.string(), error)) {
        return "No levels: " + error + "\n";
    }
    // A challenge is shown by its time, any other level by its money. Seconds are cut, so 83.45
    // reads "done in 83 s".
    const auto cell = [](const Result* run, bool challenge) -> std::string {
        if (!run) {
            return "not run";
        }
        if (challenge) {
            return run->seconds >= 0.0f ? "done in " + std::to_string(static_cast<int>(run->seconds)) + " s"
                                        : "not done";
        }
        return run->money >= 0.0f ? Money(run->money) : "no end";
    };
    // Empty when there is nothing to compare with. A sum of 812 after 790 gives "was 790"; after
    // 812, "same".
    const auto same = [](const Result* run) -> std::string {
        if (!run || run->previous.empty()) {
            return "";
        }
        const std::string now = run->money >= 0.0f ? std::to_string(static_cast<int>(run->money)) : "none";
        return now == run->previous ? "same" : "was " + run->previous;
    };
    std::string table = "| level | type | goal | expert | autoplay | idle | last run | wall (s) | result |\n"
                        "|---|---|---|---|---|---|---|---|---|\n";
    std::string faults;
    int passed = 0;
    int levels = 0;
    for (const cCampaign::cLevel& level : campaign.GetLevels()) {
        const bool menu = level.type == "menu";
        Result play;
        Result idle;
        const fs::path results = work / "results";
        // A menu's single run is read into play. Its idle result stays at the defaults and so adds
        // no faults.
        const bool hasPlay = ReadResult(results / (level.name + (menu ? ".menu.txt" : ".play.txt")), play);
        const bool hasIdle = !menu && ReadResult(results / (level.name + ".idle.txt"), idle);
        // Levels other than menus need both runs. With one missing the row says "not run" and does
        // not count as passed, though faults of the other are still listed below the table.
        const bool ran = hasPlay && (menu || hasIdle);
        const bool pass = ran && play.Passed() && (menu || idle.Passed());
        ++levels;
        passed += pass;
        const bool challenge = level.type == "challenge";
        std::string lastRun = same(hasPlay ? &play : nullptr);
        // Idle play is marked by its name, so the column can read "same, idle was 120".
        if (!menu && hasIdle && !same(&idle).empty()) {
            lastRun += (lastRun.empty() ? "" : ", ") + std::string("idle ") + same(&idle);
        }
        char wall[48];
        if (menu) {
            std::snprintf(wall, sizeof wall, "%.0f", hasPlay ? play.wall : 0.0);
        } else {
            std::snprintf(wall, sizeof wall, "%.0f / %.0f", hasPlay ? play.wall : 0.0,
                          hasIdle ? idle.wall : 0.0);
        }
        const std::string shown =
            menu ? (hasPlay ? "idles" : "not run") : cell(hasPlay ? &play : nullptr, challenge);
        table += "| " + level.name + " | " + level.type + " | " + (menu ? "" : Money(level.goal)) + " | " +
                 (menu ? "" : Money(level.expert)) + " | " + shown + " | " +
                 (menu ? "" : cell(hasIdle ? &idle : nullptr, challenge)) + " | " + lastRun + " | " + wall +
                 " | " +
                 (!ran   ? "not run"
                  : pass ? "pass"
                         : "FAIL") +
                 " |\n";
        // A run without a result file has no faults, so both can be gone through without asking
        // which exist.
        for (const Result* run : {&play, &idle}) {
            for (const std::string& fault : run->faults) {
                faults += "- " + fault + "\n";
            }
        }
    }
    std::string text =
        "# Autoplay: every level\n\n" + std::to_string(passed) + " of " + std::to_string(levels) +
        " levels pass. A level passes when the autoplay earns at least 1.2 times its goal (a "
        "challenge: completes it within " +
        std::to_string(static_cast<int>(cLevelPlanner::CHALLENGE_WINDOW)) +
        " s), idle play earns below the goal (does not complete it), the player's profile shows "
        "it completed and the next levels open, and no log line names a missing or unreadable "
        "file or an error.\n\n" +
        table;
    if (!faults.empty()) {
        text += "\n## Faults\n\n" + faults;
    }
    return text;
}

}  // namespace autoplay
