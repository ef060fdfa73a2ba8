// ScopedCapture: QUILLIMET_CAPTURE for one test, with the process's frame capture made afresh as the
// test starts and as it ends. The capture reads the variable at the first frame presented and counts
// frames from the process's first, so without this a test run after another that presented frames,
// in one process, would capture nothing.
#pragma once

#include "platform/FrameCapture.h"
#include "platform/ScopedEnv.h"

class ScopedCapture {
public:
    explicit ScopedCapture(const char* entries) : env("QUILLIMET_CAPTURE", entries) {
        plat::GetFrameCapture() = plat::FrameCapture();
    }
    ~ScopedCapture() { plat::GetFrameCapture() = plat::FrameCapture(); }
    ScopedCapture(const ScopedCapture&) = delete;
    ScopedCapture& operator=(const ScopedCapture&) = delete;

private:
    ScopedEnv env;
};
