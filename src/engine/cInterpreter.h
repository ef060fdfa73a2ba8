// cInterpreter: runs the script language, single lines and whole ".osc" files, against a current
// module. It is the registry of every command template, named constant and group, and holds the
// language tables.
#pragma once

#include "base/cSearchable.h"
#include "base/cSearchableArray.h"
#include "engine/cModule.h"

class cCommand;
class cGroup;

class cInterpreter : public cModule {
public:
    // One entry of the character table: a character code as four upper-case hex digits and the
    // character the interface accepts for it.
    class cChar : public cSearchable {
    public:
        int value = 0;
    };

    cInterpreter();
    ~cInterpreter() override;  // deletes every template, constant, group and table entry

    void ExecuteCommand(cCommand* command) override;

    // Registration
    void AddCommand(const cModule* module, int id, const cString& templ);
    void AddSystemCommand(int id, const cString& templ);
    void AddConstant(const cModule* module, int value, const cString& name);
    bool HasModuleCommands(const cString& type) const;
    cCommand* FindCommand(const cCommand* command) const;
    int GetConstant(const cString& name, const cModule* module) const;  // -1 when missing
    cGroup* GetGroup(const cString& name);                              // created when missing
    cGroup* FindGroupByName(const cString& name) const;                 // null when missing

    // Execution
    bool ExecuteLine(const cString& line, cModule* module = nullptr);  // true for "terminate"
    void RunFile(const cString& name, cModule* module = nullptr);
    void SetCurrentModule(cModule* module) { currentModule = module; }
    cModule* GetCurrentModule() const { return currentModule; }
    cString GetCurrentModuleType() const;
    cString GetCurrentModuleName() const;

    // Language tables
    void LoadLanguage();
    cString GetText(const cString& id);
    int MapChar(int code) const;

private:
    cSearchableArray commands;   // cCommand*, "<TYPE>/<name>"; owned
    cSearchableArray constants;  // cCommand*, "<TYPE>/<name>", value in the id; owned
    cSearchableArray groupList;  // cGroup*; owned
    cModule* currentModule;      // null until the first line runs
    int fileDepth;               // nesting of run and runifexists
    cSearchableArray texts;      // cTextData*; owned
    cSearchableArray chars;      // cChar*; owned
};

extern cInterpreter* gInterpreter;
