// AutoplayRun: one autoplay run of a level and its verdict. The level's plan is made by autoplan
// from the Data folder (cLevelPlanner); build/quillimet plays it headless, drawing only the frames
// it captures, in a folder of its own with the prepared player; the verdict comes from the log and
// the player's profile afterwards. The results of the runs make the fair-play table.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cLevelPlanner.h"

namespace autoplay {

namespace fs = std::filesystem;

// "play" the autoplay, "idle" the level opened and left alone, "menu" a menu level's backdrop.
enum class Kind { PLAY, IDLE, MENU };
const char* KindName(Kind kind);

struct Result {
    std::string level;
    Kind kind = Kind::PLAY;
    std::string type;
    float goal = 0.0f;
    float expert = 0.0f;
    float money = -1.0f;              // the day's sum (or the challenge's at its end); -1 when it did not end
    float seconds = -1.0f;            // a challenge's time when it was completed, else -1
    double wall = 0.0;                // seconds the run took
    std::string previous;             // the money of the run before, as the result file had it ("" none)
    std::vector<std::string> faults;  // each names the level
    fs::path folder;                  // kept when the run failed
    bool Passed() const { return faults.empty(); }
};

// A whole file's bytes ("" when it cannot be read); a file written whole, its folders made.
std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& bytes);

// The lines of a log that name a missing or unreadable file or an error.
std::string BadLines(const std::string& log);

// The verdict on a finished run: its exit status, log and the player's profile afterwards, against
// what the plan says of the level. Fills money and seconds; adds the faults.
void Judge(const cLevelPlanner::cFacts& facts, int status, const std::string& log, const std::string& profile,
           Result& result);

// Plays the level: the plan from data (its hand lines from hands/<level>.plan), the run in
// work/runs/<level>.<kind>, the verdict. A passed run's folder is removed unless keep is set.
Result Run(const fs::path& data, const fs::path& hands, const fs::path& work, const std::string& level,
           Kind kind, bool keep);

// The result file work/results/<level>.<kind>.txt: written after a run (the money it replaces is
// kept as the previous run's), read for the table.
void WriteResult(const fs::path& work, const Result& result);
bool ReadResult(const fs::path& file, Result& result);

// The fair-play table (markdown) of every level of the Data folder, from the result files.
std::string Table(const fs::path& data, const fs::path& work);

}  // namespace autoplay
