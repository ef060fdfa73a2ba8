// cJob: a queued command line of type "Job" with the worker that carries it out.
#pragma once

#include "engine/cCommand.h"

class cWorker;

class cJob : public cCommand {
public:
    cJob() : owner(nullptr) {}

    void Init(cWorker* jobOwner, int id, const cString& text);
    void Run();  // the owner's RunJob, when there is an owner
    cWorker* GetOwner() const { return owner; }

private:
    cWorker* owner;
};
