// cInterpreter: runs the script language, single lines and whole ".osc" files, against a current
// module. It is the registry of every command template, named constant and group, and holds the
// language tables.
#pragma once

#include <cstdint>
#include <mutex>

#include "base/cArray.h"
#include "base/cNamedList.h"
#include "base/cSearchable.h"
#include "engine/cModule.h"
#include "platform/Thread.h"

class cCommand;
class cFS_File;
class cGroup;
class cTextData;

class cInterpreter : public cModule {
public:
    // One entry of the character table: a character code as four upper-case hex digits and the
    // character the interface accepts for it.
    class cChar : public cSearchable {
    public:
        int value = 0;
    };

    // Script files that run and runifexists may nest. A run past it ends every nested file back to
    // the outermost, so a script that runs itself many times a line stops at once.
    static constexpr int MAX_FILE_DEPTH = 64;

    // Ids of the system commands (type "SYSTEM"); a name and its alias share one id.
    enum SystemCommand {
        SYS_ENTER = 0,
        SYS_EXIT = 1,
        SYS_TERMINATE = 2,
        SYS_ECHO = 3,
        SYS_RUN = 4,
        SYS_LISTCOMMANDS = 5,
        SYS_LISTMODULES = 6,
        SYS_ROOT = 7,
        SYS_RUNIFEXISTS = 8,
        SYS_LISTPROPERTIES = 9,
        SYS_SETPROPERTY = 10,
        SYS_PRINTPROPERTY = 11,
    };
    enum InterpreterCommand { CMD_CHAR = 0 };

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

    // The module "*" and "root" name, and the one that runs lines when no module is current. The
    // engine root hands itself over at start-up and takes itself back at shutdown.
    void SetRootModule(cModule* module) { rootModule = module; }
    cModule* GetRootModule() const { return rootModule; }

    // Execution. Lines run against the current module; with no current module and no root module
    // a line is dropped without a message.
    bool ExecuteLine(const cString& line, cModule* module = nullptr);  // true for "terminate"
    void RunFile(const cString& name, cModule* module = nullptr);
    // The current module is the calling thread's own: a class script on the job thread and the
    // main thread's lines never move each other's.
    void SetCurrentModule(cModule* module) { Ctx().currentModule = module; }
    cModule* GetCurrentModule() const { return Ctx().currentModule; }
    cString GetCurrentModuleType() const;
    cString GetCurrentModuleName() const;
    // A module that is being deleted: it stops being current, now and when a line or file that
    // made another module current for a while restores it (the root takes over then).
    void ForgetModule(const cModule* module);

    // Language tables
    void LoadLanguage();
    // Replaces the text table with the id/text pairs of a language file's bytes. A last string
    // without its terminating NUL runs to the end of the data and counts like any other. False when
    // the bytes are cut short: they do not end with a NUL, or the last id has no text.
    bool SetLanguageTexts(const uint8_t* data, int size);
    // The text of the id; a missing id is logged the first time it is asked for.
    cString GetText(const cString& id);
    // Forgets which missing ids were logged: each is logged again the next time it is asked for.
    void ForgetMissingTexts();
    int MapChar(int code) const;

private:
    // Hash index over the keys "<TYPE>/<name>" of a registry list, so that running a line builds
    // no key text. The list owns the entries and keeps the sorted order; the index only finds them.
    class cKeyIndex {
    public:
        cKeyIndex() = default;
        cKeyIndex(const cKeyIndex&) = delete;
        cKeyIndex& operator=(const cKeyIndex&) = delete;

        // Indexes an entry that was just added to list (rebuilding from list as the index grows).
        void Add(cCommand* entry, const cNamedList<cCommand>& list);
        cCommand* Find(const char* type, int typeLength, const char* name, int nameLength) const;
        cCommand* Find(const cString& type, const cString& name) const {
            return Find(type.GetText(), type.GetLength(), name.GetText(), name.GetLength());
        }

    private:
        struct cSlot {
            cCommand* entry;  // null = free; owned by the list
            uint32_t hash;    // of the entry's key, compared before the key itself
            int32_t length;   // of the entry's key
        };
        void Insert(cCommand* entry);

        cArray<cSlot> slots;  // a power of two of them, at most half in use
    };

    // Parses a registration and files and indexes it; a taken key logs "Cannot add <what> '<text>'.
    // Name already exists." at level instead.
    void Register(cNamedList<cCommand>& list, cKeyIndex& index, bool isSystem, const cString& moduleType,
                  int id, const cString& text, const char* what, int level);
    // Whether any entry's key starts with "<type>/" (and, with exactType, has that very type).
    static bool HasType(const cNamedList<cCommand>& list, const cString& type, bool exactType);
    // One component of a module path: "*", ".." or a child's name. Null (logged) when missing.
    cModule* StepPath(cModule* from, const char* component, int length) const;
    bool RunCommand(const cString& commandLine);
    void RestoreModule();  // the module saved by the innermost temporary change becomes current
    void RunSystemCommand(const cCommand* command);
    void RunNested(const cString& name, bool onlyIfExists);
    void RunLines(cFS_File* file);
    void ListCommands(const cString& which) const;
    static cString FormatValue(const cProperty* property);

    cNamedList<cCommand> commands;   // cCommand*, "<TYPE>/<name>"; owned
    cNamedList<cCommand> constants;  // cCommand*, "<TYPE>/<name>", value in the id; owned
    cKeyIndex commandIndex;          // over commands
    cKeyIndex constantIndex;         // over constants
    cNamedList<cGroup> groupList;    // cGroup*; owned
    // What a thread's lines run against.
    struct cThreadContext {
        cModule* currentModule = nullptr;  // null until the first line runs
        cArray<cModule*> savedModules;  // current modules to restore after temporary changes, innermost last
        int fileDepth = 0;              // nesting of run and runifexists, 0 .. MAX_FILE_DEPTH
        bool nestingCut = false;        // the depth was exceeded: nested files end until depth 0
    };
    // The creating thread's context, or the one of every other thread (the job thread).
    cThreadContext& Ctx() { return plat::GetCurrentThreadId() == ownerThread ? contexts[0] : contexts[1]; }
    const cThreadContext& Ctx() const {
        return plat::GetCurrentThreadId() == ownerThread ? contexts[0] : contexts[1];
    }

    cModule* rootModule;   // not owned; null until the engine root sets itself
    uint64_t ownerThread;  // the thread that made the interpreter
    cThreadContext contexts[2];
    cNamedList<cTextData> texts;         // cTextData*; owned
    cNamedList<cTextData> missingTexts;  // ids asked for and not found, logged once; owned
    std::mutex missingLock;              // guards missingTexts: either thread may ask for a text
    cNamedList<cChar> chars;             // cChar*; owned
};

extern cInterpreter* gInterpreter;
