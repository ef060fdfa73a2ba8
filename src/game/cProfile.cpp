// cProfile: level and item states, default unlocks, level completion and the profile script.
#include "game/cProfile.h"

#include "base/MathUtil.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cFile.h"
#include "engine/cFileSystem.h"
#include "engine/cInterpreter.h"
#include "engine/cProperty.h"
#include "entities/ceItem.h"
#include "game/LevelNames.h"
#include "platform/MessageBox.h"
#include "root/cOrbel.h"

namespace {

// Keeps one player's progress in two name-keyed state lists plus registered properties, and moves
// both to and from a script file. Load empties the profile, checks the file, runs it as a script
// whose lines come back through ExecuteCommand, holds the numbers to their ranges, then adds the
// default unlocks. Save builds the text with WriteProfile and replaces the file in one write. The
// unreadable flag set by Load blocks later saves until another Load clears it. Completing a level
// recounts two trophies, opens levels whose prerequisites are met, and saves.
const char* const CRLF = "\r\n";
const char* const CHALLENGE_TYPE = "challenge";

// The index matches the property id: entry i is registered as PROP_TROPHY_VALUE0 + i, so the order
// here must follow the ids.
const char* const TROPHY_NAMES[] = {"TrophyValue0", "TrophyValue1", "TrophyValue2", "TrophyValue3",
                                    "TrophyValue4", "TrophyValue5", "TrophyValue6", "TrophyValue7"};

constexpr float MAX_COUNT = 2147483520.0f;  // the largest float below 2^31: money and trophy values
constexpr int STATE_MAX = 3;                // level and item states run 0 .. 3

// The value within [low, high]; anything else (not finite included) is held to the nearer end.
float Clamped(float value, float low, float high) {
    // Written as a negated comparison so that NaN, which fails every ordered comparison, lands
    // here and comes out as low.
    if (!(value >= low)) {
        return value > high ? high : low;
    }
    return value > high ? high : value;
}

template <typename State>
State* FindOrAdd(cSearchableArray& list, const cString& name) {
    if (auto* found = static_cast<State*>(list.Find(name))) {
        return found;
    }
    State* entry = NEW State();
    // Named before it is added, because the list is searched by name. A new entry starts at state
    // 0, which is locked for levels and items alike.
    entry->SetName(name);
    list.Add(entry);
    return entry;
}

// From the last entry to the first, so that a profile of many states empties in linear time.
void DeleteStates(cSearchableArray& list) {
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        cSearchable* entry = list[i];
        // Taken out of the list before it is deleted, so the list never holds a pointer to a freed
        // entry.
        list.Remove(entry);
        delete entry;
    }
}

// A name as a state line can hold it: without quotes, which would end it, and without a CR LF,
// which would end the line. True when anything was left out.
bool WritableName(const cString& name, cString& out) {
    out = cString();
    bool left = false;
    for (const char* c = name.GetText(); *c; ++c) {
        // Looks at the last character kept, not the last one read. In CR, quote, LF the quote is
        // dropped first, and the LF is then dropped too, since it would otherwise form a CR LF in
        // the output. The CR stays, and so does an LF without a CR before it.
        const bool lineEnd = *c == '\n' && out.GetLength() > 0 && out[out.GetLength() - 1] == '\r';
        if (*c == '"' || *c == '\'' || lineEnd) {
            left = true;
        } else {
            out += *c;
        }
    }
    return left;
}

// One line per state: the command, the name in double quotes, the state.
template <typename State>
void AppendStates(const cModule& owner, const cSearchableArray& list, const char* command, cString& out) {
    for (int i = 0; i < list.GetCount(); ++i) {
        const auto* entry = static_cast<const State*>(list[i]);
        cString entryName;
        // The state is still written under the shortened name. On the next load it therefore
        // belongs to that shorter name and not to the original one.
        if (WritableName(entry->GetName(), entryName)) {
            owner.Log("Cannot write name '" + entry->GetName() + "' as it is. Quotes and line ends left out.",
                      LOG_REFUSED);
        }
        out += command;
        out += " \"";
        out += entryName.GetText();
        out += "\" ";
        out += cString(static_cast<int>(entry->state), 0).GetText();
        out += CRLF;
    }
}

}  // namespace

cProfile::cProfile(const cGameLists* lists) : missionInProgress(false), unreadable(false), gameLists(lists) {
    type = "PROFILE";
    RegisterStringProperty("PlayerName", PROP_PLAYER_NAME, "", 0);
    RegisterProperty("PlayTime", PROP_PLAY_TIME, 0.0f, 0);
    RegisterProperty("SFXVolume", PROP_SFX_VOLUME, 1.0f, 0);
    RegisterProperty("MusicVolume", PROP_MUSIC_VOLUME, 0.6f, 0);
    RegisterProperty("CustomCursors", PROP_CUSTOM_CURSORS, 1.0f, 0);
    RegisterProperty("TotalMoney", PROP_TOTAL_MONEY, 0.0f, 0);
    for (int i = 0; i < 8; ++i) {
        RegisterProperty(TROPHY_NAMES[i], PROP_TROPHY_VALUE0 + i, 0.0f, 0);
    }
    // The commands are registered per module type, so a second profile finds them present and does
    // not add them again. The text after each command name gives its arguments: a flag, or a name
    // and a state.
    if (gInterpreter && !gInterpreter->HasModuleCommands(type)) {
        gInterpreter->AddCommand(this, CMD_MISSION_IN_PROGRESS, "MissionInProgress 0");
        gInterpreter->AddCommand(this, CMD_SET_ITEM_STATE, "SetItemState null 0");
        gInterpreter->AddCommand(this, CMD_SET_LEVEL_STATE, "SetLevelState null 0");
    }
    Reset();
}

// Reset deletes the owned entries. Clearing the lists alone would not be enough, as they hold
// plain pointers.
cProfile::~cProfile() {
    Reset();
    levelStates.Clear();
    itemStates.Clear();
}

// ---------------------------------------------------------------------------------------------------
// States

int cProfile::GetLevelState(const cString& levelName) {
    // Asking about an unknown level adds it at state 0, so a query can lengthen the list and put
    // one more line into the next saved file.
    return FindOrAdd<cLevelState>(levelStates, levelName)->state;
}

void cProfile::SetLevelState(const cString& levelName, int state) {
    // The state is stored unchecked. Only numbers from the script pass through ReadState, so other
    // callers must keep to 0 .. 3 themselves.
    FindOrAdd<cLevelState>(levelStates, levelName)->state = state;
}

int cProfile::GetItemState(const cString& itemName) {
    return FindOrAdd<cItemState>(itemStates, itemName)->state;
}

void cProfile::SetItemState(const cString& itemName, int state) {
    FindOrAdd<cItemState>(itemStates, itemName)->state = state;
}

// The result tells a fresh unlock from an earlier one: the first call on a locked level returns 0,
// a second call returns 1. A completed level returns 2 and keeps its state.
int cProfile::UnlockLevel(const cString& levelName) {
    const int state = GetLevelState(levelName);
    if (state > LEVEL_LOCKED) {
        return state;
    }
    SetLevelState(levelName, LEVEL_UNLOCKED);
    return 0;
}

// Only ever raises a state, so it can run after a loaded profile without taking progress away, and
// running it twice changes nothing more.
void cProfile::ApplyDefaultUnlocks() {
    for (const char* level : {FIRST_LEVEL, FIRST_CHALLENGE}) {
        if (GetLevelState(level) < LEVEL_UNLOCKED) {
            SetLevelState(level, LEVEL_UNLOCKED);
        }
    }
    if (!gameLists) {
        return;
    }
    for (int i = 0; i < gameLists->GetItemPrototypeCount(); ++i) {
        cModule* item = gameLists->GetItemPrototype(i);
        // A nonzero "Locked" leaves the item without a default; its state, if it has one, is not
        // touched.
        if (!item || item->GetProperty("Locked") != 0.0f) {
            continue;
        }
        // A free item has nothing to buy, so it is owned at once; one with a price is only put on
        // offer.
        const int offered = item->GetProperty("Price") == 0.0f ? ceItem::STATE_OWNED : ceItem::STATE_OFFERED;
        if (GetItemState(item->GetName()) < offered) {
            SetItemState(item->GetName(), offered);
        }
    }
}

// The new state must be stored first, since both the trophy counts and the prerequisite checks
// below read it back.
void cProfile::CompleteLevel(const cString& levelName, bool expert) {
    const int reached = expert ? LEVEL_EXPERT : LEVEL_COMPLETED;
    // A level finished at expert (3) and replayed normally (2) stays at 3.
    if (GetLevelState(levelName) < reached) {
        SetLevelState(levelName, reached);
    }
    // A count of 0 without game lists also keeps both loops below from using the null pointer.
    const int levelCount = gameLists ? gameLists->GetLevelCount() : 0;
    int challenges = 0;
    int others = 0;
    // Counted afresh over the whole level list instead of added to, so replaying an expert level
    // cannot count it twice. With two challenges and five other levels at expert, TrophyValue0
    // becomes 2 and TrophyValue1 becomes 5.
    for (int i = 0; i < levelCount; ++i) {
        cModule* level = gameLists->GetLevel(i);
        if (level && GetLevelState(level->GetName()) == LEVEL_EXPERT) {
            ++(level->GetStringProperty("Type") == CHALLENGE_TYPE ? challenges : others);
        }
    }
    SetProperty(TROPHY_NAMES[0], 0, static_cast<float>(challenges));
    SetProperty(TROPHY_NAMES[1], 0, static_cast<float>(others));
    for (int i = 0; i < levelCount; ++i) {
        cModule* level = gameLists->GetLevel(i);
        const int prerequisites = gameLists->GetPrerequisiteCount(i);
        // Levels without prerequisites are skipped; otherwise 0 completed of 0 needed would match
        // below and unlock them.
        if (!level || prerequisites <= 0) {
            continue;
        }
        int completed = 0;
        for (int j = 0; j < prerequisites; ++j) {
            // A level unlocked earlier in this same loop is only at 1 and does not count as
            // completed, so the order of the levels does not affect the result.
            if (GetLevelState(gameLists->GetPrerequisite(i, j)) >= LEVEL_COMPLETED) {
                ++completed;
            }
        }
        // With three prerequisites at 2, 3 and 1, completed is 2 and the level stays locked. Once
        // the last reaches 2 it opens. A level already above 0 is left alone.
        if (completed == prerequisites && GetLevelState(level->GetName()) <= LEVEL_LOCKED) {
            SetLevelState(level->GetName(), LEVEL_UNLOCKED);
        }
    }
    Save(false);
}

// These values repeat the defaults registered in the constructor and must be changed together with
// them. The player name, file name and unreadable flag are not touched.
void cProfile::Reset() {
    missionInProgress = false;
    DeleteStates(levelStates);
    DeleteStates(itemStates);
    SetProperty("PlayTime", 0, 0.0f);
    SetProperty("SFXVolume", 0, 1.0f);
    SetProperty("MusicVolume", 0, 0.6f);
    SetProperty("CustomCursors", 0, 1.0f);
    SetProperty("TotalMoney", 0, 0.0f);
    for (const char* trophy : TROPHY_NAMES) {
        SetProperty(trophy, 0, 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------------
// The file

void cProfile::Load(const cString& name) {
    // Emptied first because the script only sets what it names: a state left from the previous
    // profile would otherwise survive into this one.
    Reset();
    fileName = name;
    SetName(name);
    // Cleared before the early return below, so that a damaged file loaded earlier does not block
    // saving this profile.
    unreadable = false;
    if (!gFileSystem) {
        ApplyDefaultUnlocks();
        return;
    }
    const cString scriptName = cOrbel::ProfileScript(name);
    cFS_File* file = gFileSystem->Open((scriptName + ".osc").GetText());
    // Asked while the file is open; the answer is needed after Close to choose between running the
    // script and creating the file.
    const bool exists = file->Exists();
    // A profile that cannot be read whole (empty, cut short, holding a zero byte, or there and not
    // readable) is named and kept as it is: it is never run, made current or written over, so the
    // player's progress is still in it for whoever mends the file.
    unreadable = gFileSystem->ReportDamage(file) || file->IsUnreadable();
    gFileSystem->Close(file);
    // Returns before the default unlocks, so the profile stays at its reset values with empty
    // state lists.
    if (unreadable) {
        return;
    }
    if (exists && gInterpreter) {
        // With this profile as the current module, the state lines of the script arrive in
        // ExecuteCommand.
        gInterpreter->RunFile(scriptName, this);
        ClampValues();
    }
    // Comes after the script, so defaults only fill in what the file left lower, such as an item
    // added to the game since the last save.
    ApplyDefaultUnlocks();
    // A new profile is written at once, default unlocks included, so its file exists from the
    // first load on.
    if (!exists) {
        Save(false);
    }
}

void cProfile::ClampValues() {
    struct Range {
        const char* name;
        float low, high;
    };
    static const Range ranges[] = {
        {"PlayTime", 0.0f, MAX_COUNT},     {"SFXVolume", 0.0f, 1.0f},
        {"MusicVolume", 0.0f, 1.0f},       {"CustomCursors", 0.0f, 1.0f},
        {"TotalMoney", 0.0f, MAX_COUNT},   {"TrophyValue0", 0.0f, MAX_COUNT},
        {"TrophyValue1", 0.0f, MAX_COUNT}, {"TrophyValue2", 0.0f, MAX_COUNT},
        {"TrophyValue3", 0.0f, MAX_COUNT}, {"TrophyValue4", 0.0f, MAX_COUNT},
        {"TrophyValue5", 0.0f, MAX_COUNT}, {"TrophyValue6", 0.0f, MAX_COUNT},
        {"TrophyValue7", 0.0f, MAX_COUNT},
    };
    for (const Range& range : ranges) {
        cProperty* property = FindProperty(range.name);
        // Every component a line gave it, since each one is saved.
        for (int i = 0; property && i < property->GetComponentCount(); ++i) {
            const float value = property->GetValue(i);
            const float held = Clamped(value, range.low, range.high);
            // Also true for NaN, which differs from everything, so it is logged and replaced by
            // the low end. A volume of 1.5 is read as 1, a negative one as 0.
            if (held != value) {
                Log(cString("Value of '") + range.name + "' out of range: read as " + cString(held, 0, 2) +
                        ".",
                    LOG_REFUSED);
                property->SetValue(i, held);
            }
        }
    }
}

// Held to the range while still a float, because converting a huge or NaN float to int is
// undefined in C++. A 7 gives 3 and a -1 gives 0, both logged; a fraction within the range is not
// logged.
int cProfile::ReadState(const cString& name, float value) {
    const float held = Clamped(value, 0.0f, static_cast<float>(STATE_MAX));
    if (held != value) {
        Log("State of '" + name + "' out of range: read as " + cString(static_cast<int>(held), 0) + ".",
            LOG_REFUSED);
    }
    return TruncateToInt(held);
}

bool cProfile::Save(bool inProgress) {
    if (unreadable) {
        Log("Cannot save profile '" + fileName + "'. Its file cannot be read and is kept as it is.",
            LOG_REFUSED);
        return false;
    }
    // Set before the text is built, since WriteProfile writes the flag as its first line. It keeps
    // its new value even when the write fails.
    missionInProgress = inProgress;
    const cString text = WriteProfile();
    const cString path = cOrbel::ProfilePath(fileName);
    // The whole text replaces the old file in one commit, so a failed or interrupted save leaves
    // the old file as it was.
    if (!cFile::WriteWhole(path.GetText(), text)) {
        Log("Cannot save profile '" + path + "'.", LOG_ERROR);
        plat::ShowMessageBox("Write failed!", "Fatal Error!");
        return false;
    }
    Log("Profile '" + fileName + "' = '" + GetStringProperty("PlayerName") + "' saved.", LOG_PROGRESS);
    return true;
}

// The lines use the command names registered in the constructor and read by ExecuteCommand, so a
// renamed command must change in both places. The mission flag comes first, then levels, items and
// the module's own script text.
cString cProfile::WriteProfile() {
    cString out(missionInProgress ? "MissionInProgress 1" : "MissionInProgress 0");
    out += CRLF;
    AppendStates<cLevelState>(*this, levelStates, "SetLevelState", out);
    AppendStates<cItemState>(*this, itemStates, "SetItemState", out);
    WriteScript(out, cString(), false);
    out += CRLF;
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Commands and properties

void cProfile::ExecuteCommand(cCommand* command) {
    // Missing arguments read as 0 or as an empty text, so a SetLevelState line with a name but no
    // number sets that level to locked.
    const int count = command->GetArgumentCount();
    const auto number = [command, count](int index) {
        return index < count ? command->GetArgument(index)->GetFloat() : 0.0f;
    };
    const auto text = [command, count](int index) {
        return index < count ? command->GetArgument(index)->GetText() : cString();
    };
    switch (command->GetId()) {
        case CMD_MISSION_IN_PROGRESS:
            missionInProgress = number(0) != 0.0f;
            break;
        case CMD_SET_ITEM_STATE:
            SetItemState(text(0), ReadState(text(0), number(1)));
            break;
        case CMD_SET_LEVEL_STATE:
            SetLevelState(text(0), ReadState(text(0), number(1)));
            break;
        default:
            break;
    }
}

// The profile's own properties are plain stored values; the module's Name keeps its meaning.
void cProfile::UpdateProperty(cProperty* property) {
    // Name is told apart by its name and not its id, so it reaches the base class even if its id
    // falls within 0 .. 13.
    if (property->GetId() >= 0 && property->GetId() <= PROP_LAST_STORED && property->GetName() != "Name") {
        return;
    }
    cModule::UpdateProperty(property);
}

void cProfile::CommitProperty(cProperty* property) {
    // Must make the same choice as UpdateProperty, so that a property is handled by the base class
    // in both or in neither.
    if (property->GetId() >= 0 && property->GetId() <= PROP_LAST_STORED && property->GetName() != "Name") {
        return;
    }
    cModule::CommitProperty(property);
}
