// Pins the test's process (and the programs it starts, which inherit it) to the one processor it
// runs on: a picture drawn by the software rasteriser must not depend on the processor count.
#pragma once

#include <sched.h>

inline bool RunOnOneProcessor() {
    const int here = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(here >= 0 ? here : 0, &one);
    return sched_setaffinity(0, sizeof(one), &one) == 0;
}
