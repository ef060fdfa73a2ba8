// InterpreterFixture: an engine root, an interpreter, a file system and a captured console for one
// test, in a fresh working folder; plus a small module type with commands of its own.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/LogCapture.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "engine/cProperty.h"
#include "platform/TempFolder.h"

// A module of type "TESTMOD": "Poke 1 2 3" records its receiver and arguments, "echo mine" hides the
// system echo, "Create null" adds a child. Properties: Label (text, "none"), Speed (plain numbers) and Live
// (read through UpdateProperty from liveValue).
class cTestModule : public cModule {
public:
    enum { CMD_POKE = 0, CMD_ECHO = 1, CMD_CREATE = 2 };
    enum { PROP_LIVE = 1 };

    explicit cTestModule(const char* moduleName) {
        SetName(moduleName);
        type = "TESTMOD";
        if (!gInterpreter->HasModuleCommands(type)) {
            gInterpreter->AddCommand(this, CMD_POKE, "Poke 1 2 3");
            gInterpreter->AddCommand(this, CMD_ECHO, "echo mine");
            gInterpreter->AddCommand(this, CMD_CREATE, "Create null");
        }
        RegisterStringProperty("Label", -1, "none", 3);
        RegisterProperty("Speed", -1, 0.0f, 2);
        RegisterProperty("Live", PROP_LIVE, 0.0f, 1);
    }

    void ExecuteCommand(cCommand* command) override {
        if (command->GetId() == CMD_CREATE) {
            cTestModule* child = NEW cTestModule(command->GetArgument(0)->GetText().GetText());
            AddChild(child);
            return;
        }
        std::string call = std::string(GetName().GetText()) + ":" + command->GetCommandName().GetText();
        for (int i = 0; i < command->GetArgumentCount(); ++i) {
            call += std::string(" ") + command->GetArgument(i)->GetText().GetText();
            floats.push_back(command->GetArgument(i)->GetFloat());
        }
        Calls().push_back(call);
    }
    void UpdateProperty(cProperty* property) override {
        if (property->GetId() == PROP_LIVE) {
            property->SetValue(0, liveValue);
            return;
        }
        cModule::UpdateProperty(property);
    }
    void CommitProperty(cProperty* property) override {
        if (property->GetId() == PROP_LIVE) {
            liveValue = property->GetValue(0);
            return;
        }
        cModule::CommitProperty(property);
    }
    // Children are announced with a Create line ahead of the module's own lines, so the script
    // builds its tree when it is read back.
    void WriteScript(cString& out, const cString& indent, bool withChildren) override {
        if (withChildren && IsSaveable()) {
            for (int i = 0; i < GetChildCount(); ++i) {
                out += (indent + "Create \"" + GetChild(i)->GetName() + "\"\r\n").GetText();
            }
        }
        cModule::WriteScript(out, indent, withChildren);
    }

    // Every module command run by a test module, "<receiver>:<name> <arguments...>".
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }

    float liveValue = 0.0f;
    std::vector<float> floats;  // float readings of every recorded argument
};

// Takes every descendant out of its parent and deletes it (modules do not delete their children).
inline void DeleteChildren(cModule* module) {
    while (module->GetChildCount() > 0) {
        cModule* child = module->GetChild(0);
        DeleteChildren(child);
        module->RemoveChild(child);
        delete child;
    }
}

class InterpreterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        cTestModule::Calls().clear();
        root = NEW cModule();
        interpreter = NEW cInterpreter();
        interpreter->SetRootModule(root);
        fileSystem = NEW cFileSystem();
        log.Clear();
    }
    void TearDown() override {
        DeleteChildren(root);
        delete fileSystem;
        delete interpreter;
        delete root;
        cTestModule::Calls().clear();
    }

    // Writes a file below Data/ in the test's working folder; lines are joined with CR LF.
    static void WriteData(const std::string& name, const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& line : lines) {
            bytes += line + "\r\n";
        }
        WriteBytes("Data/" + name, bytes);
    }

    // Runs each line through the interpreter.
    void Run(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            interpreter->ExecuteLine(line.c_str());
        }
    }

    cTestModule* AddModule(cModule* parent, const char* name) {
        cTestModule* module = NEW cTestModule(name);
        parent->AddChild(module);
        return module;
    }

    TempFolder folder{true};
    LogCapture log;
    cModule* root = nullptr;
    cInterpreter* interpreter = nullptr;
    cFileSystem* fileSystem = nullptr;
};
