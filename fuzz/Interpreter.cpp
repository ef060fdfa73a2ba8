// Fuzz target: script lines (the input split at CR LF) run against a small module tree with a
// console and an engine root. File commands stay inside a temporary working folder made once.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"

namespace {

constexpr int MAX_LINES = 512;
constexpr int MAX_CREATED = 64;  // modules "Create" may add per input

// Scratch module type: "Poke 1 2 3" reads every reading of its arguments, "Create null" adds a
// child, and it has a text and a numeric property.
class cFuzzModule : public cModule {
public:
    explicit cFuzzModule(const cString& moduleName) {
        SetName(moduleName);
        type = "FUZZMOD";
        if (!gInterpreter->HasModuleCommands(type)) {
            gInterpreter->AddCommand(this, 0, "Poke 1 2 3");
            gInterpreter->AddCommand(this, 1, "Create null");
            gInterpreter->AddCommand(this, 2, "echo mine");
            gInterpreter->AddConstant(this, 12, "TWELVE");
        }
        RegisterStringProperty("Label", -1, "none", 2);
        RegisterProperty("Speed", -1, 0.0f, 1);
    }
    void ExecuteCommand(cCommand* command) override;

    static int created;
};

int cFuzzModule::created = 0;

void cFuzzModule::ExecuteCommand(cCommand* command) {
    if (command->GetId() == 1 && created < MAX_CREATED) {
        ++created;
        AddChild(NEW cFuzzModule(command->GetArgument(0)->GetText()));
        return;
    }
    volatile float sum = 0.0f;
    for (int i = 0; i < command->GetArgumentCount(); ++i) {
        sum =
            sum + command->GetArgument(i)->GetFloat() + static_cast<float>(command->GetArgument(i)->GetInt());
    }
}

void DeleteChildren(cModule* module) {
    while (module->GetChildCount() > 0) {
        cModule* child = module->GetChild(0);
        DeleteChildren(child);
        module->RemoveChild(child);
        delete child;
    }
}

void WriteFile(const char* name, const char* text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
}

// Made once: a fresh working folder holding Data/ with a few scripts, and the services.
struct Setup {
    Setup() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillimet-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        std::filesystem::current_path(pattern);
        setenv("XDG_DATA_HOME", pattern.c_str(), 1);  // '@' names stay inside the folder too
        std::filesystem::create_directories("Data/Scripts");
        std::filesystem::create_directories("User");
        WriteFile("Data/a.osc", "echo a\r\n> World\r\nsp Label \"from a\"\r\n<\r\n");
        WriteFile("Data/self.osc", "Poke\r\nrun self\r\n");
        WriteFile("Data/Scripts/b.osc",
                  "World/Create Bee\r\nWorld/Bee/sp Speed 1 2 3\r\nterminate\r\necho no\r\n");

        console = NEW cConsole();
        console->Init();
        cConsole::SetConsole(console);
        root = NEW cModule();
        fileSystem = NEW cFileSystem();
    }

    cConsole* console;
    cModule* root;
    cFileSystem* fileSystem;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup* setup = new Setup();

    // A fresh interpreter and tree per input, so nothing carries over between inputs.
    cInterpreter* interpreter = NEW cInterpreter();
    interpreter->SetRootModule(setup->root);
    cFuzzModule::created = 0;
    setup->root->SetName("Root");  // a line may have renamed it
    cFuzzModule* world = NEW cFuzzModule("World");
    setup->root->AddChild(world);
    world->AddChild(NEW cFuzzModule("Bee01"));
    setup->root->AddChild(interpreter);

    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    int lines = 0;
    while (start <= size && lines < MAX_LINES) {
        size_t end = start;
        while (end + 1 < size && !(text[end] == '\r' && text[end + 1] == '\n')) {
            ++end;
        }
        if (end + 1 >= size) {
            end = size;
        }
        const cString line(text + start, static_cast<int>(end - start));
        interpreter->ExecuteLine(line);
        ++lines;
        start = end + 2;
    }

    setup->root->RemoveChild(interpreter);
    DeleteChildren(setup->root);
    delete interpreter;
    // The log lines go too: a ring that keeps them from input to input looks like memory kept in
    // global state, and libFuzzer would turn its leak check off.
    setup->console->Clear();
    return 0;
}
