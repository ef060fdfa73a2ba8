// cJob: a job's command line and the worker that runs it.
#include "engine/cJob.h"

#include "engine/cWorker.h"

void cJob::Init(cWorker* jobOwner, int jobId, const cString& text) {
    owner = jobOwner;
    Parse(false, "Job", jobId, text);
}

void cJob::Run() {
    if (owner) {
        owner->RunJob(this);
    }
}
