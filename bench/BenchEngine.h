// BenchEngine: what the game benchmarks run on without a game object: the console, a root module
// with the interpreter and the file system, made in that order and freed in reverse.
#pragma once

#include "base/cTracked.h"
#include "engine/cConsole.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "engine/cModule.h"

class BenchEngine {
public:
    BenchEngine() : console(NEW cConsole()), root(NEW cModule()), interpreter(NEW cInterpreter()) {
        console->Init();
        cConsole::SetConsole(console);
        interpreter->SetRootModule(root);
        fileSystem = NEW cFileSystem();
    }
    ~BenchEngine() {
        delete fileSystem;
        delete interpreter;
        delete root;
        cConsole::SetConsole(nullptr);
        delete console;
    }
    BenchEngine(const BenchEngine&) = delete;
    BenchEngine& operator=(const BenchEngine&) = delete;

private:
    cConsole* console;
    cModule* root;
    cInterpreter* interpreter;
    cFileSystem* fileSystem = nullptr;
};
