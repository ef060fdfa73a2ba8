// cLevel: the level's properties, loading and reset, its script commands, the stepper of its queued
// lines with the cut-scene skip, its per-frame rules and its script form. Its orders, light and
// weather, tutorial hints and spawners live in cLevelOrders.cpp, cLevelWeather.cpp, cLevelTutorial.cpp
// and cLevelSpawners.cpp.
#include "game/cLevel.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <span>

#include "base/MathUtil.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cFileSystem.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "engine/cProperty.h"
#include "engine/cPropertyRow.h"
#include "entities/EntityCast.h"
#include "entities/HexText.h"
#include "entities/ceBug.h"
#include "entities/ceCamera.h"
#include "entities/ceItem.h"
#include "entities/ceLight.h"
#include "entities/ceTextHolder.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cGameWorld.h"
#include "game/cProfile.h"
#include "gui/cText.h"
#include "platform/Clock.h"
#include "render/cRenderer.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundManager.h"

namespace {

using Row = cPropertyRow;
// The level's properties in their order: the values its level script sets, kept in the properties,
// the clock and the running state of a saved game.
const cPropertyRow PROPERTIES[] = {
    Row::Text("World", cLevel::PROP_WORLD, Row::STORED),
    Row::Text("NameText", cLevel::PROP_NAMETEXT, Row::STORED),
    Row::Text("Description", cLevel::PROP_DESCRIPTION, Row::STORED),
    Row::Text("Type", cLevel::PROP_TYPE, Row::STORED),
    Row::Member("DayTime", cLevel::PROP_DAYTIME, &cLevel::levelClock),
    Row::Number("MoneyGoal", cLevel::PROP_MONEYGOAL, Row::STORED),
    Row::Number("MoneyExpert", cLevel::PROP_MONEYEXPERT, Row::STORED),
    Row::Number("SpecialTaskParam", cLevel::PROP_SPECIALTASKPARAM, Row::STORED),
    Row::Number("TutorialLevel", cLevel::PROP_TUTORIALLEVEL, Row::STORED),
    Row::Number("CompletionLevel_Planting", cLevel::PROP_COMPLETION_PLANTING, Row::STORED),
    Row::Number("CompletionLevel_WateringThrowing", cLevel::PROP_COMPLETION_WATERING, Row::STORED),
    Row::Number("CompletionLevel_Honey", cLevel::PROP_COMPLETION_HONEY, Row::STORED),
    Row::Number("CompletionLevel_PowerUp", cLevel::PROP_COMPLETION_POWERUP, Row::STORED),
    Row::Number("MapX", cLevel::PROP_MAPX, Row::STORED),
    Row::Number("MapY", cLevel::PROP_MAPY, Row::STORED),
    Row::Text("Music", cLevel::PROP_MUSIC, Row::STORED),
    Row::Text("OriginalName", cLevel::PROP_ORIGINALNAME, Row::STORED),
    Row::Number("LevelMoney", cLevel::PROP_LEVELMONEY, Row::STORED),
    Row::Member("IsTimerStarted", cLevel::PROP_ISTIMERSTARTED, &cLevel::timerStarted),
    Row::Number("ShowShopItems", cLevel::PROP_SHOWSHOPITEMS, Row::STORED),
    Row::Number("Stat_AllOrders", cLevel::PROP_STAT_ALLORDERS, Row::STORED),
    Row::Number("Stat_CompletedOrders", cLevel::PROP_STAT_COMPLETEDORDERS, Row::STORED),
    Row::Number("Stat_OrderMoney", cLevel::PROP_STAT_ORDERMONEY, Row::STORED),
    Row::Number("Stat_MixMade", cLevel::PROP_STAT_MIXMADE, Row::STORED),
    Row::Number("Stat_MixMoney", cLevel::PROP_STAT_MIXMONEY, Row::STORED),
    // The power-up slots: the four pick-ups found of each, then each slot's type.
    Row::Number("PowerUpFound00", cLevel::PROP_POWERUPFOUND00, Row::STORED),
    Row::Number("PowerUpFound01", cLevel::PROP_POWERUPFOUND00 + 1, Row::STORED),
    Row::Number("PowerUpFound02", cLevel::PROP_POWERUPFOUND00 + 2, Row::STORED),
    Row::Number("PowerUpFound03", cLevel::PROP_POWERUPFOUND00 + 3, Row::STORED),
    Row::Number("PowerUpFound10", cLevel::PROP_POWERUPFOUND00 + 4, Row::STORED),
    Row::Number("PowerUpFound11", cLevel::PROP_POWERUPFOUND00 + 5, Row::STORED),
    Row::Number("PowerUpFound12", cLevel::PROP_POWERUPFOUND00 + 6, Row::STORED),
    Row::Number("PowerUpFound13", cLevel::PROP_POWERUPFOUND00 + 7, Row::STORED),
    Row::Number("PowerUpFound20", cLevel::PROP_POWERUPFOUND00 + 8, Row::STORED),
    Row::Number("PowerUpFound21", cLevel::PROP_POWERUPFOUND00 + 9, Row::STORED),
    Row::Number("PowerUpFound22", cLevel::PROP_POWERUPFOUND00 + 10, Row::STORED),
    Row::Number("PowerUpFound23", cLevel::PROP_POWERUPFOUND00 + 11, Row::STORED),
    Row::Number("PowerUpType0", cLevel::PROP_POWERUPTYPE0, Row::STORED),
    Row::Number("PowerUpType1", cLevel::PROP_POWERUPTYPE0 + 1, Row::STORED),
    Row::Number("PowerUpType2", cLevel::PROP_POWERUPTYPE0 + 2, Row::STORED),
    Row::Member("Save_OrderBonus", cLevel::PROP_SAVE_ORDERBONUS, &cLevel::orderBonus),
    Row::Member("Save_TimeBonus", cLevel::PROP_SAVE_TIMEBONUS, &cLevel::timeBonus),
    Row::Member("Save_ThunderTimer", cLevel::PROP_SAVE_THUNDERTIMER, &cLevel::thunderTimer),
    Row::Member("Save_RainTimer", cLevel::PROP_SAVE_RAINTIMER, &cLevel::rainTimer),
    Row::Member("Save_OrderWaitMin", cLevel::PROP_SAVE_ORDERWAITMIN, &cLevel::orderWaitMin),
    Row::Member("Save_OrderWaitMax", cLevel::PROP_SAVE_ORDERWAITMAX, &cLevel::orderWaitMax),
    Row::Member("Save_OrderTimer", cLevel::PROP_SAVE_ORDERTIMER, &cLevel::orderTimer),
    Row::Member("Save_OrderTimeOut", cLevel::PROP_SAVE_ORDERTIMEOUT, &cLevel::orderTimeOut),
    Row::Member("Save_OrderTimeOutMax", cLevel::PROP_SAVE_ORDERTIMEOUTMAX, &cLevel::orderTimeOutMax),
    // Whether each seed kind may be given.
    Row::Number("Save_SeedAvailable0", cLevel::PROP_SAVE_SEEDAVAILABLE0, Row::CUSTOM),
    Row::Number("Save_SeedAvailable1", cLevel::PROP_SAVE_SEEDAVAILABLE0 + 1, Row::CUSTOM),
    Row::Number("Save_SeedAvailable2", cLevel::PROP_SAVE_SEEDAVAILABLE0 + 2, Row::CUSTOM),
    Row::Number("Save_SeedAvailable3", cLevel::PROP_SAVE_SEEDAVAILABLE0 + 3, Row::CUSTOM),
    Row::Number("Save_SeedAvailable4", cLevel::PROP_SAVE_SEEDAVAILABLE0 + 4, Row::CUSTOM),
    Row::Number("Save_SeedAvailable5", cLevel::PROP_SAVE_SEEDAVAILABLE0 + 5, Row::CUSTOM),
    Row::Number("Save_SeedAvailable6", cLevel::PROP_SAVE_SEEDAVAILABLE0 + 6, Row::CUSTOM),
    Row::Number("Save_SeedAvailable7", cLevel::PROP_SAVE_SEEDAVAILABLE0 + 7, Row::CUSTOM),
    Row::Member("Save_PowerUpTimer", cLevel::PROP_SAVE_POWERUPTIMER, &cLevel::powerUpTimer),
    Row::Member("Save_PestTimer", cLevel::PROP_SAVE_PESTTIMER, &cLevel::pestTimer),
    Row::Member("Save_WeedTimer", cLevel::PROP_SAVE_WEEDTIMER, &cLevel::weedTimer),
};
// The rows above are written out by hand: three slots with four finds each take the ids
// PROP_POWERUPFOUND00 to + 11, so slot 2, find 1 is + (2 * 4 + 1) = + 9. A change to either
// constant needs matching rows in the table.
static_assert(POWERUP_SLOTS == 3 && cLevel::SEED_KINDS == 8, "the table's power-up and seed rows");

const char* const CRLF = "\r\n";
constexpr float SEED_PAYOUT_TIME = 2.0f;  // seconds left when the seed boxes pay out
// Money for each seed left in a box: a box with 7 seeds pays 35.
constexpr int SEED_PRICE = 5;
// RequestSkip starts the skip clock at 0.01 and Update adds dt to it, so the cutting begins about
// a second after the skip was asked for.
constexpr float SKIP_FULL = 1.0f;  // skip clock from which waits and pans are cut short

// Numbers in the script form carry two decimals, so 0.004 comes out as 0.00. Where zero has a
// meaning of its own, the caller must guard against that, as WriteScript does for a running wait.
cString Fixed(float value) {
    return cString(value, 0, 2);
}

// Appends a queued line: Script "<text>".
void WriteQueued(cString& out, const cString& indent, const cString& text) {
    cString clean;
    cModule::StripUnwritable(text, clean);
    out += indent.GetText();
    out += "Script \"";
    out += clean.GetText();
    out += "\"";
    out += CRLF;
}

// Writes a line that takes effect as soon as the script is read, unlike WriteQueued, whose text
// CmdScript first puts in the queue for the stepper.
void WriteQuoted(cString& out, const cString& indent, const char* command, const cString& text) {
    cString clean;
    cModule::StripUnwritable(text, clean);
    out += indent.GetText();
    out += command;
    out += " \"";
    out += clean.GetText();
    out += "\"";
    out += CRLF;
}

// "<fog> <ambient> <light> <intensity> <x> <y> <z> <fog start> <fog end>" of a state.
cString LightArguments(const cLevel::cLightState& s) {
    // This is the argument order of a setlight line after its leading blend time. It differs from
    // the constructor of cLightState, which takes the light colour before the fog and the
    // distances before the angles.
    return HexText(s.fogColor) + " " + HexText(s.ambientColor) + " " + HexText(s.lightColor) + " " +
           Fixed(s.intensity) + " " + Fixed(s.angleX) + " " + Fixed(s.angleY) + " " + Fixed(s.angleZ) + " " +
           Fixed(s.fogStart) + " " + Fixed(s.fogEnd);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Records

cLevel::cLightState::cLightState()
    : cLightState(0xFFFFFFFFu, 0xFFFFFFFFu, 0x20242424u, 0.7f, 0.0f, 1000.0f, 60.0f, 0.0f, 30.0f) {}

// The fog distances come before the angles here, the reverse of the script form. All five are
// plain floats, so a swapped pair would compile without complaint.
cLevel::cLightState::cLightState(uint32_t light, uint32_t fog, uint32_t ambient, float intensityValue,
                                 float start, float end, float x, float y, float z)
    : lightColor(light), fogColor(fog), ambientColor(ambient), intensity(intensityValue), fogStart(start),
      fogEnd(end), angleX(x), angleY(y), angleZ(z) {}

// CmdOrderSetup overwrites all of these fields; the -1 kinds are the same as the defaults in its
// command template.
cLevel::cOrder::cOrder() : kinds{-1, -1, -1}, time(60.0f), weight(0.0f), orderBonus(0), timeBonus(0) {}

cLevel::cOrderSet::cOrderSet() : weight(0.0f) {}

// A set owns its orders, so ClearLists need only delete the set to free them as well.
cLevel::cOrderSet::~cOrderSet() {
    for (int i = 0; i < orders.GetCount(); ++i) {
        delete orders[i];
    }
}

// ---------------------------------------------------------------------------------------------------
// Construction, loading and reset

cLevel::cLevel()
    : seed(0), rainLight(0xFFFFFFFFu, 0xFF303428u, 0x20202020u, 0.4f, 0.0f, 200.0f, 60.0f, 0.0f, 240.0f),
      blendClock(0.0f), blendDuration(0.0f), skipClock(0.0f), hintInterval(HINT_INTERVAL), waitValue(0.0f),
      menuMode(false), skipLock(false), loadedFromSave(false), running(true), timerStarted(false),
      levelClock(0.0f), waitMode(WAIT_AFTER_RESET), orderBonus(0), timeBonus(0), thunderTimer(0.0f),
      rainTimer(0.0f), orderWaitMin(0.0f), orderWaitMax(0.0f), orderTimer(0.0f), orderTimeOut(0.0f),
      orderTimeOutMax(0.0f), seedAvailable{}, powerUpTimer(0.0f), pestTimer(0.0f),
      weedTimer(0.0f), autoPowerUp{}, autoPests{}, autoWeed{}, hintArrow(nullptr), tutorialCooldown(0.0f),
      rainChannel(nullptr), runningQueue(false) {
    // The type has to be set before the interpreter is asked about it. Commands belong to the type
    // and not to one level object, so a later level finds them already registered and does not add
    // them again.
    type = "LEVEL";
    if (gInterpreter && !gInterpreter->HasModuleCommands(type)) {
        RegisterCommands();
    }
    cModule::RegisterProperties(PROPERTIES);
    // Seeded from the running time, so that Random does not draw the same series in each session.
    seed = plat::GetTickCount();
}

// Reset goes first because it deletes the records the lists point to and stops the rain sound; the
// lists themselves are released after that.
cLevel::~cLevel() {
    Reset();
    orderSets.Free();
    queue.Free();
    prerequisites.Free();
    hints.Clear();
}

// Runs either a saved game's script or a level's own script. Reset comes before anything is stored
// because it clears levelName, loadedFromSave and the lists that the script is about to fill.
void cLevel::Load(const cString& fileName, bool fromSave) {
    Reset();
    hintInterval = HINT_INTERVAL;
    menuMode = false;
    levelName = fileName;
    loadedFromSave = fromSave;
    if (fromSave) {
        if (gFileSystem) {
            // A damaged save is named and still runs as far as it reads.
            cFS_File* file = gFileSystem->Open((cOrbel::SaveScript(fileName) + ".osc").GetText());
            gFileSystem->ReportDamage(file);
            gFileSystem->Close(file);
        }
        cModule::RunScript(cOrbel::SaveScript(fileName));
        // fileName names the save here, so the level's own name is taken from the property that
        // the save's script has just set.
        levelName = GetStringProperty("OriginalName");
    } else {
        // Cleared on this path alone; Reset and the loading of a save leave the flag as it was.
        // Without a file system it stays false.
        unreadable = false;
        if (gFileSystem) {
            // A level that cannot be read whole is named once and runs as far as it reads, for its
            // place on the map; it cannot be played.
            cFS_File* file = gFileSystem->Open(("Scripts/Levels/" + fileName + ".osc").GetText());
            // A missing file counts as unreadable at once, and the damage check is then not made,
            // because || stops at the first true side.
            unreadable = !file->Exists() || gFileSystem->ReportDamage(file);
            gFileSystem->Close(file);
        }
        cModule::RunScript("Scripts/Levels/" + fileName);
        // Stored as a property so that a game saved from this level can give the name back when it
        // is loaded.
        SetStringProperty("OriginalName", fileName);
    }
    // Cleared again after the script has run, since a start command given directly in it would
    // have set the lock and RequestSkip would then refuse.
    skipLock = false;
}

// The lists hold bare pointers, so each record is deleted before its list is emptied. Queued lines
// that have not run yet are dropped.
void cLevel::ClearLists() {
    for (int i = 0; i < orderSets.GetCount(); ++i) {
        delete orderSets[i];
    }
    orderSets.SetCount(0);
    for (int i = 0; i < queue.GetCount(); ++i) {
        delete queue[i];
    }
    queue.SetCount(0);
    for (int i = 0; i < prerequisites.GetCount(); ++i) {
        delete prerequisites[i];
    }
    prerequisites.SetCount(0);
    hints.DeleteAll();
}

// Brings the level back to the state of a new one. Load calls it before reading a script and the
// destructor before releasing the lists, so a new member that holds running state or owns
// something needs a line here.
void cLevel::Reset() {
    seed = plat::GetTickCount();
    levelClock = 0.0f;
    skipClock = 0.0f;
    skipLock = false;
    running = true;
    timerStarted = false;

    // The channel pointer is dropped whether or not there is a sound manager, so that nothing uses
    // it after the reset. The manager's lock is held while the channel is stopped.
    if (rainChannel) {
        if (gSoundManager) {
            // Stop silences the buffer, rewinds it and frees the channel.
            std::lock_guard<std::recursive_mutex> guard(gSoundManager->GetLock());
            rainChannel->Stop();
        }
        rainChannel = nullptr;
    }

    for (bool& available : seedAvailable) {
        available = false;
    }
    rainTimer = thunderTimer = 0.0f;
    powerUpTimer = pestTimer = weedTimer = 0.0f;
    for (float& value : autoPowerUp) {
        value = 0.0f;
    }
    for (float& value : autoPests) {
        value = 0.0f;
    }
    for (float& value : autoWeed) {
        value = 0.0f;
    }
    orderBonus = timeBonus = 0;
    levelName = cString();
    hintArrow = nullptr;

    // These properties are zeroed by name, so the names must match the table's. Others, such as
    // MoneyGoal, are not touched here and keep their value until something sets them.
    for (const char* zeroed :
         {"ShowShopItems", "Stat_AllOrders", "Stat_CompletedOrders", "Stat_OrderMoney", "Stat_MixMade",
          "Stat_MixMoney", "TutorialLevel", "CompletionLevel_Planting", "CompletionLevel_WateringThrowing",
          "CompletionLevel_Honey", "CompletionLevel_PowerUp"}) {
        SetProp(zeroed, 0.0f);
    }
    // The names are put together from the two digits: slot 2 and find 1 give "PowerUpFound21". The
    // type is set to the empty marker instead of going through the zeroed list above.
    for (int slot = 0; slot < POWERUP_SLOTS; ++slot) {
        for (int i = 0; i < 4; ++i) {
            SetProperty("PowerUpFound" + cString(slot, 1) + cString(i, 1), 0, 0.0f);
        }
        SetProperty("PowerUpType" + cString(slot, 1), 0, static_cast<float>(POWERUP_EMPTY));
    }

    ClearLists();

    waitValue = 0.0f;
    menuMode = false;
    // StepScript uses up one step to turn this into WAIT_NONE, so queued lines start on the step
    // after it unless RunScript clears the wait sooner.
    waitMode = WAIT_AFTER_RESET;
    hintInterval = HINT_INTERVAL;
    blendClock = blendDuration = 0.0f;
    orderWaitMin = orderWaitMax = orderTimer = orderTimeOut = orderTimeOutMax = 0.0f;
    hintArrowId = cString();
    loadedFromSave = false;
}

// ---------------------------------------------------------------------------------------------------
// Properties

void cLevel::UpdateProperty(cProperty* property) {
    // The seed rows are marked CUSTOM and live in an array of flags, so they are turned into 1 or
    // 0 here. The id gives the index: PROP_SAVE_SEEDAVAILABLE0 + 3 reads seedAvailable[3]. Other
    // ids go to the base class.
    const int id = property->GetId();
    if (id >= PROP_SAVE_SEEDAVAILABLE0 && id < PROP_SAVE_SEEDAVAILABLE0 + SEED_KINDS) {
        property->SetValue(0, seedAvailable[id - PROP_SAVE_SEEDAVAILABLE0] ? 1.0f : 0.0f);
        return;
    }
    cModule::UpdateProperty(property);
}

// The way back from UpdateProperty, over the same range of ids: a value other than 0 sets the
// flag. If the two ranges drifted apart, some flags would be saved but not restored.
void cLevel::CommitProperty(cProperty* property) {
    const int id = property->GetId();
    if (id >= PROP_SAVE_SEEDAVAILABLE0 && id < PROP_SAVE_SEEDAVAILABLE0 + SEED_KINDS) {
        seedAvailable[id - PROP_SAVE_SEEDAVAILABLE0] = property->GetValue(0) != 0.0f;
        return;
    }
    cModule::CommitProperty(property);
}

// ---------------------------------------------------------------------------------------------------
// Helpers

cVector cLevel::DisplayPoint(const ceItem* item) {
    // An item with a reference node is shown at that node, otherwise at its own place. The world
    // matrix is used so that the transforms of the parents count too.
    const cBody* part = item->GetRefNode() ? item->GetRefNode() : item;
    return part->GetWorldMatrix().GetTranslation();
}

// Without an interpreter there are no texts to look up, and the id itself is shown.
cString cLevel::LangText(const cString& id) {
    return gInterpreter ? gInterpreter->GetText(id) : id;
}

int cLevel::HalfGuiWidth() {
    return gRenderer ? gRenderer->GetGuiWidth() / 2 : 0;
}

// Null when there is no world, so callers have to test the result; most commands here then skip
// their effect on the interface.
cGameInterface* cLevel::Hud() {
    cGameWorld* world = CurrentWorld();
    return world ? world->GetGameInterface() : nullptr;
}

// An argument past the end reads as 0. Actor relies on this, because its verbs take different
// numbers of arguments.
float cLevel::Number(const cCommand* command, int index) {
    return index < command->GetArgumentCount() ? command->GetArgument(index)->GetFloat() : 0.0f;
}

// Script numbers are read as floats first and then cut, so 2.9 becomes 2.
int32_t cLevel::Integer(const cCommand* command, int index) {
    return TruncateToInt(Number(command, index));
}

// Returns a reference, so a missing argument needs an object that outlives the call; the static
// empty string is that object.
const cString& cLevel::Text(const cCommand* command, int index) {
    static const cString empty;
    return index < command->GetArgumentCount() ? command->GetArgument(index)->GetText() : empty;
}

// Colours are read from the text of the argument and not from its number: a float keeps about 24
// bits and would lose the low digits of a 32-bit colour.
uint32_t cLevel::Hex(const cCommand* command, int index) {
    return cArgument::ReadHex(Text(command, index).GetText());
}

// A linear congruential step that wraps at 32 bits, scaled to the range from 0 up to but not
// including 1. From seed 1 the next word is 69070, which gives about 0.000016. Callers that scale
// the draw to an index depend on it never reaching 1.
float cLevel::Random() {
    seed = seed * 69069u + 1u;
    const float value = static_cast<float>(seed / 4294967296.0);
    // A word close to 2^32 rounds up to 1 as a float; the draw stays below 1.
    return value < 1.0f ? value : 0.99999994f;
}

// Takes the first line out of the queue and frees its record before the line is run. The caller
// works on a copy, so a running line may add to the queue or clear it. On an empty queue the
// result is false and the argument keeps its value.
bool cLevel::PopLine(cString& line) {
    if (queue.GetCount() == 0) {
        return false;
    }
    cString* first = queue[0];
    queue.Remove(0);
    line = *first;
    delete first;
    return true;
}

void cLevel::PlaySound(const char* soundName, float volume, float pitch) {
    if (gSoundManager) {
        gSoundManager->PlaySound(soundName, volume, 0.0f, pitch, false);
    }
}

// Returns null when there is no world or the spawned entity is no text holder, so callers that use
// the result must test it.
ceTextHolder* cLevel::ShowText(bool inWorld, int style, float hold, float fade, const cVector& where,
                               const cString& text, float size, uint32_t top, uint32_t bottom,
                               const cVector& drift) {
    cGameWorld* world = CurrentWorld();
    ceTextHolder* holder =
        world ? dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER")) : nullptr;
    if (holder) {
        // World texts are moved clear of the others that are showing; a screen text stays exactly
        // where the caller puts it.
        const cVector at = inWorld ? FreePlace(where) : where;
        holder->Show(inWorld, style, 1.0f, hold, fade, true, at, text, size, top, bottom);
        holder->SetVelocity(drift);
    }
    return holder;
}

// Goes through the showing world texts once and moves the new one below those near it in x and y.
// Neither x nor y changes on the way, so the order of the holders does not matter and the lowest
// bottom edge wins. A one-line text of size 3.5 at z 10 pushes the new one to 10 + 1 * 3.5 * 1.6 =
// 15.6.
cVector cLevel::FreePlace(const cVector& where) {
    // World units: texts nearer than ACROSS side by side would overlap; a line takes LINE sizes
    // down the screen, the camera's tilt and the appear row's larger glyphs allowed for.
    constexpr float ACROSS = 20.0f;
    constexpr float LINE = 1.6f;
    cVector at = where;
    cNamedList<cModule>* holders = cGroup::MembersOf("TextHolders");
    for (int i = 0; holders && i < holders->GetCount(); ++i) {
        const ceTextHolder* other = dynamic_cast<const ceTextHolder*>((*holders)[i]);
        // Hint arrows keep their own places; only the pop-ups that are showing count.
        if (!other || !other->inWorld || other->style == 3 || other->phase == ceTextHolder::PHASE_IDLE ||
            other->IsDead()) {
            continue;
        }
        const cVector o = other->position;
        if (std::fabs(o.x - at.x) >= ACROSS || std::fabs(o.y - at.y) >= ACROSS) {
            continue;
        }
        // A holder without a text object still counts as one line.
        const cString shown = other->text ? other->text->GetText() : cString();
        int lines = 1;
        for (int k = 0; k < shown.GetLength(); ++k) {
            lines += shown.GetText()[k] == '\n' ? 1 : 0;
        }
        // Up is -z: under the other text is the larger z.
        at.z = std::max(at.z, o.z + static_cast<float>(lines) * other->size * LINE);
    }
    return at;
}

// Gives the place of the first meter in the Items group. Without one it returns false and leaves
// the point as it was, so callers must check the result before using the point.
bool cLevel::MeterPoint(cVector& point) const {
    cNamedList<cModule>* items = cGroup::MembersOf("Items");
    for (int i = 0; items && i < items->GetCount(); ++i) {
        ceItem* item = dynamic_cast<ceItem*>((*items)[i]);
        if (item && item->GetKind() == ceItem::KIND_METER) {
            point = DisplayPoint(item);
            return true;
        }
    }
    return false;
}

void cLevel::FlashExplosionLight(const cVector& where, int form, uint32_t colour, float intensity,
                                 float reach, float seconds) {
    cGameWorld* world = CurrentWorld();
    ceLight* light = world ? world->GetExplosionLight() : nullptr;
    if (light) {
        // The light is moved before it flashes, so the flash does not begin at the place of an
        // earlier one.
        light->SetPosition(where);
        light->Flash(form, colour, intensity, reach, seconds);
    }
}

// ---------------------------------------------------------------------------------------------------
// Commands

// The commands the level's scripts give: the id, the template (the name and the default
// arguments) and the method that runs it.
std::span<const cLevel::cCommandRow> cLevel::Commands() {
    // Static, because the returned span refers to the table after the call has ended. Registration
    // and execution both read it, so a new command needs one row with an id of its own; with a
    // repeated id the first row would win.
    static const cCommandRow ROWS[] = {
        {CMD_UNLOCKLEVEL, "UnlockLevel null", &cLevel::CmdUnlockLevel},
        {CMD_SCRIPT, "Script null", &cLevel::CmdScript},
        {CMD_ORDERSETUP, "OrderSetup 0 -1 -1 -1 60 100 10 10", &cLevel::CmdOrderSetup},
        {CMD_WAIT, "wait 1", &cLevel::CmdWait},
        {CMD_WAITUNTILMONEY, "waituntilmoney 1", &cLevel::CmdWaitUntilMoney},
        {CMD_WAITUNTILINTERACTION, "waituntilinteraction", &cLevel::CmdWaitUntilInteraction},
        {CMD_SETORDER, "setorder 0 0", &cLevel::CmdSetOrder},
        {CMD_SETORDERWAIT, "setorderwait 60 60", &cLevel::CmdSetOrderWait},
        {CMD_ADDHINT, "addhint null null", &cLevel::CmdAddHint},
        {CMD_REMOVEHINT, "removehint null", &cLevel::CmdRemoveHint},
        {CMD_SETHINTFREQ, "sethintfreq 20", &cLevel::CmdSetHintFreq},
        {CMD_MENUMODE, "menumode 1", &cLevel::CmdMenuMode},
        {CMD_SETLIGHT, "setlight 0 ff000000 80808080 ffffffff 1 60 0 30 0", &cLevel::SetLight},
        {CMD_SHOP, "shop", &cLevel::CmdShop},
        {CMD_ADDSEED, "addseed 0 1", &cLevel::CmdAddSeed},
        {CMD_START, "start", &cLevel::CmdStart},
        {CMD_MOVIE, "movie 1", &cLevel::CmdMovie},
        {CMD_WAITFORLOAD, "waitforload", &cLevel::CmdWaitForLoad},
        {CMD_FADE, "fade 00000000 1.0", &cLevel::CmdFade},
        {CMD_CAM, "cam jump wp0 1 1 1", &cLevel::CmdCam},
        {CMD_CAMT, "camt jump wp0 1 1 1", &cLevel::CmdCamT},
        {CMD_ACTOR, "actor flyto actor0 wp0 0 10", &cLevel::Actor},
        {CMD_STARTTIMER, "starttimer", &cLevel::CmdStartTimer},
        {CMD_TALK, "talk 0 GUI_NONE", &cLevel::CmdTalk},
        {CMD_GUITEXT, "guitext 0 GUI_NONE 64 0 0 ffffffff ffffffff 5 0", &cLevel::CmdGuiText},
        {CMD_CHANGEMUSIC, "changemusic none 1", &cLevel::CmdChangeMusic},
        {CMD_UNLOCKITEM, "unlockitem none", &cLevel::CmdUnlockItem},
        {CMD_INITPOWERUP, "initpowerup 0", &cLevel::CmdInitPowerUp},
        {CMD_AUTOPOWERUP, "autopowerup 10 15 100 0 0 0 0 0", &cLevel::CmdAutoPowerUp},
        {CMD_SPAWNPEST, "spawnpest 0", &cLevel::CmdSpawnPest},
        {CMD_AUTOSPAWNPESTS, "autospawnpests 10 15 100 0 0", &cLevel::CmdAutoSpawnPests},
        {CMD_BONUSSPOT, "bonusspot 1 0 -1", &cLevel::CmdBonusSpot},
        {CMD_ENDSKIP, "endskip", &cLevel::CmdEndSkip},
        {CMD_SPAWNWEED, "spawnweed 1", &cLevel::CmdSpawnWeed},
        {CMD_AUTOSPAWNWEED, "autospawnweed 20 30 1", &cLevel::CmdAutoSpawnWeed},
        {CMD_RAIN, "rain", &cLevel::CmdRain},
    };
    return ROWS;
}

// Uses the interpreter without a test; the constructor calls this once it has found one.
void cLevel::RegisterCommands() {
    for (const cCommandRow& row : Commands()) {
        gInterpreter->AddCommand(this, row.id, row.templ);
    }
}

void cLevel::ExecuteCommand(cCommand* command) {
    const int id = command->GetId();  // an id no row names does nothing
    for (const cCommandRow& row : Commands()) {
        if (row.id == id) {
            (this->*row.run)(command);
            return;
        }
    }
}

// The name is only collected here, and WriteScript writes it out again as an UnlockLevel line.
void cLevel::CmdUnlockLevel(const cCommand* command) {
    prerequisites.Add(NEW cString(Text(command, 0)));
}

// Adds the line behind those already waiting. When a running line queues another, the stepper
// reaches it in the same call unless a wait comes first.
void cLevel::CmdScript(const cCommand* command) {
    queue.Add(NEW cString(Text(command, 0)));
}

void cLevel::CmdOrderSetup(const cCommand* command) {
    const int set = Integer(command, 0);
    // With a bad set index the whole order is dropped.
    if (!CheckSetIndex(set, "OrderSetup")) {
        return;
    }
    // The arguments are the set, three kinds, the time, the weight and the two bonuses.
    // WriteScript writes them in the same order, so the two have to change together.
    cOrder order;
    for (int i = 0; i < 3; ++i) {
        order.kinds[i] = Integer(command, 1 + i);
    }
    order.time = Number(command, 4);
    order.weight = Number(command, 5);
    order.orderBonus = Integer(command, 6);
    order.timeBonus = Integer(command, 7);
    AddOrder(set, order);
}

void cLevel::CmdWait(const cCommand* command) {
    // Once the skip has reached its full clock the wait is not entered at all: waitMode stays as
    // it is and the stepper goes straight on to the next line. Before that the wait starts as
    // usual and StepScript cuts it short later.
    if (skipClock < SKIP_FULL) {
        waitMode = WAIT_TIME;
        waitValue = Number(command, 0);
    }
    // Ends the loop of RunScript even when the wait itself is skipped; StepScript then takes the
    // queue further.
    running = false;
}

void cLevel::CmdWaitUntilMoney(const cCommand* command) {
    // The player has to act here, so a running skip ends first and the picture is faded back in.
    EndSkipIfSkipping();
    waitMode = WAIT_MONEY;
    waitValue = Number(command, 0);
    running = false;
}

void cLevel::CmdWaitUntilInteraction(const cCommand*) {
    EndSkipIfSkipping();
    // StepScript does not leave this wait by itself; it holds the queue until waitMode is changed
    // from elsewhere.
    waitMode = WAIT_INTERACTION;
    running = false;
}

void cLevel::CmdSetOrder(const cCommand* command) {
    const int set = Integer(command, 0);
    // The set must already exist, so a setorder line placed before the OrderSetup lines of its set
    // has no effect.
    if (CheckSetIndex(set, "setorder") && set < orderSets.GetCount()) {
        orderSets[set]->weight = Number(command, 1);
    }
}

// These two go into a saved game through their Save_ properties, so WriteScript has no line for
// them.
void cLevel::CmdSetOrderWait(const cCommand* command) {
    orderWaitMin = Number(command, 0);
    orderWaitMax = Number(command, 1);
}

void cLevel::CmdAddHint(const cCommand* command) {
    const cString& hint = Text(command, 0);
    // "null" is the default from the command template and not a hint. A hint that is already
    // listed is not added twice.
    if (hint != "null" && !hints.Find(hint)) {
        cSearchable* record = NEW cSearchable();
        record->SetName(hint);
        hints.Add(record);
    }
}

void cLevel::CmdRemoveHint(const cCommand* command) {
    // The record is taken out of the list before it is deleted, so the list is not left pointing
    // at freed memory. An unknown name does nothing.
    if (cSearchable* record = hints.Find(Text(command, 0))) {
        hints.Remove(record);
        delete record;
    }
}

void cLevel::CmdSetHintFreq(const cCommand* command) {
    hintInterval = Number(command, 0);
}

void cLevel::CmdMenuMode(const cCommand* command) {
    menuMode = Number(command, 0) != 0.0f;
}

void cLevel::CmdShop(const cCommand*) {
    EndSkipIfSkipping();
    running = false;
    if (cGameInterface* hud = Hud()) {
        // The shop is opened in the same command that sets the wait, because StepScript ends
        // WAIT_SHOP as soon as it finds the interface in another mode.
        hud->SetMode(cGameInterface::MODE_SHOP);
    }
    waitMode = WAIT_SHOP;
}

// Ends the part that can be skipped: RequestSkip refuses while skipLock is set, and Update runs
// the tutorial while it is. waitMode is left alone, so the rest of the queue goes on in
// StepScript.
void cLevel::CmdStart(const cCommand*) {
    EndSkipIfSkipping();
    running = false;
    skipLock = true;
}

void cLevel::CmdMovie(const cCommand* command) {
    Movie(Number(command, 0) != 0.0f);
}

void cLevel::CmdWaitForLoad(const cCommand*) {
    // Clears running and sets no wait. RunScript therefore stops here, while the loop in
    // StepScript does not look at running and passes straight over the command.
    running = false;
}

void cLevel::CmdFade(const cCommand* command) {
    cGameInterface* hud = Hud();
    // Fades are ignored during a skip, so that the black laid over the picture by RequestSkip
    // stays until EndSkip lifts it.
    if (!IsSkipping() && hud) {
        hud->Fade(Hex(command, 0), Number(command, 1));
    }
}

void cLevel::CmdCam(const cCommand* command) {
    Camera(command, false);
}

void cLevel::CmdCamT(const cCommand* command) {
    Camera(command, true);
}

// From here on UpdateClock moves the level clock. The steps about buying and upgrading are
// completed at the same moment.
void cLevel::CmdStartTimer(const cCommand*) {
    EndSkipIfSkipping();
    timerStarted = true;
    CompleteTutorialStep("GUI_CLICKTOBUY");
    CompleteTutorialStep("GUI_CLICKTOUPGRADE");
}

void cLevel::CmdTalk(const cCommand* command) {
    cGameInterface* hud = Hud();
    // During a skip the line is dropped and not kept for later.
    if (!IsSkipping() && hud) {
        hud->SayHintText(Integer(command, 0), Text(command, 1));
    }
}

void cLevel::CmdGuiText(const cCommand* command) {
    if (!IsSkipping()) {
        GuiText(command);
    }
}

void cLevel::CmdChangeMusic(const cCommand* command) {
    // The property is set even without a sound manager, so a saved game still knows the piece. The
    // command also works during a skip, which leaves the right music playing afterwards.
    SetStringProperty("Music", Text(command, 0));
    if (gSoundManager) {
        gSoundManager->PlayMusic("music/" + Text(command, 0), 1.0f, 1, Number(command, 1), 0);
    }
}

// The count matches the row for this command in WriteScript, which writes the values back in the
// same order. Arguments left out are stored as 0.
void cLevel::CmdAutoPowerUp(const cCommand* command) {
    for (int i = 0; i < 8; ++i) {
        autoPowerUp[i] = Number(command, i);
    }
}

void cLevel::CmdAutoSpawnPests(const cCommand* command) {
    for (int i = 0; i < 5; ++i) {
        autoPests[i] = Number(command, i);
    }
    // The wait for the next pest starts afresh. The same timer is the property Save_PestTimer, so
    // a script that wants to set it must do so after this command.
    pestTimer = 0.0f;
}

void cLevel::CmdAutoSpawnWeed(const cCommand* command) {
    for (int i = 0; i < 3; ++i) {
        autoWeed[i] = Number(command, i);
    }
}

void cLevel::CmdInitPowerUp(const cCommand* command) {
    InitPowerUp(Integer(command, 0));
}

void cLevel::CmdSpawnPest(const cCommand* command) {
    SpawnPest(Integer(command, 0));
}

void cLevel::CmdSpawnWeed(const cCommand* command) {
    SpawnWeed(Integer(command, 0));
}

void cLevel::CmdEndSkip(const cCommand*) {
    EndSkipIfSkipping();
}

void cLevel::CmdRain(const cCommand*) {
    // The small amount makes the timer non-zero, and that is the condition on which Update begins
    // to call UpdateWeather.
    rainTimer += 0.1f;
}

void cLevel::CmdAddSeed(const cCommand* command) {
    AddSeeds(Integer(command, 0), Integer(command, 1));
}

void cLevel::CmdUnlockItem(const cCommand* command) {
    cProfile* profile = CurrentProfile();
    const cString& item = Text(command, 0);
    // The state is only ever raised: an item already offered, or further on than that, keeps the
    // state it has.
    if (profile && profile->GetItemState(item) < ceItem::STATE_OFFERED) {
        profile->SetItemState(item, ceItem::STATE_OFFERED);
    }
}

void cLevel::CmdBonusSpot(const cCommand* command) {
    BonusSpots(Integer(command, 0), Number(command, 1) != 0.0f, Integer(command, 2));
}

void cLevel::Movie(bool on) {
    cGameInterface* hud = Hud();
    if (on) {
        if (hud) {
            hud->SetLetterbox(true, running);
            // Opening the letterbox begins a scene that may be skipped, so a lock left by an
            // earlier start command is lifted.
            skipLock = false;
        }
        return;
    }
    if (hud) {
        // A skip does not outlast the scene: it ends before the letterbox closes, which also
        // finishes the camera's moves and fades the picture in.
        EndSkipIfSkipping();
        hud->SetLetterbox(false, running);
    }
    SetProp("ShowShopItems", 0.0f);
}

// Serves both cam, which moves the eye, and camt, which moves the point looked at. The place comes
// from a named entity; if that or the camera is missing, the command does nothing.
void cLevel::Camera(const cCommand* command, bool lookAt) {
    cGameWorld* world = CurrentWorld();
    ceCamera* camera = world ? world->GetCamera() : nullptr;
    cBody* entity = world ? world->FindEntity(Text(command, 1)) : nullptr;
    if (!camera || !entity) {
        return;
    }
    const cVector point = entity->GetPosition();
    const cString& mode = Text(command, 0);
    // One argument with two meanings: for jump it is a flag, for pan it is the length in seconds.
    const float now = Number(command, 2);
    if (mode == "jump") {
        if (lookAt) {
            camera->SetLookAtTarget(point, now != 0.0f);
        } else {
            camera->SetEyeTarget(point, false);
            // Without the flag the eye only gets a new target; with it the camera is also put at
            // the point directly.
            if (now != 0.0f) {
                camera->SetPosition(point);
                camera->Shake(0.0f, 0.0f, 0.0f, 0.0f);
            }
        }
    } else if (mode == "pan") {
        // During a full skip a pan takes 1 second whatever the script asks for, and EndSkip
        // finishes moves that are still under way.
        const float seconds = skipClock >= SKIP_FULL ? 1.0f : now;
        if (lookAt) {
            camera->MoveLookAtTo(point, seconds);
        } else {
            camera->MoveTo(point, seconds);
        }
    }
}

void cLevel::Actor(const cCommand* command) {
    cGameWorld* world = CurrentWorld();
    if (!world) {
        return;
    }
    const cString& verb = Text(command, 0);
    const cString& actorName = Text(command, 1);
    // Handled before the lookup below, because the actor does not exist yet. During a skip it is
    // not created, and later verbs with its name then find nothing and do nothing.
    if (verb == "create") {
        if (!IsSkipping()) {
            if (ceBug* bug = world->SpawnPest(actorName, Text(command, 2), 0, Text(command, 3))) {
                bug->actor = true;
            }
        }
        return;
    }
    cBody* entity = world->FindEntity(actorName);
    // Verbs work on bugs; a name that belongs to another kind of entity ends here.
    ceBug* actor = EntityCast<ceBug>(entity);
    if (!actor) {
        return;
    }
    // What this number means depends on the verb: a time for say, the second value of flyto and
    // the damage for hit.
    const float b = Number(command, 3);
    if (verb == "dir") {
        actor->targetObjectName = Text(command, 2);
    } else if (verb == "say") {
        // The time may stand in either of two places. The fourth argument counts if it is above 3,
        // otherwise the fifth is used: "5" gives 5 seconds, while "0 2" gives 2.
        const float seconds = b > 3.0f ? b : Number(command, 4);
        actor->Talk(LangText(Text(command, 2)), seconds);
    } else if (verb == "flyto") {
        actor->FlyTo(Text(command, 2), b);
    } else if (verb == "destroy") {
        actor->Kill();
    } else if (verb == "noshadow") {
        actor->HideShadow();
    } else if (verb == "hit") {
        actor->TakeDamage(b, false);
    }
}

void cLevel::GuiText(const cCommand* command) {
    const int style = Integer(command, 0);
    // The five styles are checked here, so the default branch of the switch below can only mean
    // style 4.
    if (style < 0 || style > 4 || !CurrentWorld()) {
        return;
    }
    const cString text = LangText(Text(command, 1));
    const float size = Number(command, 2);
    // Script places are meant for a screen 1600 wide and are kept relative to its middle. An x of
    // 100 stays 100 at that width and becomes 1000 + 100 - 800 = 300 on a screen 2000 wide.
    const float x0 = static_cast<float>(HalfGuiWidth()) + Number(command, 3) - 800.0f;
    const float y0 = Number(command, 4) + 600.0f;
    const uint32_t top = Hex(command, 5);
    const uint32_t bottom = Hex(command, 6);
    const float seconds = Number(command, 7);
    // A last argument of 0 picks menufont_02; another value leaves the holder the font it came
    // with.
    const bool defaultFont = Number(command, 8) == 0.0f;

    struct cPiece {
        cString text;
        int style;
        cVector where;
        cVector drift;
    };
    // Style 2 shows two pieces and the others one.
    cPiece pieces[2];
    int count = 1;
    // Script styles are not holder styles: 0 and 1 become 4 and 5, drifting right and left, 2 uses
    // both at once, and 3 and 4 become 1 and 2, which stand still.
    switch (style) {
        case 0:
            pieces[0] = {text, 4, cVector(x0, y0, 0.0f), cVector(8.0f, 0.0f, 0.0f)};
            break;
        case 1:
            pieces[0] = {text, 5, cVector(x0, y0, 0.0f), cVector(-8.0f, 0.0f, 0.0f)};
            break;
        case 2: {
            const char* all = text.GetText();
            const char* feed = std::strchr(all, '\n');
            // The text is split at its first line break, and later breaks stay in the second
            // piece. Without a break the first piece is a single space and the whole text goes
            // into the second.
            const cString first = feed ? cString(all, static_cast<int>(feed - all)) : cString(" ");
            const cString second = feed ? cString(feed + 1) : text;
            // Each piece drifts 8 units a second for the hold plus 1 second at either end, so half
            // its way is (seconds + 2) * 4. For 5 seconds that is 28: one piece goes from x0 - 28
            // to x0 + 28, the other the opposite way, and they pass each other in the middle of
            // their time.
            const float shift = (seconds + 2.0f) * 4.0f;
            pieces[0] = {first, 4, cVector(x0 - shift, y0 - size / 2.0f, 0.0f), cVector(8.0f, 0.0f, 0.0f)};
            pieces[1] = {second, 5, cVector(x0 + shift, y0 + size / 2.0f, 0.0f), cVector(-8.0f, 0.0f, 0.0f)};
            count = 2;
            break;
        }
        case 3:
            pieces[0] = {text, 1, cVector(x0, y0, 0.0f), cVector()};
            break;
        default:
            pieces[0] = {text, 2, cVector(x0, y0, 0.0f), cVector()};
            break;
    }
    for (int i = 0; i < count; ++i) {
        cGameWorld* world = CurrentWorld();
        ceTextHolder* holder = dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER"));
        if (!holder) {
            // The other piece of a two-part text is still shown if this one could not be made.
            continue;
        }
        if (defaultFont) {
            holder->SetFont("menufont_02");
        }
        holder->Show(false, pieces[i].style, 1.0f, seconds, 1.0f, true, pieces[i].where, pieces[i].text, size,
                     top, bottom);
        holder->SetVelocity(pieces[i].drift);
    }
}

// ---------------------------------------------------------------------------------------------------
// The stepper and the skip

void cLevel::RunScript() {
    // Runs the queue at once, up to the first line that stops it, and leaves the rest to
    // StepScript. The light is applied before the first line.
    if (!CurrentWorld()) {
        return;
    }
    ApplyLight();
    running = true;
    // Drops whatever wait was set, including the one Reset leaves behind; with it in place the
    // loop would not start.
    waitMode = WAIT_NONE;
    runningQueue = true;
    cString line;
    // Both tests are needed, since waitforload and start clear running without setting a wait.
    // PopLine stands last so that no line is taken from the queue and lost once the loop has to
    // stop.
    while (running && waitMode == WAIT_NONE && PopLine(line)) {
        if (gInterpreter) {
            gInterpreter->ExecuteLine(line, this);
        }
    }
    runningQueue = false;
}

// Deals with the current wait or, if there is none, runs queued lines. A wait that ends here
// returns first, so the line after it runs on the next step.
void cLevel::StepScript(float dt) {
    cGameInterface* hud = Hud();
    switch (waitMode) {
        case WAIT_AFTER_RESET:
            waitMode = WAIT_NONE;
            return;
        case WAIT_TIME:
            // A wait of 0 holds the queue until something adds time to it.
            if (waitValue == 0.0f) {
                return;
            }
            waitValue -= dt;
            // A full skip ends the wait in this step. A wait of 0 has already returned above, so a
            // skip does not release it.
            if (skipClock >= SKIP_FULL) {
                waitValue = 0.0f;
            }
            if (waitValue <= 0.0f) {
                waitValue = 0.0f;
                waitMode = WAIT_NONE;
            }
            return;
        case WAIT_MONEY:
            EndSkipIfSkipping();
            // The wait ends at or above the goal: with "waituntilmoney 100" a level money of 120
            // lets the queue go on.
            if (Prop("LevelMoney") >= waitValue) {
                waitMode = WAIT_NONE;
            }
            return;
        case WAIT_INTERACTION:
            EndSkipIfSkipping();
            return;
        case WAIT_SHOP:
            EndSkipIfSkipping();
            // Leaving the shop mode is what ends this wait. Without an interface it stays.
            if (hud && hud->GetMode() != cGameInterface::MODE_SHOP) {
                waitMode = WAIT_NONE;
            }
            return;
        case WAIT_NONE: {
            runningQueue = true;
            cString line;
            // Runs line after line within one step until one of them sets a wait or the queue is
            // empty, so lines without a wait between them take effect in the same frame.
            while (waitMode == WAIT_NONE && PopLine(line)) {
                Execute(line);
            }
            runningQueue = false;
            return;
        }
        default:
            return;
    }
}

void cLevel::RequestSkip() {
    // A skip already under way is not restarted, and after a start command there is nothing left
    // to skip.
    if (skipClock != 0.0f || skipLock) {
        return;
    }
    cGameInterface* hud = Hud();
    if (hud) {
        hud->Fade(0xFF000000u, 1.0f);
    }
    // Update advances the clock only when it is not 0, so this small value is what sets the skip
    // going.
    skipClock = 0.01f;
}

void cLevel::EndSkip() {
    if (skipClock == 0.0f) {
        return;
    }
    cGameWorld* world = CurrentWorld();
    if (world && world->GetCamera()) {
        // Moves still under way are brought to their end while the screen is covered, so the scene
        // comes back with the camera in its final place.
        world->GetCamera()->FinishMoves();
    }
    // Cleared before the fade below, because CmdFade does nothing during a skip and the screen
    // would stay black.
    skipClock = 0.0f;
    Execute("fade 00000000 1.0");
}

// ---------------------------------------------------------------------------------------------------
// Per frame

void cLevel::UpdateClock(float dt) {
    if (!timerStarted) {
        return;
    }
    // A challenge counts the time up; an ordinary day counts it down and pays for the seeds left
    // over near its end.
    if (IsChallenge()) {
        levelClock += dt;
    } else {
        // Seeds pay only while the day runs: none once its clock has reached 0.
        const bool dayRuns = levelClock > 0.0f;
        levelClock -= dt;
        // Holds on each frame of the last two seconds, not just on one: from 2.01 with a dt of
        // 0.02 the clock reaches 1.99 and the first payment is made.
        if (dayRuns && levelClock <= SEED_PAYOUT_TIME) {
            cNamedList<cModule>* items = cGroup::MembersOf("Items");
            for (int i = 0; items && i < items->GetCount(); ++i) {
                ceItem* item = dynamic_cast<ceItem*>((*items)[i]);
                if (!item || item->GetKind() != ceItem::KIND_SEED || item->seeds <= 0) {
                    continue;
                }
                const float money = static_cast<float>(item->seeds) * static_cast<float>(SEED_PRICE);
                SetProp("LevelMoney", Prop("LevelMoney") + money);
                AddTrophyMoney(money);
                ShowText(true, 2, 2.0f, 1.0f, DisplayPoint(item) + cVector(0.0f, 0.0f, -3.0f),
                         "+$" + cString(TruncateToInt(money), 1), 3.5f, 0x9080C0FFu, 0xCFFFFFFFu,
                         cVector(0.0f, 0.0f, -1.0f));
                // Emptying the box keeps it from paying again on the next frame, while seeds put
                // in during the remaining time still pay.
                item->seeds = 0;
            }
        }
    }
    // The last step of a countdown usually overshoots, so the clock is held at 0; this is also
    // what ends the payments above.
    if (levelClock < 0.0f) {
        levelClock = 0.0f;
    }
}

void cLevel::Update(float dt) {
    if (skipClock != 0.0f) {
        skipClock += dt;
    }
    // Comes before the tests for a world and an interface, so light blends and rain go on in modes
    // where the level's rules stand still.
    if (blendDuration != 0.0f || rainTimer != 0.0f) {
        UpdateWeather(dt);
    }
    cGameInterface* hud = Hud();
    if (!CurrentWorld() || !hud) {
        return;
    }
    const int mode = hud->GetMode();
    // The tutorial runs once a start command has set the lock, and in the shop even before that.
    if (skipLock || mode == cGameInterface::MODE_SHOP) {
        UpdateTutorial(dt);
    }
    // On the result screen the rules go on as long as the script is busy, so that its closing
    // lines still run.
    const bool rules =
        mode == cGameInterface::MODE_PLAY || (mode == cGameInterface::MODE_RESULT && IsScriptBusy());
    if (!rules) {
        return;
    }
    UpdateSpawners(dt);
    UpdateOrders(dt);
    // The clock goes before the stepper, so money paid for seeds on this frame already counts for
    // a waituntilmoney in the same frame.
    UpdateClock(dt);
    StepScript(dt);
}

// ---------------------------------------------------------------------------------------------------
// Script form

void cLevel::WriteScript(cString& out, const cString& indent, bool withChildren) {
    // The light as it stands now is set directly with a blend time of 0. A blend under way then
    // follows as a queued line with the time left: after 2 of 5 seconds it is written as "setlight
    // 3.00".
    out += (indent + "setlight 0 " + LightArguments(GetBlendedLight()) + CRLF).GetText();
    if (blendDuration != 0.0f) {
        WriteQueued(out, indent,
                    "setlight " + Fixed(blendDuration - blendClock) + " " + LightArguments(targetLight));
    }
    // RunScript stops at this line, so the lines written after it wait for the stepper and do not
    // run while the level is being set up.
    WriteQueued(out, indent, "waitforload");
    // The queen's lines not yet read whole are said again once the resumed level plays.
    if (const cGameInterface* hud = Hud()) {
        for (const cGameInterface::cHintLine& line : hud->UnreadLines()) {
            WriteQueued(out, indent, "talk " + cString(line.portrait, 1) + " " + line.textId);
        }
    }
    // The current wait is written before the queue, since the remaining lines may run only after
    // it.
    switch (waitMode) {
        case WAIT_TIME: {
            // Written with two decimals, a wait still running must not read back as the endless "wait 0".
            const float left = waitValue > 0.0f && waitValue < 0.01f ? 0.01f : waitValue;
            WriteQueued(out, indent, "wait " + Fixed(left));
            break;
        }
        case WAIT_MONEY:
            WriteQueued(out, indent, "waituntilmoney " + Fixed(waitValue));
            break;
        case WAIT_INTERACTION:
            WriteQueued(out, indent, "waituntilinteraction");
            break;
        default:
            break;
    }
    for (int i = 0; i < queue.GetCount(); ++i) {
        WriteQueued(out, indent, *queue[i]);
    }
    // From here on the lines are written as direct commands, so they take effect when the script
    // is read and do not wait in the queue.
    for (int i = 0; i < prerequisites.GetCount(); ++i) {
        WriteQuoted(out, indent, "UnlockLevel", *prerequisites[i]);
    }
    for (int i = 0; i < hints.GetCount(); ++i) {
        WriteQuoted(out, indent, "addhint", hints[i]->GetName());
    }
    out += (indent + "sethintfreq " + Fixed(hintInterval) + CRLF).GetText();
    // The orders of a set come before its setorder line, because setorder ignores a set that does
    // not exist yet.
    for (int s = 0; s < orderSets.GetCount(); ++s) {
        const cString set(s, 1);
        for (int r = 0; r < orderSets[s]->orders.GetCount(); ++r) {
            const cOrder* o = orderSets[s]->orders[r];
            out +=
                (indent + "OrderSetup " + set + " " + cString(o->kinds[0], 1) + " " +
                 cString(o->kinds[1], 1) + " " + cString(o->kinds[2], 1) + " " + Fixed(o->time) + " " +
                 Fixed(o->weight) + " " + cString(o->orderBonus, 1) + " " + cString(o->timeBonus, 1) + CRLF)
                    .GetText();
        }
        out += (indent + "setorder " + set + " " + Fixed(orderSets[s]->weight) + CRLF).GetText();
    }
    // The counts must match the array sizes and the loops in CmdAutoPowerUp, CmdAutoSpawnPests and
    // CmdAutoSpawnWeed, or a loaded game would get values in the wrong places.
    const struct {
        const char* command;
        const float* values;
        int count;
    } spawners[] = {
        {"autopowerup", autoPowerUp, 8}, {"autospawnpests", autoPests, 5}, {"autospawnweed", autoWeed, 3}};
    for (const auto& spawner : spawners) {
        out += (indent + spawner.command).GetText();
        for (int i = 0; i < spawner.count; ++i) {
            out += (" " + Fixed(spawner.values[i])).GetText();
        }
        out += CRLF;
    }
    // The base class writes its part after the command lines. Reading autospawnpests sets
    // pestTimer to 0, so a saved timer value placed before that line would be lost.
    cModule::WriteScript(out, indent, withChildren);
}
