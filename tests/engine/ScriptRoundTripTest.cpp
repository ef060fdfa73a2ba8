// Round trip of the module script form: a tree written as script, read back through the interpreter
// into a fresh tree, and written again gives the same text.
#include <gtest/gtest.h>
#include <string>

#include "engine/InterpreterFixture.h"

namespace {

// Fills a small module tree with values that are hard to print and parse, writes it to a script
// file, runs that file on an empty module and compares both the text and the values. Create lines
// in the script rebuild the children, so the reading side starts from a single bare module.
class ScriptRoundTripTest : public InterpreterFixture {};

TEST_F(ScriptRoundTripTest, TreeSurvivesWriteReadWrite) {
    cTestModule* saved = AddModule(root, "Saved");
    // Comma and tab separate arguments in a script line, so this label comes back whole only if it
    // is written in quotes.
    saved->SetStringProperty("Label", "Hello, big\tworld");
    saved->SetProperty("Speed", 0, 0.1f);
    saved->SetProperty("Speed", 1, -3.25f);
    saved->SetProperty("Speed", 2, 123456.789f);
    saved->SetProperty("Speed", 3, 1e-7f);
    saved->liveValue = 7.5f;
    cTestModule* bee = AddModule(saved, "Bee 01");
    bee->SetStringProperty("Label", "a,b , c");
    bee->SetProperty("Speed", 0, 3.0e9f);
    cTestModule* egg = AddModule(bee, "Egg");
    egg->liveValue = -0.0625f;
    cTestModule* ant = AddModule(saved, "Ant");
    ant->SetProperty("Speed", 0, 2.0f);

    cString first;
    saved->WriteScript(first, "", true);
    WriteBytes("Data/Saves/tree.osc", first.GetText());

    cTestModule* fresh = AddModule(root, "Fresh");
    interpreter->SetCurrentModule(root);
    // The name is given without the Data folder and the .osc ending under which the file was
    // written.
    interpreter->RunFile("Saves/tree", fresh);
    EXPECT_EQ(interpreter->GetCurrentModule(), root);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

    cString second;
    fresh->WriteScript(second, "", true);
    // The two top modules have different names, so the texts can match only if a script leaves out
    // the name of the module it is written for.
    EXPECT_EQ(std::string(second.GetText()), std::string(first.GetText()));

    // Values themselves, not only their printed forms, came through.
    cModule* freshBee = fresh->FindChild("Bee 01");
    ASSERT_NE(freshBee, nullptr);
    EXPECT_EQ(fresh->GetStringProperty("Label"), "Hello, big\tworld");
    // Exact comparison on purpose: the printed number must carry enough digits to give back the
    // same float.
    EXPECT_EQ(fresh->GetProperty("Speed", 0), 0.1f);
    EXPECT_EQ(fresh->GetProperty("Speed", 2), 123456.789f);
    EXPECT_EQ(static_cast<cTestModule*>(fresh)->liveValue, 7.5f);
    EXPECT_EQ(freshBee->GetStringProperty("Label"), "a,b , c");
    EXPECT_EQ(freshBee->GetProperty("Speed", 0), 3.0e9f);
    ASSERT_NE(freshBee->FindChild("Egg"), nullptr);
    EXPECT_EQ(static_cast<cTestModule*>(freshBee->FindChild("Egg"))->liveValue, -0.0625f);
    ASSERT_NE(fresh->FindChild("Ant"), nullptr);
    EXPECT_EQ(fresh->FindChild("Ant")->GetProperty("Speed", 0), 2.0f);
}

}  // namespace
