// DataChecks: the rules the game's scripts must keep beyond their texts: every name a script gives
// is there, the field holds what the levels rely on, and the levels can be won and lost fairly. The
// scripts are read as the interpreter tokenizes them (words, double-quoted words whole), without
// running them, so that a broken copy of the data can be checked as easily as the built one.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "TextChecks.h"

// What the checks look at: the Data folder's file names and its scripts' bytes.
struct DataFolder {
    std::set<std::string> files;                 // relative paths with '/', lower case
    std::map<std::string, std::string> scripts;  // relative path of every .osc -> its bytes
    std::map<std::string, std::string> texts;    // the language table, id -> text
    std::set<std::string> builtInMaterials;      // "SYSTEM/..." names the resource manager makes

    // A file as the platform finds it: each component matched without regard to case.
    bool Has(const std::string& path) const;
    // The bytes of a script by its path without ".osc" ("Worlds/field_01"), or "" when missing.
    const std::string& Script(const std::string& name) const;
    // The names (file names without ".osc") of the scripts in one folder ("Scripts/Levels").
    std::vector<std::string> ScriptsIn(const std::string& folder) const;
};

// Reads a built Data folder.
DataFolder ReadDataFolder(const std::string& root);

// The "SYSTEM/" material names a source file spells out.
std::set<std::string> FindBuiltInMaterials(const std::string& source);

// A script's lines as words; a double-quoted word keeps its blanks and loses its quotes.
std::vector<std::vector<std::string>> ReadScriptWords(const std::string& bytes);

// (c) Every name a level, the world, an item, a species or a bug class gives is in the folder:
// worlds, music, sounds, models, clips, icons, text ids, upgrades, unlocks, actor classes,
// materials and the world entities the levels point at.
Problems CheckNames(const DataFolder& data);

// (d) The field of world: its light, the conveyor's six stations with chains running on past the
// stops, hidden spots of both kinds, pest starts of both kinds, a honey meter and a species-1 seed
// box that every player owns.
Problems CheckWorld(const DataFolder& data, const std::string& world);

// The mission map's recipe (data/art/map_stations.txt): the stations of each world that has them
// (a level's MapX and MapY) and each world's island on the map, in pixels of the 1821 x 1024 map.
struct MapRecipe {
    struct Island {
        float x = 0, y = 0, rx = 0, ry = 0;  // middle and radii of the island's ellipse
    };
    std::map<int, std::vector<std::pair<int, int>>> stations;  // world -> stations in trail order
    std::map<int, Island> islands;                             // world -> island
};

// (e) Each level's script: declarative lines at once and the rest queued behind "waitforload";
// "setlight" with all ten values; a day on normal levels that outlasts every order by 40 s; a
// weight for every order set; a seed box owned or offered and seeds given for every order kind and a start
// for every pest; idle play (5 a seed left in the boxes) below the goal; a map place at a station of the
// level's own world whose button lies wholly on the world's island and above the map's bottom bar; the chain:
// every level but the first of each kind unlocked by a level of the game, each normal level after the first
// by the one before it, and every normal level but the campaign's last unlocking one; a night level darker
// than its day level; goals that rise through a world (each at least the one before less a tenth) on days of
// 300 to 480 s, and the first level of a world easier than the last of the world before.
Problems CheckLevels(const DataFolder& data, const MapRecipe& map);

// The map recipe's stations and islands.
MapRecipe ReadMap(const std::string& bytes);

// (f) The closing level ("level_4_11"), a cut-scene of its own: it cannot be failed (its goal is no
// more than its seeds pay at the day's end), its script ends by itself (no wait that a player or
// chance must end) and only after its day, so that its result is recorded before the menus return.
// In both closing levels ("level_4_10" too) no "movie 1" clears the started flag within the day.
Problems CheckClosingLevel(const DataFolder& data);

// (g) The shower levels ("level_3_04", "level_4_05"), whose shower lasts the rest of the day once it
// starts: it starts after the clock does and while the day still runs, and holds no more of the day
// than the field can be played through under it.
Problems CheckShowerLevels(const DataFolder& data);

// (i) No level's first order comes while its opening cut-scene runs (a "movie 1" before the day's
// start, to its "movie 0"): the order wait in force from the level's load, or from the queued
// "setorderwait" that sets it, ends at the cut-scene's end or later, counting the queued waits (a
// wait the player must end counts as endless).
Problems CheckFirstOrders(const DataFolder& data);

// (j) No level can be planted into a stand-still: where the seeds of kinds that need compost given
// at the day's start can fill every bed of the level's world, its bin starts with compost or a weed
// comes at the start (a plant waits for its compost for ever, and only a cleared bed makes any).
Problems CheckCompostAtTheStart(const DataFolder& data);

// (h) Each trophy's gold value is reachable over the whole campaign: the most that every level and
// challenge can give of each (expert results, jars, money, kinds in a jar, instant blooms, pests,
// power-up finds), from the levels' own numbers, played once each.
struct CampaignMost {
    int challengesAtExpert = 0;
    int levelsAtExpert = 0;
    double jars = 0.0;
    double money = 0.0;
    int kindsInAJar = 0;
    double instantBlooms = 0.0;
    double pests = 0.0;
    double powerUpFinds = 0.0;
};
CampaignMost MostOverTheCampaign(const DataFolder& data);
Problems CheckTrophiesReachable(const DataFolder& data);
