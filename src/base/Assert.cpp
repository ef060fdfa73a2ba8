// Assert: the report of a failed debug check.
#include "base/Assert.h"

#include <cstdio>
#include <cstdlib>

void AssertFailed(const char* expression, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file ? file : "?", line,
                 expression ? expression : "?");
    std::fflush(stderr);
    std::abort();
}
