// autoplan PLAN OUTDIR: writes OUTDIR/input.txt (the QUILLIMET_INPUT file), OUTDIR/captures.txt
// (the QUILLIMET_CAPTURE list, pictures in OUTDIR) and OUTDIR/frames.txt (QUILLIMET_QUIT_AFTER).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "WholeFile.h"
#include "cPlan.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: autoplan PLAN OUTDIR\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(argv[1], bytes, error)) {
        std::fprintf(stderr, "autoplan: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    cPlan plan;
    if (!plan.Read(std::string(bytes.begin(), bytes.end()), error)) {
        std::fprintf(stderr, "autoplan: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string out = argv[2];
    const std::pair<std::string, std::string> files[] = {
        {out + "/input.txt", plan.GetInput()},
        {out + "/captures.txt", plan.GetCaptures(out)},
        {out + "/frames.txt", std::to_string(plan.GetFrameBudget())},
    };
    for (const auto& [path, contents] : files) {
        if (!WriteWholeFile(path, contents.data(), contents.size(), error)) {
            std::fprintf(stderr, "autoplan: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
