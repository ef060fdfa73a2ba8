// ceBug: the command queue that beds and items fill, its cancels, and the task scores that pick a bee.
#include "entities/ceBug.h"

#include "base/MathUtil.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "entities/EntityCast.h"
#include "entities/GameLinks.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "scene/cAnimatedObject.h"
#include "sound/cSoundManager.h"

// ---------------------------------------------------------------------------------------------------
// Command queue

void ceBug::QueueCommand(State commandType, cBody* target) {
    // The queue owns each record from here until PopCommand, a cancel or FreeQueue deletes it. The
    // target is kept as a handle and looked up again later; without a world the handle is an empty
    // one.
    cCommandRecord* record = NEW cCommandRecord();
    record->type = commandType;
    record->target = world ? world->GetHandle(target) : cEntityHandle();
    queue.Add(record);
}

// Goes in at index 0, so the next PopCommand returns it ahead of everything already waiting.
// StepFetchSeed relies on this to swap seeds: [PLANT] becomes [FETCHSEED, PLANT] while the bee
// returns the wrong seed.
void ceBug::PushFetchCommand(cBody* item) {
    cCommandRecord* record = NEW cCommandRecord();
    record->type = STATE_FETCHSEED;
    record->target = world ? world->GetHandle(item) : cEntityHandle();
    queue.Insert(0, record);
}

// On an empty queue this returns false and leaves bugState and the command target as they were, so
// the caller picks the fallback.
bool ceBug::PopCommand() {
    if (queue.GetCount() == 0) {
        return false;
    }
    cCommandRecord* record = queue[0];
    queue.Remove(0);
    bugState = record->type;
    references[REF_COMMANDTARGET] = record->target;
    delete record;
    return true;
}

void ceBug::NextCommandOrIdle() {
    if (!PopCommand()) {
        bugState = STATE_HOME;
    }
}

// The array holds bare pointers, so the records are deleted before it is freed. Beds are not told:
// no CancelJob is called here.
void ceBug::FreeQueue() {
    for (int i = 0; i < queue.GetCount(); ++i) {
        delete queue[i];
    }
    queue.Free();
}

void ceBug::CancelBedJob(cBody* target) {
    if (ceFlower* bed = EntityCast<ceFlower>(target)) {
        bed->CancelJob();
    }
}

void ceBug::CancelCommandsFor(cBody* target, bool cancelJobs) {
    if (!target || !world) {
        return;
    }
    // The records for the target leave the queue first, so that a nested cancel (a bed's job
    // reaching back to this bug) neither sees nor frees them again.
    cArray<cCommandRecord*> dropped;
    for (int i = 0; i < queue.GetCount();) {
        // The target is not null here, so a record whose handle resolves to null never matches.
        // After a removal the index stays, because the next record has moved into the slot.
        if (world->Resolve(queue[i]->target) == target) {
            dropped.Add(queue[i]);
            queue.Remove(i);
        } else {
            ++i;
        }
    }
    const bool current = GetReference(REF_COMMANDTARGET) == target;
    // This runs after the sweep, so the command popped next cannot be another one for the same
    // target.
    if (current) {
        NextCommandOrIdle();
    }
    // Jobs are cancelled per command, not per bed: the running command plus two queued ones make
    // three CancelJob calls.
    if (cancelJobs) {
        if (current) {
            CancelBedJob(target);
        }
        for (int i = 0; i < dropped.GetCount(); ++i) {
            CancelBedJob(target);
        }
    }
    for (int i = 0; i < dropped.GetCount(); ++i) {
        delete dropped[i];
    }
}

// Removes each PLANT together with a FETCHSEED directly before it, and cancels one bed job per
// PLANT. With [WATER, FETCHSEED, PLANT, GATHER] the match is at index 2; removing index 1 shifts
// PLANT down to 1, hence the --i, and [WATER, GATHER] is left. A FETCHSEED not followed by a PLANT
// stays.
void ceBug::CancelPlanting() {
    cArray<cCommandRecord*> dropped;
    for (int i = 0; i < queue.GetCount();) {
        if (queue[i]->type != STATE_PLANT) {
            ++i;
            continue;
        }
        if (i > 0 && queue[i - 1]->type == STATE_FETCHSEED) {
            dropped.Add(queue[i - 1]);
            queue.Remove(i - 1);
            --i;
        }
        dropped.Add(queue[i]);
        queue.Remove(i);
    }
    if (bugState == STATE_PLANT) {
        CancelBedJob(GetReference(REF_COMMANDTARGET));
    }
    for (int i = 0; i < dropped.GetCount(); ++i) {
        if (dropped[i]->type == STATE_PLANT) {
            CancelBedJob(world ? world->Resolve(dropped[i]->target) : nullptr);
        }
    }
    for (int i = 0; i < dropped.GetCount(); ++i) {
        delete dropped[i];
    }
}

// Higher is better, and the result may be negative. An ordinary waiting bee with no queue and no
// load scores 5 for WATER. A busy strong bee with one WATER queued also gets 5: -1 for the queue,
// +2 and +1 for the matching last command, +3 for strength.
float ceBug::ScoreCommand(State commandType) const {
    const int n = queue.GetCount();
    const State last = n > 0 ? queue[n - 1]->type : STATE_NONE;
    const bool waiting = IsWaiting();
    const bool carrying = GetReference(REF_COLLECTIBLE) != nullptr;
    const bool strong = className == "bee_strong";
    const bool smart = className == "bee_smart";
    float s = waiting ? 5.0f : 0.0f;
    s -= static_cast<float>(n);
    if (speedUpTimer != 0.0f) {
        s += 8.0f;
    }
    if (n > 0 && last == commandType) {
        s += 2.0f;
    }
    const float water = static_cast<float>(waterAmount);
    switch (commandType) {
        case STATE_PLANT:
            s -= water;
            if (strong || smart) {
                s -= 1.0f;
            }
            break;
        case STATE_WATER:
            if (waiting) {
                s += water;
            }
            if (carrying) {
                s -= 1.0f;
            }
            if (strong) {
                s += 3.0f;
            } else if (smart) {
                s -= 1.0f;
            }
            if (n > 0 && last == STATE_WATER) {
                s += 1.0f;
            }
            break;
        case STATE_COMPOST:
            if (waiting) {
                s += 10.0f * static_cast<float>(compostAmount);
            }
            if (carrying) {
                s -= 1.0f;
            }
            if (smart) {
                s -= 1.0f;
            }
            if (n > 0 && last == STATE_COMPOST) {
                s += 1.0f;
            }
            break;
        case STATE_GATHER:
            s -= water;
            if (strong) {
                s -= 1.0f;
            } else if (smart) {
                s += 4.0f;
            }
            if (n > 0 && last == STATE_DELIVER) {
                s += 1.0f;
                if (smart) {
                    s += 1.0f;
                }
            }
            break;
        case STATE_GOTOITEM:
            s -= water;
            if (carrying) {
                s -= 1.0f;
            }
            if (strong || smart) {
                s -= 3.0f;
            }
            // The speed-up added 8 above, so taking 9 leaves it a net loss of 1. A queued GOTOITEM
            // at the end likewise nets -13 after its matching bonus of 2.
            if (speedUpTimer != 0.0f) {
                s -= 9.0f;
            }
            if (n > 0 && last == STATE_GOTOITEM) {
                s -= 15.0f;
            }
            break;
        default:
            break;
    }
    return s;
}

ceBug* ceBug::PickBee(State commandType, const std::function<bool(ceBug*)>& filter) {
    cNamedList<cModule>* group = cGroup::MembersOf("Bugs");
    if (!group) {
        return nullptr;
    }
    ceBug* best = nullptr;
    float bestScore = 0.0f;
    cNamedList<cModule>& members = *group;
    for (int i = 0; i < members.GetCount(); ++i) {
        ceBug* bug = EntityCast<ceBug>(members[i]);
        // Readiness first: nothing else of a bug whose class loads is read.
        if (!bug || !bug->IsClassReady() || bug->IsDead() || !bug->IsBee()) {
            continue;
        }
        if (filter && !filter(bug)) {
            continue;
        }
        const float score = bug->ScoreCommand(commandType);
        // Testing best first lets a negative score win when it is the only one. The strict
        // comparison gives a tie to the bee that comes first in the group.
        if (!best || score > bestScore) {
            best = bug;
            bestScore = score;
        }
    }
    return best;
}
