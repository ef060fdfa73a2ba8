// AnimationDump: the animation hooks of modeltool. Animation files are not read here yet: the
// arguments are accepted and a note says so.
#include "AnimationDump.h"

#include <cstdio>

bool ConvertAnimation(cAnimatedObject&, const std::string& animationName) {
    std::fprintf(stderr, "modeltool: animation '%s' not converted: animations are not read yet\n",
                 animationName.c_str());
    return true;
}

bool DumpAnimation(cAnimatedObject&, int argc, char** argv, std::string&) {
    if (argc > 0) {
        std::fprintf(stderr, "modeltool: '%s' not dumped: animations are not read yet\n", argv[0]);
    }
    return true;
}
