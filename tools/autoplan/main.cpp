// autoplan PLAN OUTDIR: writes OUTDIR/input.txt (the QUILLIMET_INPUT file), OUTDIR/captures.txt
// (the QUILLIMET_CAPTURE list, pictures in OUTDIR) and OUTDIR/frames.txt (QUILLIMET_QUIT_AFTER).
// autoplan --level LEVEL DATA HANDS OUTDIR [--idle]: makes the level's plan from the Data folder and
// the hand-written HANDS/LEVEL.plan (when there is one), writes it as OUTDIR/plan.txt with the
// prepared player OUTDIR/profile0.osc, and then the three files above from it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "WholeFile.h"
#include "cCampaign.h"
#include "cLevelPlanner.h"
#include "cPlan.h"

namespace {

// Reports a failure itself, with the path, so callers only have to stop.
bool Write(const std::string& path, const std::string& contents) {
    std::string error;
    if (!WriteWholeFile(path, contents.data(), contents.size(), error)) {
        std::fprintf(stderr, "autoplan: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Returns the exit code for a wrong command line, 2, so that main can return the call directly;
// failures in the work itself give 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: autoplan PLAN OUTDIR\n       autoplan --level LEVEL DATA HANDS OUTDIR [--idle]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string planText;
    std::string planName;
    std::string out;
    std::string error;
    if (argc >= 6 && std::strcmp(argv[1], "--level") == 0) {
        const bool idle = argc == 7 && std::strcmp(argv[6], "--idle") == 0;
        // A seventh argument is accepted only when it is --idle, so a mistyped option ends in the
        // usage text and not in a played run.
        if (argc != 6 && !idle) {
            return Usage();
        }
        const std::string level = argv[2];
        out = argv[5];
        cCampaign campaign;
        if (!campaign.Read(argv[3], error)) {
            std::fprintf(stderr, "autoplan: %s\n", error.c_str());
            return 1;
        }
        std::string hand;
        const std::string handPath = std::string(argv[4]) + "/" + level + ".plan";
        std::vector<uint8_t> bytes;
        // A level without a hand file is normal: hand stays empty and the plan comes from the data
        // alone. A file that exists but cannot be read ends the program, since its lines would
        // otherwise be lost unnoticed.
        if (std::filesystem::exists(handPath)) {
            if (!ReadWholeFile(handPath, bytes, error)) {
                std::fprintf(stderr, "autoplan: %s: %s\n", handPath.c_str(), error.c_str());
                return 1;
            }
            hand.assign(bytes.begin(), bytes.end());
        }
        cLevelPlanner planner;
        if (!planner.Make(campaign, level, hand, idle ? cLevelPlanner::IDLE : cLevelPlanner::PLAY, error)) {
            std::fprintf(stderr, "autoplan: %s: %s\n", level.c_str(), error.c_str());
            return 1;
        }
        planText = planner.GetPlan();
        planName = level;
        // The plan is written before cPlan reads it, so when a made line is refused below,
        // plan.txt is there to look up the line number in the message.
        if (!Write(out + "/plan.txt", planText) || !Write(out + "/profile0.osc", planner.GetProfile())) {
            return 1;
        }
    } else if (argc == 3) {
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(argv[1], bytes, error)) {
            std::fprintf(stderr, "autoplan: %s: %s\n", argv[1], error.c_str());
            return 1;
        }
        planText.assign(bytes.begin(), bytes.end());
        planName = argv[1];
        out = argv[2];
    } else {
        return Usage();
    }
    cPlan plan;
    // Made and hand-written plans meet here and go through the same reader. The message names the
    // level or the plan file, then the line.
    if (!plan.Read(planText, error)) {
        std::fprintf(stderr, "autoplan: %s: %s\n", planName.c_str(), error.c_str());
        return 1;
    }
    // Stops at the first file that fails, and Write has then named it. The folder also goes into
    // the capture list, so the pictures land beside these files.
    const bool written = Write(out + "/input.txt", plan.GetInput()) &&
                         Write(out + "/captures.txt", plan.GetCaptures(out)) &&
                         Write(out + "/frames.txt", std::to_string(plan.GetFrameBudget()));
    return written ? 0 : 1;
}
