// Tests of the job thread: order and spacing of jobs, the owners' counts, the thread test, jobs
// added by jobs, stopping, a failed thread start, and logging from both threads at once.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/LogCapture.h"
#include "engine/cArgument.h"
#include "engine/cConsole.h"
#include "engine/cJob.h"
#include "engine/cJobHandler.h"
#include "engine/cWorker.h"
#include "platform/MessageBox.h"
#include "platform/Thread.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto TIMEOUT = std::chrono::seconds(20);  // generous: only a broken handler waits this long

// What the workers saw, in order, shared between the two threads.
class Journal {
public:
    void Add(const std::string& event) {
        {
            std::lock_guard<std::mutex> guard(lock);
            events.push_back(event);
            times[event] = Clock::now();
        }
        changed.notify_all();
    }
    // Waits until the event has been added; false after the timeout.
    bool WaitFor(const std::string& event) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, TIMEOUT, [&] { return times.count(event) > 0; });
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }
    Clock::time_point TimeOf(const std::string& event) {
        std::lock_guard<std::mutex> guard(lock);
        return times.at(event);
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> events;
    std::map<std::string, Clock::time_point> times;
};

// A gate a job waits at until the test opens it.
class Gate {
public:
    void Open() {
        {
            std::lock_guard<std::mutex> guard(lock);
            open = true;
        }
        opened.notify_all();
    }
    bool Pass() {
        std::unique_lock<std::mutex> guard(lock);
        return opened.wait_for(guard, TIMEOUT, [&] { return open; });
    }

private:
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
};

// Journals "start <id>" and "end <id>" around each job; what runs in between is up to the test.
class cTestWorker : public cWorker {
public:
    cTestWorker(Journal& journal, const char* label) : journal(journal), label(label) {}

    void RunJob(cJob* job) override {
        const std::string id = label + std::to_string(job->GetId());
        journal.Add("start " + id);
        std::function<void(cJob*)> work;
        {
            std::lock_guard<std::mutex> guard(lock);
            auto found = actions.find(job->GetId());
            if (found != actions.end()) {
                work = found->second;
            }
        }
        if (work) {
            work(job);
        }
        journal.Add("end " + id);
    }
    void OnJob(int id, std::function<void(cJob*)> work) {
        std::lock_guard<std::mutex> guard(lock);
        actions[id] = std::move(work);
    }

private:
    Journal& journal;
    std::string label;
    std::mutex lock;
    std::map<int, std::function<void(cJob*)>> actions;
};

// Waits for a count read without the lock to reach a value (the handler signals nothing).
bool WaitForCount(const std::function<int()>& read, int expected) {
    const Clock::time_point deadline = Clock::now() + TIMEOUT;
    while (read() != expected) {
        if (Clock::now() > deadline) {
            return false;
        }
        plat::Sleep(1);
    }
    return true;
}

class cJobHandlerThreads : public ::testing::Test {
protected:
    void SetUp() override {
        handler = NEW cJobHandler();
        handler->Init();
    }
    void TearDown() override { delete handler; }

    LogCapture log;
    Journal journal;
    cJobHandler* handler = nullptr;
};

TEST_F(cJobHandlerThreads, InitStartsTheThreadAndLogs) {
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"JobHandler: Initialized."});
    EXPECT_EQ(handler->GetPollSleep(), 100);
    EXPECT_EQ(handler->GetWaitSleep(), 20);
    EXPECT_EQ(handler->GetQueuedCount(), 0);
}

TEST_F(cJobHandlerThreads, RunsJobsInOrderOneAfterAnotherAPollApart) {
    cTestWorker worker(journal, "");
    std::string parsed;
    worker.OnJob(1, [&](cJob* job) {
        parsed = std::string(job->GetModuleType().GetText()) + " " + job->GetCommandName().GetText() + " " +
                 job->GetArgument(0)->GetText().GetText() + " " +
                 std::to_string(job->GetArgument(1)->GetFloat());
    });
    handler->AddJob(&worker, 1, "load \"Worlds/Meadow\" 2.5");
    handler->AddJob(&worker, 2, "second");
    handler->AddJob(&worker, 3, "third");
    ASSERT_TRUE(journal.WaitFor("end 3"));

    EXPECT_EQ(journal.Events(),
              (std::vector<std::string>{"start 1", "end 1", "start 2", "end 2", "start 3", "end 3"}));
    EXPECT_EQ(parsed, "Job load Worlds/Meadow 2.500000");
    // Each pass of the loop pauses a poll interval after a job before the next one starts.
    EXPECT_GE(journal.TimeOf("start 2") - journal.TimeOf("end 1"), std::chrono::milliseconds(90));
    EXPECT_GE(journal.TimeOf("start 3") - journal.TimeOf("end 2"), std::chrono::milliseconds(90));
    EXPECT_TRUE(WaitForCount([&] { return handler->GetQueuedCount(); }, 0));
}

TEST_F(cJobHandlerThreads, OwnersCountDropsOnlyAfterEachJobReturned) {
    cTestWorker worker(journal, "");
    Gate added, first, second;
    std::atomic<int> seenInFirst{-1}, seenInSecond{-1};
    worker.OnJob(1, [&](cJob*) {
        added.Pass();  // the thread may start the first before the second is queued
        seenInFirst = worker.GetPendingJobs();
        first.Pass();
    });
    worker.OnJob(2, [&](cJob*) {
        seenInSecond = worker.GetPendingJobs();
        second.Pass();
    });
    handler->AddJob(&worker, 1, "one");
    handler->AddJob(&worker, 2, "two");
    EXPECT_EQ(worker.GetPendingJobs(), 2);
    added.Open();

    ASSERT_TRUE(journal.WaitFor("start 1"));
    // The running job still counts, for its owner and in the queue.
    EXPECT_EQ(worker.GetPendingJobs(), 2);
    EXPECT_EQ(handler->GetQueuedCount(), 2);
    first.Open();
    ASSERT_TRUE(journal.WaitFor("start 2"));
    EXPECT_EQ(worker.GetPendingJobs(), 1);
    EXPECT_EQ(handler->GetQueuedCount(), 1);
    second.Open();
    ASSERT_TRUE(WaitForCount([&] { return worker.GetPendingJobs(); }, 0));

    EXPECT_EQ(seenInFirst, 2);
    EXPECT_EQ(seenInSecond, 1);
    EXPECT_TRUE(WaitForCount([&] { return handler->GetQueuedCount(); }, 0));
}

// With only other owners' jobs queued the wait lasts until they are done, the thread skipping its
// pause meanwhile (a pause of a minute would outlast the wait); one job that does not end in time
// ends the wait with false; with one of the owner's own queued (it may need the waiting thread) it
// is the usual short sleep.
TEST_F(cJobHandlerThreads, WaitForOtherJobsWaitsOutOnlyTheJobsOfOthers) {
    cTestWorker root(journal, "root");
    cTestWorker other(journal, "other");
    handler->SetPollSleep(60000);
    handler->AddJob(&other, 1, "one");
    handler->AddJob(&other, 2, "two");
    EXPECT_TRUE(handler->WaitForOtherJobs(&root, 20000));
    EXPECT_EQ(handler->GetQueuedCount(), 0);
    EXPECT_EQ(journal.Events(),
              (std::vector<std::string>{"start other1", "end other1", "start other2", "end other2"}));
    handler->SetPollSleep(cJobHandler::POLL_SLEEP);  // from the thread's next pause on, wakened below

    Gate slow;
    other.OnJob(5, [&](cJob*) { slow.Pass(); });
    handler->AddJob(&other, 5, "slow");
    EXPECT_FALSE(handler->WaitForOtherJobs(&root, 50));
    slow.Open();
    EXPECT_TRUE(handler->WaitForOtherJobs(&root, 20000));
    EXPECT_EQ(handler->GetQueuedCount(), 0);

    Gate gate;
    root.OnJob(3, [&](cJob*) { gate.Pass(); });
    handler->AddJob(&root, 3, "build");
    handler->AddJob(&other, 4, "after");
    handler->WaitForOtherJobs(&root, 20000);
    EXPECT_EQ(handler->GetQueuedCount(), 2) << "the owner's job still waits at its gate";
    gate.Open();
    handler->WaitForOtherJobs(&root, 20000);  // until the owner's job is done, a sleep each call
    EXPECT_TRUE(WaitForCount([&] { return handler->GetQueuedCount(); }, 0));
    handler->WaitForOtherJobs(&root, 20000);  // an empty queue: at once
}

// In lockstep with the frames another owner's job waits, though the thread looks every
// millisecond, until a frame's end waits for it; the free owner's builds start at once, and so does
// another's job queued ahead of one; once lockstep ends the thread starts jobs by itself again.
TEST_F(cJobHandlerThreads, InLockstepOthersJobsStartOnlyWhileAFrameWaits) {
    cTestWorker root(journal, "root");
    cTestWorker other(journal, "other");
    handler->SetPollSleep(1);
    handler->SetLockstep(&root);
    handler->AddJob(&other, 1, "load");
    plat::Sleep(100);
    EXPECT_TRUE(journal.Events().empty()) << "the load ran beside the frame that posted it";
    EXPECT_TRUE(handler->WaitForOtherJobs(&root, 20000));
    EXPECT_EQ(journal.Events(), (std::vector<std::string>{"start other1", "end other1"}));

    handler->AddJob(&root, 2, "build");
    EXPECT_TRUE(journal.WaitFor("end root2"));
    handler->AddJob(&other, 3, "load");
    handler->AddJob(&root, 4, "build");
    EXPECT_TRUE(journal.WaitFor("end root4")) << "the build waited behind a held load";

    handler->AddJob(&other, 5, "load");
    handler->SetLockstep(nullptr);
    EXPECT_TRUE(journal.WaitFor("end other5"));
    EXPECT_TRUE(WaitForCount([&] { return handler->GetQueuedCount(); }, 0));
}

TEST_F(cJobHandlerThreads, IsJobThreadOnlyInsideJobs) {
    cTestWorker worker(journal, "");
    std::atomic<bool> insideJob{false};
    worker.OnJob(1, [&](cJob*) { insideJob = handler->IsJobThread(); });
    EXPECT_FALSE(handler->IsJobThread());
    handler->AddJob(&worker, 1, "check");
    ASSERT_TRUE(journal.WaitFor("end 1"));
    EXPECT_TRUE(insideJob);
    EXPECT_FALSE(handler->IsJobThread());
}

TEST_F(cJobHandlerThreads, AJobAddedByAJobRunsAfterTheQueuedOnes) {
    cTestWorker worker(journal, "");
    Gate added;
    worker.OnJob(1, [&](cJob*) {
        added.Pass();  // the thread may start the first before the second is queued
        handler->AddJob(&worker, 3, "added by one");
    });
    handler->AddJob(&worker, 1, "one");
    handler->AddJob(&worker, 2, "two");
    added.Open();
    ASSERT_TRUE(journal.WaitFor("end 3"));
    EXPECT_EQ(journal.Events(),
              (std::vector<std::string>{"start 1", "end 1", "start 2", "end 2", "start 3", "end 3"}));
    EXPECT_TRUE(WaitForCount([&] { return worker.GetPendingJobs(); }, 0));
}

TEST_F(cJobHandlerThreads, JobsWithoutOwnerAreRunAndRemoved) {
    cTestWorker worker(journal, "");
    handler->AddJob(nullptr, 1, "orphan");
    handler->AddJob(&worker, 2, "after");
    ASSERT_TRUE(journal.WaitFor("end 2"));
    EXPECT_EQ(journal.Events(), (std::vector<std::string>{"start 2", "end 2"}));
}

TEST_F(cJobHandlerThreads, StoppingFinishesTheRunningJobAndDropsTheWaitingOnes) {
    cTestWorker worker(journal, "a");
    cTestWorker other(journal, "b");
    // Like a loader polling for the main thread: the running job ends its wait when stopping.
    worker.OnJob(1, [&](cJob*) {
        const Clock::time_point deadline = Clock::now() + TIMEOUT;
        while (!handler->IsStopping() && Clock::now() < deadline) {
            plat::Sleep(1);
        }
        journal.Add(handler->IsStopping() ? "saw stop" : "timed out");
    });
    handler->AddJob(&worker, 1, "long");
    handler->AddJob(&worker, 2, "waiting");
    handler->AddJob(&other, 3, "waiting too");
    ASSERT_TRUE(journal.WaitFor("start a1"));
    EXPECT_FALSE(handler->IsStopping());

    delete handler;
    handler = nullptr;

    // The running job had ended before the handler was gone; the others never started.
    EXPECT_EQ(journal.Events(), (std::vector<std::string>{"start a1", "saw stop", "end a1"}));
    EXPECT_EQ(worker.GetPendingJobs(), 0);
    EXPECT_EQ(other.GetPendingJobs(), 0);
}

// An owner deleted with jobs still queued (a bed or bug removed while its class loads): its waiting
// jobs go unrun, a running one is waited for, other owners' jobs run as usual.
TEST_F(cJobHandlerThreads, CancellingAnOwnersJobsWaitsForTheRunningOneAndDropsTheRest) {
    cTestWorker worker(journal, "a");
    cTestWorker other(journal, "b");
    Gate gate;
    worker.OnJob(1, [&](cJob*) { gate.Pass(); });
    handler->AddJob(&worker, 1, "running");
    handler->AddJob(&worker, 2, "waiting");
    handler->AddJob(&other, 3, "another owner's");
    handler->AddJob(&worker, 4, "waiting too");
    ASSERT_TRUE(journal.WaitFor("start a1"));

    struct Cancel {
        cJobHandler* handler;
        cTestWorker* worker;
        Journal* journal;
    } cancel{handler, &worker, &journal};
    plat::Thread* canceller = plat::CreateThread(
        [](void* data) {
            auto* c = static_cast<Cancel*>(data);
            c->handler->CancelJobs(c->worker);
            c->journal->Add("cancelled");
        },
        &cancel, true);
    ASSERT_NE(canceller, nullptr);
    EXPECT_TRUE(WaitForCount([&] { return handler->GetQueuedCount(); }, 2));
    EXPECT_EQ(worker.GetPendingJobs(), 1);
    gate.Open();
    plat::JoinThread(canceller);

    ASSERT_TRUE(journal.WaitFor("end b3"));
    std::vector<std::string> events = journal.Events();
    // The cancel returned only after the running job had ended.
    const auto end = std::find(events.begin(), events.end(), "end a1");
    const auto cancelled = std::find(events.begin(), events.end(), "cancelled");
    ASSERT_NE(cancelled, events.end());
    EXPECT_LT(end, cancelled);
    events.erase(cancelled);
    EXPECT_EQ(events, (std::vector<std::string>{"start a1", "end a1", "start b3", "end b3"}));
    EXPECT_EQ(worker.GetPendingJobs(), 0);
    EXPECT_TRUE(WaitForCount([&] { return handler->GetQueuedCount(); }, 0));
}

TEST(cJobHandlerNoThreadTest, AFailedThreadStartShowsABoxAndJobsStayQueued) {
    LogCapture log;
    std::vector<std::string> boxes;
    plat::SetMessageBoxHook(
        [&](const char* text, const char* caption) { boxes.push_back(std::string(caption) + "|" + text); });
    plat::SetThreadCreationFails(true);
    cJobHandler* handler = NEW cJobHandler();
    handler->Init();
    plat::SetThreadCreationFails(false);
    plat::SetMessageBoxHook(nullptr);

    EXPECT_EQ(boxes,
              std::vector<std::string>{"Fatal Error!|JobHandler: Unable to create the JobHandler thread."});
    EXPECT_TRUE(log.Lines().empty());
    Journal journal;
    cTestWorker worker(journal, "");
    handler->AddJob(&worker, 1, "never runs");
    EXPECT_EQ(handler->GetQueuedCount(), 1);
    EXPECT_EQ(worker.GetPendingJobs(), 1);
    EXPECT_FALSE(handler->IsJobThread());
    delete handler;
    EXPECT_TRUE(journal.Events().empty());
    EXPECT_EQ(worker.GetPendingJobs(), 0);
}

// Both threads log at once while the main thread reads the ring: every line arrives whole, and
// each thread's lines keep their order.
TEST(ConsoleThreads, LoggingFromTheJobThreadAndTheMainThreadAtOnce) {
    constexpr int LINES = 300;  // per thread; both fit in the ring
    LogCapture log;
    Journal journal;
    cTestWorker worker(journal, "");
    cJobHandler* handler = NEW cJobHandler();
    handler->Init();
    log.Clear();
    Gate go;
    worker.OnJob(1, [&](cJob*) {
        go.Pass();
        for (int i = 0; i < LINES; ++i) {
            LogMessage(cString("job ") + cString(i, 0), i % 5, "Loader", "JOB");
        }
    });
    handler->AddJob(&worker, 1, "log");
    ASSERT_TRUE(journal.WaitFor("start 1"));
    go.Open();
    cConsoleLine line;
    for (int i = 0; i < LINES; ++i) {
        LogMessage(cString("main ") + cString(i, 0), 0, cString(), cString());
        log.GetConsole()->GetLine(1, line);
    }
    ASSERT_TRUE(journal.WaitFor("end 1"));
    delete handler;

    int nextJob = 0;
    int nextMain = 0;
    for (const std::string& text : log.Lines()) {
        if (text == "main " + std::to_string(nextMain)) {
            ++nextMain;
            continue;
        }
        const int level = nextJob % 5;
        const std::string prefix = level == 4 ? "Error: " : (level >= 2 ? "Warning: " : "");
        ASSERT_EQ(text, "Loader[JOB]: " + prefix + "job " + std::to_string(nextJob));
        ++nextJob;
    }
    EXPECT_EQ(nextJob, LINES);
    EXPECT_EQ(nextMain, LINES);
}

}  // namespace
