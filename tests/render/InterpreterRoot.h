// InterpreterRoot: an interpreter with a plain root module and a captured console, for the suites
// whose modules register commands, run script lines or join groups. Made before the fixture's SetUp
// and deleted after its TearDown.
#pragma once

#include "engine/LogCapture.h"
#include "engine/cInterpreter.h"

class InterpreterRoot {
public:
    InterpreterRoot() : root(NEW cModule()), interpreter(NEW cInterpreter()) {
        interpreter->SetRootModule(root);
    }
    ~InterpreterRoot() {
        delete interpreter;
        delete root;
    }
    InterpreterRoot(const InterpreterRoot&) = delete;
    InterpreterRoot& operator=(const InterpreterRoot&) = delete;

protected:
    LogCapture log;
    cModule* root;
    cInterpreter* interpreter;
};
