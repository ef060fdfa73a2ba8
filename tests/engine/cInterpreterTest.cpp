// Tests of cInterpreter: registration, module paths, binding and constants, the system commands and
// script files, checked through the exact console lines they log.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/InterpreterFixture.h"
#include "engine/cGroup.h"

using Lines = std::vector<std::string>;

namespace {

// Prefix of warnings the interpreter logs in its own name. Property warnings carry the name and
// type of the module concerned instead, so those tests spell out or build a different prefix.
const char* const WARN = "Interpreter[INTERPRETER]: Warning: ";

std::string Warning(const std::string& text) {
    return WARN + text;
}

// Adds a small tree to the common fixture: World under the root and Bee01 under World. No module
// is current at the start, so a test that depends on one sets it first.
class cInterpreterTest : public InterpreterFixture {
protected:
    void SetUp() override {
        InterpreterFixture::SetUp();
        world = AddModule(root, "World");
        bee = AddModule(world, "Bee01");
        // Drops what setup logged, so that tests can compare the complete log with the lines they
        // expect.
        log.Clear();
    }

    cTestModule* world = nullptr;
    cTestModule* bee = nullptr;
};

// Uses plain TEST, because the fixture makes an interpreter of its own and this test watches
// gInterpreter being set and cleared.
TEST(cInterpreterLifecycle, SetsAndClearsGlobalAndLogsInitialized) {
    LogCapture log;
    cInterpreter* interpreter = NEW cInterpreter();
    EXPECT_EQ(gInterpreter, interpreter);
    EXPECT_EQ(interpreter->GetName(), "Interpreter");
    EXPECT_EQ(interpreter->GetType(), "INTERPRETER");
    EXPECT_EQ(log.Lines(), Lines{"Interpreter[INTERPRETER]: Initialized."});
    delete interpreter;
    EXPECT_EQ(gInterpreter, nullptr);
}

TEST(cInterpreterLifecycle, LineWithoutAnyModuleIsDroppedSilently) {
    LogCapture log;
    cInterpreter* interpreter = NEW cInterpreter();
    log.Clear();
    // With no module to run on, even terminate gives false, though it gives true once a root
    // exists.
    EXPECT_FALSE(interpreter->ExecuteLine("terminate"));
    EXPECT_FALSE(interpreter->ExecuteLine("*/echo hi"));
    EXPECT_FALSE(interpreter->ExecuteLine("root"));
    EXPECT_EQ(interpreter->GetCurrentModule(), nullptr);
    EXPECT_TRUE(log.Lines().empty());
    delete interpreter;
}

TEST_F(cInterpreterTest, RefusesDuplicateRegistrationsWithTheirMessages) {
    // Only the first word is the name that must be unique, while the warning quotes the whole
    // declaration. 'Poke 9' therefore collides with the Poke already registered for the type of
    // World.
    interpreter->AddCommand(world, 7, "Poke 9");
    interpreter->AddSystemCommand(7, "echo again");
    interpreter->AddConstant(world, 1, "BIG");
    interpreter->AddConstant(world, 2, "BIG extra");
    EXPECT_EQ(log.Lines(), (Lines{Warning("Cannot add Command 'Poke 9'. Name already exists."),
                                  Warning("Cannot add System Command 'echo again'. Name already exists."),
                                  Warning("Cannot add Constant 'BIG extra'. Name already exists.")}));
    // The first registrations stand.
    EXPECT_EQ(interpreter->GetConstant("BIG", world), 1);
    // The arguments 1 2 3 come from the first template; had the refused one replaced it, the call
    // would show 9.
    interpreter->ExecuteLine("Poke", world);
    EXPECT_EQ(cTestModule::Calls(), Lines{"World:Poke 1 2 3"});
}

TEST_F(cInterpreterTest, LooksUpTemplatesConstantsAndGroups) {
    EXPECT_TRUE(interpreter->HasModuleCommands("TESTMOD"));
    EXPECT_TRUE(interpreter->HasModuleCommands("SYSTEM"));
    EXPECT_TRUE(interpreter->HasModuleCommands("INTERPRETER"));
    // The type has to match as a whole: neither a shorter beginning of TESTMOD nor a longer name
    // that starts with it may count.
    EXPECT_FALSE(interpreter->HasModuleCommands("TEST"));
    EXPECT_FALSE(interpreter->HasModuleCommands("TESTMODX"));
    EXPECT_FALSE(interpreter->HasModuleCommands(""));

    cCommand line;
    // Parsing puts the type in front of the name, giving the key TESTMOD/Poke for the lookup. The
    // argument 5 plays no part in it, and the template found keeps its own three default
    // arguments. The same name under SYSTEM finds nothing.
    line.Parse(false, "TESTMOD", 0, "Poke 5");
    const cCommand* templ = interpreter->FindCommand(&line);
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(templ->GetName(), "TESTMOD/Poke");
    EXPECT_EQ(templ->GetArgumentCount(), 3);
    line.Parse(false, "SYSTEM", 0, "Poke");
    EXPECT_EQ(interpreter->FindCommand(&line), nullptr);

    // A constant's declaration is split like a command line: the quotes are removed and everything
    // after the first word is ignored.
    interpreter->AddConstant(world, 5, "\"FIVE\" ignored");
    EXPECT_EQ(interpreter->GetConstant("FIVE", world), 5);
    // Constants belong to a module type, so the root does not see one added for World. The result
    // for an unknown name is -1, which cannot be told from a constant whose value is -1.
    EXPECT_EQ(interpreter->GetConstant("FIVE", root), -1);
    EXPECT_EQ(interpreter->GetConstant("SIX", world), -1);
    const std::string longName(300, 'L');
    interpreter->AddConstant(world, 9, longName.c_str());
    EXPECT_EQ(interpreter->GetConstant(longName.c_str(), world), 9);
    // A name one character longer must not match. It would if long names were cut to a fixed size
    // before they are stored or compared.
    EXPECT_EQ(interpreter->GetConstant((longName + "x").c_str(), world), -1);

    // FindGroupByName only looks, while GetGroup makes the group on first use and returns the same
    // one afterwards.
    EXPECT_EQ(interpreter->FindGroupByName("Bugs"), nullptr);
    cGroup* group = interpreter->GetGroup("Bugs");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetName(), "Bugs");
    EXPECT_EQ(interpreter->GetGroup("Bugs"), group);
    EXPECT_EQ(interpreter->FindGroupByName("Bugs"), group);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(cInterpreterTest, DeletingTheInterpreterLeavesNoModulePointingAtItsGroups) {
    world->JoinGroup("Bugs");
    bee->JoinGroup("Bugs");
    ASSERT_NE(world->FindGroup("Bugs"), nullptr);
    // The interpreter goes first while the modules live on, so deleting it has to take its groups
    // out of each member's list; otherwise the modules would keep dangling pointers.
    delete interpreter;
    // Clears the fixture's pointer so that nothing uses or deletes the interpreter a second time.
    interpreter = nullptr;
    EXPECT_EQ(world->GetGroups().GetCount(), 0);
    EXPECT_EQ(bee->GetGroups().GetCount(), 0);
}

// One line to run while Bee01 is current, with the calls and log lines it must cause. Both lists
// are compared in full, so an empty one means that nothing of the kind happened.
struct PathCase {
    const char* line;
    Lines calls;  // module commands that ran
    Lines logged;
};

class cInterpreterPathTest : public cInterpreterTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(cInterpreterPathTest, RunsTheCommandOnThePathsModule) {
    const PathCase& c = GetParam();
    interpreter->SetCurrentModule(bee);
    interpreter->ExecuteLine(c.line);
    EXPECT_EQ(cTestModule::Calls(), c.calls);
    EXPECT_EQ(log.Lines(), c.logged);
    EXPECT_EQ(interpreter->GetCurrentModule(), bee);  // a path lasts for its line only
}

// A leading * starts at the root, .. goes to the parent, backslashes work like slashes, and
// repeated slashes count as one. From Bee01, '..\..\World\Poke' climbs to World, then to the root,
// and goes down to World again. A slash after the command name belongs to the argument, as in
// 'a/b'. A path without a command does nothing. Steps are resolved one by one, so 'Nest/..' fails
// at Nest although the .. would cancel it.
INSTANTIATE_TEST_SUITE_P(
    Paths, cInterpreterPathTest,
    ::testing::Values(PathCase{"Poke", {"Bee01:Poke 1 2 3"}, {}},
                      PathCase{"*/World/Bee01/Poke 7", {"Bee01:Poke 7 2 3"}, {}},
                      PathCase{"../Poke", {"World:Poke 1 2 3"}, {}},
                      PathCase{"..\\..\\World\\Poke", {"World:Poke 1 2 3"}, {}},
                      PathCase{"*//World///Poke", {"World:Poke 1 2 3"}, {}},
                      PathCase{" \t ../Poke a/b", {"World:Poke a/b 2 3"}, {}},
                      PathCase{"../\tPoke 4", {"World:Poke 4 2 3"}, {}}, PathCase{"../", {}, {}},
                      PathCase{"*/World/", {}, {}},
                      PathCase{"Wing/Poke", {}, {Warning("Submodule 'Wing' not found.")}},
                      PathCase{"*/../Poke", {}, {Warning("Parent module not found.")}},
                      PathCase{"*/World/Nest/../Poke", {}, {Warning("Submodule 'Nest' not found.")}}));

TEST_F(cInterpreterTest, PathFromTheRootWhenNoModuleIsCurrent) {
    EXPECT_EQ(interpreter->GetCurrentModule(), nullptr);
    // With no current module a relative path starts at the root. What is put back afterwards is
    // the earlier state, here null, not the root.
    interpreter->ExecuteLine("World/Bee01/Poke");
    EXPECT_EQ(cTestModule::Calls(), Lines{"Bee01:Poke 1 2 3"});
    EXPECT_EQ(interpreter->GetCurrentModule(), nullptr);
    // Without a path the root becomes current and stays.
    interpreter->ExecuteLine("echo x");
    EXPECT_EQ(interpreter->GetCurrentModule(), root);
}

TEST_F(cInterpreterTest, GivenModuleIsCurrentForTheLineOnly) {
    interpreter->SetCurrentModule(root);
    // The > command does move the current module, but the one saved before the line is put back,
    // so the move into Bee01 does not last.
    interpreter->ExecuteLine("> Bee01", world);
    EXPECT_EQ(interpreter->GetCurrentModule(), root);
    interpreter->ExecuteLine("Bee01/Poke", world);
    EXPECT_EQ(cTestModule::Calls(), Lines{"Bee01:Poke 1 2 3"});
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(cInterpreterTest, EnterExitAndRootMoveTheCurrentModule) {
    interpreter->SetCurrentModule(root);
    // These lines have no path and no given module, so nothing is restored after them and the
    // moves to World and Bee01 add up.
    Run({"> World", "enter Bee01"});
    EXPECT_EQ(interpreter->GetCurrentModule(), bee);
    Run({"<", "exit"});
    EXPECT_EQ(interpreter->GetCurrentModule(), root);
    // All three lines fail and must leave the root current. The last has no argument, so enter
    // takes the text 'null' from its template and looks for a child of that name, which explains
    // the third warning below.
    Run({"<", "> Nest", "enter"});
    EXPECT_EQ(interpreter->GetCurrentModule(), root);
    // The path makes Bee01 current, the search for Nest fails there, and the root is current again
    // after the line.
    Run({"World/Bee01/> Nest"});
    EXPECT_EQ(log.Lines(),
              (Lines{Warning("Cannot exit from root."), Warning("Submodule 'Nest' not found."),
                     Warning("Submodule 'null' not found."), Warning("Submodule 'Nest' not found.")}));
    interpreter->SetCurrentModule(bee);
    Run({"root"});
    EXPECT_EQ(interpreter->GetCurrentModule(), root);
}

TEST_F(cInterpreterTest, InterpreterIsReachableAsAChildOfTheRoot) {
    root->AddChild(interpreter);
    interpreter->SetCurrentModule(root);
    // Once entered, the interpreter is treated like other modules: lc lists the commands
    // registered for its type.
    Run({"> Interpreter", "lc"});
    EXPECT_EQ(interpreter->GetCurrentModule(), interpreter);
    Run({"<"});
    EXPECT_EQ(interpreter->GetCurrentModule(), root);
    EXPECT_EQ(log.Lines(), (Lines{"Commands of current module:", " char"}));
    // Takes the interpreter out of the tree again, so that the root no longer refers to it when
    // the fixture is torn down.
    root->RemoveChild(interpreter);
}

TEST_F(cInterpreterTest, UnknownCommandNamesTheModuleAndType) {
    interpreter->ExecuteLine("Zap 1", world);
    interpreter->ExecuteLine("", world);
    // Spaces, tabs and commas are all separators, so this line holds no command and, like the
    // empty one, gives no warning.
    interpreter->ExecuteLine(" \t, ", world);
    EXPECT_EQ(log.Lines(), Lines{Warning("Command 'Zap' is not available in module 'World' [TESTMOD].")});
}

TEST_F(cInterpreterTest, ModuleCommandHidesTheSystemCommandOfTheSameName) {
    interpreter->SetCurrentModule(root);
    // The module's own type is searched before SYSTEM. The root has no echo, so the first line
    // logs 'hi'; World has one, and its template also supplies the missing argument 'mine'.
    Run({"echo hi", "World/echo hi", "World/echo"});
    EXPECT_EQ(log.Lines(), Lines{"hi"});
    EXPECT_EQ(cTestModule::Calls(), (Lines{"World:echo hi", "World:echo mine"}));
}

TEST_F(cInterpreterTest, BindsMissingTrailingArgumentsFromTheTemplate) {
    interpreter->SetCurrentModule(world);
    Run({"Poke", "Poke 5", "Poke 5,6 7 8", "Poke '' 9", "echo"});
    EXPECT_EQ(cTestModule::Calls(), (Lines{"World:Poke 1 2 3", "World:Poke 5 2 3", "World:Poke 5 6 7 8",
                                           "World:Poke 9 2 3", "World:echo mine"}));
    interpreter->SetCurrentModule(root);
    // The system echo has the default text 'null'. The root has no Speed property, so the second
    // line warns, while World accepts both of its lines.
    Run({"echo", "sp Speed", "World/sp Label", "World/sp Speed"});
    // This warning is logged in the root's name, so the expected line is built from the root's
    // name and type.
    const cString missing = cConsole::FormatLine(2, "Cannot set property 'Speed'. Property not found.",
                                                 root->GetName(), root->GetType());
    EXPECT_EQ(log.Lines(), (Lines{"null", missing.GetText()}));
    EXPECT_EQ(world->GetStringProperty("Label"), "");  // a text the line leaves out is empty
    EXPECT_EQ(world->GetProperty("Speed", 0), 0.0f);
}

// A text property takes the line's own text only: two quotes, the written form of an empty text,
// give no argument and set the empty text, not the template's "0".
TEST_F(cInterpreterTest, ATextPropertyLeftOutOrWrittenAsTwoQuotesIsEmpty) {
    interpreter->SetCurrentModule(world);
    const struct {
        const char* line;
        const char* text;
    } cases[] = {
        {"sp Label \"\"", ""}, {"sp \"Label\" ''", ""},       {"sp Label", ""},
        {"sp Label 0", "0"},   {"sp Label \"a b\" c", "a b"}, {"setproperty Label , x", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Starts each case from a text that none of them expects, so an empty result proves that
        // the line wrote it and did not just leave the property alone.
        world->SetStringProperty("Label", "old");
        Run({c.line});
        EXPECT_EQ(world->GetStringProperty("Label"), c.text);
    }
    // The written form of an empty text reads back empty.
    world->SetStringProperty("Label", "");
    // Saved properties are themselves script lines, so the text written for an empty Label has to
    // run as a command and give an empty Label again.
    cString written;
    world->WriteProperties(written);
    const std::string text = written.GetText();
    const std::string line = "sp \"Label\" \"\"";
    ASSERT_NE(text.find(line + "\r\n"), std::string::npos) << text;
    world->SetStringProperty("Label", "old");
    Run({line});
    EXPECT_EQ(world->GetStringProperty("Label"), "");
}

TEST_F(cInterpreterTest, ConstantsOfTheCurrentTypeReplaceTheNumbersButNotTheText) {
    // Registers constants for two types. BIG and NONE belong to World's type, and SEVEN belongs to
    // the root's.
    interpreter->AddConstant(world, 42, "BIG");
    interpreter->AddConstant(world, -1, "NONE");
    interpreter->AddConstant(root, 7, "SEVEN");
    interpreter->SetCurrentModule(world);
    Run({"Poke BIG NONE SEVEN", "sp Speed BIG 12 NONE"});
    EXPECT_EQ(cTestModule::Calls(), Lines{"World:Poke BIG NONE SEVEN"});
    // BIG reads as 42. NONE reads as 0 because its value -1 is also the result for an unknown
    // name, so it counts as not found. SEVEN reads as 0 because it is not a constant of World's
    // type.
    EXPECT_EQ(world->floats, (std::vector<float>{42.0f, 0.0f, 0.0f}));
    EXPECT_EQ(world->GetProperty("Speed", 0), 42.0f);
    EXPECT_EQ(world->GetProperty("Speed", 1), 12.0f);
    EXPECT_EQ(world->GetProperty("Speed", 2), 0.0f);
    // The next line's arguments read their own numbers, whatever the last line resolved.
    world->floats.clear();
    Run({"Poke 3"});
    EXPECT_EQ(world->floats, (std::vector<float>{3.0f, 2.0f, 3.0f}));

    cArgument argument("BIG");
    // Resolving sets the argument's number only, using the type of the given module; the text
    // stays BIG for commands that read it as a name.
    argument.ResolveConstant(world);
    EXPECT_EQ(argument.GetInt(), 42);
    EXPECT_EQ(argument.GetText(), "BIG");
}

TEST_F(cInterpreterTest, TerminateReturnsTrueAndOtherLinesFalse) {
    EXPECT_TRUE(interpreter->ExecuteLine("terminate"));
    EXPECT_TRUE(interpreter->ExecuteLine("World/terminate"));
    // Only the command word matters: terminate as an argument is ordinary text.
    EXPECT_FALSE(interpreter->ExecuteLine("echo terminate"));
    EXPECT_FALSE(interpreter->ExecuteLine("World/Poke"));
}

TEST_F(cInterpreterTest, EchoLogsTheTextWithoutModule) {
    // Separators inside quotes are part of the text. A doubled quote is not an escape: 'it' ends
    // at the second quote, the rest becomes further arguments, and echo uses only the first.
    Run({"echo \"a, b\tc\"", "echo 'it''s' ignored"});
    EXPECT_EQ(log.Lines(), (Lines{"a, b\tc", "it"}));
}

TEST_F(cInterpreterTest, ListCommandsAllOwnAndByType) {
    interpreter->SetCurrentModule(world);
    // Without an argument lc lists the current module's type, otherwise the type it names. An
    // unknown type gives the heading alone, without a warning. Names come in character order, so
    // capitals stand before small letters: Create, Poke, echo.
    Run({"lc", "listcommands TESTMOD", "lc INTERPRETER", "lc NOTHING"});
    EXPECT_EQ(log.Lines(), (Lines{"Commands of current module:", " Create", " Poke", " echo",
                                  "Commands of 'TESTMOD':", " Create", " Poke", " echo",
                                  "Commands of 'INTERPRETER':", " char", "Commands of 'NOTHING':"}));
    log.Clear();
    Run({"lc SYSTEM"});
    EXPECT_EQ(log.Lines(), (Lines{"Commands of 'SYSTEM':",
                                  " <",
                                  " >",
                                  " echo",
                                  " enter",
                                  " exit",
                                  " lc",
                                  " listcommands",
                                  " listmodules",
                                  " listproperties",
                                  " lm",
                                  " lp",
                                  " pp",
                                  " printproperty",
                                  " root",
                                  " run",
                                  " runifexists",
                                  " setproperty",
                                  " sp",
                                  " terminate"}));
    log.Clear();
    // With 'all' the type stays in front of each name, and the list is ordered by type first and
    // then by name.
    Run({"lc all"});
    Lines expected{"All commands:",
                   " INTERPRETER/char",
                   " SYSTEM/<",
                   " SYSTEM/>",
                   " SYSTEM/echo",
                   " SYSTEM/enter",
                   " SYSTEM/exit",
                   " SYSTEM/lc",
                   " SYSTEM/listcommands",
                   " SYSTEM/listmodules",
                   " SYSTEM/listproperties",
                   " SYSTEM/lm",
                   " SYSTEM/lp",
                   " SYSTEM/pp",
                   " SYSTEM/printproperty",
                   " SYSTEM/root",
                   " SYSTEM/run",
                   " SYSTEM/runifexists",
                   " SYSTEM/setproperty",
                   " SYSTEM/sp",
                   " SYSTEM/terminate",
                   " TESTMOD/Create",
                   " TESTMOD/Poke",
                   " TESTMOD/echo"};
    EXPECT_EQ(log.Lines(), expected);
}

TEST_F(cInterpreterTest, ListModulesNamesEveryChildWithItsType) {
    // Ant is added after Bee01 but must be listed before it. Bee01 has no children, so the second
    // command logs its heading only.
    AddModule(world, "Ant");
    interpreter->SetCurrentModule(world);
    Run({"lm", "Bee01/listmodules 0"});
    EXPECT_EQ(log.Lines(), (Lines{"Submodules of current module:", " Ant[TESTMOD]", " Bee01[TESTMOD]",
                                  "Submodules of current module:"}));
}

TEST_F(cInterpreterTest, SetPrintAndListProperties) {
    interpreter->SetCurrentModule(world);
    // Sets the module's member directly, without going through the property, so printing Live must
    // fetch the current value from the module.
    world->liveValue = 0.25f;
    // Setting Name renames the module at once, so the later warnings start with Field. Printing
    // the unknown Nope logs nothing. Setting it to 1 and 2 logs the same warning twice, once for
    // each value.
    Run({"sp Speed 1 0.5 0 1", "sp Label \"a b, c\" ignored", "setproperty Name Field", "pp Speed",
         "pp Label", "printproperty Live", "pp Nope", "lp", "sp Nope 1 2"});
    EXPECT_EQ(world->GetName(), "Field");
    EXPECT_EQ(world->GetProperty("Speed", 3), 1.0f);
    // Speed was given four values; reading an index past them gives 0.
    EXPECT_EQ(world->GetProperty("Speed", 5), 0.0f);
    EXPECT_EQ(
        log.Lines(),
        (Lines{"Speed 1.0000000000 0.5000000000 0.0000000000 1.0000000000", "Label a b, c",
               "Live 0.2500000000", "Properties of current module:", "Label a b, c", "Live 0.2500000000",
               "Name Field", "Speed 1.0000000000 0.5000000000 0.0000000000 1.0000000000",
               "Field[TESTMOD]: Warning: Cannot set property 'Nope'. Property not found.",
               "Field[TESTMOD]: Warning: Cannot set property 'Nope'. Property not found."}));
    // A numeric write through the interpreter reaches the module's commit.
    Run({"sp Live 3.5"});
    EXPECT_EQ(world->liveValue, 3.5f);
    // One tenth as a float prints its exact value to ten places.
    Run({"sp Speed 0.1", "pp Speed"});
    // A line with fewer values than the property holds changes only the leading ones, so 0.5, 0
    // and 1 remain from the earlier line.
    EXPECT_EQ(log.Lines().back(), "Speed 0.1000000015 0.5000000000 0.0000000000 1.0000000000");
}

// "Forget" tells the interpreter that the victim is going away, as a module's destructor would.
class cForgetModule : public cModule {
public:
    explicit cForgetModule(cModule* victimModule) : victim(victimModule) {
        SetName("Forgetter");
        type = "FORGET";
        // Commands are registered for a type, not for each object, so only the first object of the
        // type may add them; a second attempt would log a duplicate warning.
        if (!gInterpreter->HasModuleCommands(type)) {
            gInterpreter->AddCommand(this, 0, "Forget");
        }
    }
    // Runs in the middle of a line, while the interpreter may still hold the victim as the module
    // to go back to.
    void ExecuteCommand(cCommand*) override { gInterpreter->ForgetModule(victim); }

    // Not owned; it is only handed to ForgetModule.
    cModule* victim;
};

TEST_F(cInterpreterTest, ForgottenModuleIsNeitherCurrentNorRestored) {
    cForgetModule* forgetter = NEW cForgetModule(bee);
    root->AddChild(forgetter);
    interpreter->SetCurrentModule(bee);
    // Bee01 is saved while Forgetter is current for this line. Forgetting it must clear the saved
    // pointer as well, or the interpreter would return to a module that is going away. The current
    // module is therefore null afterwards.
    interpreter->ExecuteLine("Forget", forgetter);
    EXPECT_EQ(interpreter->GetCurrentModule(), nullptr);

    WriteData("forget.osc", {"*/Forgetter/Forget", "Poke"});
    interpreter->SetCurrentModule(bee);
    // The first line of the file forgets Bee01, which was current before the file began. World,
    // the module given for the run, is untouched, so Poke still runs on it, and only the return to
    // Bee01 is dropped.
    interpreter->RunFile("forget", world);
    EXPECT_EQ(interpreter->GetCurrentModule(), nullptr);
    EXPECT_EQ(cTestModule::Calls(), Lines{"World:Poke 1 2 3"});
    // The next line falls back to the root.
    interpreter->ExecuteLine("echo back");
    EXPECT_EQ(interpreter->GetCurrentModule(), root);
    EXPECT_EQ(log.Lines(), Lines{"back"});
}

class cInterpreterFileTest : public cInterpreterTest {};

TEST_F(cInterpreterFileTest, RunsFileLinesUntilTerminate) {
    // RunFile adds .osc to the name it is given. The blank line is skipped silently, and terminate
    // ends the file before its last echo.
    WriteData("Scripts/a.osc", {"echo one", "  ", "echo \"two, three\"", "terminate", "echo never"});
    interpreter->RunFile("Scripts/a");
    interpreter->RunFile("Scripts/missing");
    EXPECT_EQ(log.Lines(), (Lines{"one", "two, three", Warning("File 'Scripts/missing.osc' not found.")}));
}

TEST_F(cInterpreterFileTest, FileLinesEndAtCrLfOrLf) {
    // Lines of every length in turn, a lone CR inside a line, an LF line end (as an editor that
    // converts CR LF leaves it) and a last line without an end.
    WriteBytes("Data/lines.osc", "Poke a\rb\r\nPoke 1\n2,3\r\n\r\nPoke 4 5 6 7\r\nPoke\r\nPoke last");
    interpreter->RunFile("lines", world);
    // The lone CR stays inside the first argument as a\rb, the empty line causes no call, and the
    // last line runs although no line end follows it.
    EXPECT_EQ(cTestModule::Calls(), (Lines{"World:Poke a\rb 2 3", "World:Poke 1 2 3", "World:Poke 4 5 6 7",
                                           "World:Poke 1 2 3", "World:Poke last 2 3"}));
}

TEST_F(cInterpreterFileTest, MovesInAFileOutlastItOnlyWithoutAModule) {
    WriteData("walk.osc", {"> World", "> Bee01", "Poke"});
    interpreter->SetCurrentModule(root);
    // With a module given, the root is restored after the file. That also lets the second run
    // start there, where '> World' can succeed.
    interpreter->RunFile("walk", root);
    EXPECT_EQ(interpreter->GetCurrentModule(), root);
    // Without a module nothing is saved, so the file's moves stay in force and Bee01 is current
    // afterwards.
    interpreter->RunFile("walk");
    EXPECT_EQ(interpreter->GetCurrentModule(), bee);
    EXPECT_EQ(cTestModule::Calls(), (Lines{"Bee01:Poke 1 2 3", "Bee01:Poke 1 2 3"}));
}

TEST_F(cInterpreterFileTest, TerminateInAFileRunWithAModuleRestoresTheCurrentModule) {
    WriteData("stop.osc", {"> Bee01", "Poke 1", "terminate", "Poke 2"});
    interpreter->SetCurrentModule(root);
    // Leaving early through terminate must take the same way out as reaching the end of the file:
    // 'Poke 2' is skipped, but the current module is still restored.
    interpreter->RunFile("stop", world);
    EXPECT_EQ(interpreter->GetCurrentModule(), root);
    EXPECT_EQ(cTestModule::Calls(), Lines{"Bee01:Poke 1 2 3"});
    // Through the module's own entry point as well.
    world->RunScript("stop");
    EXPECT_EQ(interpreter->GetCurrentModule(), root);
}

// A run past the depth ends every nested file back to the outermost one: a script that runs itself
// ten times a line gives one warning and the lines after it run, instead of 10^depth runs.
TEST_F(cInterpreterFileTest, RunAndRunIfExistsNestToABoundedDepthWithOneWarning) {
    WriteData("self.osc", {"echo in", "run self"});
    WriteData("maybe.osc", {"echo maybe", "runifexists maybe"});
    WriteData("fan.osc", {"echo in", "run fan", "run fan", "run fan", "run fan", "run fan", "run fan",
                          "run fan", "run fan", "run fan", "run fan"});
    WriteData("once.osc", {"echo once"});
    interpreter->SetCurrentModule(root);
    // The first two scripts call themselves once per level, the third ten times, and all three
    // must give the same short log.
    for (const char* first : {"run self", "runifexists maybe", "run fan"}) {
        log.Clear();
        // The later lines show that the depth count was reset: 'run once' works again, runifexists
        // stays silent about a missing file, and run warns about it.
        Run({first, "run once", "runifexists none", "run none"});
        // Takes the script's name from after the space: in 'run fan' the space is at index 3, so
        // the text from index 4 is 'fan'.
        const std::string name = std::string(first).substr(std::string(first).find(' ') + 1);
        // Each level logs its first line once before going deeper, which gives MAX_FILE_DEPTH
        // equal lines. The run that would go one level further logs the single warning, and the
        // remaining lines of the outer files are not executed.
        Lines expected(cInterpreter::MAX_FILE_DEPTH, name == "maybe" ? "maybe" : "in");
        expected.push_back(Warning("Cannot run '" + name + "'. Maximum file depth exceeded."));
        expected.push_back("once");  // the depth is back to 0 afterwards
        expected.push_back(Warning("File 'none.osc' not found."));
        EXPECT_EQ(log.Lines(), expected) << first;
    }
}

TEST_F(cInterpreterFileTest, RunWithoutArgumentRunsNull) {
    WriteData("null.osc", {"echo \"from null\""});
    // The missing argument is filled with 'null' from the template, so the file that runs is
    // null.osc.
    Run({"run"});
    EXPECT_EQ(log.Lines(), Lines{"from null"});
}

}  // namespace
