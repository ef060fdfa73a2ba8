// cLevelPlanner: a level's autoplay plan from its data and its hand-written lines.
#include "cLevelPlanner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace {

const char* const PESTS[3] = {"bumblebee", "runner", "caterpillar"};  // by pest kind
constexpr int TIME_POWER_UP = 4;
constexpr float CLICK_SPACING = 0.5f;           // between the shop's clicks
constexpr float RESULT_AT = 3.0f;               // the result's capture after the day's end
constexpr float END_MARGIN = 5.0f;              // the run's end after the day's end
constexpr int TIME_EXTENSIONS = 5;              // time power-ups' worth of a run, where the level gives them
constexpr float TIME_POWER_UP_SECONDS = 30.0f;  // what each adds to the day
constexpr float NO_DAY_IDLE = 30.0f;            // seconds a level without a day is watched
constexpr float HANG_FACTOR = 2.0f;             // the budget against a hang: twice the run and 5 minutes
constexpr float HANG_MARGIN = 300.0f;

std::string Seconds(float seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(seconds));
    return text;
}

bool ReadFloat(const std::string& word, float& value) {
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    return !word.empty() && end && *end == '\0' && std::isfinite(value);
}

float Argument(const std::vector<std::string>& words, size_t index) {
    float value = 0.0f;
    return index < words.size() && ReadFloat(words[index], value) ? value : 0.0f;
}

}  // namespace

bool cLevelPlanner::ReadHand(const std::string& text, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::vector<std::string> words = cCampaign::Words(line);
        if (words.empty() || words[0][0] == '#') {
            continue;
        }
        const auto fail = [&](const std::string& why) {
            error = "hand line " + std::to_string(number) + ": " + why;
            return false;
        };
        const std::string& first = words[0];
        std::vector<std::string> rest(words.begin() + 1, words.end());
        float value = 0.0f;
        if (first == "buy" || first == "nobuy" || first == "beds" || first == "click") {
            if (rest.empty()) {
                return fail(first + " needs a name");
            }
            std::vector<std::string>& list = first == "buy"     ? hand.buy
                                             : first == "nobuy" ? hand.nobuy
                                             : first == "beds"  ? hand.beds
                                                                : hand.clicks;
            list.insert(list.end(), rest.begin(), rest.end());
        } else if (first == "species") {
            for (const std::string& word : rest) {
                if (!ReadFloat(word, value) || value < 0.0f || value >= cCampaign::SPECIES - 1) {
                    return fail("species takes seed kinds 0 to 7");
                }
                hand.species.push_back(static_cast<int>(value));
            }
            if (rest.empty()) {
                return fail("species takes seed kinds 0 to 7");
            }
        } else if (first == "cycle" || first == "train" || first == "after") {
            if (rest.size() != 1 || !ReadFloat(rest[0], value) || value < (first == "cycle" ? 1.0f : 0.0f)) {
                return fail(first == "cycle" ? "cycle needs seconds, at least 1" : first + " needs seconds");
            }
            (first == "cycle" ? hand.cycle : first == "train" ? hand.train : hand.after) = value;
        } else if (ReadFloat(first, value)) {
            const size_t at = line.find(first) + first.size();
            const size_t start = line.find_first_not_of(" \t", at);
            if (start == std::string::npos) {
                return fail("a timed line needs a step");
            }
            hand.steps.emplace_back(value, line.substr(start));
        } else {
            return fail("unknown line '" + first + "'");
        }
    }
    return true;
}

void cLevelPlanner::Add(float time, const std::string& text) {
    steps.push_back({time, text});
}

bool cLevelPlanner::cHoldings::Owns(const std::string& item) const {
    return std::find(owned.begin(), owned.end(), item) != owned.end();
}

bool cLevelPlanner::cHoldings::Offers(const std::string& item) const {
    return std::find(offered.begin(), offered.end(), item) != offered.end();
}

void cLevelPlanner::cHoldings::Offer(const cCampaign::cItem& item) {
    if (!Offers(item.name)) {
        offered.push_back(item.name);
    }
    if (item.price == 0.0f && !Owns(item.name) &&
        std::find(replaced.begin(), replaced.end(), item.name) == replaced.end()) {
        owned.push_back(item.name);
    }
}

// The shop's clicks: the wanted items in order, each bought (or upgraded to from the owned item it
// replaces) while the money lasts.
std::string cLevelPlanner::Buy(cCampaign& campaign, const cCampaign::cLevel& level, cHoldings& holdings,
                               bool planned) {
    std::vector<std::string> order = planned ? hand.buy : std::vector<std::string>();
    const std::vector<const cCampaign::cItem*> items = campaign.ItemsOf(level.world);
    // The seed kinds the level supplies, then what helps every field: compost (when a kind needs
    // it), bees, water, beds, and trained and rested bees.
    std::set<int> kinds;
    for (const std::string& line : level.queue) {
        const std::vector<std::string> words = cCampaign::Words(line);
        if (words.size() >= 3 && words[0] == "addseed" && Argument(words, 2) > 0.0f) {
            kinds.insert(static_cast<int>(Argument(words, 1)));
        }
    }
    bool compost = false;
    for (int kind : kinds) {
        compost = compost || campaign.GetSpecies(kind).compostNeed > 0.0f;
    }
    std::vector<const cCampaign::cItem*> byLevel(items.begin(), items.end());
    std::stable_sort(
        byLevel.begin(), byLevel.end(),
        [](const cCampaign::cItem* a, const cCampaign::cItem* b) { return a->itemLevel < b->itemLevel; });
    for (const cCampaign::cItem* item : byLevel) {
        if (item->itemClass == "seed" && kinds.count(static_cast<int>(item->itemLevel))) {
            order.push_back(item->name);
        }
    }
    for (const char* itemClass : {"bin", "hive", "faucet", "container", "gym", "lab", "rest"}) {
        if (std::string(itemClass) == "bin" && !compost) {
            continue;
        }
        for (const cCampaign::cItem* item : byLevel) {
            if (item->itemClass == itemClass) {
                order.push_back(item->name);
            }
        }
    }
    const std::vector<std::string>& never = planned ? hand.nobuy : std::vector<std::string>();
    std::string clicks;
    for (const std::string& name : order) {
        const cCampaign::cItem* item = campaign.FindItem(name);
        if (!item || holdings.Owns(name) || std::find(never.begin(), never.end(), name) != never.end() ||
            !holdings.Offers(name) || item->price > holdings.money) {
            continue;
        }
        // An upgrade is bought from the owned item it replaces; one nobody owns is not for sale.
        const cCampaign::cItem* from = nullptr;
        bool upgradeTarget = false;
        for (const cCampaign::cItem* other : items) {
            if (other->upgrade == name) {
                upgradeTarget = true;
                if (holdings.Owns(other->name)) {
                    from = other;
                }
            }
        }
        if (upgradeTarget && !from) {
            continue;
        }
        clicks += (clicks.empty() ? "" : " ") + (from ? from->name : name);
        holdings.money -= item->price;
        holdings.owned.push_back(name);
        if (from) {
            holdings.owned.erase(std::remove(holdings.owned.begin(), holdings.owned.end(), from->name),
                                 holdings.owned.end());
            holdings.replaced.push_back(from->name);
        }
        if (planned) {
            facts.bought.push_back(name);
        }
    }
    return clicks;
}

void cLevelPlanner::PlayBefore(cCampaign& campaign, const cCampaign::cLevel& level, cHoldings& holdings) {
    for (const cCampaign::cItem* item : campaign.ItemsOf(level.world)) {
        if (!item->locked) {
            holdings.Offer(*item);
        }
    }
    for (const std::string& line : level.queue) {
        const std::vector<std::string> words = cCampaign::Words(line);
        if (words.size() >= 2 && words[0] == "unlockitem") {
            if (const cCampaign::cItem* item = campaign.FindItem(words[1])) {
                holdings.Offer(*item);
            }
        } else if (!words.empty() && words[0] == "shop") {
            Buy(campaign, level, holdings, false);
        }
    }
}

bool cLevelPlanner::Make(cCampaign& campaign, const std::string& name, const std::string& handText, Kind kind,
                         std::string& error) {
    hand = cHand();
    steps.clear();
    plan.clear();
    profile.clear();
    facts = cFacts();
    if (!ReadHand(handText, error)) {
        return false;
    }
    const cCampaign::cLevel* level = campaign.FindLevel(name);
    if (!level) {
        error = "no level '" + name + "'";
        return false;
    }
    facts.type = level->type;
    facts.goal = level->goal;
    facts.expert = level->expert;
    facts.opened = campaign.OpenedBy(name);
    const bool challenge = level->type == "challenge";
    cHoldings holdings;
    PreparePlayer(campaign, name, holdings);
    // What the game unlocks on first sight in this level's world.
    for (const cCampaign::cItem* item : campaign.ItemsOf(level->world)) {
        if (!item->locked) {
            holdings.Offer(*item);
        }
    }
    Add(LOAD_AT, "console");
    Add(LOAD_AT, "text LoadLevel " + name);
    Add(LOAD_AT, "key Return");
    Add(LOAD_AT + 0.05f, "key Escape");
    const cScript script = FollowScript(campaign, *level, kind, holdings);
    if (kind == PLAY && facts.hasDay) {
        PlayCycles(campaign, *level, holdings, script);
    }
    EndRun(name, kind, script.timePowerUps && !challenge);
    return true;
}

void cLevelPlanner::PreparePlayer(cCampaign& campaign, const std::string& name, cHoldings& holdings) {
    // The prepared player: every level this one needs completed, each played as its own plan plays
    // it: the money of its goal, the items it offered and what its shop bought.
    const std::vector<std::string> before = campaign.Prerequisites(name);
    for (const std::string& done : before) {
        if (const cCampaign::cLevel* earlier = campaign.FindLevel(done)) {
            PlayBefore(campaign, *earlier, holdings);
            holdings.money += earlier->goal;
        }
    }
    profile = "MissionInProgress 0\r\n";
    for (const std::string& done : before) {
        profile += "SetLevelState \"" + done + "\" 2\r\n";
    }
    profile += "SetLevelState \"" + name + "\" 1\r\n";
    for (const std::string& item : holdings.offered) {
        const bool isReplaced =
            std::find(holdings.replaced.begin(), holdings.replaced.end(), item) != holdings.replaced.end();
        profile += "SetItemState \"" + item + "\" " +
                   (holdings.Owns(item) ? "3"
                    : isReplaced        ? "1"
                                        : "2") +
                   "\r\n";
    }
    profile +=
        "sp PlayerName Tester\r\nsp TotalMoney " + std::to_string(static_cast<int>(holdings.money)) + "\r\n";
}

cLevelPlanner::cScript cLevelPlanner::FollowScript(cCampaign& campaign, const cCampaign::cLevel& level,
                                                   Kind kind, cHoldings& holdings) {
    const bool challenge = level.type == "challenge";
    // The level's queued lines in time: waits, the shop, the day's start, power-ups, pests, seeds.
    float t = LOAD_AT + SCRIPT_DELAY;
    cScript script;
    for (const std::string& line : level.queue) {
        const std::vector<std::string> words = cCampaign::Words(line);
        if (words.empty()) {
            continue;
        }
        const std::string& command = words[0];
        if (command == "wait") {
            t += Argument(words, 1);
        } else if (command == "unlockitem" && words.size() >= 2) {
            if (const cCampaign::cItem* item = campaign.FindItem(words[1])) {
                holdings.Offer(*item);
            }
        } else if (command == "shop") {
            float at = t + SHOP_SETTLE;
            if (kind == PLAY) {
                std::istringstream clicks(Buy(campaign, level, holdings, true));
                for (std::string item; clicks >> item; at += CLICK_SPACING) {
                    Add(at, "click " + item);
                }
            }
            // Once more a little later, should the bar still have been on its way in; a press on
            // the button after the shop has closed is given up.
            Add(at, "press startButton");
            Add(at + SHOP_SETTLE, "press startButton");
            t = at + 0.15f;
        } else if (command == "starttimer" && !facts.hasDay) {
            facts.hasDay = true;
            facts.dayStart = t;
        } else if (command == "addseed" && words.size() >= 3 && Argument(words, 2) > 0.0f) {
            const int seedKind = static_cast<int>(Argument(words, 1));
            if (std::find(script.supplied.begin(), script.supplied.end(), seedKind) ==
                script.supplied.end()) {
                script.supplied.push_back(seedKind);
            }
        } else if (command == "initpowerup") {
            script.powerUpTimes.push_back(t);
            script.timePowerUps =
                script.timePowerUps || static_cast<int>(Argument(words, 1)) == TIME_POWER_UP;
        } else if (command == "autopowerup" && Argument(words, 2) > 0.0f) {
            script.powerUpTimes.push_back(0.0f);
            script.timePowerUps = script.timePowerUps || Argument(words, 3 + TIME_POWER_UP) > 0.0f;
        } else if (command == "spawnpest") {
            script.pests.insert(static_cast<int>(Argument(words, 1)));
        } else if (command == "autospawnpests" && Argument(words, 2) > 0.0f) {
            for (int k = 0; k < 3; ++k) {
                if (Argument(words, 3 + k) > 0.0f) {
                    script.pests.insert(k);
                }
            }
        } else if (command == "waituntilinteraction") {
            break;  // nothing the plan does ends it
        }
    }
    if (!facts.hasDay) {
        facts.dayStart = t;
        facts.dayEnd = t + NO_DAY_IDLE;  // a level without a day (a menu's backdrop) runs a while
    } else {
        facts.dayEnd = facts.dayStart + (challenge ? CHALLENGE_WINDOW : level.dayTime);
    }

    return script;
}

void cLevelPlanner::PlayCycles(cCampaign& campaign, const cCampaign::cLevel& level, const cHoldings& holdings,
                               const cScript& script) {
    // The play cycles.
    std::vector<int> plant = hand.species;
    if (plant.empty()) {
        // The script.supplied kinds whose box the player owns, those the orders ask for first.
        const std::vector<int> asked = level.OrderKinds();
        for (int pass = 0; pass < 2; ++pass) {
            for (int k : script.supplied) {
                const bool isAsked = std::find(asked.begin(), asked.end(), k) != asked.end();
                if (isAsked == (pass == 0)) {
                    plant.push_back(k);
                }
            }
        }
    }
    std::map<int, std::string> boxes;
    for (const cCampaign::cItem* item : campaign.ItemsOf(level.world)) {
        if (item->itemClass == "seed" && holdings.Owns(item->name)) {
            boxes[static_cast<int>(item->itemLevel)] = item->name;
        }
    }
    plant.erase(std::remove_if(plant.begin(), plant.end(), [&](int k) { return !boxes.count(k); }),
                plant.end());
    const cCampaign::cWorld& world = campaign.GetWorld(level.world);
    std::vector<std::string> beds = hand.beds.empty() ? world.beds : hand.beds;
    std::vector<std::string> workplaces;  // owned gyms, labs and rests: a click sends a bee to train
    bool container = false;
    for (const cCampaign::cItem* item : campaign.ItemsOf(level.world)) {
        if (!holdings.Owns(item->name)) {
            continue;
        }
        container = container || item->itemClass == "container";
        if (item->itemClass == "gym" || item->itemClass == "lab" || item->itemClass == "rest") {
            workplaces.push_back(item->name);
        }
    }
    if (container && hand.beds.empty()) {
        // A flower container puts a bed named "flower" in each of its slots when the level starts.
        for (const char* bed : {"flower", "flower1", "flower2", "flower3", "flower4", "flower5"}) {
            beds.push_back(bed);
        }
    }
    {
        int turn = 0;
        float trained = -1e9f;  // when the workplaces were last clicked
        for (float c = facts.dayStart + 0.5f; c < facts.dayEnd - 2.0f; c += hand.cycle, ++turn) {
            if (!plant.empty()) {
                Add(c, "click " + boxes[plant[turn % plant.size()]]);
            }
            for (const std::string& bed : beds) {
                Add(c, "click " + bed);
            }
            for (const char* seed : {"seed_dropped", "seed_dropped1", "seed_dropped2"}) {
                Add(c, std::string("click ") + seed);
            }
            for (int pest : script.pests) {
                if (pest >= 0 && pest < 3) {
                    for (const char* n : {"", "1", "2"}) {
                        Add(c, std::string("click ") + PESTS[pest] + n);
                    }
                }
            }
            const bool powerUps = std::any_of(script.powerUpTimes.begin(), script.powerUpTimes.end(),
                                              [&](float at) { return at <= c; });
            if (powerUps) {
                for (const char* pickUp : {"hidden", "hidden1", "hidden2", "hidden3"}) {
                    Add(c, std::string("click ") + pickUp);
                }
                for (const char* slot : {"powerUpSlot", "powerUpSlot1", "powerUpSlot2"}) {
                    Add(c, std::string("press ") + slot);
                }
            }
            if (c - trained >= hand.train) {
                trained = c;
                for (const std::string& place : workplaces) {
                    Add(c, "click " + place);
                }
            }
            for (const std::string& click : hand.clicks) {
                Add(c, "click " + click);
            }
        }
        for (const auto& [at, step] : hand.steps) {
            Add(facts.dayStart + at, step);
        }
    }
}

void cLevelPlanner::EndRun(const std::string& name, Kind kind, bool timePowerUps) {
    // Pictures at a quarter, half and three quarters of the day and at the result.
    float end = facts.dayEnd + END_MARGIN + (kind == PLAY ? hand.after : 0.0f);
    if (facts.hasDay) {
        for (int quarter = 1; quarter <= 3; ++quarter) {
            Add(facts.dayStart + (facts.dayEnd - facts.dayStart) * static_cast<float>(quarter) / 4.0f,
                "capture day" + std::to_string(quarter * 25) + ".png");
        }
        Add(facts.dayEnd + RESULT_AT, "capture result.png");
        if (kind == PLAY && timePowerUps) {
            // Each time power-up used moves the day's end 30 s on: a picture of the result for each,
            // and the run long enough for five (the frames after the result, the world paused, are
            // cheap).
            for (int k = 1; k <= TIME_EXTENSIONS; ++k) {
                const float later = TIME_POWER_UP_SECONDS * static_cast<float>(k);
                Add(facts.dayEnd + later + RESULT_AT,
                    "capture result" + std::to_string(static_cast<int>(later)) + ".png");
            }
            end += TIME_POWER_UP_SECONDS * TIME_EXTENSIONS;
        }
    }

    // The run ends by a typed quit, at a time counted as every step's (loads not counted); the budget
    // only stops a run that hangs, and counts every frame, a load's too.
    Add(end, "console");
    Add(end, "text quit");
    Add(end, "key Return");
    std::stable_sort(steps.begin(), steps.end(),
                     [](const cStep& a, const cStep& b) { return a.time < b.time; });
    plan = "# " + name + (kind == PLAY ? ": the autoplay" : ": idle play") +
           ", made by autoplan from its data\n";
    plan += "dt 0.05\nscreen 640 480\nbudget " + Seconds(end * HANG_FACTOR + HANG_MARGIN) + "\n";
    for (const cStep& step : steps) {
        plan += Seconds(std::max(0.0f, step.time)) + " " + step.text + "\n";
    }
}
