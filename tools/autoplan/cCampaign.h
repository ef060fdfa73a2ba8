// cCampaign: what the autoplay plans a level from, read from a Data folder as the game reads it:
// every level script (its properties, orders, prerequisites and queued lines), every item script,
// the flower species and the worlds' entities (beds, hiding places). Only the lines the plan needs
// are read; the rest is the game's business.
#pragma once

#include <map>
#include <string>
#include <vector>

class cCampaign {
public:
    static constexpr int SPECIES = 9;  // flower kinds 0 to 8, 8 the weed

    struct cOrder {
        int set = 0;
        int kinds[3] = {-1, -1, -1};
        float weight = 0.0f;
    };

    struct cLevel {
        std::string name;
        std::string world;
        std::string type;  // "normal", "challenge" or "menu"
        float dayTime = 0.0f;
        float goal = 0.0f;
        float expert = 0.0f;
        int tutorial = 0;
        std::vector<std::string> prerequisites;  // UnlockLevel lines
        std::vector<cOrder> orders;
        std::map<int, float> setWeights;  // setorder lines, percent
        std::vector<std::string> queue;   // Script lines, as queued
        // Seed kinds the orders of the weighted sets ask for.
        std::vector<int> OrderKinds() const;
    };

    struct cItem {
        std::string name;  // the item script's name, the world entity's name
        std::string itemClass;
        std::string world;  // WorldID
        float itemLevel = 0.0f;
        float price = 0.0f;
        bool locked = true;
        std::string upgrade;
    };

    struct cSpecies {
        float compostNeed = 0.0f;
        float value = 0.0f;
    };

    struct cWorld {
        std::vector<std::string> beds;    // FLOWER entities, in script order
        int hidingPlaces[3] = {0, 0, 0};  // waypoints by IsHidden 0 (none), 1, 2
        bool read = false;                // the world script was there
    };

    // Reads the levels, items and species of the Data folder; false with the reason when the
    // folder has no level scripts.
    bool Read(const std::string& dataFolder, std::string& error);

    const cLevel* FindLevel(const std::string& name) const;
    const std::vector<cLevel>& GetLevels() const { return levels; }
    // The items whose WorldID is the world or "all", in name order.
    std::vector<const cItem*> ItemsOf(const std::string& world) const;
    const cItem* FindItem(const std::string& name) const;
    const cSpecies& GetSpecies(int kind) const;
    // The world's entities as its script gives them (read on first use).
    const cWorld& GetWorld(const std::string& name);

    // Every level the level needs completed first, prerequisites of prerequisites included, each
    // before the levels that need it.
    std::vector<std::string> Prerequisites(const std::string& name) const;
    // The levels that open once the level and its prerequisites are completed: every level not
    // among them whose UnlockLevel lines name only those.
    std::vector<std::string> OpenedBy(const std::string& name) const;

    // The words of a script line: blank-separated, a double-quoted word may hold blanks.
    static std::vector<std::string> Words(const std::string& line);

private:
    void ReadLevel(const std::string& name, const std::string& text);
    void ReadItem(const std::string& name, const std::string& text);
    void AddPrerequisites(const std::string& name, std::vector<std::string>& out) const;

    std::string data;
    std::vector<cLevel> levels;  // in name order
    std::vector<cItem> items;    // in name order
    cSpecies species[SPECIES];
    std::map<std::string, cWorld> worlds;
};
