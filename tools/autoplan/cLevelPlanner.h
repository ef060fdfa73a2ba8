// cLevelPlanner: the autoplay's plan for one level, made from the level's data (cCampaign) and a few
// hand-written lines, as plan steps (cPlan), with the prepared player it starts with.
//
// The run starts the game with a player to whom the level is open (every level it needs completed,
// the items those levels offer on offer, the money of their goals), types "LoadLevel <level>" on
// the console once the main menu is up, and follows the level's queued lines: it buys in the shop
// and presses its Start, and from the day's start to its end it plays in cycles: a seed box (the
// kinds the level supplies, in turn), then every bed, the lying seeds, the pests the level sends,
// the power-up's pick-ups and the three power-up slots. An idle run only opens the level and
// presses the shop's Start.
//
// The hand-written lines (tests/game/autoplay/levels/<level>.plan) say what the data cannot:
//
//   buy gym_w1              buy this item (or its upgrade from the owned item) first, in order
//   nobuy hive_w2           never buy this item
//   species 2 0 1           the seed kinds planted, in turn
//   beds bed_1 flower       the beds the cycle clicks, in place of the world's FLOWER entities
//   click caterpillar_boss  one more click line in every cycle
//   cycle 6                 seconds from one cycle to the next (8 unless set)
//   train 40                seconds from one click on the gyms, labs and rests to the next (every
//                           cycle unless set): a click takes a bee off work, trained or not
//   after 40                seconds more the run lasts after the day's end
//   30 click bed_3          a plan step at seconds from the day's start (negative: before it)
//
// "#" lines are comments. Times of the plan are seconds of game time from the start of the run.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "cCampaign.h"

class cLevelPlanner {
public:
    enum Kind { PLAY, IDLE };

    static constexpr float LOAD_AT = 8.0f;          // the LoadLevel line, once the main menu is up
    static constexpr float SCRIPT_DELAY = 3.7f;     // to the level's first stepped line: fades, HUD
    static constexpr float SHOP_SETTLE = 2.0f;      // the shop's bar comes in before the first buy
    static constexpr float CYCLE = 8.0f;            // seconds from one play cycle to the next
    static constexpr float CHALLENGE_WINDOW = 300;  // a challenge's time: a fifth under six minutes

    struct cFacts {
        std::string type;
        float goal = 0.0f;
        float expert = 0.0f;
        float dayStart = 0.0f;            // seconds into the run
        float dayEnd = 0.0f;              // the day's end, or the end of a challenge's window
        bool hasDay = false;              // the level starts its timer
        std::vector<std::string> opened;  // levels its completion opens
        std::vector<std::string> bought;  // items the shop buys, in order
    };

    // Makes the plan; false with the reason when the level is unknown or a hand line is wrong.
    bool Make(cCampaign& campaign, const std::string& level, const std::string& hand, Kind kind,
              std::string& error);

    const std::string& GetPlan() const { return plan; }
    const std::string& GetProfile() const { return profile; }  // profile0.osc, CR LF lines
    const cFacts& GetFacts() const { return facts; }

private:
    struct cHand {
        std::vector<std::string> buy;
        std::vector<std::string> nobuy;
        std::vector<int> species;
        std::vector<std::string> beds;
        std::vector<std::string> clicks;
        float cycle = CYCLE;
        float train = 0.0f;  // 0: the workplaces in every cycle
        float after = 0.0f;
        std::vector<std::pair<float, std::string>> steps;  // seconds from the day's start, step
    };
    struct cStep {
        float time;
        std::string text;
    };
    // What the player has: the items by their profile state and the money.
    struct cHoldings {
        std::vector<std::string> owned;     // 3
        std::vector<std::string> offered;   // 2 (owned ones too)
        std::vector<std::string> replaced;  // 1, by an upgrade
        float money = 0.0f;
        bool Owns(const std::string& item) const;
        bool Offers(const std::string& item) const;
        // Offered; a free one is taken at once, as the game does.
        void Offer(const cCampaign::cItem& item);
    };

    bool ReadHand(const std::string& text, std::string& error);
    void Add(float time, const std::string& text);
    // The shop of the level: what its plan buys, in order, while the money lasts (its hand lines
    // only for the level planned); the items clicked, blank-separated.
    std::string Buy(cCampaign& campaign, const cCampaign::cLevel& level, cHoldings& holdings, bool planned);
    // The items of the level's world the game unlocks on first sight, then its unlockitem lines;
    // at its shop, what its plan buys.
    void PlayBefore(cCampaign& campaign, const cCampaign::cLevel& level, cHoldings& holdings);
    // What the level's queued lines bring, in the time they take.
    struct cScript {
        std::vector<int> supplied;        // seed kinds "addseed" gives, in order
        std::set<int> pests;              // pest kinds the level sends
        std::vector<float> powerUpTimes;  // an initpowerup line's time; an automatic one counts from 0
        bool timePowerUps = false;        // the level can give the time power-up
    };
    // The prepared player of the level (the profile) and what it holds.
    void PreparePlayer(cCampaign& campaign, const std::string& name, cHoldings& holdings);
    // The script's steps: the shop and its Start, the day's start and end (facts), what it brings.
    cScript FollowScript(cCampaign& campaign, const cCampaign::cLevel& level, Kind kind, cHoldings& holdings);
    // The play cycles of the day.
    void PlayCycles(cCampaign& campaign, const cCampaign::cLevel& level, const cHoldings& holdings,
                    const cScript& script);
    // The pictures, the typed quit, and the plan's text.
    void EndRun(const std::string& name, Kind kind, bool timePowerUps);

    cHand hand;
    std::vector<cStep> steps;
    std::string plan;
    std::string profile;
    cFacts facts;
};
