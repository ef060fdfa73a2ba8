// A job owner that keeps the job thread until it is let go, and a bounded wait, for tests that must
// see the world while a load is still queued.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/cWorker.h"

// A job owner whose job keeps the job thread until it is let go.
class cHeldJob : public cWorker {
public:
    void RunJob(cJob*) override {
        running.store(true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (hold.load() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::atomic<bool> hold{true};
    std::atomic<bool> running{false};
};

template <typename Done>
bool WaitFor(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
