// cInterpreter: registration of templates, constants and groups; the line runner with its module
// paths and system commands; script files; the language and character tables.
#include "engine/cInterpreter.h"

#include "base/MathUtil.h"

#include <cstring>

#include "base/cMemoryManager.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cFS_File.h"
#include "engine/cFileSystem.h"
#include "engine/cGroup.h"
#include "engine/cProperty.h"
#include "engine/cTextData.h"

cInterpreter* gInterpreter = nullptr;

namespace {

const char* const SYSTEM_TYPE = "SYSTEM";
constexpr int SYSTEM_TYPE_LENGTH = 6;

// Byte-wise order of the key "<type>/<name>" against an item's name, as cSearchableArray orders
// names (unsigned bytes, a prefix first), without building the key.
int CompareKey(const char* type, int typeLength, const char* name, int nameLength, const cString& item) {
    const unsigned char* other = reinterpret_cast<const unsigned char*>(item.GetText());
    const int otherLength = item.GetLength();
    const int keyLength = typeLength + 1 + nameLength;
    const int shorter = keyLength < otherLength ? keyLength : otherLength;
    for (int i = 0; i < shorter; ++i) {
        const unsigned char c = static_cast<unsigned char>(
            i < typeLength ? type[i] : (i == typeLength ? '/' : name[i - typeLength - 1]));
        if (c != other[i]) {
            return c < other[i] ? -1 : 1;
        }
    }
    return keyLength - otherLength;
}

// Hash of a key's bytes, eight at a time.
uint32_t HashKeyBytes(const char* bytes, int length) {
    constexpr uint64_t MULTIPLIER = 0x9E3779B97F4A7C15ull;
    uint64_t hash = static_cast<uint64_t>(length) * MULTIPLIER;
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        hash = (hash ^ word) * MULTIPLIER;
        hash ^= hash >> 29;
    }
    if (i < length) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i, static_cast<size_t>(length - i));
        hash = (hash ^ word) * MULTIPLIER;
        hash ^= hash >> 29;
    }
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// The argument's text, or an empty text when the command has fewer arguments.
const cString& ArgumentText(const cCommand* command, int index) {
    static const cString empty;
    return index < command->GetArgumentCount() ? command->GetArgument(index)->GetText() : empty;
}

// Each thread keeps the commands of its last lines for the next ones, so that a line does not
// allocate a command and its argument list anew. Per thread, because jobs run lines too. A nested
// line (run, or a command that runs script) takes the next kept one: kept as a stack, each depth
// of nesting finds the command it had, with arguments of the lengths its lines have.
struct cSpareCommands {
    static constexpr int MAX_KEPT = 8;  // depths of nesting; deeper lines make and free their own
    ~cSpareCommands() {
        for (int i = 0; i < count; ++i) {
            delete commands[i];
        }
    }
    cCommand* commands[MAX_KEPT] = {};
    int count = 0;
};
thread_local cSpareCommands spare;

cCommand* TakeCommand() {
    return spare.count > 0 ? spare.commands[--spare.count] : NEW cCommand();
}

void ReturnCommand(cCommand* command) {
    if (spare.count == cSpareCommands::MAX_KEPT) {
        delete command;
        return;
    }
    command->ClearArguments();
    spare.commands[spare.count++] = command;
}

// Listing and printing lines carry neither a module name nor a type.
void Print(const cString& text) {
    LogMessage(text, LOG_PROGRESS, cString(), cString());
}

}  // namespace

cInterpreter::cInterpreter() : rootModule(nullptr), ownerThread(plat::GetCurrentThreadId()) {
    gInterpreter = this;
    SetName("Interpreter");
    type = "INTERPRETER";

    AddSystemCommand(SYS_ENTER, "enter null");
    AddSystemCommand(SYS_ENTER, "> null");
    AddSystemCommand(SYS_EXIT, "exit");
    AddSystemCommand(SYS_EXIT, "<");
    AddSystemCommand(SYS_TERMINATE, "terminate");
    AddSystemCommand(SYS_ECHO, "echo null");
    AddSystemCommand(SYS_RUN, "run null");
    AddSystemCommand(SYS_LISTCOMMANDS, "listcommands 0");
    AddSystemCommand(SYS_LISTCOMMANDS, "lc 0");
    AddSystemCommand(SYS_LISTMODULES, "listmodules 0");
    AddSystemCommand(SYS_LISTMODULES, "lm 0");
    AddSystemCommand(SYS_ROOT, "root");
    AddSystemCommand(SYS_RUNIFEXISTS, "runifexists null");
    AddSystemCommand(SYS_LISTPROPERTIES, "listproperties");
    AddSystemCommand(SYS_LISTPROPERTIES, "lp");
    AddSystemCommand(SYS_SETPROPERTY, "setproperty null 0");
    AddSystemCommand(SYS_SETPROPERTY, "sp null 0");
    AddSystemCommand(SYS_PRINTPROPERTY, "printproperty null");
    AddSystemCommand(SYS_PRINTPROPERTY, "pp null");

    AddCommand(this, CMD_CHAR, "char 0020 32");
    Log("Initialized.", LOG_PROGRESS);
}

cInterpreter::~cInterpreter() {
    if (gInterpreter == this) {
        gInterpreter = nullptr;
    }
    // A group leaves each member's list as it is deleted, so no module keeps a pointer to it.
    groupList.DeleteAll();
    commands.DeleteAll();
    constants.DeleteAll();
    texts.DeleteAll();
    missingTexts.DeleteAll();
    chars.DeleteAll();
    Ctx().currentModule = nullptr;
}

// ---- Registration ----------------------------------------------------------------------------

void cInterpreter::cKeyIndex::Insert(cCommand* entry) {
    const cString& key = entry->GetName();
    const int length = key.GetLength();
    const uint32_t hash = HashKeyBytes(key.GetText(), length);
    const uint32_t mask = static_cast<uint32_t>(slots.GetCount()) - 1;
    uint32_t slot = hash & mask;
    while (slots[static_cast<int>(slot)].entry) {
        slot = (slot + 1) & mask;
    }
    slots[static_cast<int>(slot)] = cSlot{entry, hash, length};
}

void cInterpreter::cKeyIndex::Add(cCommand* entry, const cNamedList<cCommand>& list) {
    const int count = list.GetCount();
    if (count * 2 <= slots.GetCount()) {
        Insert(entry);
        return;
    }
    int size = 64;
    while (size < count * 4) {
        size *= 2;
    }
    slots.SetCount(size);
    std::memset(static_cast<void*>(slots.GetData()), 0, sizeof(cSlot) * static_cast<size_t>(size));
    for (int i = 0; i < count; ++i) {
        Insert(list[i]);
    }
}

cCommand* cInterpreter::cKeyIndex::Find(const char* type, int typeLength, const char* name,
                                        int nameLength) const {
    if (slots.GetCount() == 0) {
        return nullptr;
    }
    // The key "<type>/<name>" is put together on the stack (on the heap when it is long).
    constexpr int STACK_KEY = 256;
    char stackKey[STACK_KEY];
    const int length = typeLength + 1 + nameLength;
    char* key = length <= STACK_KEY ? stackKey : static_cast<char*>(MEM_ALLOC(static_cast<size_t>(length)));
    std::memcpy(key, type, static_cast<size_t>(typeLength));
    key[typeLength] = '/';
    std::memcpy(key + typeLength + 1, name, static_cast<size_t>(nameLength));

    const uint32_t hash = HashKeyBytes(key, length);
    const uint32_t mask = static_cast<uint32_t>(slots.GetCount()) - 1;
    cCommand* found = nullptr;
    for (uint32_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const cSlot& probe = slots[static_cast<int>(slot)];
        if (!probe.entry) {
            break;
        }
        if (probe.hash == hash && probe.length == length &&
            std::memcmp(probe.entry->GetName().GetText(), key, static_cast<size_t>(length)) == 0) {
            found = probe.entry;
            break;
        }
    }
    if (key != stackKey) {
        MEM_FREE(key);
    }
    return found;
}

bool cInterpreter::HasType(const cNamedList<cCommand>& list, const cString& type, bool exactType) {
    // Every key of the type starts with "<type>/", and those keys sit together in name order:
    // find the first key not below that prefix, then walk the keys that start with it.
    const char* typeText = type.GetText();
    const int typeLength = type.GetLength();
    int lo = 0;
    int hi = list.GetCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (CompareKey(typeText, typeLength, "", 0, list[mid]->GetName()) > 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    for (; lo < list.GetCount(); ++lo) {
        const cCommand* entry = list[lo];
        const char* key = entry->GetName().GetText();
        if (std::strncmp(key, typeText, static_cast<size_t>(typeLength)) != 0 || key[typeLength] != '/') {
            return false;
        }
        if (!exactType || entry->GetModuleType() == type) {
            return true;
        }
    }
    return false;
}

void cInterpreter::Register(cNamedList<cCommand>& list, cKeyIndex& index, bool isSystem,
                            const cString& moduleType, int id, const cString& text, const char* what,
                            int level) {
    cCommand* entry = NEW cCommand();
    entry->Parse(isSystem, moduleType, id, text);
    if (index.Find(moduleType, entry->GetCommandName())) {
        Log(cString("Cannot add ") + what + " '" + text + "'. Name already exists.", level);
        delete entry;
        return;
    }
    entry->SetName(moduleType + "/" + entry->GetCommandName());
    list.Add(entry);
    index.Add(entry, list);
}

void cInterpreter::AddCommand(const cModule* module, int id, const cString& templ) {
    if (module) {
        Register(commands, commandIndex, false, module->GetType(), id, templ, "Command", LOG_REFUSED);
    }
}

void cInterpreter::AddSystemCommand(int id, const cString& templ) {
    Register(commands, commandIndex, true, SYSTEM_TYPE, id, templ, "System Command", LOG_REFUSED);
}

void cInterpreter::AddConstant(const cModule* module, int value, const cString& name) {
    if (module) {
        Register(constants, constantIndex, false, module->GetType(), value, name, "Constant", LOG_MISSING);
    }
}

bool cInterpreter::HasModuleCommands(const cString& moduleType) const {
    return HasType(commands, moduleType, true);
}

cCommand* cInterpreter::FindCommand(const cCommand* command) const {
    if (!command) {
        return nullptr;
    }
    return commandIndex.Find(command->GetModuleType(), command->GetCommandName());
}

int cInterpreter::GetConstant(const cString& name, const cModule* module) const {
    if (!module) {
        return -1;
    }
    const cCommand* constant = constantIndex.Find(module->GetType(), name);
    return constant ? constant->GetId() : -1;
}

cGroup* cInterpreter::GetGroup(const cString& name) {
    cGroup* group = FindGroupByName(name);
    if (!group) {
        group = NEW cGroup();
        group->SetName(name);
        groupList.Add(group);
    }
    return group;
}

cGroup* cInterpreter::FindGroupByName(const cString& name) const {
    return groupList.Find(name);
}

// ---- Execution -------------------------------------------------------------------------------

cString cInterpreter::GetCurrentModuleType() const {
    return Ctx().currentModule ? Ctx().currentModule->GetType() : cString();
}

cString cInterpreter::GetCurrentModuleName() const {
    return Ctx().currentModule ? Ctx().currentModule->GetName() : cString();
}

cModule* cInterpreter::StepPath(cModule* from, const char* component, int length) const {
    if (length == 1 && component[0] == '*') {
        return rootModule;  // no root: the line is dropped without a message
    }
    if (length == 2 && component[0] == '.' && component[1] == '.') {
        if (!from->GetParent()) {
            Log("Parent module not found.", LOG_MISSING);
        }
        return from->GetParent();
    }
    const cString name(component, length);
    cModule* child = from->FindChild(name);
    if (!child) {
        Log("Submodule '" + name + "' not found.", LOG_MISSING);
    }
    return child;
}

bool cInterpreter::ExecuteLine(const cString& line, cModule* module) {
    // The first word may be a path: components end at a slash or backslash, the word at a blank or
    // TAB. Each complete component moves the target; the last one starts the command line.
    const char* text = line.GetText();
    const int length = line.GetLength();
    int position = 0;
    while (position < length && (text[position] == ' ' || text[position] == '\t')) {
        ++position;
    }
    cModule* target = module;
    int componentStart = position;
    bool pathUsed = false;
    for (; position < length; ++position) {
        const char c = text[position];
        if (c == ' ' || c == '\t') {
            break;
        }
        if (c != '/' && c != '\\') {
            continue;
        }
        const int componentLength = position - componentStart;
        if (componentLength > 0) {
            if (!target) {
                target = Ctx().currentModule ? Ctx().currentModule : rootModule;
                if (!target) {
                    return false;
                }
            }
            target = StepPath(target, text + componentStart, componentLength);
            if (!target) {
                return false;
            }
        }
        componentStart = position + 1;
        pathUsed = true;
    }

    // A module given or reached is current for this line only; without one the current module
    // (the engine root when there is none yet) runs it and stays current.
    if (target) {
        Ctx().savedModules.Add(Ctx().currentModule);
        Ctx().currentModule = target;
    } else if (!Ctx().currentModule) {
        Ctx().currentModule = rootModule;
        if (!Ctx().currentModule) {
            return false;
        }
    }
    const bool result = pathUsed ? RunCommand(line.Mid(componentStart)) : RunCommand(line);
    if (target) {
        RestoreModule();
    }
    return result;
}

bool cInterpreter::RunCommand(const cString& commandLine) {
    cModule* current = Ctx().currentModule;
    const cString& moduleType = current->GetType();
    cCommand* command = TakeCommand();
    // Only the tokens are read here: a bound template sets the flag, the type and the id below.
    command->ParseTokens(commandLine);
    if (!command->IsValid()) {
        ReturnCommand(command);
        return false;
    }
    // A module's own command of a name hides the system command of that name. The template's
    // type and flag replace the line's when the defaults are bound, so the line need not be
    // parsed again as a system command.
    const cString& name = command->GetCommandName();
    const cCommand* templ = commandIndex.Find(moduleType, name);
    if (!templ) {
        templ = commandIndex.Find(SYSTEM_TYPE, SYSTEM_TYPE_LENGTH, name.GetText(), name.GetLength());
    }
    if (!templ) {
        Log("Command '" + command->GetCommandName() + "' is not available in module '" + current->GetName() +
                "' [" + moduleType + "].",
            LOG_MISSING);
        ReturnCommand(command);
        return false;
    }
    command->BindDefaults(templ);
    // Constants are found by key, so any key that starts with "<type>/" may match an argument.
    if (constants.GetCount() > 0 && HasType(constants, moduleType, false)) {
        for (int i = 0; i < command->GetArgumentCount(); ++i) {
            command->GetArgument(i)->ResolveConstant(current);
        }
    }
    bool result = false;
    if (command->IsSystem()) {
        result = command->GetId() == SYS_TERMINATE;
        RunSystemCommand(command);
    } else {
        current->ExecuteCommand(command);
    }
    ReturnCommand(command);
    return result;
}

cString cInterpreter::FormatValue(const cProperty* property) {
    if (property->IsString()) {
        return " " + property->GetText();
    }
    cString result;
    char number[256];
    for (int i = 0; i < property->GetComponentCount(); ++i) {
        FormatText(number, "%0.10f", static_cast<double>(property->GetValue(i)));
        result += " ";
        result += number;
    }
    return result;
}

void cInterpreter::ListCommands(const cString& which) const {
    const bool all = which == "all";
    const bool own = which == "0";
    const cString listed = own ? Ctx().currentModule->GetType() : which;
    Print(all   ? cString("All commands:")
          : own ? cString("Commands of current module:")
                : "Commands of '" + which + "':");
    for (int i = 0; i < commands.GetCount(); ++i) {
        const cCommand* templ = commands[i];
        if (all) {
            Print(" " + templ->GetModuleType() + "/" + templ->GetCommandName());
        } else if (templ->GetModuleType() == listed) {
            Print(" " + templ->GetCommandName());
        }
    }
}

void cInterpreter::RunSystemCommand(const cCommand* command) {
    cModule* current = Ctx().currentModule;
    switch (command->GetId()) {
        case SYS_ENTER: {
            const cString& name = ArgumentText(command, 0);
            cModule* child = current->FindChild(name);
            if (child) {
                Ctx().currentModule = child;
            } else {
                Log("Submodule '" + name + "' not found.", LOG_MISSING);
            }
            break;
        }
        case SYS_EXIT:
            if (current->GetParent()) {
                Ctx().currentModule = current->GetParent();
            } else {
                Log("Cannot exit from root.", LOG_MISSING);
            }
            break;
        case SYS_TERMINATE:
            break;
        case SYS_ECHO:
            Print(ArgumentText(command, 0));
            break;
        case SYS_RUN:
            RunNested(ArgumentText(command, 0), false);
            break;
        case SYS_LISTCOMMANDS:
            ListCommands(ArgumentText(command, 0));
            break;
        case SYS_LISTMODULES:
            Print("Submodules of current module:");
            for (int i = 0; i < current->GetChildCount(); ++i) {
                const cModule* child = current->GetChild(i);
                Print(" " + child->GetName() + "[" + child->GetType() + "]");
            }
            break;
        case SYS_ROOT:
            if (rootModule) {
                Ctx().currentModule = rootModule;
            }
            break;
        case SYS_RUNIFEXISTS:
            RunNested(ArgumentText(command, 0), true);
            break;
        case SYS_LISTPROPERTIES: {
            Print("Properties of current module:");
            cNamedList<cProperty>& properties = current->GetProperties();
            for (int i = 0; i < properties.GetCount(); ++i) {
                cProperty* property = properties[i];
                current->RefreshProperty(property);
                Print(property->GetName() + FormatValue(property));
            }
            break;
        }
        case SYS_SETPROPERTY: {
            const cString& name = ArgumentText(command, 0);
            if (current->HasStringProperty(name)) {
                // Two quotes give no argument, and the template's "0" would stand in for them: a
                // text the line leaves out is empty, so that a written empty text reads back empty.
                static const cString empty;
                current->SetStringProperty(
                    name, command->GetGivenArgumentCount() > 1 ? ArgumentText(command, 1) : empty);
                break;
            }
            for (int i = 1; i < command->GetArgumentCount(); ++i) {
                current->SetProperty(name, i - 1, command->GetArgument(i)->GetFloat());
            }
            break;
        }
        case SYS_PRINTPROPERTY: {
            const cString& name = ArgumentText(command, 0);
            cProperty* property = current->FindProperty(name);
            if (property) {
                current->RefreshProperty(property);
                Print(name + FormatValue(property));
            }
            break;
        }
        default:
            break;
    }
}

void cInterpreter::RunNested(const cString& name, bool onlyIfExists) {
    cThreadContext& context = Ctx();
    if (context.nestingCut) {
        return;
    }
    ++context.fileDepth;
    if (context.fileDepth > MAX_FILE_DEPTH) {
        Log("Cannot run '" + name + "'. Maximum file depth exceeded.", LOG_REFUSED);
        context.nestingCut = true;
        --context.fileDepth;
        return;
    }
    if (!onlyIfExists) {
        RunFile(name);
    } else if (gFileSystem) {
        cFS_File* file = gFileSystem->Open((name + ".osc").GetText());
        if (file->Exists()) {
            RunLines(file);
        }
        gFileSystem->Close(file);
    }
    if (--context.fileDepth == 0) {
        context.nestingCut = false;
    }
}

void cInterpreter::RunLines(cFS_File* file) {
    file->Seek(0);
    cString line;
    while (!file->IsEnd()) {
        const int before = file->GetPosition();
        file->ReadLine(line);
        if (ExecuteLine(line) || Ctx().nestingCut) {
            break;  // terminate, or a nested run too deep ends every nested file
        }
        if (file->GetPosition() <= before) {
            break;  // a reader that cannot advance would loop for ever
        }
    }
}

void cInterpreter::RunFile(const cString& name, cModule* module) {
    const cString fileName = name + ".osc";
    cFS_File* file = gFileSystem ? gFileSystem->Open(fileName.GetText()) : nullptr;
    if (module) {
        Ctx().savedModules.Add(Ctx().currentModule);
        Ctx().currentModule = module;
    }
    if (file && file->Exists()) {
        RunLines(file);
    } else {
        Log("File '" + fileName + "' not found.", LOG_MISSING);
    }
    if (module) {
        RestoreModule();
    }
    if (file) {
        gFileSystem->Close(file);
    }
}

void cInterpreter::RestoreModule() {
    const int last = Ctx().savedModules.GetCount() - 1;
    Ctx().currentModule = Ctx().savedModules[last];
    Ctx().savedModules.Remove(last);
}

void cInterpreter::ForgetModule(const cModule* module) {
    if (rootModule == module) {
        rootModule = nullptr;
    }
    for (cThreadContext& context : contexts) {
        if (context.currentModule == module) {
            context.currentModule = nullptr;
        }
        for (int i = 0; i < context.savedModules.GetCount(); ++i) {
            if (context.savedModules[i] == module) {
                context.savedModules[i] = nullptr;
            }
        }
    }
}

// ---- The interpreter's own command -------------------------------------------------------------

void cInterpreter::ExecuteCommand(cCommand* command) {
    if (command->GetId() != CMD_CHAR) {
        cModule::ExecuteCommand(command);
        return;
    }
    // The key is kept as written; lookups format upper case, so a lower-case key is never found.
    const float value = command->GetArgumentCount() > 1 ? command->GetArgument(1)->GetFloat() : 0.0f;
    cChar* entry = NEW cChar();
    entry->SetName(ArgumentText(command, 0));
    entry->value = TruncateToInt(value);
    chars.Add(entry);
}

// ---- Language tables -------------------------------------------------------------------------

void cInterpreter::LoadLanguage() {
    const char* fileName = "Scripts/lang0.oln";
    cFS_File* file = gFileSystem ? gFileSystem->Open(fileName) : nullptr;
    texts.DeleteAll();
    chars.DeleteAll();
    RunFile("Scripts/lang0_chars", this);
    if (file && file->Exists()) {
        if (!SetLanguageTexts(file->GetData(), file->GetSize())) {
            Log("File '" + file->GetFullPath() + "' is damaged: cut short.", LOG_REFUSED);
        }
    } else {
        Log(cString("File '") + fileName + "' not found.", LOG_MISSING);
    }
    if (file) {
        gFileSystem->Close(file);
    }
}

void cInterpreter::ForgetMissingTexts() {
    std::lock_guard<std::mutex> guard(missingLock);
    missingTexts.DeleteAll();
}

bool cInterpreter::SetLanguageTexts(const uint8_t* data, int size) {
    texts.DeleteAll();
    ForgetMissingTexts();
    if (!data || size <= 0) {
        return true;
    }
    cString pendingId;
    bool idPending = false;
    int position = 0;
    while (position < size) {
        if (data[position] == 0) {
            ++position;
            continue;
        }
        const void* found = std::memchr(data + position, 0, static_cast<size_t>(size - position));
        const int end = found ? static_cast<int>(static_cast<const uint8_t*>(found) - data) : size;
        const cString piece(reinterpret_cast<const char*>(data + position), end - position);
        position = end;
        if (!idPending) {
            pendingId = piece;
            idPending = true;
        } else {
            texts.Add(NEW cTextData(pendingId, piece));
            idPending = false;
        }
    }
    return data[size - 1] == 0 && !idPending;
}

cString cInterpreter::GetText(const cString& id) {
    if (id.GetLength() == 0) {
        return cString();
    }
    const cTextData* entry = texts.Find(id);
    if (!entry) {
        std::lock_guard<std::mutex> guard(missingLock);
        if (!missingTexts.Find(id)) {
            missingTexts.Add(NEW cTextData(id, cString()));
            Log("TextID '" + id + "' not found", LOG_PROGRESS);
        }
        return cString();
    }
    return entry->GetText();
}

int cInterpreter::MapChar(int code) const {
    char key[256];
    FormatText(key, "%04X", static_cast<unsigned int>(code));
    const cChar* entry = chars.Find(key);
    return entry ? entry->value : 0;
}
