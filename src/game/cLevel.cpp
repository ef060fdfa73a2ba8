// cLevel: the level's properties, loading and reset, its script commands, the stepper of its queued
// lines with the cut-scene skip, its orders, light and weather, tutorial hints, pests, seeds, weeds and
// power-ups, and its per-frame rules.
#include "game/cLevel.h"

#include <cmath>
#include <mutex>

#include "base/Color.h"
#include "base/MathUtil.h"
#include "base/cMatrix.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cFileSystem.h"
#include "engine/cGroup.h"
#include "engine/cInterpreter.h"
#include "engine/cProperty.h"
#include "entities/HexText.h"
#include "entities/ceBug.h"
#include "entities/ceCamera.h"
#include "entities/ceCollectible.h"
#include "entities/ceFlower.h"
#include "entities/ceItem.h"
#include "entities/ceJar.h"
#include "entities/ceLight.h"
#include "entities/ceTextHolder.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cGameWorld.h"
#include "game/cProfile.h"
#include "platform/Clock.h"
#include "render/cModel.h"
#include "render/cRenderer.h"
#include "scene/cParticleSystem.h"
#include "scene/cpsGrains.h"
#include "sound/cSoundChannel.h"
#include "sound/cSoundManager.h"

namespace {

const char* const CRLF = "\r\n";
const char* const RAIN_SYSTEM = "ps_rainobject0";
const char* const RAIN_SOUND = "sfx/ambient_rain_short";
constexpr float RAIN_ALPHA = 192.0f;      // the shower's grain alpha at full strength
constexpr float SHOWER_END = 15.0f;       // seconds
constexpr float THUNDER_END = 14.0f;      // seconds
constexpr float HELD_SHOWER = 10.0f;      // where the endless showers hold the rain timer
constexpr float DEGREES = 0.01745329f;    // radians per degree
constexpr float ORDER_EXTRA = 8.0f;       // seconds an order gets beyond its record's time
constexpr float ORDER_WARNING = 30.0f;    // seconds left when the warning comes
constexpr float LAST_ORDER = 30.0f;       // a normal level starts no order with this little left
constexpr float SEED_PAYOUT_TIME = 2.0f;  // seconds left when the seed boxes pay out
constexpr int SEED_PRICE = 5;
constexpr float SKIP_FULL = 1.0f;  // skip clock from which waits and pans are cut short

cString Fixed(float value) {
    return cString(value, 0, 2);
}

// The level names whose shower never ends and whose thunder follows the letterbox.
bool EndlessShower(const cString& levelName) {
    return levelName == "level_3_04" || levelName == "level_4_05";
}

cNamedList<cModule>* GroupMembers(const char* groupName) {
    cGroup* group = gInterpreter ? gInterpreter->FindGroupByName(groupName) : nullptr;
    return group ? &group->GetMembers() : nullptr;
}

// Where an item shows its texts: its display part (the model's ref node), else the item itself.
cVector DisplayPoint(ceItem* item) {
    const cBody* part = item->GetRefNode() ? item->GetRefNode() : item;
    return part->GetWorldMatrix().GetTranslation();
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
    return HexText(s.fogColor) + " " + HexText(s.ambientColor) + " " + HexText(s.lightColor) + " " +
           Fixed(s.intensity) + " " + Fixed(s.angleX) + " " + Fixed(s.angleY) + " " + Fixed(s.angleZ) + " " +
           Fixed(s.fogStart) + " " + Fixed(s.fogEnd);
}

// Half the interface width, in whole units as the layout halves it.
int HalfGuiWidth() {
    return gRenderer ? gRenderer->GetGuiWidth() / 2 : 0;
}

float Mix(float from, float to, float t) {
    return to * t + from * (1.0f - t);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Records

cLevel::cLightState::cLightState()
    : cLightState(0xFFFFFFFFu, 0xFFFFFFFFu, 0x20242424u, 0.7f, 0.0f, 1000.0f, 60.0f, 0.0f, 30.0f) {}

cLevel::cLightState::cLightState(uint32_t light, uint32_t fog, uint32_t ambient, float intensityValue,
                                 float start, float end, float x, float y, float z)
    : lightColor(light), fogColor(fog), ambientColor(ambient), intensity(intensityValue), fogStart(start),
      fogEnd(end), angleX(x), angleY(y), angleZ(z) {}

cLevel::cOrder::cOrder() : kinds{-1, -1, -1}, time(60.0f), weight(0.0f), orderBonus(0), timeBonus(0) {}

cLevel::cOrderSet::cOrderSet() : weight(0.0f) {}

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
      seedDrops(0), rainChannel(nullptr), runningQueue(false) {
    type = "LEVEL";
    if (gInterpreter && !gInterpreter->HasModuleCommands(type)) {
        RegisterCommands();
    }
    RegisterProperties();
    seed = plat::GetTickCount();
}

cLevel::~cLevel() {
    Reset();
    orderSets.Free();
    queue.Free();
    prerequisites.Free();
    hints.Clear();
}

void cLevel::RegisterCommands() {
    static const struct {
        int id;
        const char* templ;
    } commands[] = {
        {CMD_UNLOCKLEVEL, "UnlockLevel null"},
        {CMD_SCRIPT, "Script null"},
        {CMD_ORDERSETUP, "OrderSetup 0 -1 -1 -1 60 100 10 10"},
        {CMD_WAIT, "wait 1"},
        {CMD_WAITUNTILMONEY, "waituntilmoney 1"},
        {CMD_WAITUNTILINTERACTION, "waituntilinteraction"},
        {CMD_SETORDER, "setorder 0 0"},
        {CMD_SETORDERWAIT, "setorderwait 60 60"},
        {CMD_ADDHINT, "addhint null null"},
        {CMD_REMOVEHINT, "removehint null"},
        {CMD_SETHINTFREQ, "sethintfreq 20"},
        {CMD_MENUMODE, "menumode 1"},
        {CMD_SETLIGHT, "setlight 0 ff000000 80808080 ffffffff 1 60 0 30 0"},
        {CMD_SHOP, "shop"},
        {CMD_ADDSEED, "addseed 0 1"},
        {CMD_START, "start"},
        {CMD_MOVIE, "movie 1"},
        {CMD_WAITFORLOAD, "waitforload"},
        {CMD_FADE, "fade 00000000 1.0"},
        {CMD_CAM, "cam jump wp0 1 1 1"},
        {CMD_CAMT, "camt jump wp0 1 1 1"},
        {CMD_ACTOR, "actor flyto actor0 wp0 0 10"},
        {CMD_STARTTIMER, "starttimer"},
        {CMD_TALK, "talk 0 GUI_NONE"},
        {CMD_GUITEXT, "guitext 0 GUI_NONE 64 0 0 ffffffff ffffffff 5 0"},
        {CMD_CHANGEMUSIC, "changemusic none 1"},
        {CMD_UNLOCKITEM, "unlockitem none"},
        {CMD_INITPOWERUP, "initpowerup 0"},
        {CMD_AUTOPOWERUP, "autopowerup 10 15 100 0 0 0 0 0"},
        {CMD_SPAWNPEST, "spawnpest 0"},
        {CMD_AUTOSPAWNPESTS, "autospawnpests 10 15 100 0 0"},
        {CMD_BONUSSPOT, "bonusspot 1 0 -1"},
        {CMD_ENDSKIP, "endskip"},
        {CMD_SPAWNWEED, "spawnweed 1"},
        {CMD_AUTOSPAWNWEED, "autospawnweed 20 30 1"},
        {CMD_RAIN, "rain"},
    };
    for (const auto& command : commands) {
        gInterpreter->AddCommand(this, command.id, command.templ);
    }
}

void cLevel::RegisterProperties() {
    RegisterStringProperty("World", PROP_WORLD, "", 0);
    RegisterStringProperty("NameText", PROP_NAMETEXT, "", 0);
    RegisterStringProperty("Description", PROP_DESCRIPTION, "", 0);
    RegisterStringProperty("Type", PROP_TYPE, "", 0);
    RegisterProperty("DayTime", PROP_DAYTIME, 0.0f, 0);
    RegisterProperty("MoneyGoal", PROP_MONEYGOAL, 0.0f, 0);
    RegisterProperty("MoneyExpert", PROP_MONEYEXPERT, 0.0f, 0);
    RegisterProperty("SpecialTaskParam", PROP_SPECIALTASKPARAM, 0.0f, 0);
    RegisterProperty("TutorialLevel", PROP_TUTORIALLEVEL, 0.0f, 0);
    RegisterProperty("CompletionLevel_Planting", PROP_COMPLETION_PLANTING, 0.0f, 0);
    RegisterProperty("CompletionLevel_WateringThrowing", PROP_COMPLETION_WATERING, 0.0f, 0);
    RegisterProperty("CompletionLevel_Honey", PROP_COMPLETION_HONEY, 0.0f, 0);
    RegisterProperty("CompletionLevel_PowerUp", PROP_COMPLETION_POWERUP, 0.0f, 0);
    RegisterProperty("MapX", PROP_MAPX, 0.0f, 0);
    RegisterProperty("MapY", PROP_MAPY, 0.0f, 0);
    RegisterStringProperty("Music", PROP_MUSIC, "", 0);
    RegisterStringProperty("OriginalName", PROP_ORIGINALNAME, "", 0);
    RegisterProperty("LevelMoney", PROP_LEVELMONEY, 0.0f, 0);
    RegisterProperty("IsTimerStarted", PROP_ISTIMERSTARTED, 0.0f, 0);
    RegisterProperty("ShowShopItems", PROP_SHOWSHOPITEMS, 0.0f, 0);
    RegisterProperty("Stat_AllOrders", PROP_STAT_ALLORDERS, 0.0f, 0);
    RegisterProperty("Stat_CompletedOrders", PROP_STAT_COMPLETEDORDERS, 0.0f, 0);
    RegisterProperty("Stat_OrderMoney", PROP_STAT_ORDERMONEY, 0.0f, 0);
    RegisterProperty("Stat_MixMade", PROP_STAT_MIXMADE, 0.0f, 0);
    RegisterProperty("Stat_MixMoney", PROP_STAT_MIXMONEY, 0.0f, 0);
    for (int slot = 0; slot < POWERUP_SLOTS; ++slot) {
        for (int i = 0; i < 4; ++i) {
            RegisterProperty("PowerUpFound" + cString(slot, 1) + cString(i, 1),
                             PROP_POWERUPFOUND00 + slot * 4 + i, 0.0f, 0);
        }
    }
    for (int slot = 0; slot < POWERUP_SLOTS; ++slot) {
        RegisterProperty("PowerUpType" + cString(slot, 1), PROP_POWERUPTYPE0 + slot, 0.0f, 0);
    }
    RegisterProperty("Save_OrderBonus", PROP_SAVE_ORDERBONUS, 0.0f, 0);
    RegisterProperty("Save_TimeBonus", PROP_SAVE_TIMEBONUS, 0.0f, 0);
    RegisterProperty("Save_ThunderTimer", PROP_SAVE_THUNDERTIMER, 0.0f, 0);
    RegisterProperty("Save_RainTimer", PROP_SAVE_RAINTIMER, 0.0f, 0);
    RegisterProperty("Save_OrderWaitMin", PROP_SAVE_ORDERWAITMIN, 0.0f, 0);
    RegisterProperty("Save_OrderWaitMax", PROP_SAVE_ORDERWAITMAX, 0.0f, 0);
    RegisterProperty("Save_OrderTimer", PROP_SAVE_ORDERTIMER, 0.0f, 0);
    RegisterProperty("Save_OrderTimeOut", PROP_SAVE_ORDERTIMEOUT, 0.0f, 0);
    RegisterProperty("Save_OrderTimeOutMax", PROP_SAVE_ORDERTIMEOUTMAX, 0.0f, 0);
    for (int kind = 0; kind < SEED_KINDS; ++kind) {
        RegisterProperty("Save_SeedAvailable" + cString(kind, 1), PROP_SAVE_SEEDAVAILABLE0 + kind, 0.0f, 0);
    }
    RegisterProperty("Save_PowerUpTimer", PROP_SAVE_POWERUPTIMER, 0.0f, 0);
    RegisterProperty("Save_PestTimer", PROP_SAVE_PESTTIMER, 0.0f, 0);
    RegisterProperty("Save_WeedTimer", PROP_SAVE_WEEDTIMER, 0.0f, 0);
}

void cLevel::Load(const cString& fileName, bool fromSave) {
    Reset();
    hintInterval = HINT_INTERVAL;
    menuMode = false;
    levelName = fileName;
    loadedFromSave = fromSave;
    if (fromSave) {
        if (gFileSystem) {
            // A damaged save is named and still runs as far as it reads.
            cFS_File* file = gFileSystem->Open(("@TrevinorGames\\Quillimet\\" + fileName + ".osc").GetText());
            gFileSystem->ReportDamage(file);
            gFileSystem->Close(file);
        }
        cModule::RunScript("@TrevinorGames\\Quillimet\\" + fileName);
        levelName = GetStringProperty("OriginalName");
    } else {
        unreadable = false;
        if (gFileSystem) {
            // A level that cannot be read whole is named once and runs as far as it reads, for its
            // place on the map; it cannot be played.
            cFS_File* file = gFileSystem->Open(("Scripts/Levels/" + fileName + ".osc").GetText());
            unreadable = !file->Exists() || gFileSystem->ReportDamage(file);
            gFileSystem->Close(file);
        }
        cModule::RunScript("Scripts/Levels/" + fileName);
        SetStringProperty("OriginalName", fileName);
    }
    skipLock = false;
}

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

void cLevel::Reset() {
    seed = plat::GetTickCount();
    levelClock = 0.0f;
    skipClock = 0.0f;
    skipLock = false;
    running = true;
    timerStarted = false;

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

    for (const char* zeroed :
         {"ShowShopItems", "Stat_AllOrders", "Stat_CompletedOrders", "Stat_OrderMoney", "Stat_MixMade",
          "Stat_MixMoney", "TutorialLevel", "CompletionLevel_Planting", "CompletionLevel_WateringThrowing",
          "CompletionLevel_Honey", "CompletionLevel_PowerUp"}) {
        SetProp(zeroed, 0.0f);
    }
    for (int slot = 0; slot < POWERUP_SLOTS; ++slot) {
        for (int i = 0; i < 4; ++i) {
            SetProperty("PowerUpFound" + cString(slot, 1) + cString(i, 1), 0, 0.0f);
        }
        SetProperty("PowerUpType" + cString(slot, 1), 0, static_cast<float>(POWERUP_EMPTY));
    }

    ClearLists();

    waitValue = 0.0f;
    menuMode = false;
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
    const int id = property->GetId();
    float value = 0.0f;
    switch (id) {
        case PROP_DAYTIME:
            value = levelClock;
            break;
        case PROP_ISTIMERSTARTED:
            value = timerStarted ? 1.0f : 0.0f;
            break;
        case PROP_SAVE_ORDERBONUS:
            value = static_cast<float>(orderBonus);
            break;
        case PROP_SAVE_TIMEBONUS:
            value = static_cast<float>(timeBonus);
            break;
        case PROP_SAVE_THUNDERTIMER:
            value = thunderTimer;
            break;
        case PROP_SAVE_RAINTIMER:
            value = rainTimer;
            break;
        case PROP_SAVE_ORDERWAITMIN:
            value = orderWaitMin;
            break;
        case PROP_SAVE_ORDERWAITMAX:
            value = orderWaitMax;
            break;
        case PROP_SAVE_ORDERTIMER:
            value = orderTimer;
            break;
        case PROP_SAVE_ORDERTIMEOUT:
            value = orderTimeOut;
            break;
        case PROP_SAVE_ORDERTIMEOUTMAX:
            value = orderTimeOutMax;
            break;
        case PROP_SAVE_POWERUPTIMER:
            value = powerUpTimer;
            break;
        case PROP_SAVE_PESTTIMER:
            value = pestTimer;
            break;
        case PROP_SAVE_WEEDTIMER:
            value = weedTimer;
            break;
        default:
            if (id >= PROP_SAVE_SEEDAVAILABLE0 && id < PROP_SAVE_SEEDAVAILABLE0 + SEED_KINDS) {
                value = seedAvailable[id - PROP_SAVE_SEEDAVAILABLE0] ? 1.0f : 0.0f;
                break;
            }
            // The level's other properties are plain stored values.
            if (id < PROP_WORLD || id > PROP_SAVE_WEEDTIMER) {
                cModule::UpdateProperty(property);
            }
            return;
    }
    property->SetValue(0, value);
}

void cLevel::CommitProperty(cProperty* property) {
    const int id = property->GetId();
    // An empty value list stores 0.
    const float value = property->GetComponentCount() > 0 ? property->GetValue(0) : 0.0f;
    switch (id) {
        case PROP_DAYTIME:
            levelClock = value;
            return;
        case PROP_ISTIMERSTARTED:
            timerStarted = value != 0.0f;
            return;
        case PROP_SAVE_ORDERBONUS:
            orderBonus = TruncateToInt(value);
            return;
        case PROP_SAVE_TIMEBONUS:
            timeBonus = TruncateToInt(value);
            return;
        case PROP_SAVE_THUNDERTIMER:
            thunderTimer = value;
            return;
        case PROP_SAVE_RAINTIMER:
            rainTimer = value;
            return;
        case PROP_SAVE_ORDERWAITMIN:
            orderWaitMin = value;
            return;
        case PROP_SAVE_ORDERWAITMAX:
            orderWaitMax = value;
            return;
        case PROP_SAVE_ORDERTIMER:
            orderTimer = value;
            return;
        case PROP_SAVE_ORDERTIMEOUT:
            orderTimeOut = value;
            return;
        case PROP_SAVE_ORDERTIMEOUTMAX:
            orderTimeOutMax = value;
            return;
        case PROP_SAVE_POWERUPTIMER:
            powerUpTimer = value;
            return;
        case PROP_SAVE_PESTTIMER:
            pestTimer = value;
            return;
        case PROP_SAVE_WEEDTIMER:
            weedTimer = value;
            return;
        default:
            if (id >= PROP_SAVE_SEEDAVAILABLE0 && id < PROP_SAVE_SEEDAVAILABLE0 + SEED_KINDS) {
                seedAvailable[id - PROP_SAVE_SEEDAVAILABLE0] = value != 0.0f;
                return;
            }
            if (id < PROP_WORLD || id > PROP_SAVE_WEEDTIMER) {
                cModule::CommitProperty(property);
            }
    }
}

// ---------------------------------------------------------------------------------------------------
// Helpers

cGameWorld* cLevel::World() {
    cGame* game = cGame::GetGame();
    return game ? game->GetWorld() : nullptr;
}

cGameInterface* cLevel::Hud() {
    cGameWorld* world = World();
    return world ? world->GetGameInterface() : nullptr;
}

float cLevel::Number(const cCommand* command, int index) {
    return index < command->GetArgumentCount() ? command->GetArgument(index)->GetFloat() : 0.0f;
}

int32_t cLevel::Integer(const cCommand* command, int index) {
    return TruncateToInt(Number(command, index));
}

const cString& cLevel::Text(const cCommand* command, int index) {
    static const cString empty;
    return index < command->GetArgumentCount() ? command->GetArgument(index)->GetText() : empty;
}

uint32_t cLevel::Hex(const cCommand* command, int index) {
    return cArgument::ReadHex(Text(command, index).GetText());
}

float cLevel::Random() {
    seed = seed * 69069u + 1u;
    const float value = static_cast<float>(seed / 4294967296.0);
    // A word close to 2^32 rounds up to 1 as a float; the draw stays below 1.
    return value < 1.0f ? value : 0.99999994f;
}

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

ceTextHolder* cLevel::ShowText(bool inWorld, int style, float hold, float fade, const cVector& where,
                               const cString& text, float size, uint32_t top, uint32_t bottom,
                               const cVector& drift) {
    cGameWorld* world = World();
    ceTextHolder* holder =
        world ? dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER")) : nullptr;
    if (holder) {
        holder->Show(inWorld, style, 1.0f, hold, fade, true, where, text, size, top, bottom);
        holder->SetVelocity(drift);
    }
    return holder;
}

bool cLevel::MeterPoint(cVector& point) const {
    cNamedList<cModule>* items = GroupMembers("Items");
    for (int i = 0; items && i < items->GetCount(); ++i) {
        ceItem* item = dynamic_cast<ceItem*>((*items)[i]);
        if (item && item->GetStringProperty("ItemClass") == "meter") {
            point = DisplayPoint(item);
            return true;
        }
    }
    return false;
}

void cLevel::FlashExplosionLight(const cVector& where, int form, uint32_t colour, float intensity,
                                 float reach, float seconds) {
    cGameWorld* world = World();
    ceLight* light = world ? world->GetExplosionLight() : nullptr;
    if (light) {
        light->SetPosition(where);
        light->Flash(form, colour, intensity, reach, seconds);
    }
}

// ---------------------------------------------------------------------------------------------------
// Commands

void cLevel::ExecuteCommand(cCommand* command) {
    const int id = command->GetId();
    if (id < 0 || id > CMD_LAST || id == 13) {
        return;
    }
    cGameInterface* hud = Hud();
    switch (id) {
        case CMD_UNLOCKLEVEL:
            prerequisites.Add(NEW cString(Text(command, 0)));
            return;
        case CMD_SCRIPT:
            queue.Add(NEW cString(Text(command, 0)));
            return;
        case CMD_ORDERSETUP: {
            const int set = Integer(command, 0);
            if (!CheckSetIndex(set, "OrderSetup")) {
                return;
            }
            cOrder order;
            for (int i = 0; i < 3; ++i) {
                order.kinds[i] = Integer(command, 1 + i);
            }
            order.time = Number(command, 4);
            order.weight = Number(command, 5);
            order.orderBonus = Integer(command, 6);
            order.timeBonus = Integer(command, 7);
            AddOrder(set, order);
            return;
        }
        case CMD_WAIT:
            if (skipClock < SKIP_FULL) {
                waitMode = WAIT_TIME;
                waitValue = Number(command, 0);
            }
            running = false;
            return;
        case CMD_WAITUNTILMONEY:
            EndSkipIfSkipping();
            waitMode = WAIT_MONEY;
            waitValue = Number(command, 0);
            running = false;
            return;
        case CMD_WAITUNTILINTERACTION:
            EndSkipIfSkipping();
            waitMode = WAIT_INTERACTION;
            running = false;
            return;
        case CMD_SETORDER: {
            const int set = Integer(command, 0);
            if (CheckSetIndex(set, "setorder") && set < orderSets.GetCount()) {
                orderSets[set]->weight = Number(command, 1);
            }
            return;
        }
        case CMD_SETORDERWAIT:
            orderWaitMin = Number(command, 0);
            orderWaitMax = Number(command, 1);
            return;
        case CMD_ADDHINT: {
            const cString& hint = Text(command, 0);
            if (hint != "null" && !hints.Find(hint)) {
                cSearchable* record = NEW cSearchable();
                record->SetName(hint);
                hints.Add(record);
            }
            return;
        }
        case CMD_REMOVEHINT:
            if (cSearchable* record = hints.Find(Text(command, 0))) {
                hints.Remove(record);
                delete record;
            }
            return;
        case CMD_SETHINTFREQ:
            hintInterval = Number(command, 0);
            return;
        case CMD_MENUMODE:
            menuMode = Number(command, 0) != 0.0f;
            return;
        case CMD_SETLIGHT:
            SetLight(command);
            return;
        case CMD_SHOP:
            EndSkipIfSkipping();
            running = false;
            if (hud) {
                hud->SetMode(cGameInterface::MODE_SHOP);
            }
            waitMode = WAIT_SHOP;
            return;
        case CMD_START:
            EndSkipIfSkipping();
            running = false;
            skipLock = true;
            return;
        case CMD_MOVIE:
            Movie(Number(command, 0) != 0.0f);
            return;
        case CMD_WAITFORLOAD:
            running = false;
            return;
        case CMD_FADE:
            if (!IsSkipping() && hud) {
                hud->Fade(Hex(command, 0), Number(command, 1));
            }
            return;
        case CMD_CAM:
        case CMD_CAMT:
            Camera(command, id == CMD_CAMT);
            return;
        case CMD_ACTOR:
            Actor(command);
            return;
        case CMD_STARTTIMER:
            EndSkipIfSkipping();
            timerStarted = true;
            CompleteTutorialStep("GUI_CLICKTOBUY");
            CompleteTutorialStep("GUI_CLICKTOUPGRADE");
            return;
        case CMD_TALK:
            if (!IsSkipping() && hud) {
                hud->SetHintText(Integer(command, 0), Text(command, 1));
            }
            return;
        case CMD_GUITEXT:
            if (!IsSkipping()) {
                GuiText(command);
            }
            return;
        case CMD_CHANGEMUSIC:
            SetStringProperty("Music", Text(command, 0));
            if (gSoundManager) {
                gSoundManager->PlayMusic("music/" + Text(command, 0), 1.0f, 1, Number(command, 1), 0);
            }
            return;
        case CMD_AUTOPOWERUP:
            for (int i = 0; i < 8; ++i) {
                autoPowerUp[i] = Number(command, i);
            }
            return;
        case CMD_AUTOSPAWNPESTS:
            for (int i = 0; i < 5; ++i) {
                autoPests[i] = Number(command, i);
            }
            pestTimer = 0.0f;
            return;
        case CMD_AUTOSPAWNWEED:
            for (int i = 0; i < 3; ++i) {
                autoWeed[i] = Number(command, i);
            }
            return;
        case CMD_INITPOWERUP:
            InitPowerUp(Integer(command, 0));
            return;
        case CMD_SPAWNPEST:
            SpawnPest(Integer(command, 0));
            return;
        case CMD_SPAWNWEED:
            SpawnWeed(Integer(command, 0));
            return;
        case CMD_ENDSKIP:
            EndSkipIfSkipping();
            return;
        case CMD_RAIN:
            rainTimer += 0.1f;
            return;
        case CMD_ADDSEED:
            AddSeeds(Integer(command, 0), Integer(command, 1));
            return;
        case CMD_UNLOCKITEM: {
            cGame* game = cGame::GetGame();
            cProfile* profile = game ? game->GetCurrentProfile() : nullptr;
            const cString& item = Text(command, 0);
            if (profile && profile->GetItemState(item) < ceItem::STATE_OFFERED) {
                profile->SetItemState(item, ceItem::STATE_OFFERED);
            }
            return;
        }
        case CMD_BONUSSPOT:
            BonusSpots(Integer(command, 0), Number(command, 1) != 0.0f, Integer(command, 2));
            return;
        default:
            return;
    }
}

bool cLevel::CheckSetIndex(int set, const char* what) const {
    if (set >= 0 && set <= MAX_ORDER_SET) {
        return true;
    }
    Log(cString("Cannot use order set ") + cString(set, 1) + " in '" + what + "'. Sets run from 0 to " +
            cString(MAX_ORDER_SET, 1) + ".",
        LOG_REFUSED);
    return false;
}

void cLevel::AddOrder(int set, const cOrder& order) {
    while (orderSets.GetCount() <= set) {
        orderSets.Add(NEW cOrderSet());
    }
    cOrder* record = NEW cOrder(order);
    orderSets[set]->orders.Add(record);
}

void cLevel::SetLight(const cCommand* command) {
    startLight = targetLight;
    const float seconds = Number(command, 0);
    blendDuration = seconds;
    blendClock = 0.0f;
    targetLight.fogColor = Hex(command, 1);
    targetLight.ambientColor = Hex(command, 2);
    targetLight.lightColor = Hex(command, 3);
    targetLight.intensity = Number(command, 4);
    targetLight.angleX = Number(command, 5);
    targetLight.angleY = Number(command, 6);
    targetLight.angleZ = Number(command, 7);
    targetLight.fogStart = Number(command, 8);
    // The template has no fog end: a line without one keeps the target's.
    if (command->GetArgumentCount() > 9) {
        targetLight.fogEnd = Number(command, 9);
    }
    if (seconds == 0.0f) {
        startLight = targetLight;
        // Mid-level nothing else writes a light that does not blend: show it now.
        if (runningQueue) {
            ApplyLight();
        }
    }
}

void cLevel::Movie(bool on) {
    cGameInterface* hud = Hud();
    if (on) {
        if (hud) {
            hud->SetLetterbox(true, running);
            skipLock = false;
        }
        return;
    }
    if (hud) {
        EndSkipIfSkipping();
        hud->SetLetterbox(false, running);
    }
    SetProp("ShowShopItems", 0.0f);
}

void cLevel::Camera(const cCommand* command, bool lookAt) {
    cGameWorld* world = World();
    ceCamera* camera = world ? world->GetCamera() : nullptr;
    cBody* entity = world ? world->FindEntity(Text(command, 1)) : nullptr;
    if (!camera || !entity) {
        return;
    }
    const cVector point = entity->GetPosition();
    const cString& mode = Text(command, 0);
    const float now = Number(command, 2);
    if (mode == "jump") {
        if (lookAt) {
            camera->SetLookAtTarget(point, now != 0.0f);
        } else {
            camera->SetEyeTarget(point, false);
            if (now != 0.0f) {
                camera->SetPosition(point);
                camera->Shake(0.0f, 0.0f, 0.0f, 0.0f);
            }
        }
    } else if (mode == "pan") {
        const float seconds = skipClock >= SKIP_FULL ? 1.0f : now;
        if (lookAt) {
            camera->MoveLookAtTo(point, seconds);
        } else {
            camera->MoveTo(point, seconds);
        }
    }
}

void cLevel::Actor(const cCommand* command) {
    cGameWorld* world = World();
    if (!world) {
        return;
    }
    const cString& verb = Text(command, 0);
    const cString& actorName = Text(command, 1);
    if (verb == "create") {
        if (!IsSkipping()) {
            if (ceBug* bug = world->SpawnPest(actorName, Text(command, 2), 0, Text(command, 3))) {
                bug->actor = true;
            }
        }
        return;
    }
    cBody* entity = world->FindEntity(actorName);
    ceBug* actor = entity && entity->GetType() == "BUG" ? dynamic_cast<ceBug*>(entity) : nullptr;
    if (!actor) {
        return;
    }
    const float b = Number(command, 3);
    if (verb == "dir") {
        actor->targetObjectName = Text(command, 2);
    } else if (verb == "say") {
        const float seconds = b > 3.0f ? b : Number(command, 4);
        actor->Talk(gInterpreter ? gInterpreter->GetText(Text(command, 2)) : Text(command, 2), seconds);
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
    if (style < 0 || style > 4 || !World()) {
        return;
    }
    const cString text = gInterpreter ? gInterpreter->GetText(Text(command, 1)) : Text(command, 1);
    const float size = Number(command, 2);
    const float x0 = static_cast<float>(HalfGuiWidth()) + Number(command, 3) - 800.0f;
    const float y0 = Number(command, 4) + 600.0f;
    const uint32_t top = Hex(command, 5);
    const uint32_t bottom = Hex(command, 6);
    const float seconds = Number(command, 7);
    const bool defaultFont = Number(command, 8) == 0.0f;

    struct cPiece {
        cString text;
        int style;
        cVector where;
        cVector drift;
    };
    cPiece pieces[2];
    int count = 1;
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
            const cString first = feed ? cString(all, static_cast<int>(feed - all)) : cString(" ");
            const cString second = feed ? cString(feed + 1) : text;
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
        cGameWorld* world = World();
        ceTextHolder* holder = dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER"));
        if (!holder) {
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
    if (!World()) {
        return;
    }
    ApplyLight();
    running = true;
    waitMode = WAIT_NONE;
    runningQueue = true;
    cString line;
    while (running && waitMode == WAIT_NONE && PopLine(line)) {
        if (gInterpreter) {
            gInterpreter->ExecuteLine(line, this);
        }
    }
    runningQueue = false;
}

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
            if (Prop("LevelMoney") >= waitValue) {
                waitMode = WAIT_NONE;
            }
            return;
        case WAIT_INTERACTION:
            EndSkipIfSkipping();
            return;
        case WAIT_SHOP:
            EndSkipIfSkipping();
            if (hud && hud->GetMode() != cGameInterface::MODE_SHOP) {
                waitMode = WAIT_NONE;
            }
            return;
        case WAIT_NONE: {
            runningQueue = true;
            cString line;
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
    if (skipClock != 0.0f || skipLock) {
        return;
    }
    cGameInterface* hud = Hud();
    if (hud) {
        hud->Fade(0xFF000000u, 1.0f);
    }
    skipClock = 0.01f;
}

void cLevel::EndSkip() {
    if (skipClock == 0.0f) {
        return;
    }
    cGameWorld* world = World();
    if (world && world->GetCamera()) {
        world->GetCamera()->FinishMoves();
    }
    skipClock = 0.0f;
    Execute("fade 00000000 1.0");
}

// ---------------------------------------------------------------------------------------------------
// Light and weather

cLevel::cLightState cLevel::GetBlendedLight() const {
    if (blendDuration == 0.0f) {
        return startLight;
    }
    const float t = blendClock / blendDuration;
    cLightState s;
    s.lightColor = LerpColor(startLight.lightColor, targetLight.lightColor, t);
    s.fogColor = LerpColor(startLight.fogColor, targetLight.fogColor, t);
    s.ambientColor = LerpColor(startLight.ambientColor, targetLight.ambientColor, t);
    s.intensity = Mix(startLight.intensity, targetLight.intensity, t);
    s.fogStart = Mix(startLight.fogStart, targetLight.fogStart, t);
    s.fogEnd = Mix(startLight.fogEnd, targetLight.fogEnd, t);
    s.angleX = Mix(startLight.angleX, targetLight.angleX, t);
    s.angleY = Mix(startLight.angleY, targetLight.angleY, t);
    s.angleZ = Mix(startLight.angleZ, targetLight.angleZ, t);
    return s;
}

void cLevel::ApplyLight() {
    cLightState s = GetBlendedLight();
    if (rainTimer != 0.0f) {
        const float r =
            rainTimer < 1.0f ? rainTimer : (rainTimer <= THUNDER_END ? 1.0f : SHOWER_END - rainTimer);
        if (s.intensity > rainLight.intensity) {
            s.intensity = Mix(s.intensity, rainLight.intensity, r);
            s.lightColor = LerpColor(s.lightColor, rainLight.lightColor, r);
            s.fogColor = LerpColor(s.fogColor, rainLight.fogColor, r);
            s.ambientColor = LerpColor(s.ambientColor, rainLight.ambientColor, r);
        } else {
            s.fogColor = LerpColor(s.fogColor, 0xFF101010u, r);
        }
        s.angleX = Mix(s.angleX, rainLight.angleX, r);
        s.angleY = Mix(s.angleY, rainLight.angleY, r);
        s.angleZ = Mix(s.angleZ, rainLight.angleZ, r);
        s.fogStart = Mix(s.fogStart, rainLight.fogStart, r);
        s.fogEnd = Mix(s.fogEnd, rainLight.fogEnd, r);
    }
    if (cGameWorld* world = World()) {
        world->SetFogColor(s.fogColor);
        world->SetFogStart(s.fogStart);
        world->SetFogEnd(s.fogEnd);
        if (cBody* body = world->FindEntity("light")) {
            if (ceLight* light = dynamic_cast<ceLight*>(body)) {
                light->light.intensity = s.intensity;
                light->light.colour = s.lightColor;
            }
            cMatrix local = body->GetLocalMatrix();
            local.SetRotationEuler(s.angleX * DEGREES, s.angleY * DEGREES, s.angleZ * DEGREES);
            body->SetLocalMatrix(local);
        }
    }
    if (gRenderer) {
        gRenderer->SetAmbientColor(s.ambientColor);
    }
}

void cLevel::UpdateWeather(float dt) {
    blendClock += dt;
    if (blendClock > blendDuration) {
        blendClock = blendDuration = 0.0f;
        startLight = targetLight;
    }
    cGameWorld* world = World();
    cParticleSystem* system = world ? world->FindParticleSystem(RAIN_SYSTEM) : nullptr;
    if (!(rainTimer > 0.0f)) {
        if (system) {
            system->SetVisible(false);
        }
        ApplyLight();
        return;
    }
    if (world) {
        if (system) {
            system->SetVisible(true);
        }
        if (!rainChannel && gSoundManager) {
            rainChannel = gSoundManager->PlaySound(RAIN_SOUND, 0.0f, 0.0f, 1.0f, true);
        }
    }
    if (rainChannel) {
        float alpha = RAIN_ALPHA;
        float volume = 1.0f;
        if (rainTimer < 1.0f) {
            alpha = rainTimer * RAIN_ALPHA;
            volume = rainTimer;
        } else if (rainTimer > 12.0f) {
            alpha = (SHOWER_END - rainTimer) * RAIN_ALPHA / 3.0f;
            volume = (SHOWER_END - rainTimer) / 3.0f;
        }
        if (cpsGrains* grains = dynamic_cast<cpsGrains*>(system)) {
            grains->SetMaxAlpha(alpha);
        }
        if (gSoundManager) {
            std::lock_guard<std::recursive_mutex> guard(gSoundManager->GetLock());
            rainChannel->SetVolume(volume);
        }
    }
    if (rainTimer < THUNDER_END) {
        Thunder(dt);
    }
    rainTimer += dt;
    if (EndlessShower(levelName) && rainTimer > HELD_SHOWER) {
        rainTimer = HELD_SHOWER;
    }
    if (rainTimer >= SHOWER_END) {
        rainTimer = 0.0f;
        // The grains go with the shower, not only at the next one.
        if (system) {
            system->SetVisible(false);
        }
    }
    ApplyLight();
}

void cLevel::Thunder(float dt) {
    if (thunderTimer == 0.0f) {
        float longest = 2.0f;
        if (EndlessShower(levelName)) {
            cGameInterface* hud = Hud();
            longest = hud && hud->IsLetterboxOn() ? 1.0f : 10.0f;
        }
        thunderTimer = RandomRange(0.2f, longest);
        return;
    }
    thunderTimer -= dt;
    if (thunderTimer > 0.0f) {
        return;
    }
    thunderTimer = 0.0f;
    const float x = RandomRange(-500.0f, 500.0f);
    const float y = RandomRange(-500.0f, 500.0f);
    const float d = std::sqrt(x * x + y * y);
    const float intensity = RandomRange(20.0f, 60.0f);
    FlashExplosionLight(cVector(x, y, -200.0f), 0, 0xFFFFFFFFu, intensity, 1500.0f, 0.2f);
    if (d < 400.0f) {
        PlaySound("sfx/ambient_thunder_close", 1.0f - d / 600.0f, 1.7f - d / 300.0f);
    } else {
        PlaySound("sfx/ambient_thunder_far", 1.0f - d / 1000.0f, 1.7f - d / 700.0f);
    }
    if (RandomRange(0.0f, 100.0f) < 40.0f) {
        thunderTimer = 0.1f;
    }
}

// ---------------------------------------------------------------------------------------------------
// Orders

int cLevel::GetTimeBonus() const {
    if (orderTimeOutMax == 0.0f) {
        return 0;
    }
    return TruncateToInt(static_cast<float>(timeBonus) * orderTimeOut / orderTimeOutMax);
}

void cLevel::UpdateOrders(float dt) {
    if (orderTimer != 0.0f) {
        orderTimer -= dt;
        if (orderTimer > 0.0f) {
            return;
        }
        orderTimer = 0.0f;
        if (IsChallenge() || levelClock > LAST_ORDER) {
            NewOrder();
        }
    }
    if (orderTimeOut != 0.0f) {
        RunOrder(dt);
    }
    if (orderTimeOut == 0.0f && orderWaitMax != 0.0f) {
        orderTimer = orderWaitMin + (orderWaitMax - orderWaitMin) * Random();
    }
}

void cLevel::NewOrder() {
    float total = 0.0f;
    for (int s = 0; s < orderSets.GetCount(); ++s) {
        for (int r = 0; r < orderSets[s]->orders.GetCount(); ++r) {
            total += orderSets[s]->weight / 100.0f * orderSets[s]->orders[r]->weight;
        }
    }
    if (!(total > 0.0f)) {
        return;
    }
    const float x = Random() * total;
    const cOrder* chosen = nullptr;
    const cOrder* lastPositive = nullptr;
    float sum = 0.0f;
    for (int s = 0; s < orderSets.GetCount() && !chosen; ++s) {
        for (int r = 0; r < orderSets[s]->orders.GetCount(); ++r) {
            const float w = orderSets[s]->weight / 100.0f * orderSets[s]->orders[r]->weight;
            if (w > 0.0f) {
                lastPositive = orderSets[s]->orders[r];
            }
            sum += w;
            if (sum > x) {
                chosen = orderSets[s]->orders[r];
                break;
            }
        }
    }
    // Float sums can fall short of x: the walk then ends on the last record that can be drawn.
    if (!chosen) {
        chosen = lastPositive;
    }
    if (!chosen) {
        return;
    }

    orderTimeOut = orderTimeOutMax = chosen->time + ORDER_EXTRA;
    if (!IsChallenge() && levelClock - 5.0f < orderTimeOut) {
        orderTimeOut = orderTimeOutMax = levelClock - 5.0f;
    }
    cGameWorld* world = World();
    int jarsSetUp = 0;
    for (int i = 0; i < 3 && world; ++i) {
        ceJar* jar = world->GetJar(i);
        if (chosen->kinds[i] >= 0 && jar) {
            jar->Setup(i, chosen->kinds[i]);
            jar->state = ceJar::STATE_CALLED;
            ++jarsSetUp;
        }
    }
    orderBonus = chosen->orderBonus;
    timeBonus = chosen->timeBonus;
    const cString make = jarsSetUp > 1 ? "GUI_MAKEMORE" : "GUI_MAKE";
    ShowText(false, 2, 4.0f, 2.0f, cVector(static_cast<float>(HalfGuiWidth()) - 800.0f, 128.0f, 0.0f),
             gInterpreter ? gInterpreter->GetText(make) : make, 64.0f, 0xCFFFFFC0u, 0xFFFFE080u, cVector());
    if (cGameInterface* hud = Hud()) {
        hud->UpdateOrderDisplay(chosen->kinds[0], chosen->kinds[1], chosen->kinds[2]);
    }
    cVector p;
    if (MeterPoint(p)) {
        FlashExplosionLight(p, 0, 0xFFFFFFFFu, 3.0f, 15.0f, 1.5f);
        ShowText(true, 2, 4.0f, 1.0f, p + cVector(-12.0f, 0.0f, 6.0f),
                 gInterpreter ? gInterpreter->GetText("GUI_NEWORDER") : cString("GUI_NEWORDER"), 2.5f,
                 0xCF00FF00u, 0xFFFFFF40u, cVector(0.0f, 0.0f, -1.0f));
    }
    SetProp("Stat_AllOrders", Prop("Stat_AllOrders") + 1.0f);
    PlaySound("sfx/event_neworder", 1.0f, 1.0f);
}

void cLevel::RunOrder(float dt) {
    const float before = orderTimeOut;
    orderTimeOut -= dt;
    cVector p;
    const bool meter = MeterPoint(p);
    auto text = [](const char* id) { return gInterpreter ? gInterpreter->GetText(id) : cString(id); };

    if (before > ORDER_WARNING && orderTimeOut <= ORDER_WARNING) {
        if (meter) {
            FlashExplosionLight(p - cVector(3.0f, 0.0f, 0.0f), 1, 0xFFFF8000u, 3.0f, 15.0f, 1.0f);
            ShowText(true, 2, 3.0f, 1.0f, p, text("GUI_30SECLEFT"), 2.5f, 0xCFFFC080u, 0xFFC08000u,
                     cVector(0.0f, 0.0f, -0.5f));
        }
        PlaySound("sfx/event_warning", 1.0f, 1.0f);
    }

    cGameWorld* world = World();
    if (orderTimeOut <= 0.0f) {
        if (meter) {
            FlashExplosionLight(p - cVector(3.0f, 0.0f, 0.0f), 1, 0xFFFF0000u, 6.0f, 15.0f, 1.5f);
            ShowText(true, 2, 3.0f, 1.0f, p, text("GUI_TIMESUP"), 2.5f, 0xCFFFC040u, 0xFFC00000u,
                     cVector(0.0f, 0.0f, -0.5f));
        }
        if (levelClock > 10.0f) {
            cGameInterface* hud = Hud();
            if (hintArrowId != "HINT_ARROW_FILLORDER" && hud) {
                hud->SetHintText(3, "HINT_BOX_FAILEDORDER");
            }
            PlaySound("sfx/event_fail", 1.0f, 1.0f);
        }
        CompleteTutorialStep("HINT_ARROW_FILLORDER");
    } else if (world) {
        // Filled: at least one jar at its place, and every jar at its place full.
        int standing = 0;
        bool allFull = true;
        for (int i = 0; i < 3; ++i) {
            ceJar* jar = world->GetJar(i);
            if (jar && jar->state == ceJar::STATE_STANDING) {
                ++standing;
                allFull = allFull && jar->fillLevel == ceJar::SLOTS;
            }
        }
        if (standing > 0 && allFull) {
            // Bonuses come from scripts at any size: the sum stays a 32-bit amount.
            const int64_t sum = static_cast<int64_t>(orderBonus) + GetTimeBonus();
            const int reward =
                static_cast<int>(sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : sum));
            if (levelClock > 0.0f) {
                SetProp("LevelMoney", Prop("LevelMoney") + static_cast<float>(reward));
                AddTrophyMoney(static_cast<float>(reward));
                SetProp("Stat_CompletedOrders", Prop("Stat_CompletedOrders") + 1.0f);
                SetProp("Stat_OrderMoney", Prop("Stat_OrderMoney") + static_cast<float>(reward));
            }
            PlaySound("sfx/event_completed", 1.0f, 1.0f);
            if (levelClock > 0.0f && meter) {
                ShowText(true, 2, 6.0f, 1.0f, p + cVector(-12.0f, 0.0f, 0.0f),
                         text("SCORE_ORDERCOMPLETED") + "\n#Ca#ca$#C0#c0" + cString(reward, 1), 2.5f,
                         0xCFFFC080u, 0xFFFFFF40u, cVector(0.0f, 0.0f, -1.0f));
            }
            orderTimeOut = 0.0f;
            OrderBonusSpots();
        }
    }

    if (orderTimeOut <= 0.0f) {
        orderTimeOut = orderTimeOutMax = 0.0f;
        for (int i = 0; i < 3 && world; ++i) {
            ceJar* jar = world->GetJar(i);
            if (jar && jar->state == ceJar::STATE_STANDING) {
                jar->Dismiss();
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Per frame

void cLevel::UpdateClock(float dt) {
    if (!timerStarted) {
        return;
    }
    if (IsChallenge()) {
        levelClock += dt;
    } else {
        levelClock -= dt;
        if (levelClock <= SEED_PAYOUT_TIME) {
            cNamedList<cModule>* items = GroupMembers("Items");
            for (int i = 0; items && i < items->GetCount(); ++i) {
                ceItem* item = dynamic_cast<ceItem*>((*items)[i]);
                if (!item || item->GetStringProperty("ItemClass") != "seed" || item->seeds <= 0) {
                    continue;
                }
                const float money = static_cast<float>(item->seeds) * static_cast<float>(SEED_PRICE);
                SetProp("LevelMoney", Prop("LevelMoney") + money);
                AddTrophyMoney(money);
                ShowText(true, 2, 2.0f, 1.0f, DisplayPoint(item) + cVector(0.0f, 0.0f, -3.0f),
                         "+$" + cString(TruncateToInt(money), 1), 3.5f, 0x9080C0FFu, 0xCFFFFFFFu,
                         cVector(0.0f, 0.0f, -1.0f));
                item->seeds = 0;
            }
        }
    }
    if (levelClock < 0.0f) {
        levelClock = 0.0f;
    }
}

void cLevel::Update(float dt) {
    if (skipClock != 0.0f) {
        skipClock += dt;
    }
    if (blendDuration != 0.0f || rainTimer != 0.0f) {
        UpdateWeather(dt);
    }
    cGameInterface* hud = Hud();
    if (!World() || !hud) {
        return;
    }
    const int mode = hud->GetMode();
    if (skipLock || mode == cGameInterface::MODE_SHOP) {
        UpdateTutorial(dt);
    }
    const bool rules =
        mode == cGameInterface::MODE_PLAY || (mode == cGameInterface::MODE_RESULT && IsScriptBusy());
    if (!rules) {
        return;
    }
    UpdateSpawners(dt);
    UpdateOrders(dt);
    UpdateClock(dt);
    StepScript(dt);
}

// ---------------------------------------------------------------------------------------------------
// Script form

void cLevel::WriteScript(cString& out, const cString& indent, bool withChildren) {
    out += (indent + "setlight 0 " + LightArguments(GetBlendedLight()) + CRLF).GetText();
    if (blendDuration != 0.0f) {
        WriteQueued(out, indent,
                    "setlight " + Fixed(blendDuration - blendClock) + " " + LightArguments(targetLight));
    }
    WriteQueued(out, indent, "waitforload");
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
    for (int i = 0; i < prerequisites.GetCount(); ++i) {
        WriteQuoted(out, indent, "UnlockLevel", *prerequisites[i]);
    }
    for (int i = 0; i < hints.GetCount(); ++i) {
        WriteQuoted(out, indent, "addhint", hints[i]->GetName());
    }
    out += (indent + "sethintfreq " + Fixed(hintInterval) + CRLF).GetText();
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
    cModule::WriteScript(out, indent, withChildren);
}

// ---------------------------------------------------------------------------------------------------
// Tutorial arrows and boxes

namespace {

constexpr uint32_t ARROW_TOP = 0xCFFF8000u;
constexpr uint32_t ARROW_BOTTOM = 0xFFFFCF80u;
constexpr float ARROW_SIZE = 2.5f;

cString LangText(const char* id) {
    return gInterpreter ? gInterpreter->GetText(id) : cString(id);
}

cVector WorldPoint(const cBody* body) {
    return body->GetWorldMatrix().GetTranslation();
}

// The last member of the group of type T that passes the test; null for none.
template <typename T, typename Test>
T* LastMember(const char* groupName, Test test) {
    cNamedList<cModule>* members = GroupMembers(groupName);
    T* found = nullptr;
    for (int i = 0; members && i < members->GetCount(); ++i) {
        T* member = dynamic_cast<T*>((*members)[i]);
        if (member && test(member)) {
            found = member;
        }
    }
    return found;
}

}  // namespace

void cLevel::ForgetEntity(const cBody* entity) {
    if (entity && hintArrow && entity == hintArrow) {
        hintArrow = nullptr;
        hintArrowId = cString();
    }
}

void cLevel::Box(int style, const char* textId) {
    if (cGameInterface* hud = Hud()) {
        hud->SetHintText(style, textId);
    }
}

void cLevel::ShowArrow(const char* id, const cVector& point, float size, const char* boxId, int boxStyle) {
    cGameWorld* world = World();
    ceTextHolder* holder =
        world ? dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER")) : nullptr;
    if (!holder) {
        return;
    }
    holder->Show(true, 3, 2.0f, 0.0f, 1.0f, false, point, LangText(id), size, ARROW_TOP, ARROW_BOTTOM);
    hintArrow = holder;
    hintArrowId = id;
    if (boxId) {
        Box(boxStyle, boxId);
    }
}

void cLevel::UpdateTutorial(float dt) {
    cGameInterface* hud = Hud();
    if (!hud) {
        return;
    }
    if (tutorialCooldown != 0.0f) {
        tutorialCooldown = tutorialCooldown - dt > 0.0f ? tutorialCooldown - dt : 0.0f;
        return;
    }
    if (!hintArrow) {
        const int tutorialLevel = TruncateToInt(Prop("TutorialLevel"));
        if (tutorialLevel == 1) {
            FindMainTutorialArrow();
        } else {
            FindOtherTutorialArrow(tutorialLevel, hud->GetMode() == cGameInterface::MODE_SHOP);
        }
    }
    TutorialBoxes();
    tutorialCooldown = 1.0f;
}

void cLevel::FindMainTutorialArrow() {
    cGameWorld* world = World();
    if (!world) {
        return;
    }
    const int planting = TruncateToInt(Prop("CompletionLevel_Planting"));
    const int watering = TruncateToInt(Prop("CompletionLevel_WateringThrowing"));
    const int honey = TruncateToInt(Prop("CompletionLevel_Honey"));
    const int powerUp = TruncateToInt(Prop("CompletionLevel_PowerUp"));
    const bool seedHeld = world->GetSelectedSeed() != -1;
    auto lastBed = [](auto test) { return LastMember<ceFlower>("Flowers", test); };

    // Planting
    if (planting == 0 || (planting == 1 && !seedHeld)) {
        // Without the box of kind 1 the row finds no target and the next rows are tried.
        if (ceItem* box = world->FindSeedItem(1)) {
            ShowArrow("HINT_ARROW_PICKSEED", DisplayPoint(box) + cVector(-1.5f, 0.0f, -5.0f), ARROW_SIZE);
        }
    }
    if (!hintArrow && ((planting == 1 && seedHeld) || planting == 2)) {
        if (ceFlower* bed = lastBed([](ceFlower* b) { return b->state == ceFlower::STATE_EMPTY; })) {
            ShowArrow(planting == 1 ? "HINT_ARROW_PLANT" : "HINT_ARROW_PLANTMORE",
                      WorldPoint(bed) + cVector(1.0f, 0.0f, -6.0f), ARROW_SIZE);
        }
    }
    // Watering
    if (!hintArrow && watering == 0) {
        if (ceFlower* bed = lastBed([](ceFlower* b) { return b->NeedsWater(); })) {
            ShowArrow("HINT_ARROW_WATER", WorldPoint(bed) + cVector(1.0f, 0.0f, -14.0f), ARROW_SIZE,
                      "HINT_BOX_WATER", 2);
        }
    }
    if (!hintArrow && watering == 1) {
        if (ceFlower* bed = lastBed([](ceFlower* b) { return b->state == ceFlower::STATE_WITHERED; })) {
            ShowArrow("HINT_ARROW_WITHERED", WorldPoint(bed) + cVector(1.0f, 0.0f, -14.0f), ARROW_SIZE,
                      "HINT_BOX_SEEDS", 0);
        }
    }
    if (!hintArrow && watering == 2) {
        if (ceCollectible* seed = LastMember<ceCollectible>("Collectibles", [](ceCollectible* c) {
                return c->GetClassID() == ceCollectible::CLASS_SEED;
            })) {
            ShowArrow("HINT_ARROW_COLLECTSEED", WorldPoint(seed) + cVector(1.0f, 0.0f, -7.0f), ARROW_SIZE);
        }
    }
    // Honey
    if (!hintArrow && honey == 0) {
        if (ceFlower* bed = lastBed([](ceFlower* b) { return b->HasNectar(); })) {
            ShowArrow("HINT_ARROW_NECTAR", WorldPoint(bed) + cVector(1.0f, 0.0f, -14.0f), ARROW_SIZE,
                      "HINT_BOX_LOVENECTAR", 1);
        }
    }
    if (!hintArrow && honey == 1) {
        ceJar* mix = world->GetJar(-1);
        if (mix && mix->fillLevel >= 1) {
            ShowArrow("HINT_ARROW_FILLMIXJAR", WorldPoint(mix) + cVector(-1.0f, 0.0f, -8.0f), ARROW_SIZE);
        }
    }
    if (!hintArrow && (honey == 2 || honey == 3)) {
        ceJar* jar = world->GetJar(2);
        if (jar && jar->state == ceJar::STATE_STANDING) {
            ShowArrow("HINT_ARROW_FILLORDER", WorldPoint(jar) + cVector(-1.0f, 0.0f, -8.0f), ARROW_SIZE,
                      "HINT_BOX_FIRSTORDER", 4);
        }
    }
    // Power-ups: the hidden pick-up lowest on the field.
    if (!hintArrow && powerUp == 0) {
        cNamedList<cModule>* collectibles = GroupMembers("Collectibles");
        ceCollectible* lowest = nullptr;
        for (int i = 0; collectibles && i < collectibles->GetCount(); ++i) {
            ceCollectible* c = dynamic_cast<ceCollectible*>((*collectibles)[i]);
            if (c && c->GetClassID() == ceCollectible::CLASS_POWERUP &&
                (!lowest || WorldPoint(c).z > WorldPoint(lowest).z)) {
                lowest = c;
            }
        }
        if (lowest) {
            const cVector p = WorldPoint(lowest);
            if (p.y < -30.0f) {
                ShowArrow("HINT_ARROW_POWERUP", p + cVector(1.0f, 0.0f, -7.0f), 5.0f);
            } else {
                ShowArrow("HINT_ARROW_POWERUP", p + cVector(2.0f, -1.0f, -9.0f), ARROW_SIZE);
            }
        }
    }
}

void cLevel::FindOtherTutorialArrow(int tutorialLevel, bool shop) {
    cGameWorld* world = World();
    if (!world) {
        return;
    }
    auto lastItem = [](auto test) { return LastMember<ceItem>("Items", test); };
    switch (tutorialLevel) {
        case 2:
            if (shop) {
                if (ceItem* item = lastItem([](ceItem* i) {
                        return i->IsUnlocked() && !i->IsOwned() && i->CanAfford() && !i->CheckSuperseded();
                    })) {
                    ShowArrow("GUI_CLICKTOBUY", DisplayPoint(item) + cVector(0.0f, 0.0f, -7.0f), ARROW_SIZE);
                }
                return;
            }
            // A bug's class is read only once its load is done.
            if (LastMember<ceBug>("Bugs", [](ceBug* b) {
                    return !b->IsDead() && b->IsClassReady() && b->GetClassName() == "bumblebee" &&
                           b->bugState != ceBug::STATE_DYING;
                })) {
                ceTextHolder* holder = dynamic_cast<ceTextHolder*>(world->SpawnEntity("Text", "TEXTHOLDER"));
                if (holder) {
                    holder->Show(false, 1, 3.0f, 0.0f, 2.0f, false,
                                 cVector(static_cast<float>(HalfGuiWidth()) - 800.0f, 850.0f, 0.0f),
                                 LangText("HINT_ARROW_PEST"), 64.0f, ARROW_TOP, ARROW_BOTTOM);
                    hintArrow = holder;
                    hintArrowId = "HINT_ARROW_PEST";
                }
            }
            return;
        case 3:
            if (ceFlower* bed = LastMember<ceFlower>("Flowers", [](ceFlower* b) {
                    return b->flowerIndex == ceFlower::WEED && b->state != ceFlower::STATE_EMPTY &&
                           b->state != ceFlower::STATE_GROWING && !b->IsBeingRemoved();
                })) {
                ShowArrow("HINT_ARROW_WEED", WorldPoint(bed) + cVector(1.0f, 0.0f, -14.0f), ARROW_SIZE);
            }
            return;
        case 5:
            if (skipLock) {
                if (ceItem* item =
                        lastItem([](ceItem* i) { return i->GetName() == "hive_w1_rest" && i->IsOwned(); })) {
                    ShowArrow("HINT_ARROW_REST", DisplayPoint(item) + cVector(0.0f, 0.0f, -7.0f), 4.5f);
                }
            }
            return;
        case 6:
            if (shop) {
                if (ceItem* item = lastItem(
                        [](ceItem* i) { return i->IsUpgradeAvailable() && i->CanAffordUpgrade(); })) {
                    ShowArrow("GUI_CLICKTOUPGRADE", DisplayPoint(item) + cVector(0.0f, 0.0f, -7.0f), 4.5f);
                }
            }
            return;
        default:
            return;
    }
}

void cLevel::TutorialBoxes() {
    cGameWorld* world = World();
    cGameInterface* hud = Hud();
    if (!world || !hud) {
        return;
    }
    ceJar* jar = world->GetJar(2);
    if (TruncateToInt(Prop("CompletionLevel_Honey")) == 2 && jar && jar->fillLevel >= 1) {
        Box(4, "HINT_BOX_TIMEBONUS");
        SetProp("CompletionLevel_Honey", 3.0f);
    }
    if (TruncateToInt(Prop("TutorialLevel")) != 1 || hud->IsHintBoxBusy()) {
        return;
    }
    const int powerUp = TruncateToInt(Prop("CompletionLevel_PowerUp"));
    const bool rain = TruncateToInt(Prop("PowerUpType0")) == 0;
    int found = 0;
    for (int i = 0; i < 4; ++i) {
        found += Prop(("PowerUpFound0" + cString(i, 1)).GetText()) != 0.0f ? 1 : 0;
    }
    if (powerUp == 1 && rain && found < 4) {
        Box(4, "HINT_BOX_POWERUP_01");
        SetProp("CompletionLevel_PowerUp", 2.0f);
    } else if (powerUp == 2 && rain && found == 4) {
        Box(4, "HINT_BOX_POWERUP_02");
        SetProp("CompletionLevel_PowerUp", 3.0f);
    } else if (powerUp == 3 && rainTimer != 0.0f) {
        Box(0, "HINT_BOX_POWERUP_03");
        SetProp("CompletionLevel_PowerUp", 4.0f);
    }
}

void cLevel::CompleteTutorialStep(const cString& hintId) {
    lastTutorialStep = hintId;
    ++tutorialSteps;
    if (hintArrow && hintId == hintArrowId) {
        hintArrow->AllowFade();
        hintArrow = nullptr;
        hintArrowId = cString();
    }
    cGameWorld* world = World();
    if (!world || !Hud()) {
        return;
    }
    static const char* const PLANTING = "CompletionLevel_Planting";
    static const char* const WATERING = "CompletionLevel_WateringThrowing";
    static const char* const HONEY = "CompletionLevel_Honey";
    static const char* const POWERUP = "CompletionLevel_PowerUp";
    static const struct {
        int tutorialLevel;
        const char* id;
        const char* progress;
        int from, to;
        const char* box;
        int boxStyle;
    } steps[] = {
        {0, "HINT_ARROW_PICKSEED", PLANTING, 0, 1, nullptr, 0},
        {0, "HINT_ARROW_PLANT", PLANTING, 1, 2, nullptr, 0},
        {0, "HINT_ARROW_PLANTMORE", PLANTING, 2, 3, nullptr, 0},
        {1, "HINT_ARROW_PICKSEED", PLANTING, 0, 1, nullptr, 0},
        {1, "HINT_ARROW_PLANT", PLANTING, 1, 2, nullptr, 0},
        {1, "HINT_ARROW_PLANTMORE", PLANTING, 2, 3, "HINT_BOX_GREATJOB", 1},
        {1, "HINT_ARROW_WATER", WATERING, 0, 1, "HINT_BOX_MORETASKS", 4},
        {1, "HINT_ARROW_WITHERED", WATERING, 1, 2, nullptr, 0},
        {1, "HINT_ARROW_COLLECTSEED", WATERING, 2, 3, nullptr, 0},
        {1, "HINT_ARROW_NECTAR", HONEY, 0, 1, nullptr, 0},
        {1, "HINT_ARROW_FILLMIXJAR", HONEY, 1, 2, nullptr, 0},
        {1, "HINT_ARROW_POWERUP", POWERUP, 0, 1, nullptr, 0},
    };
    const int tutorialLevel = TruncateToInt(Prop("TutorialLevel"));
    for (const auto& step : steps) {
        if (step.tutorialLevel == tutorialLevel && hintId == step.id &&
            TruncateToInt(Prop(step.progress)) == step.from) {
            SetProp(step.progress, static_cast<float>(step.to));
            if (step.box) {
                Box(step.boxStyle, step.box);
            }
            return;
        }
    }
    if (tutorialLevel == 1 && hintId == "HINT_ARROW_FILLORDER") {
        const int honey = TruncateToInt(Prop(HONEY));
        if (honey == 2 || honey == 3) {
            ceJar* jar = world->GetJar(2);
            if (jar && jar->fillLevel >= ceJar::SLOTS) {
                SetProp(HONEY, 4.0f);
            } else {
                Box(2, "HINT_BOX_ORDERFAILED");
            }
        }
    } else if (tutorialLevel == 5 && hintId == "HINT_ARROW_REST") {
        SetProp("TutorialLevel", 0.0f);
        Box(0, "HINT_BOX_REST");
    }
}

// ---------------------------------------------------------------------------------------------------
// Pests, seeds, weeds and power-ups

namespace {

const char* const PEST_CLASSES[3] = {"bumblebee", "runner", "caterpillar"};
const char* const POWERUP_WORDS[6] = {"rain_", "speed_", "pesticide_", "money_", "time_", "seeds_"};
constexpr int POWERUP_TYPES = 6;
constexpr int POWERUP_PICKUPS = 4;
constexpr uint32_t BANNER_TOP = 0xCFFFFFC0u;
constexpr uint32_t BANNER_BOTTOM = 0xFFFFE080u;
constexpr float RESCUE_TIME = 2.0f;  // seconds left below which no rescue seeds come

cString SlotTypeName(int slot) {
    return "PowerUpType" + cString(slot, 1);
}

cString FoundName(int slot, int i) {
    return "PowerUpFound" + cString(slot, 1) + cString(i, 1);
}

}  // namespace

int cLevel::RandomIndex(int count) {
    if (count <= 1) {
        return 0;
    }
    seed = seed * 69069u + 1u;
    return static_cast<int>((seed >> 1) % static_cast<uint32_t>(count));
}

int cLevel::PickSeedKind() {
    int r = TruncateToInt(Random() * static_cast<float>(SEED_KINDS));
    int kind = -1;
    for (int step = 0; r >= 0 && step < 64; ++step) {
        kind = (kind + 1) % SEED_KINDS;
        if (seedAvailable[kind]) {
            --r;
        }
    }
    return kind >= 0 && seedAvailable[kind] ? kind : 1;
}

bool cLevel::PlaceBonusSpot(int kind, bool showText) {
    cNamedList<cModule>* flowers = GroupMembers("Flowers");
    cArray<ceFlower*> candidates;
    for (int pass = 0; pass < 2 && candidates.GetCount() == 0; ++pass) {
        for (int i = 0; flowers && i < flowers->GetCount(); ++i) {
            ceFlower* bed = dynamic_cast<ceFlower*>((*flowers)[i]);
            if (!bed || bed->IsBonusSpot()) {
                continue;
            }
            // First the empty and withered beds; when there are none, any bed without a spot.
            if (pass == 1 || bed->state == ceFlower::STATE_EMPTY || bed->state == ceFlower::STATE_WITHERED) {
                candidates.Add(bed);
            }
        }
    }
    if (candidates.GetCount() == 0) {
        return false;
    }
    ceFlower* bed = candidates[RandomIndex(candidates.GetCount())];
    if (bed->state != ceFlower::STATE_EMPTY && bed->flowerIndex != ceFlower::WEED) {
        kind = bed->flowerIndex;
    }
    bed->SetInstantIndex(kind, showText);
    return true;
}

void cLevel::BonusSpots(int count, bool showText, int kind) {
    const int tutorialLevel = TruncateToInt(Prop("TutorialLevel"));
    if (tutorialLevel == 1 || tutorialLevel == 2) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int picked = PickSeedKind();
        // Once every bed has a spot the rest of the count finds none.
        if (!PlaceBonusSpot(kind != -1 ? kind : picked, showText)) {
            return;
        }
    }
}

void cLevel::OrderBonusSpots() {
    const int tutorialLevel = TruncateToInt(Prop("TutorialLevel"));
    cGameWorld* world = World();
    if (tutorialLevel == 1 || tutorialLevel == 2 || !world) {
        return;
    }
    int full = 0;
    for (int i = 0; i < 3; ++i) {
        ceJar* jar = world->GetJar(i);
        full += jar && jar->fillLevel == ceJar::SLOTS ? 1 : 0;
    }
    static const int SPOTS[4] = {0, 1, 3, 5};
    for (int i = 0; i < SPOTS[full]; ++i) {
        if (!PlaceBonusSpot(PickSeedKind(), true)) {
            return;
        }
        cGameInterface* hud = Hud();
        if (i == 0 && (tutorialLevel == 2 || tutorialLevel == 3) && hud && !hud->IsHintBoxBusy()) {
            Box(0, "HINT_BOX_BONUSSPOT");
        }
    }
}

void cLevel::AddSeeds(int kind, int count) {
    if (kind < 0 || kind >= SEED_KINDS) {
        Log("Cannot add seeds of kind " + cString(kind, 1) + ". Seed kinds run from 0 to 7.", LOG_REFUSED);
        return;
    }
    cGameWorld* world = World();
    if (ceItem* box = world ? world->FindSeedItem(kind) : nullptr) {
        box->AddSeeds(count);
    }
    seedAvailable[kind] = true;
}

int cLevel::SpawnPest(int kind) {
    if (kind < 0 || kind > 2) {
        Log("Cannot spawn pest kind " + cString(kind, 1) + ". Pest kinds run from 0 to 2.", LOG_REFUSED);
        return 0;
    }
    cGameWorld* world = World();
    if (!world) {
        return 0;
    }
    int live = 0;
    bool caterpillar = false;
    bool runner = false;
    cNamedList<cModule>* bugs = GroupMembers("Bugs");
    for (int i = 0; bugs && i < bugs->GetCount(); ++i) {
        ceBug* bug = dynamic_cast<ceBug*>((*bugs)[i]);
        if (!bug || bug->IsDead()) {
            continue;
        }
        // A bug whose class still loads has no class to read yet: it counts as a pest.
        if (!bug->IsClassReady()) {
            ++live;
            continue;
        }
        if (bug->IsBee()) {
            continue;
        }
        ++live;
        caterpillar = caterpillar || bug->GetClassName() == "caterpillar";
        runner = runner || bug->GetClassName() == "runner";
    }
    if (live > 11 || (live > 5 && levelName != "level_4_09")) {
        return 0;
    }
    if ((kind == 1 && caterpillar) || (kind == 2 && runner)) {
        return 0;
    }
    const int startValue = kind == 0 ? 2 : 1;
    cArray<cModule*> starts;
    cNamedList<cModule>* waypoints = GroupMembers("WayPoints");
    for (int i = 0; waypoints && i < waypoints->GetCount(); ++i) {
        if (TruncateToInt((*waypoints)[i]->GetProperty("IsBugStart")) == startValue) {
            starts.Add((*waypoints)[i]);
        }
    }
    if (starts.GetCount() == 0) {
        return 0;
    }
    cModule* start = starts[RandomIndex(starts.GetCount())];
    const cString pestClass(PEST_CLASSES[kind]);
    return world->SpawnPest(pestClass, pestClass, 1, start->GetName()) ? 1 : 0;
}

void cLevel::SpawnWeed(int count) {
    if (!World()) {
        return;
    }
    cNamedList<cModule>* flowers = GroupMembers("Flowers");
    cArray<ceFlower*> planted;  // the weed's load runs on: the bed still reads as empty
    for (int n = 0; n < count; ++n) {
        cArray<ceFlower*> empty;
        for (int i = 0; flowers && i < flowers->GetCount(); ++i) {
            ceFlower* bed = dynamic_cast<ceFlower*>((*flowers)[i]);
            if (bed && bed->state == ceFlower::STATE_EMPTY && !planted.Contains(bed)) {
                empty.Add(bed);
            }
        }
        if (empty.GetCount() == 0) {
            return;
        }
        ceFlower* bed = empty[RandomIndex(empty.GetCount())];
        bed->SetFlowerIndex(ceFlower::WEED, true);
        planted.Add(bed);
    }
}

void cLevel::InitPowerUp(int powerUpType) {
    if (powerUpType < 0 || powerUpType >= POWERUP_TYPES) {
        Log("Cannot start power-up type " + cString(powerUpType, 1) + ". Types run from 0 to 5.",
            LOG_REFUSED);
        return;
    }
    cGameWorld* world = World();
    if (!world) {
        return;
    }
    int slot = -1;
    for (int s = POWERUP_SLOTS - 1; s >= 0; --s) {
        const int held = TruncateToInt(GetProperty(SlotTypeName(s)));
        if (held == powerUpType) {
            return;
        }
        if (held == POWERUP_EMPTY) {
            slot = s;
        }
    }
    if (slot < 0) {
        return;
    }
    SetProperty(SlotTypeName(slot), 0, static_cast<float>(powerUpType));
    for (int i = 0; i < POWERUP_PICKUPS; ++i) {
        SetProperty(FoundName(slot, i), 0, 0.0f);
    }
    const int hiddenValue = TruncateToInt(Prop("TutorialLevel")) == 1 ? 1 : 2;
    cArray<cModule*> places;
    cNamedList<cModule>* waypoints = GroupMembers("WayPoints");
    for (int i = 0; waypoints && i < waypoints->GetCount(); ++i) {
        if (TruncateToInt((*waypoints)[i]->GetProperty("IsHidden")) == hiddenValue) {
            places.Add((*waypoints)[i]);
        }
    }
    if (places.GetCount() < POWERUP_PICKUPS) {
        Log("Level '" + levelName + "' has " + cString(places.GetCount(), 1) +
                " hidden places, fewer than four: the power-up in slot " + cString(slot, 1) +
                " cannot be found.",
            LOG_REFUSED);
        return;
    }
    for (int i = 0; i < POWERUP_PICKUPS; ++i) {
        ceCollectible* pickUp = dynamic_cast<ceCollectible*>(world->SpawnEntity("hidden", "COLLECTIBLE"));
        if (!pickUp) {
            return;
        }
        pickUp->SetClassID(ceCollectible::CLASS_POWERUP);
        pickUp->SetSubIndex(slot * POWERUP_PICKUPS + i);
        pickUp->SetTexture(cString("gui/main/hidden_") + POWERUP_WORDS[powerUpType] + "point_0" +
                           cString(i + 1, 1));
        if (cModel* model = pickUp->GetModel(0)) {
            model->FadeToColor(0xFFFFFFFFu, 5.0f);
        }
        pickUp->SetCollides(true);
        const int taken = RandomIndex(places.GetCount());
        cBody* place = dynamic_cast<cBody*>(places[taken]);
        places.Remove(taken);
        if (place) {
            pickUp->SetPosition(place->GetPosition() + cVector(0.0f, 0.0f, -1.5f));
        }
    }
}

void cLevel::PowerUpText(const cString& text, float y) {
    ShowText(false, 2, 4.0f, 2.0f, cVector(static_cast<float>(HalfGuiWidth()) - 800.0f, y, 0.0f), text, 64.0f,
             BANNER_TOP, BANNER_BOTTOM, cVector());
}

void cLevel::AddTrophyMoney(float amount) {
    cGame* game = cGame::GetGame();
    if (cProfile* profile = game ? game->GetCurrentProfile() : nullptr) {
        profile->SetProperty("TrophyValue3", 0, profile->GetProperty("TrophyValue3") + amount);
    }
}

void cLevel::UsePowerUp(int slot) {
    lastPowerUp = slot;
    if (slot < 0 || slot >= POWERUP_SLOTS) {
        Log("Cannot use power-up slot " + cString(slot, 1) + ". Slots run from 0 to 2.", LOG_REFUSED);
        return;
    }
    cGameWorld* world = World();
    const int powerUpType = TruncateToInt(GetProperty(SlotTypeName(slot)));
    if (!world || powerUpType == POWERUP_EMPTY) {
        return;
    }
    for (int i = 0; i < POWERUP_PICKUPS; ++i) {
        if (GetProperty(FoundName(slot, i)) == 0.0f) {
            return;
        }
    }
    PlaySound("sfx/gui_usepowerup", 1.0f, 1.0f);
    const cVector above(0.0f, 0.0f, -50.0f);
    auto flash = [&](uint32_t colour) { FlashExplosionLight(above, 0, colour, 50.0f, 150.0f, 1.0f); };
    auto eachLiveBug = [](bool bees, auto action) {
        cNamedList<cModule>* bugs = GroupMembers("Bugs");
        for (int i = 0; bugs && i < bugs->GetCount(); ++i) {
            ceBug* bug = dynamic_cast<ceBug*>((*bugs)[i]);
            if (bug && !bug->IsDead() && bug->IsClassReady() && bug->IsBee() == bees) {
                action(bug);
            }
        }
    };
    switch (powerUpType) {
        case 0:
            if (cParticleSystem* rain = world->FindParticleSystem(RAIN_SYSTEM)) {
                rain->ResetParticles(0, 1500);
            }
            rainTimer += 0.1f;
            PlaySound("sfx/ambient_thunder_close", 1.0f, 1.0f);
            if (TruncateToInt(Prop("CompletionLevel_PowerUp")) == 1) {
                SetProp("CompletionLevel_PowerUp", 2.0f);
            }
            flash(0xFF0000FFu);
            break;
        case 1:
            eachLiveBug(true, [](ceBug* bee) { bee->SpeedUp(20.0f); });
            flash(0xFFFF6000u);
            break;
        case 2:
            eachLiveBug(false, [](ceBug* pest) { pest->TakeDamage(10.0f, false); });
            flash(0xFF00FF00u);
            break;
        case 3: {
            const float money = Prop("MoneyGoal") / 10.0f;
            SetProp("LevelMoney", Prop("LevelMoney") + money);
            AddTrophyMoney(money);
            flash(0xFFFFCFC0u);
            PowerUpText("+$" + cString(TruncateToInt(money), 1), 200.0f);
            break;
        }
        case 4:
            levelClock += 30.0f;
            orderTimeOut = orderTimeOut + 30.0f > orderTimeOutMax ? orderTimeOutMax : orderTimeOut + 30.0f;
            if (waitMode == WAIT_TIME) {
                waitValue += 30.0f;
            } else if (waitMode != WAIT_MONEY) {
                waitMode = WAIT_TIME;
                waitValue = 30.0f;
            }
            flash(0xFFC0FF80u);
            PowerUpText(LangText("GUI_PLUSTIME"), 128.0f);
            break;
        case 5:
            for (int i = 0; i < 3; ++i) {
                DropSeed();
            }
            flash(0xFFFF8060u);
            PowerUpText(LangText("GUI_PLUSSEEDS"), 200.0f);
            break;
        default:
            break;
    }
    SetProperty(SlotTypeName(slot), 0, static_cast<float>(POWERUP_EMPTY));
    for (int i = 0; i < POWERUP_PICKUPS; ++i) {
        SetProperty(FoundName(slot, i), 0, 0.0f);
    }
}

void cLevel::DropSeed() {
    cGameWorld* world = World();
    const int kind = PickSeedKind();
    ceCollectible* seedDrop =
        world ? dynamic_cast<ceCollectible*>(world->SpawnEntity("seed_dropped", "COLLECTIBLE")) : nullptr;
    if (!seedDrop) {
        return;
    }
    seedDrop->SetClassID(ceCollectible::CLASS_SEED);
    seedDrop->SetSubIndex(kind);
    const float r2 = Random();
    const float r1 = Random();
    const cVector from(40.0f * r1 - 40.0f, 40.0f * r2 - 25.0f, -50.0f);
    seedDrop->SetPosition(from);
    const float aimX = 20.0f * Random() - 10.0f;
    const float aimY = 20.0f * Random() - 10.0f;
    const cVector aim = from + cVector(aimX, aimY, 0.0f);
    cBody* landing = nullptr;
    float nearest = 0.0f;
    cNamedList<cModule>* waypoints = GroupMembers("WayPoints");
    for (int i = 0; waypoints && i < waypoints->GetCount(); ++i) {
        cBody* place = dynamic_cast<cBody*>((*waypoints)[i]);
        if (!place || place->GetProperty("IsSeedPlace") == 0.0f) {
            continue;
        }
        const cVector d = place->GetPosition() - aim;
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!landing || distance < nearest) {
            landing = place;
            nearest = distance;
        }
    }
    if (landing) {
        const float dx = 6.0f * Random() - 3.0f;
        const float dy = 6.0f * Random() - 3.0f;
        seedDrop->Launch(from, landing->GetPosition() + cVector(dx, dy, -1.0f), nullptr, 1.5f, 2);
    }
    seedDrop->SetCollides(true);
}

void cLevel::DropSeeds() {
    ++seedDrops;
    if (!(levelClock > RESCUE_TIME) || !World()) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        DropSeed();
    }
    FlashExplosionLight(cVector(0.0f, 0.0f, -50.0f), 0, 0xFFFF8060u, 50.0f, 150.0f, 1.0f);
    PowerUpText(LangText("GUI_NOMORESEEDS"), 200.0f);
}

bool cLevel::SpawnerDue(float& timer, float minimum, float maximum, float dt) {
    if (timer == 0.0f) {
        timer = minimum + (maximum - minimum) * Random();
        return false;
    }
    timer -= dt;
    if (timer > 0.0f) {
        return false;
    }
    timer = 0.0f;
    return true;
}

int cLevel::DrawWeighted(const float* weights, int count) {
    float total = 0.0f;
    int lastPositive = -1;
    for (int i = 0; i < count; ++i) {
        total += weights[i];
        if (weights[i] > 0.0f) {
            lastPositive = i;
        }
    }
    if (lastPositive < 0) {
        return -1;
    }
    const float x = Random() * total;
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
        sum += weights[i];
        if (sum > x) {
            return i;
        }
    }
    // Float sums can fall short of x: the walk then ends on the last type that can be drawn.
    return lastPositive;
}

void cLevel::UpdateSpawners(float dt) {
    bool freeSlot = false;
    for (int s = 0; s < POWERUP_SLOTS; ++s) {
        freeSlot = freeSlot || TruncateToInt(GetProperty(SlotTypeName(s))) == POWERUP_EMPTY;
    }
    if (autoPowerUp[1] != 0.0f && freeSlot && SpawnerDue(powerUpTimer, autoPowerUp[0], autoPowerUp[1], dt)) {
        const int drawn = DrawWeighted(autoPowerUp + 2, POWERUP_TYPES);
        if (drawn >= 0) {
            InitPowerUp(drawn);
        }
    }
    if (autoPests[1] != 0.0f && SpawnerDue(pestTimer, autoPests[0], autoPests[1], dt)) {
        const int drawn = DrawWeighted(autoPests + 2, 3);
        if (drawn >= 0) {
            SpawnPest(drawn);
        }
    }
    if (autoWeed[1] != 0.0f && SpawnerDue(weedTimer, autoWeed[0], autoWeed[1], dt)) {
        SpawnWeed(TruncateToInt(autoWeed[2]));
    }
}
