// Benchmark of the script interpreter per line against Lua 5.4: the same N-line script as one file
// (RunFile against luaL_loadfile + pcall) and line by line (ExecuteLine against one chunk per line).
// Both sides do the same work per line through the same module calls and build the same engine
// strings; the repetitions interleave, and the ratios ours/Lua of the medians are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "RunTimes.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "engine/cProperty.h"

namespace {

constexpr int LINES = 3000;

// The module both interpreters drive: two properties and a command with three floats.
class cBenchModule : public cModule {
public:
    enum { CMD_MOVE = 0 };
    enum { PROP_SPEED = 1 };

    cBenchModule() {
        SetName("Mover");
        type = "BENCHMOD";
        if (!gInterpreter->HasModuleCommands(type)) {
            gInterpreter->AddCommand(this, CMD_MOVE, "Move 0 0 0");
        }
        RegisterStringProperty("Label", -1, "", 3);
        RegisterProperty("Speed", PROP_SPEED, 0.0f, 2);
        RegisterProperty("Scale", -1, 1.0f, 1);
    }
    void ExecuteCommand(cCommand* command) override {
        if (command->GetId() == CMD_MOVE) {
            Move(command->GetArgument(0)->GetFloat(), command->GetArgument(1)->GetFloat(),
                 command->GetArgument(2)->GetFloat());
            return;
        }
        cModule::ExecuteCommand(command);
    }
    void CommitProperty(cProperty* property) override {
        if (property->GetId() == PROP_SPEED) {
            speed = property->GetValue(0);
            return;
        }
        cModule::CommitProperty(property);
    }
    void UpdateProperty(cProperty* property) override {
        if (property->GetId() == PROP_SPEED) {
            property->SetValue(0, speed);
            return;
        }
        cModule::UpdateProperty(property);
    }
    void Move(float x, float y, float z) {
        ++moves;
        position[0] += x;
        position[1] += y;
        position[2] += z;
    }

    float speed = 0.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};
    int64_t moves = 0;  // one line in four of every script is a Move
};

// One set-up for the whole run: a working folder with both scripts, the services and the module.
struct World {
    World() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillimet-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? pattern : std::string();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        std::filesystem::create_directories("Data");

        std::ofstream ours("Data/bench.osc", std::ios::binary);
        std::ofstream lua("bench.lua", std::ios::binary);
        for (int i = 0; i < LINES; ++i) {
            char line[256];
            char luaLine[256];
            switch (i % 4) {
                case 0:
                    std::snprintf(line, sizeof line, "sp Speed %d.5", i);
                    std::snprintf(luaLine, sizeof luaLine, "sp(\"Speed\", %d.5)", i);
                    break;
                case 1:
                    std::snprintf(line, sizeof line, "sp Label \"text %d, with blanks\"", i);
                    std::snprintf(luaLine, sizeof luaLine, "sps(\"Label\", \"text %d, with blanks\")", i);
                    break;
                case 2:
                    std::snprintf(line, sizeof line, "sp Scale 0.25 %d 3", i);
                    std::snprintf(luaLine, sizeof luaLine, "sp(\"Scale\", 0.25, %d, 3)", i);
                    break;
                default:
                    std::snprintf(line, sizeof line, "Move 1.5 -2.25 %d.125", i);
                    std::snprintf(luaLine, sizeof luaLine, "Move(1.5, -2.25, %d.125)", i);
                    break;
            }
            ours << line << "\r\n";
            lua << luaLine << "\n";
            lines.emplace_back(line);
            luaLines.emplace_back(luaLine);
        }
        ours.close();
        lua.close();

        root = NEW cModule();
        interpreter = NEW cInterpreter();
        interpreter->SetRootModule(root);
        fileSystem = NEW cFileSystem();
        module = NEW cBenchModule();
        root->AddChild(module);
        for (const std::string& line : lines) {
            ourLines.push_back(NEW cString(line.c_str()));
        }
    }
    ~World() {
        for (cString* line : ourLines) {
            delete line;
        }
        root->RemoveChild(module);
        delete module;
        delete fileSystem;
        delete interpreter;
        delete root;
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string folder;
    std::filesystem::path previous;
    std::vector<std::string> lines;
    std::vector<std::string> luaLines;
    std::vector<cString*> ourLines;
    cModule* root;
    cInterpreter* interpreter;
    cFileSystem* fileSystem;
    cBenchModule* module;
};

World* gWorld = nullptr;

// The script side keeps each argument's text from line to line; the Lua side keeps its engine strings
// the same way, so that neither builds a string the other does not.
cString gLuaName;
cString gLuaText;

void KeepText(lua_State* L, int index, cString& kept) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, index, &length);
    kept.Set(text, static_cast<int>(length));
}

// The Lua side's registered functions: the same module calls the script's commands make.
int LuaSetProperty(lua_State* L) {
    KeepText(L, 1, gLuaName);
    const int count = lua_gettop(L);
    for (int i = 2; i <= count; ++i) {
        gWorld->module->SetProperty(gLuaName, i - 2, static_cast<float>(luaL_checknumber(L, i)));
    }
    return 0;
}

int LuaSetStringProperty(lua_State* L) {
    KeepText(L, 1, gLuaName);
    KeepText(L, 2, gLuaText);
    gWorld->module->SetStringProperty(gLuaName, gLuaText);
    return 0;
}

int LuaMove(lua_State* L) {
    gWorld->module->Move(static_cast<float>(luaL_checknumber(L, 1)),
                         static_cast<float>(luaL_checknumber(L, 2)),
                         static_cast<float>(luaL_checknumber(L, 3)));
    return 0;
}

lua_State* NewLua() {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "sp", LuaSetProperty);
    lua_register(L, "sps", LuaSetStringProperty);
    lua_register(L, "Move", LuaMove);
    return L;
}

// The module calls alone, as both interpreters end up making them: the work both sides share.
void DirectCalls(benchmark::State& state) {
    cBenchModule* module = gWorld->module;
    const cString speed("Speed");
    const cString label("Label");
    const cString text("text, with blanks");
    const cString scale("Scale");
    for (auto _ : state) {
        for (int i = 0; i < LINES; ++i) {
            const float n = static_cast<float>(i);
            switch (i % 4) {
                case 0:
                    module->SetProperty(speed, 0, n + 0.5f);
                    break;
                case 1:
                    module->SetStringProperty(label, text);
                    break;
                case 2:
                    module->SetProperty(scale, 0, 0.25f);
                    module->SetProperty(scale, 1, n);
                    module->SetProperty(scale, 2, 3.0f);
                    break;
                default:
                    module->Move(1.5f, -2.25f, n + 0.125f);
                    break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * LINES);
}

void OursWholeScript(benchmark::State& state) {
    for (auto _ : state) {
        gWorld->interpreter->RunFile("bench", gWorld->module);
    }
    state.SetItemsProcessed(state.iterations() * LINES);
}

void OursPerLine(benchmark::State& state) {
    gWorld->interpreter->SetCurrentModule(gWorld->module);
    for (auto _ : state) {
        for (const cString* line : gWorld->ourLines) {
            gWorld->interpreter->ExecuteLine(*line);
        }
    }
    state.SetItemsProcessed(state.iterations() * LINES);
}

void LuaWholeScript(benchmark::State& state) {
    lua_State* L = NewLua();
    for (auto _ : state) {
        if (luaL_loadfile(L, "bench.lua") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    lua_close(L);
    state.SetItemsProcessed(state.iterations() * LINES);
}

void LuaPerLine(benchmark::State& state) {
    lua_State* L = NewLua();
    for (auto _ : state) {
        for (const std::string& line : gWorld->luaLines) {
            if (luaL_loadbuffer(L, line.data(), line.size(), "line") != LUA_OK ||
                lua_pcall(L, 0, 0, 0) != LUA_OK) {
                state.SkipWithError(lua_tostring(L, -1));
                break;
            }
        }
    }
    lua_close(L);
    state.SetItemsProcessed(state.iterations() * LINES);
}

BENCHMARK(DirectCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(OursWholeScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(LuaWholeScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(OursPerLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(LuaPerLine)->Unit(benchmark::kMicrosecond);

void PrintRatio(const RunTimes& times, const char* label, const char* ours, const char* lua, double goal) {
    if (!times.Has(ours) || !times.Has(lua)) {
        return;
    }
    const auto perLine = [&](const char* name) { return times.Seconds(name) * 1e9 / LINES; };  // ns
    const double ratio = perLine(ours) / perLine(lua);
    std::printf("%-12s ours %8.1f ns/line, Lua %8.1f ns/line, ours/Lua %.3f (goal <= %.1f) %s\n", label,
                perLine(ours), perLine(lua), ratio, goal, ratio <= goal ? "met" : "NOT met");
    if (times.Has("DirectCalls")) {
        const double shared = perLine("DirectCalls");
        std::printf("%-12s without the %.1f ns/line of module calls both make: ours/Lua %.3f\n", "", shared,
                    (perLine(ours) - shared) / (perLine(lua) - shared));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // One sample each drifts with the machine: by default every benchmark runs 9 times, the
    // repetitions of all of them interleaved in random order, and the medians make the ratios.
    std::vector<char*> arguments = RunTimes::WithRepetitions(argc, argv, 9);
    argc = static_cast<int>(arguments.size());
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    World world;
    gWorld = &world;
    RunTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    PrintRatio(times, "whole script", "OursWholeScript", "LuaWholeScript", 0.5);
    PrintRatio(times, "per line", "OursPerLine", "LuaPerLine", 0.2);
    // For instruction counts under callgrind: every run together executed this many script lines.
    std::fprintf(stderr, "script lines run: %lld\n", static_cast<long long>(world.module->moves * 4));
    gWorld = nullptr;
    benchmark::Shutdown();
    return 0;
}
