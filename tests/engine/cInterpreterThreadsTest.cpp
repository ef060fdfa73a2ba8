// The interpreter on two threads: each keeps its own current module, so a script run on another
// thread neither moves nor sees the lines of the thread that made the interpreter.
#include <gtest/gtest.h>

#include <thread>

#include "engine/InterpreterFixture.h"

namespace {

class InterpreterThreads : public InterpreterFixture {};

TEST_F(InterpreterThreads, EachThreadKeepsItsOwnCurrentModule) {
    cTestModule* mainModule = AddModule(root, "main");
    cTestModule* jobModule = AddModule(root, "job");
    WriteData("Scripts/set.osc", {"sp Label two"});
    interpreter->SetCurrentModule(mainModule);
    cModule* seenThere = nullptr;
    std::thread other([&] {
        seenThere = interpreter->GetCurrentModule();
        interpreter->SetCurrentModule(jobModule);
        interpreter->ExecuteLine("sp Label one");
        interpreter->RunFile("Scripts/set", jobModule);
    });
    other.join();
    EXPECT_EQ(seenThere, nullptr) << "the other thread starts with no module of its own";
    EXPECT_EQ(interpreter->GetCurrentModule(), mainModule);
    EXPECT_STREQ(jobModule->GetStringProperty("Label").GetText(), "two");
    EXPECT_STREQ(mainModule->GetStringProperty("Label").GetText(), "none");
    interpreter->ExecuteLine("sp Label three");
    EXPECT_STREQ(mainModule->GetStringProperty("Label").GetText(), "three");
}

}  // namespace
