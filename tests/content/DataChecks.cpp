// DataChecks: names, the field and the levels' fairness, read from the scripts' words.
#include "DataChecks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>

namespace {

namespace fs = std::filesystem;

// Lower-cases one byte at a time. The cast matters because std::tolower is undefined for a
// negative char, which a byte above 127 can be.
std::string Lower(std::string text) {
    for (char& c : text) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Reads the leading number of a word and ignores what follows it. An empty word or one without a
// number gives 0, so the checks cannot tell a missing value from a written 0.
float Number(const std::string& word) {
    return std::strtof(word.c_str(), nullptr);
}

using Properties = std::map<std::string, std::vector<std::string>>;
using Words = std::vector<std::string>;

// Gives only the first value of a property. A property that is absent and one written without a
// value both come back as an empty string, which callers read as "not set".
std::string Text(const Properties& properties, const std::string& name) {
    const auto found = properties.find(name);
    return found == properties.end() || found->second.empty() ? std::string() : found->second[0];
}

// A missing property counts as 0 here. Several rules lean on that: an item without "Locked" is
// owned from the start, and a waypoint without "JarWaypointID" is no station.
float Value(const Properties& properties, const std::string& name) {
    return Number(Text(properties, name));
}

// A world entity: its class and its block's lines.
struct Entity {
    // Stays empty when the world has only a ">" block for the name and no "SpawnEntity" line.
    // CheckNames takes such an entry for an item and does not accept it as the target of a
    // "ConnectTo".
    std::string cls;
    Properties properties;
    // The "ConnectTo" targets in file order. The order counts, because CheckWorld follows only the
    // first one when it walks the conveyor.
    std::vector<std::string> connections;
};

// A world script: its own properties and its entities by name.
struct World {
    // Filled by the "sp" lines that stand outside every entity block.
    Properties properties;
    std::map<std::string, Entity> entities;
};

// A level script: its properties, the lines run while it is read, and the queued lines.
struct Level {
    std::string name;
    Properties properties;
    // Every line that is neither a property nor a "Script" line, in file order. CheckLevels holds
    // these to the DECLARATIVE list.
    std::vector<Words> immediate;
    // One entry for each "Script" line, already split into words. An empty queued text keeps its
    // place as an empty list, so readers go through Arg instead of indexing the words.
    std::vector<Words> queued;
};

// A property or command script (item, species, bug class): its properties and other lines.
struct Module {
    Properties properties;
    std::vector<Words> commands;
};

// Sorts the lines into properties and the rest. A property set twice keeps the later values, and a
// bare "sp" without a name falls through to the commands, since taking words from the third on
// needs at least two.
Module ReadModule(const std::string& bytes) {
    Module module;
    for (Words& words : ReadScriptWords(bytes)) {
        if (words.size() >= 2 && words[0] == "sp") {
            module.properties[words[1]] = Words(words.begin() + 2, words.end());
        } else if (!words.empty()) {
            module.commands.push_back(words);
        }
    }
    return module;
}

// Entities can be made by either their spawn line or their block, in any order, because both go
// through operator[] on the same map. Lines of other kinds are ignored.
World ReadWorld(const std::string& bytes) {
    World world;
    // Points into the map between ">" and "<". This holds while further entities are added,
    // because std::map does not move its elements; a container that moves them would leave the
    // pointer dangling.
    Entity* current = nullptr;
    for (Words& words : ReadScriptWords(bytes)) {
        if (words.empty()) {
            continue;
        }
        if (words[0] == "SpawnEntity" && words.size() >= 3) {
            world.entities[words[1]].cls = words[2];
        } else if (words[0] == ">" && words.size() >= 2) {
            // Opens the block, and makes the entity with an empty class if no spawn line has named
            // it yet. A second ">" without a "<" between simply switches to the new entity.
            current = &world.entities[words[1]];
        } else if (words[0] == "<") {
            current = nullptr;
        } else if (words[0] == "sp" && words.size() >= 2) {
            (current ? current->properties : world.properties)[words[1]] =
                Words(words.begin() + 2, words.end());
        } else if (words[0] == "ConnectTo" && words.size() >= 2 && current) {
            current->connections.push_back(words[1]);
        }
    }
    return world;
}

// Splits a level into what takes effect while the file is read and what waits in the queue. The
// checks depend on this split, since the same command can be fine in one list and a problem in the
// other.
Level ReadLevel(const std::string& name, const std::string& bytes) {
    Level level;
    level.name = name;
    for (Words& words : ReadScriptWords(bytes)) {
        if (words.empty()) {
            continue;
        }
        if (words[0] == "sp" && words.size() >= 2) {
            level.properties[words[1]] = Words(words.begin() + 2, words.end());
        } else if (words[0] == "Script" && words.size() >= 2) {
            // The quoted text after "Script" is itself a script line, so it is split a second
            // time: the word "wait 5" becomes "wait" and "5". Only its first line is kept.
            const std::vector<Words> lines = ReadScriptWords(words[1] + "\r\n");
            level.queued.push_back(lines.empty() ? Words() : lines[0]);
        } else {
            level.immediate.push_back(words);
        }
    }
    return level;
}

// Lines a level may run while its file is read: they only declare (properties, orders, light,
// hints, prerequisites, the automatic spawners' settings). The game reads every level at start-up
// for the map, with the last player current, so anything else would act there.
const char* const CLOSING_LEVEL = "level_4_11";
// The two closing levels hold their result while their scripts run on after the day.
const char* const CLOSING_LEVELS[] = {"level_4_10", "level_4_11"};
// Levels whose queue starts a "rain" that CheckShowerLevels measures against the day. A name
// listed here without a script is skipped there.
const char* const SHOWER_LEVELS[] = {"level_3_04", "level_4_05"};
constexpr float SHOWER_MOST = 120.0f;  // seconds of a day the field can be played through under the storm

// Compared with the first word of each immediate line, case included. Properties and "Script"
// lines need no entry, because ReadLevel has already sorted them out. A command added here is
// allowed to run at start-up too, so it must do nothing but declare.
const std::set<std::string> DECLARATIVE = {"UnlockLevel", "OrderSetup",  "setorder",       "setorderwait",
                                           "setlight",    "addhint",     "removehint",     "sethintfreq",
                                           "menumode",    "autopowerup", "autospawnpests", "autospawnweed"};

// Gathers every problem instead of stopping at the first, so one run shows all that is wrong with
// the data. It holds the folder by reference, so the folder must outlive it.
struct Checker {
    const DataFolder& data;
    Problems problems;

    // The message is built by the caller before the test is looked at, even when all is well.
    // Whatever a message reads, such as levels.at(previous), must therefore be valid in the good
    // case too.
    void Need(bool ok, const std::string& problem) {
        if (!ok) {
            problems.push_back(problem);
        }
    }
    // The lookup goes through DataFolder::Has and so ignores case. An empty name looks for
    // "Models/.o3d" and is reported as missing, so callers test optional names before they come
    // here.
    void Model(const std::string& where, const std::string& name) {
        Need(data.Has("Models/" + name + ".o3d"), where + ": model '" + name + "' is not in Models");
    }
    void Clip(const std::string& where, const std::string& name) {
        Need(data.Has("Models/" + name + ".oan"), where + ": clip '" + name + "' is not in Models");
    }
    void Texture(const std::string& where, const std::string& name) {
        Need(data.Has("Textures/" + name + ".otx"), where + ": texture '" + name + "' is not in Textures");
    }
    void Sound(const std::string& where, const std::string& name) {
        Need(data.Has("Audio/" + name + ".ogg"), where + ": sound '" + name + "' is not in Audio");
    }
    // Needs data.texts filled beforehand. ReadDataFolder does not do that, and with an empty table
    // every text would be reported.
    void Id(const std::string& where, const std::string& id) {
        Need(data.texts.count(id) != 0, where + ": TextID '" + id + "' is not in Scripts/lang0.oln");
    }
    void ScriptFile(const std::string& where, const std::string& what, const std::string& name) {
        Need(data.Has(name + ".osc"), where + ": " + what + " '" + name + ".osc' is missing");
    }
    // Like the texts, builtInMaterials is for the caller to fill, from what FindBuiltInMaterials
    // returns. Otherwise each "SYSTEM/" material without a script of its own would be reported.
    void Material(const std::string& where, const std::string& name) {
        Need(data.builtInMaterials.count(name) != 0 || data.Has("Materials/" + name + ".osc"),
             where + ": material '" + name + "' is neither built in nor in Materials");
    }
};

// Every world script by name.
std::map<std::string, World> Worlds(const DataFolder& data) {
    // The keys keep the spelling of the file names, so finding a world by name minds case, while
    // the Need helpers that ask for files do not.
    std::map<std::string, World> worlds;
    for (const std::string& name : data.ScriptsIn("Worlds")) {
        worlds[name] = ReadWorld(data.Script("Worlds/" + name));
    }
    return worlds;
}

// Parses every item script afresh on each call, so callers fetch the map once and keep it. The key
// is the file name without folder and extension, which is also the name of the item's block in a
// world.
std::map<std::string, Module> Items(const DataFolder& data) {
    std::map<std::string, Module> items;
    for (const std::string& name : data.ScriptsIn("Scripts/Items")) {
        items[name] = ReadModule(data.Script("Scripts/Items/" + name));
    }
    return items;
}

// The map sorts by name, and several rules build on that: with two-digit missions, a world's
// levels come in the order they are played.
std::map<std::string, Level> Levels(const DataFolder& data) {
    std::map<std::string, Level> levels;
    for (const std::string& name : data.ScriptsIn("Scripts/Levels")) {
        levels[name] = ReadLevel(name, data.Script("Scripts/Levels/" + name));
    }
    return levels;
}

// Lets the checks ask for a word a line may not have. Past the end it returns a shared empty
// string, which Number turns into 0. The result is a reference into the line, so it must not be
// kept longer than the line.
const std::string& Arg(const Words& words, size_t i) {
    static const std::string none;
    return i < words.size() ? words[i] : none;
}

// The level and the levels its prerequisites bring, all the way back.
void EarlierLevels(const std::map<std::string, Level>& levels, const std::string& name,
                   std::set<std::string>& seen) {
    // The name is entered before its prerequisites are followed, so levels that unlock each other
    // in a ring end the recursion instead of running for ever. Names without a script are not
    // entered, which lets callers use levels.at on every member. The level itself is in the set as
    // well.
    if (!levels.count(name) || !seen.insert(name).second) {
        return;
    }
    for (const Words& w : levels.at(name).immediate) {
        if (w.size() >= 2 && w[0] == "UnlockLevel") {
            EarlierLevels(levels, w[1], seen);
        }
    }
}

// "level_W_MM" gives (W, MM), "challenge_0W" gives (W, 0); any other name (0, 0).
std::pair<int, int> LevelNumber(const std::string& name) {
    // The trailing %c catches leftovers: "level_1_01" fills two values and is taken, while
    // "level_1_01x" fills three and is refused.
    int world = 0, mission = 0;
    char rest = 0;
    if (std::sscanf(name.c_str(), "level_%d_%d%c", &world, &mission, &rest) == 2) {
        return {world, mission};
    }
    if (std::sscanf(name.c_str(), "challenge_%d%c", &world, &rest) == 1) {
        return {world, 0};
    }
    return {0, 0};
}

// The normal level before this one in the campaign: the mission before in its world, or the tenth
// of the world before for a first mission; "" for level_1_01, for other names, or when missing.
template <typename Levels>
std::string PreviousLevel(const std::string& name, const Levels& levels) {
    // For example, "level_1_05" gives "level_1_04" and "level_2_01" gives "level_1_10". Challenges
    // have mission 0 and drop out here.
    const auto [world, mission] = LevelNumber(name);
    if (name.rfind("level_", 0) != 0 || world < 1 || mission < 1 || (world == 1 && mission == 1)) {
        return "";
    }
    char previous[32];
    if (mission > 1) {
        std::snprintf(previous, sizeof(previous), "level_%d_%02d", world, mission - 1);
    } else {
        std::snprintf(previous, sizeof(previous), "level_%d_10", world - 1);
    }
    // The computed name is returned only if such a level exists, so a caller with a non-empty
    // result can use levels.at on it without asking again.
    return levels.count(previous) ? std::string(previous) : std::string();
}

// The levels whose end the in-game interface announces as the end of the night.
const std::set<std::string> NIGHT_LEVELS = {"level_1_09", "level_2_04", "level_3_07", "level_4_07"};

// A light state's brightness: the light colour's luminance times its intensity, the ambient
// colour's and the fog colour's luminance (0 to 1 each).
struct Light {
    // "light" can exceed 1, because the intensity it is multiplied by is not limited; the other
    // two are plain luminances.
    float light = 0, ambient = 0, fog = 0;
};

// Reads the colour as hexadecimal digits with red, green and blue in the low three bytes; alpha
// above them has no effect. The weights add up to 1, so "FFFFFFFF" gives 1 and "FF808080" gives
// 128 / 255, about 0.5. An empty word gives 0.
float Luminance(const std::string& argb) {
    const unsigned long c = std::strtoul(argb.c_str(), nullptr, 16);
    return (0.2126f * float((c >> 16) & 0xFF) + 0.7152f * float((c >> 8) & 0xFF) +
            0.0722f * float(c & 0xFF)) /
           255.0f;
}

// The level's start light: its first "setlight" read while the file is (fog, ambient, light,
// intensity are its second to fifth values).
template <typename Level>
Light StartLight(const Level& level) {
    for (const Words& w : level.immediate) {
        if (Arg(w, 0) == "setlight") {
            // The script's order is fog, ambient, light, intensity, while Light is filled as
            // light, ambient, fog, so the indices run backwards on purpose.
            return {Luminance(Arg(w, 4)) * Number(Arg(w, 5)), Luminance(Arg(w, 3)), Luminance(Arg(w, 2))};
        }
    }
    // A level without a "setlight" of its own counts as fully lit. A night level that forgets the
    // line therefore fails against a day level of full or lower brightness.
    return {1.0f, 1.0f, 1.0f};
}

// The mission button on the map: its top-left corner at the station, the picture's 104 units wide
// and high, in pixels of the 1024-high map (the map picture is 1200 units high on the screen).
constexpr float MISSION_BUTTON = 104.0f * 1024.0f / 1200.0f;
// The top of the map's bottom bar (shown at 1075 units, the map's title in it), in map pixels.
constexpr float MAP_BAR_TOP = 1075.0f * 1024.0f / 1200.0f;

// Every corner of the button lies inside the island's ellipse, shrunk by the shore's wobble.
bool ButtonOnIsland(const std::pair<int, int>& place, const MapRecipe::Island& island) {
    // The four corners are enough, because an ellipse has no dents: with all corners inside, the
    // whole square is. Example: an island at (500, 500) with both radii 200 shrinks to 176. A
    // button at (440, 440) reaches from -60 to about +29 of the centre and fits. One at (560, 560)
    // has its far corner about 149 away on both axes, and 2 * (149 / 176)^2 is about 1.43, so it
    // fails.
    constexpr float WOBBLE = 0.88f;
    for (const float dx : {0.0f, MISSION_BUTTON}) {
        for (const float dy : {0.0f, MISSION_BUTTON}) {
            const float x = (float(place.first) + dx - island.x) / (island.rx * WOBBLE);
            const float y = (float(place.second) + dy - island.y) / (island.ry * WOBBLE);
            if (x * x + y * y > 1.0f) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// ReadDataFolder stores the paths in lower case with forward slashes, relative to the root. Only
// the case is evened out here, so a path with backslashes would not be found.
bool DataFolder::Has(const std::string& path) const {
    return files.count(Lower(path)) != 0;
}

// Takes the name without ".osc". The keys keep the case of the disk, so they are compared one
// after the other instead of being looked up. A missing script and an empty one both give the
// empty string, and the callers treat both as missing.
const std::string& DataFolder::Script(const std::string& name) const {
    static const std::string none;
    for (const auto& [path, bytes] : scripts) {
        if (Lower(path) == Lower(name + ".osc")) {
            return bytes;
        }
    }
    return none;
}

// Lists only scripts lying directly in the folder: a further slash after the prefix rules out
// subfolders. The 4 cut off at the end is the length of ".osc", which every key has because
// ReadDataFolder takes no other extension. "Scripts/Items/bed_1.osc" becomes "bed_1".
std::vector<std::string> DataFolder::ScriptsIn(const std::string& folder) const {
    std::vector<std::string> names;
    const std::string prefix = Lower(folder) + "/";
    for (const auto& [path, bytes] : scripts) {
        const std::string lower = Lower(path);
        if (lower.rfind(prefix, 0) == 0 && lower.find('/', prefix.size()) == std::string::npos) {
            names.push_back(path.substr(prefix.size(), path.size() - prefix.size() - 4));
        }
    }
    return names;
}

// Fills the list of files and the scripts' bytes only. The texts and the built-in materials have
// to be added before CheckNames can judge by them. A root that does not exist makes the directory
// iterator throw.
DataFolder ReadDataFolder(const std::string& root) {
    DataFolder data;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_regular_file()) {
            continue;
        }
        // generic_string gives forward slashes on every platform, which the path prefixes in Has
        // and ScriptsIn count on.
        const std::string relative = fs::relative(item.path(), root).generic_string();
        data.files.insert(Lower(relative));
        if (item.path().extension() == ".osc") {
            // Opened as binary so the "\r\n" line ends reach ReadScriptWords unchanged on every
            // platform.
            std::ifstream in(item.path(), std::ios::binary);
            data.scripts[relative] =
                std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
    }
    return data;
}

// Searches program text for string literals that begin with "SYSTEM/" and returns them without
// their quotes. It is a plain text search: a literal inside a comment counts too, and a name put
// together at run time is not found.
std::set<std::string> FindBuiltInMaterials(const std::string& source) {
    std::set<std::string> names;
    size_t at = 0;
    while ((at = source.find("\"SYSTEM/", at)) != std::string::npos) {
        const size_t end = source.find('"', at + 1);
        if (end == std::string::npos) {
            break;
        }
        // The opening quote and "SYSTEM/" are 8 characters. A literal that ends right after them
        // is only a prefix for joining and names no material.
        if (end > at + 8) {
            names.insert(source.substr(at + 1, end - at - 1));
        }
        at = end + 1;
    }
    return names;
}

// Splits a script into lines at "\r\n" and each line into words at spaces and tabs. A blank line
// yields an empty list, so callers must test before they index. A lone "\n" ends no line and stays
// part of its word.
std::vector<std::vector<std::string>> ReadScriptWords(const std::string& bytes) {
    std::vector<Words> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        const std::string line = bytes.substr(at, end - at);
        // For a last line without an ending this steps past the size, which ends the loop just as
        // well.
        at = end + 2;
        Words words;
        size_t i = 0;
        while (i < line.size()) {
            if (line[i] == ' ' || line[i] == '\t') {
                ++i;
            } else if (line[i] == '"') {
                // A quoted word may hold blanks or be empty, and has no escape for a quote inside
                // it. That is why a queued command can carry no quoted words of its own. If the
                // closing quote is missing, the word runs to the end of the line.
                const size_t close = line.find('"', i + 1);
                const size_t stop = close == std::string::npos ? line.size() : close;
                words.push_back(line.substr(i + 1, stop - i - 1));
                i = stop + 1;
            } else {
                size_t stop = i;
                while (stop < line.size() && line[stop] != ' ' && line[stop] != '\t') {
                    ++stop;
                }
                words.push_back(line.substr(i, stop - i));
                i = stop;
            }
        }
        lines.push_back(words);
    }
    return lines;
}

// Lines here end in "\n", unlike the scripts. Empty lines and "#" comments are skipped, and a line
// that fits neither form is dropped without a message, so a mistyped station shows up later as a
// level standing on no station.
MapRecipe ReadMap(const std::string& bytes) {
    MapRecipe map;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        const std::string line = bytes.substr(at, end - at);
        at = end + 1;
        int world = 0, point = 0, x = 0, y = 0;
        MapRecipe::Island island;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (std::sscanf(line.c_str(), "island %d %f %f %f %f", &world, &island.x, &island.y, &island.rx,
                        &island.ry) == 5) {
            map.islands[world] = island;
        } else if (std::sscanf(line.c_str(), "%d %d %d %d", &world, &point, &x, &y) == 4) {
            // From a line such as "1 3 420 310" the world 1 and the place (420, 310) are kept. The
            // second number is read only to step over it, so stations are told apart by their
            // place alone.
            map.stations[world].emplace_back(x, y);
        }
    }
    return map;
}

// Follows each name a script uses to the file, text or entity it stands for, in worlds, items,
// flowers, bugs and levels in turn. It expects data.texts and data.builtInMaterials to be filled.
// Optional names are tested for emptiness first; those passed on without a test are required.
Problems CheckNames(const DataFolder& data) {
    Checker c{data, {}};
    const std::map<std::string, World> worlds = Worlds(data);
    const std::map<std::string, Module> items = Items(data);
    const std::map<std::string, Level> levels = Levels(data);
    // Without this an empty or wrong folder would run through the loops below without a single
    // problem from the levels.
    c.Need(!levels.empty(), "Scripts/Levels holds no level");

    for (const auto& [name, world] : worlds) {
        const std::string where = "Worlds/" + name;
        for (const char* sound : {"AmbientSfx", "Ambient2Sfx"}) {
            if (!Text(world.properties, sound).empty()) {
                c.Sound(where, Text(world.properties, sound));
            }
        }
        for (const auto& [entity, e] : world.entities) {
            const std::string at = where + " '" + entity + "'";
            if (e.cls.empty()) {
                // A block without a spawn line sets an item that the level's prototypes bring.
                c.ScriptFile(at, "the item script", "Scripts/Items/" + entity);
            }
            if ((e.cls == "STATIC" || e.cls == "ANIMATED") && !Text(e.properties, "Model").empty()) {
                c.Model(at, Text(e.properties, "Model"));
            }
            if (e.cls == "ANIMATED" && !Text(e.properties, "Animation").empty()) {
                c.Clip(at, Text(e.properties, "Animation"));
            }
            for (const std::string& to : e.connections) {
                // A target must have been spawned. One that exists only through a block has an
                // empty class and does not count as an entity here.
                c.Need(world.entities.count(to) != 0 && !world.entities.at(to).cls.empty(),
                       at + ": ConnectTo '" + to + "' names no entity of the world");
            }
        }
    }

    for (const auto& [name, item] : items) {
        const std::string where = "Scripts/Items/" + name;
        const Properties& p = item.properties;
        c.Model(where, Text(p, "Model"));
        for (const char* clip : {"ClickAnim", "SpecAnim"}) {
            // A "0" is an accepted way to say that there is no clip, just like leaving the
            // property out.
            if (!Text(p, clip).empty() && Text(p, clip) != "0") {
                c.Clip(where, Text(p, clip));
            }
        }
        c.Id(where, Text(p, "NameText"));
        const std::string worldId = Text(p, "WorldID");
        c.Need(worldId == "all" || worlds.count(worldId) != 0,
               where + ": WorldID '" + worldId + "' names no world script");
        const std::string upgrade = Text(p, "Upgrade");
        if (!upgrade.empty()) {
            // An upgrade must belong to the same WorldID, so an item for "all" can only lead to
            // another item for "all".
            c.Need(items.count(upgrade) != 0 && Text(items.at(upgrade).properties, "WorldID") == worldId,
                   where + ": Upgrade '" + upgrade + "' is no item of the same world");
        }
        // Materials draw in name order and the world's items are spawned before its ground, whose
        // loaded mesh takes "SYSTEM/blendedlighted" like the item's own: a shadow must come after it,
        // or it blends with the clear colour and hides the grass beneath.
        std::string shadow = "SYSTEM/blendedlighted";
        // The default is what a shadow gets when no line sets it, and it fails the test below by
        // being equal. An item with a model therefore has to name a later material for its shadow.
        // When several lines match, the last one counts, and "*" counts as the shadow too.
        for (const Words& words : item.commands) {
            if (Arg(words, 0) == "SetMaterial") {
                c.Material(where, Arg(words, 2));
                if (Arg(words, 1) == "shadow" || Arg(words, 1) == "*") {
                    shadow = Arg(words, 2);
                }
            }
        }
        // A plain byte comparison of names, so capitals sort before small letters. A material
        // starting "SYSTEM/s" passes, one starting "SYSTEM/a" does not.
        c.Need(Text(p, "Model").empty() || shadow > "SYSTEM/blendedlighted",
               where + ": its shadow's material '" + shadow + "' draws before the ground");
        // An item whose WorldID is "all" has no single world to look in and passes by; a WorldID
        // that names nothing has been reported above.
        if (worlds.count(worldId) != 0) {
            c.Need(worlds.at(worldId).entities.count(name) != 0,
                   where + ": the world '" + worldId + "' gives the item no place (no block for it)");
        }
    }

    // Species count from 0 while the files count from 1, so species 0 is flower_01 and species 8
    // is flower_09.
    for (int species = 0; species < 9; ++species) {
        char file[64];
        std::snprintf(file, sizeof(file), "Scripts/Flowers/flower_%02d", species + 1);
        const std::string where = file;
        if (data.Script(where).empty()) {
            c.problems.push_back(where + ".osc is missing");
            // One message for the missing file is enough; going on would add one for each model,
            // clip and text it should have named.
            continue;
        }
        const Properties p = ReadModule(data.Script(where)).properties;
        for (int stage = 1; stage <= 5; ++stage) {
            char suffix[8];
            std::snprintf(suffix, sizeof(suffix), "_%02d", stage);
            c.Model(where, Text(p, "Model") + suffix);
            c.Clip(where, Text(p, "Model") + suffix);
        }
        // Counted from 0, so this asks flower_07, flower_08 and flower_09 for one clip more, named
        // after their third stage.
        if (species > 5) {
            c.Clip(where, Text(p, "Model") + "_03_shoot");
        }
        c.Model(where, Text(p, "PostModel"));
        c.Clip(where, Text(p, "PostModel"));
        c.Texture(where, Text(p, "Icon"));
        for (const char* id : {"NameText", "DescText", "DescTextB"}) {
            c.Id(where, Text(p, id));
        }
        // The text for a jar of the species is found by a key built from its NameText, so renaming
        // that text means renaming this one too.
        c.Id(where, "JARFOR_" + Text(p, "NameText"));
    }

    for (const std::string& name : data.ScriptsIn("Scripts/Bugs")) {
        const std::string where = "Scripts/Bugs/" + name;
        const Properties p = ReadModule(data.Script(where)).properties;
        c.Model(where, Text(p, "Model"));
        for (const char* clip : {"AnimWalk", "AnimIdle", "AnimIdle2", "AnimTalk", "AnimTalk2",
                                 "AnimSpecialMove", "AnimGrab", "AnimGrabHeavy"}) {
            if (!Text(p, clip).empty() && Text(p, clip) != "0") {
                c.Clip(where, Text(p, clip));
            }
        }
        for (const char* material : {"Material0", "Material1", "Material2", "Material3"}) {
            if (!Text(p, material).empty()) {
                c.Material(where, Text(p, material));
            }
        }
        c.Id(where, Text(p, "NameText"));
    }

    for (const auto& [name, level] : levels) {
        const std::string where = "Scripts/Levels/" + name;
        const Properties& p = level.properties;
        const std::string worldName = Text(p, "World");
        c.ScriptFile(where, "the world", "Worlds/" + worldName);
        // Stays null when the world has no script. The entity check below then reports each name
        // instead of reaching into nothing.
        const World* world = worlds.count(worldName) ? &worlds.at(worldName) : nullptr;
        const auto entity = [&](const std::string& what, const std::string& entityName) {
            c.Need(world && world->entities.count(entityName) != 0, where + ": " + what + " '" + entityName +
                                                                        "' is no entity of the world '" +
                                                                        worldName + "'");
        };
        c.Id(where, Text(p, "NameText"));
        c.Id(where, Text(p, "Description"));
        if (!Text(p, "Music").empty()) {
            c.Sound(where, "music/" + Text(p, "Music"));
        }
        std::set<std::string> actors;
        // The immediate lines go first, as they run while the file is read. The order matters for
        // the actors: a name counts as created only from its "create" line on.
        std::vector<Words> lines = level.immediate;
        lines.insert(lines.end(), level.queued.begin(), level.queued.end());
        for (const Words& w : lines) {
            const std::string& verb = Arg(w, 0);
            if (verb == "UnlockLevel") {
                c.ScriptFile(where, "the unlocking level", "Scripts/Levels/" + Arg(w, 1));
            } else if (verb == "unlockitem") {
                c.ScriptFile(where, "the unlocked item", "Scripts/Items/" + Arg(w, 1));
            } else if (verb == "run") {
                c.ScriptFile(where, "the script run", Arg(w, 1));
            } else if (verb == "changemusic" && Arg(w, 1) != "none") {
                c.Sound(where, "music/" + Arg(w, 1));
            } else if (verb == "*/GameWorld/sp" &&
                       (Arg(w, 1) == "AmbientSfx" || Arg(w, 1) == "Ambient2Sfx")) {
                c.Sound(where, Arg(w, 2));  // the level's own loop for its world (a night's)
            } else if (verb == "talk" || verb == "guitext") {
                c.Id(where, Arg(w, 2));
            } else if (verb == "cam" || verb == "camt") {
                entity(verb + " target", Arg(w, 2));
            } else if (verb == "actor") {
                const std::string& act = Arg(w, 1);
                // The words are the act, the actor's name, its class and where it starts, so in
                // "actor create anna bee gate" the class "bee" needs Scripts/Bugs/bee.osc and
                // "gate" must be in the level's world. The other acts need the name to be known
                // already.
                if (act == "create") {
                    actors.insert(Arg(w, 2));
                    c.ScriptFile(where, "the actor class", "Scripts/Bugs/" + Arg(w, 3));
                    entity("the actor's start", Arg(w, 4));
                } else {
                    c.Need(actors.count(Arg(w, 2)) != 0,
                           where + ": actor '" + Arg(w, 2) + "' is used before it is created");
                    if (act == "say") {
                        c.Id(where, Arg(w, 3));
                    } else if (act == "flyto" || act == "dir") {
                        entity("the actor's goal", Arg(w, 3));
                    }
                }
            }
        }
    }
    return c.problems;
}

// Checks what the play needs to find in a world: its light, the conveyor, the hiding places, the
// starts and two items. It reads the scripts itself and needs neither the texts nor the built-in
// materials.
Problems CheckWorld(const DataFolder& data, const std::string& worldName) {
    Checker c{data, {}};
    const std::string where = "Worlds/" + worldName;
    if (data.Script(where).empty()) {
        return {where + ".osc is missing"};
    }
    const World world = ReadWorld(data.Script(where));
    const auto& entities = world.entities;
    c.Need(entities.count("light") && entities.at("light").cls == "LIGHT",
           where + ": no LIGHT entity named 'light' for the level's light");
    // The conveyor: station k is where order jar k - 1 starts (1 to 3) or stops (4 to 6).
    std::map<int, std::string> stations;
    // Indexed directly by the property's value, 1 or 2; the first element is unused. Other values
    // are kept out by the tests below, so they cannot index past the end.
    int hidden[3] = {0, 0, 0};
    int starts[3] = {0, 0, 0};
    for (const auto& [name, e] : entities) {
        if (e.cls != "WAYPOINT" && e.cls != "START") {
            continue;
        }
        // 0 means the point is no station, whether it is written or left out. Of two points with
        // the same number the one later by name is kept, after the problem has been noted.
        const int id = int(Value(e.properties, "JarWaypointID"));
        if (id != 0) {
            c.Need(stations.count(id) == 0,
                   where + ": JarWaypointID " + std::to_string(id) + " is given twice");
            stations[id] = name;
        }
        const int h = int(Value(e.properties, "IsHidden"));
        const int s = int(Value(e.properties, "IsBugStart"));
        if (h == 1 || h == 2) {
            ++hidden[h];
        }
        if (s == 1 || s == 2) {
            ++starts[s];
        }
    }
    // One step along the conveyor. An unknown point and one without a connection both give an
    // empty name, which ends the walk below.
    const auto next = [&](const std::string& name) -> std::string {
        const auto found = entities.find(name);
        return found == entities.end() || found->second.connections.empty() ? std::string()
                                                                            : found->second.connections[0];
    };
    for (int jar = 1; jar <= 6; ++jar) {
        c.Need(stations.count(jar) != 0, where + ": no waypoint has JarWaypointID " + std::to_string(jar));
    }
    // Walks from station 1 to 4, 2 to 5 and 3 to 6. The loop ends at the first pair with a missing
    // end, which the loop above has already reported.
    for (int jar = 1; jar <= 3 && stations.count(jar) && stations.count(jar + 3); ++jar) {
        std::string at = stations[jar];
        int steps = 0;
        // The limit of 100 steps ends the walk on a ring of points that does not pass the stop.
        // Such a ring then fails the test below, like a chain that breaks off.
        while (!at.empty() && at != stations[jar + 3] && steps++ < 100) {
            at = next(at);
        }
        c.Need(at == stations[jar + 3], where + ": the chain from JarWaypointID " + std::to_string(jar) +
                                            " does not reach its stop, JarWaypointID " +
                                            std::to_string(jar + 3));
        // An empty name means the chain broke off, which is reported just above, so it is not
        // reported twice.
        c.Need(at.empty() || !next(at).empty(), where + ": the chain stops at JarWaypointID " +
                                                    std::to_string(jar + 3) +
                                                    "; jars riding off need it to run on");
    }
    c.Need(hidden[1] >= 4,
           where + ": fewer than four hidden spots with IsHidden 1 (the tutorial's power-up)");
    c.Need(hidden[2] >= 4, where + ": fewer than four hidden spots with IsHidden 2");
    c.Need(starts[2] > 0, where + ": no bumblebee start (IsBugStart 2)");
    c.Need(starts[1] > 0, where + ": no walker start (IsBugStart 1)");
    bool meter = false;
    bool speciesOneBox = false;
    for (const std::string& name : data.ScriptsIn("Scripts/Items")) {
        const Properties p = ReadModule(data.Script("Scripts/Items/" + name)).properties;
        if (Text(p, "WorldID") != worldName) {
            continue;
        }
        meter = meter || Text(p, "ItemClass") == "meter";
        // An item that leaves out "Locked" or "Price" counts as unlocked and free, as missing
        // values read as 0. ItemLevel must be written, since 1 is asked for.
        speciesOneBox = speciesOneBox || (Text(p, "ItemClass") == "seed" && Value(p, "ItemLevel") == 1.0f &&
                                          Value(p, "Locked") == 0.0f && Value(p, "Price") == 0.0f);
    }
    c.Need(meter, where + ": no honey meter item (the orders' texts and flashes stand at it)");
    c.Need(speciesOneBox,
           where + ": no free seed box of species 1 (the tutorial's first arrow points at it)");
    return c.problems;
}

// Judges each level by itself, then against the level before it, and at the end the worlds against
// each other. Menu levels are held only to the rules on their lines; challenges skip the rules
// marked as normal.
Problems CheckLevels(const DataFolder& data, const MapRecipe& map) {
    Checker c{data, {}};
    const std::map<std::string, World> worlds = Worlds(data);
    const std::map<std::string, Module> items = Items(data);
    const std::map<std::string, Level> levels = Levels(data);
    const auto before = [&](const std::string& name, std::set<std::string>& seen) {
        EarlierLevels(levels, name, seen);
    };
    // The levels some level names in "UnlockLevel", and the campaign's last normal level.
    std::set<std::string> unlockers;
    std::string lastLevel;
    for (const auto& [name, level] : levels) {
        for (const Words& w : level.immediate) {
            if (Arg(w, 0) == "UnlockLevel") {
                unlockers.insert(Arg(w, 1));
            }
        }
        if (LevelNumber(name).second > 0 && name.rfind("level_", 0) == 0) {
            lastLevel = name;  // names sort by world and mission
        }
    }
    for (const auto& [name, level] : levels) {
        const std::string where = "Scripts/Levels/" + name;
        const Properties& p = level.properties;
        const std::string type = Text(p, "Type");
        // Any Type other than these two counts as normal, an empty one included, so a level
        // without a Type gets the full set of rules.
        const bool normal = type != "challenge" && type != "menu";
        // The closing level is a cut-scene with no orders and nothing to earn; its own rules are
        // CheckClosingLevel's.
        const bool closing = name == CLOSING_LEVEL;
        for (const Words& w : level.immediate) {
            c.Need(DECLARATIVE.count(Arg(w, 0)) != 0,
                   where + ": '" + Arg(w, 0) +
                       "' runs while the file is read (also at start-up, for the map, "
                       "on the last player's profile); queue it with Script");
        }
        // The empty queue is tested first, so the first entry is read only when there is one.
        c.Need(!level.queued.empty() && Arg(level.queued[0], 0) == "waitforload",
               where +
                   ": the first queued line is not \"waitforload\" (the world's set-up would override it)");
        std::vector<Words> lines = level.immediate;
        lines.insert(lines.end(), level.queued.begin(), level.queued.end());
        for (const Words& w : lines) {
            if (Arg(w, 0) == "setlight") {
                c.Need(w.size() == 11, where + ": \"setlight\" with " + std::to_string(w.size() - 1) +
                                           " values; it takes all ten");
            }
        }
        if (type == "menu") {
            continue;
        }
        // Its place on the map: a station of its own world, its button on the world's island and
        // above the bottom bar.
        const int worldNumber = LevelNumber(name).first;
        const std::pair<int, int> place(int(Value(p, "MapX")), int(Value(p, "MapY")));
        const auto stations = map.stations.find(worldNumber);
        const bool station =
            stations != map.stations.end() &&
            std::find(stations->second.begin(), stations->second.end(), place) != stations->second.end();
        const std::string at =
            "MapX " + std::to_string(place.first) + " MapY " + std::to_string(place.second);
        c.Need(station, where + ": " + at + " is no station of world " + std::to_string(worldNumber));
        const auto island = map.islands.find(worldNumber);
        c.Need(island != map.islands.end() && ButtonOnIsland(place, island->second),
               where + ": the button at " + at + " is not wholly on the island of world " +
                   std::to_string(worldNumber));
        // With the two constants the bar begins at about 917.3 and the button is about 88.7 high,
        // so the largest whole MapY that passes is 828.
        c.Need(float(place.second) + MISSION_BUTTON <= MAP_BAR_TOP,
               where + ": the button at " + at + " reaches under the map's bottom bar (its title's bar)");
        const float day = Value(p, "DayTime");
        const float goal = Value(p, "MoneyGoal");
        if (normal) {
            c.Need(day > 0.0f, where + ": a normal level with DayTime 0 ends at once");
        }
        c.Need(goal > 0.0f || closing, where + ": MoneyGoal is 0");
        // Orders: each set weighted, each order shorter than the day by 40 s.
        std::map<int, float> weights;
        std::set<int> sets;
        std::set<int> kinds;
        for (const Words& w : lines) {
            if (Arg(w, 0) == "setorder") {
                // Weights are gathered from all lines before any order is judged, so a "setorder"
                // may stand before or after its "OrderSetup". A set weighted more than once is
                // judged by its last weight.
                weights[int(Number(Arg(w, 1)))] = Number(Arg(w, 2));
            }
        }
        for (const Words& w : lines) {
            if (Arg(w, 0) != "OrderSetup") {
                continue;
            }
            const int set = int(Number(Arg(w, 1)));
            sets.insert(set);
            for (int k = 2; k <= 4; ++k) {
                // Words 2 to 4 name the species of up to three jars, and a negative number means
                // no jar. An omitted word reads as 0 and would count as species 0, so an unused
                // place must be written out.
                if (Number(Arg(w, k)) >= 0.0f) {
                    kinds.insert(int(Number(Arg(w, k))));
                }
            }
            const float time = Number(Arg(w, 5));
            if (normal) {
                // Strictly longer: an order of 90 s passes in a day of 131 s but not in one of 130
                // s.
                c.Need(day > time + 40.0f, where + ": an order of " + Arg(w, 5) + " s in a day of " +
                                               Text(p, "DayTime") + " s (the day must outlast it by 40 s)");
            }
        }
        c.Need(!sets.empty() || closing, where + ": no order");
        for (int set : sets) {
            // The count comes first so that looking up a set without a weight does not add an
            // entry for it.
            c.Need(weights.count(set) && weights[set] > 0.0f,
                   where + ": order set " + std::to_string(set) +
                       " has no \"setorder\" weight, so it never orders");
        }
        // Seed boxes: owned by every player, or unlocked here or by a level before.
        std::set<std::string> earlier;
        // The set holds this level too, so a box that its own queue unlocks is counted as offered.
        before(name, earlier);
        std::set<std::string> unlocked;
        for (const std::string& l : earlier) {
            for (const Words& w : levels.at(l).queued) {
                if (Arg(w, 0) == "unlockitem") {
                    unlocked.insert(Arg(w, 1));
                }
            }
        }
        const std::string worldName = Text(p, "World");
        for (int kind : kinds) {
            bool box = false;
            for (const auto& [item, module] : items) {
                const Properties& ip = module.properties;
                // A box serves an order when it belongs to the level's world and its ItemLevel
                // equals the species number. A locked box counts only if one of the gathered
                // levels has an "unlockitem" for it.
                if (Text(ip, "WorldID") == worldName && Text(ip, "ItemClass") == "seed" &&
                    int(Value(ip, "ItemLevel")) == kind &&
                    (Value(ip, "Locked") == 0.0f || unlocked.count(item))) {
                    box = true;
                }
            }
            c.Need(box, where + ": orders of species " + std::to_string(kind) +
                            " and no seed box of it owned or offered there");
            // A box holds only the seeds the level gives it (a bought one comes empty): without
            // them no order of the kind can be filled.
            bool seeds = false;
            // Only this level's own queue counts. Seeds given by an earlier level do not help,
            // even when the box itself comes from there.
            for (const Words& w : level.queued) {
                seeds = seeds || (Arg(w, 0) == "addseed" && int(Number(Arg(w, 1))) == kind &&
                                  Number(Arg(w, 2)) > 0.0f);
            }
            c.Need(seeds, where + ": orders of species " + std::to_string(kind) +
                              " and no \"addseed\" of it, so no order of it can be filled");
        }
        // Pests: a start for every kind the level spawns.
        std::set<int> pests;
        for (const Words& w : lines) {
            if (Arg(w, 0) == "spawnpest") {
                pests.insert(int(Number(Arg(w, 1))));
            } else if (Arg(w, 0) == "autospawnpests" && Number(Arg(w, 2)) != 0.0f) {
                for (int k = 0; k < 3; ++k) {
                    if (Number(Arg(w, 3 + k)) > 0.0f) {
                        pests.insert(k);
                    }
                }
            }
        }
        const World* world = worlds.count(worldName) ? &worlds.at(worldName) : nullptr;
        for (int pest : pests) {
            // Kind 0 comes from a bumblebee start (IsBugStart 2), the other kinds from a walker
            // start (1).
            const int start = pest == 0 ? 2 : 1;
            bool found = false;
            // A level without a known world walks an empty map, so each of its pest kinds is
            // reported. Both branches have to be of one type, which makes this a copy of the
            // world's entities.
            for (const auto& [entityName, e] : world ? world->entities : std::map<std::string, Entity>()) {
                found = found || int(Value(e.properties, "IsBugStart")) == start;
            }
            c.Need(found, where + ": pest kind " + std::to_string(pest) + " and no start with IsBugStart " +
                              std::to_string(start));
        }
        // Idle play: nothing done but the seeds left in the boxes, 5 each at the day's end.
        if (normal && !closing) {
            float seeds = 0.0f;
            for (const Words& w : level.queued) {
                if (Arg(w, 0) == "addseed") {
                    seeds += Number(Arg(w, 2));
                }
            }
            // For example, 24 seeds pay 120 when nothing is planted, so a goal of 120 is a problem
            // and 121 is not.
            c.Need(seeds * 5.0f < goal, where + ": idle play ends with " + std::to_string(int(seeds * 5.0f)) +
                                            " (5 a seed left in the boxes), not below MoneyGoal " +
                                            Text(p, "MoneyGoal"));
        }
        // The chain: every level but the first of each kind opens by a level of the game; a normal
        // level by the one before it; and every normal level but the campaign's last opens one.
        std::set<std::string> prerequisites;
        for (const Words& w : level.immediate) {
            // Only names of existing levels are gathered, so a mistyped prerequisite counts as
            // none.
            if (Arg(w, 0) == "UnlockLevel" && levels.count(Arg(w, 1))) {
                prerequisites.insert(Arg(w, 1));
            }
        }
        if (name != "level_1_01" && name != "challenge_01") {
            c.Need(!prerequisites.empty(),
                   where + ": no \"UnlockLevel\" names a level of the game, so nothing unlocks it");
        }
        const std::string previous = PreviousLevel(name, levels);
        if (normal && !previous.empty()) {
            c.Need(prerequisites.count(previous) != 0,
                   where + ": no \"UnlockLevel\" names the level before it, '" + previous + "'");
        }
        if (normal && name != lastLevel) {
            c.Need(unlockers.count(name) != 0,
                   where + ": no level names it in \"UnlockLevel\", so its end unlocks nothing");
        }
        // A night level (its end reads "GUI_ENDOFNIGHT") is darker than the day level before it.
        if (NIGHT_LEVELS.count(name) && !previous.empty()) {
            const Light night = StartLight(level);
            const Light day = StartLight(levels.at(previous));
            // All three parts have to be strictly darker, each on its own; a darker fog does not
            // make up for an equal ambient light.
            const auto darker = [&](const char* part, float n, float d) {
                char text[160];
                std::snprintf(text, sizeof(text), "%s %.3f against %.3f", part, n, d);
                c.Need(n < d, where + ": a night level whose light is brighter than its day level's, '" +
                                  previous + "' (" + text + ")");
            };
            darker("light", night.light, day.light);
            darker("ambient", night.ambient, day.ambient);
            darker("fog", night.fog, day.fog);
        }
        // Difficulty: a day of 300 to 480 s, goals that rise through the world, and the first
        // level of a world easier than the last of the one before; the closing cut-scene has
        // neither a day of play nor a goal to rise.
        if (normal && !closing) {
            c.Need(day >= 300.0f && day <= 480.0f,
                   where + ": DayTime " + Text(p, "DayTime") + " is outside 300 to 480 s");
        }
        if (normal && !closing && !previous.empty()) {
            // With a goal of 200 in the level before, the next one in the same world needs at
            // least 180, while the first level of a new world has to stay below 200.
            const float before = Value(levels.at(previous).properties, "MoneyGoal");
            const bool firstOfWorld = LevelNumber(name).second == 1;
            if (firstOfWorld) {
                c.Need(goal < before, where + ": MoneyGoal " + Text(p, "MoneyGoal") +
                                          " is not below the last goal of the world before (" +
                                          Text(levels.at(previous).properties, "MoneyGoal") + ")");
            } else {
                c.Need(goal >= 0.9f * before, where + ": MoneyGoal " + Text(p, "MoneyGoal") +
                                                  " falls more than a tenth below the level before (" +
                                                  Text(levels.at(previous).properties, "MoneyGoal") + ")");
            }
        }
    }
    // Each world asks more than the one before: its missions' mean goal and its last goal lie above
    // the world before's.
    std::map<int, std::vector<float>> goals;
    for (const auto& [name, level] : levels) {
        const std::string type = Text(level.properties, "Type");
        if (name.rfind("level_", 0) == 0 && name != CLOSING_LEVEL && type != "challenge" && type != "menu" &&
            LevelNumber(name).second > 0) {
            // Levels arrive in name order, so each list is in mission order and its last element
            // is the goal of the world's last mission, which the comparison below relies on.
            goals[LevelNumber(name).first].push_back(Value(level.properties, "MoneyGoal"));
        }
    }
    // Divides by the size without a test. That holds because a world enters the map only together
    // with its first goal.
    const auto mean = [](const std::vector<float>& v) {
        return std::accumulate(v.begin(), v.end(), 0.0f) / float(v.size());
    };
    // Compares neighbours in the map. The first condition keeps std::next away from the end of an
    // empty map, and a single world has nothing to be compared with.
    for (auto world = goals.begin(); world != goals.end() && std::next(world) != goals.end(); ++world) {
        const auto next = std::next(world);
        char text[200];
        std::snprintf(text, sizeof(text),
                      "world %d's goals (mean %.0f, last %.0f) are not above world %d's "
                      "(mean %.0f, last %.0f)",
                      next->first, mean(next->second), next->second.back(), world->first, mean(world->second),
                      world->second.back());
        c.Need(mean(next->second) > mean(world->second) && next->second.back() > world->second.back(), text);
    }
    return c.problems;
}

namespace {

// Seconds of timed waits from the queued "starttimer" up to (not including) the first queued line
// that the predicate picks, or all of them; -1 when the clock never starts.
float SecondsAfterTheClock(const Level& level, const std::function<bool(const Words&)>& stop) {
    // -1 marks a clock that has not started. Until then waits are not counted and the predicate is
    // not asked. Example: "starttimer", "wait 30", "wait 20", "rain" gives 50 for a predicate that
    // picks "rain". Waits that end by the player's doing add nothing, as their length is not
    // known.
    float seconds = -1.0f;
    for (const Words& w : level.queued) {
        if (seconds >= 0.0f && stop(w)) {
            return seconds;
        }
        if (Arg(w, 0) == "starttimer") {
            seconds = 0.0f;
        } else if (Arg(w, 0) == "wait" && seconds >= 0.0f) {
            seconds += Number(Arg(w, 1));
        }
    }
    return seconds;
}

// Adds up the seeds of all species in the queue. Each left in its box pays 5 at the day's end, so
// five times this is what a level pays without any play.
float SeedsGiven(const Level& level) {
    float seeds = 0.0f;
    for (const Words& w : level.queued) {
        if (Arg(w, 0) == "addseed") {
            seeds += Number(Arg(w, 2));
        }
    }
    return seeds;
}

// Cuts off the fraction instead of rounding, so 12.9 is shown as 12. It is for messages only; the
// checks compare the full values.
std::string Whole(float value) {
    return std::to_string(int(value));
}

}  // namespace

// Replays the queues by their timed waits alone. Both closing levels are tested for when their
// film mode begins; the rest concerns only the last level, which has to run to its end and be won
// with nobody playing.
Problems CheckClosingLevel(const DataFolder& data) {
    const std::map<std::string, Level> levels = Levels(data);
    Checker c{data, {}};
    // Both closing levels: "movie 1" clears the started flag that "start" set; within the day the
    // day would then end without a result.
    for (const char* name : CLOSING_LEVELS) {
        const auto found = levels.find(name);
        if (found == levels.end()) {
            continue;
        }
        const Level& level = found->second;
        const float day = Value(level.properties, "DayTime");
        float seconds = -1.0f;
        bool started = false;
        for (const Words& w : level.queued) {
            const std::string& verb = Arg(w, 0);
            // Stays set once "start" has been seen, so a "movie 1" of the opening, before the
            // start, is left alone.
            started = started || verb == "start";
            if (verb == "starttimer") {
                seconds = 0.0f;
            } else if (verb == "wait" && seconds >= 0.0f) {
                seconds += Number(Arg(w, 1));
            } else if (verb == "movie" && Number(Arg(w, 1)) != 0.0f && started) {
                // With a day of 120 s a "movie 1" after 100 s of waits is a problem and after 120
                // s it is not. If the level has started but its clock has not, seconds is still -1
                // and fails too; the message then shows it as 0.
                c.Need(seconds >= day,
                       std::string("Scripts/Levels/") + name + ": \"movie 1\" " +
                           Whole(std::max(seconds, 0.0f)) +
                           " s after the clock starts clears the started flag within the day of " +
                           Text(level.properties, "DayTime") + " s, which then ends without a result");
            }
        }
    }
    const auto found = levels.find(CLOSING_LEVEL);
    if (found == levels.end()) {
        c.Need(false, std::string("Scripts/Levels/") + CLOSING_LEVEL + ".osc is missing");
        return c.problems;
    }
    const Level& level = found->second;
    const std::string where = std::string("Scripts/Levels/") + CLOSING_LEVEL;
    const float day = Value(level.properties, "DayTime");
    const float goal = Value(level.properties, "MoneyGoal");
    // Stricter than CheckLevels, where every Type but two counts as normal: here the word has to
    // be written out.
    c.Need(Text(level.properties, "Type") == "normal", where + ": the closing level is of Type '" +
                                                           Text(level.properties, "Type") +
                                                           "'; only a normal level's day ends with a result");
    // Here the seeds have to cover the goal, the reverse of the idle-play rule in CheckLevels,
    // which is why the closing level is excepted there.
    c.Need(goal <= SeedsGiven(level) * 5.0f, where + ": the closing level can be failed: its MoneyGoal " +
                                                 Text(level.properties, "MoneyGoal") + " is more than the " +
                                                 Whole(SeedsGiven(level) * 5.0f) + " its seeds pay");
    for (const Words& w : level.queued) {
        const std::string& verb = Arg(w, 0);
        // A "wait" of 0, or one without a number, counts as waiting for the player, not as no
        // wait.
        const bool holds = verb == "waituntilinteraction" || verb == "waituntilmoney" || verb == "shop" ||
                           (verb == "wait" && Number(Arg(w, 1)) <= 0.0f);
        c.Need(!holds, where + ": the closing level's script never ends by itself: \"" + verb +
                           (w.size() > 1 ? " " + w[1] : std::string()) + "\" waits for the player");
    }
    const bool starts = std::any_of(level.queued.begin(), level.queued.end(),
                                    [](const Words& w) { return Arg(w, 0) == "start"; });
    // A predicate that picks nothing makes this the sum of all timed waits after the clock starts,
    // which is when the script ends.
    const float after = SecondsAfterTheClock(level, [](const Words&) { return false; });
    c.Need(starts && after >= 0.0f, where + ": the closing level's clock never starts (\"start\" and "
                                            "\"starttimer\"), so its day never ends");
    // The script must outlast the day, not just equal it: for a day of 60 s, waits of exactly 60 s
    // are a problem. A clock that does not start has been reported above and is passed over here.
    c.Need(after < 0.0f || after > day, where + ": the closing level's script ends " + Whole(after) +
                                            " s after its clock starts, before its day of " +
                                            Text(level.properties, "DayTime") +
                                            " s: the menus would return before the result is recorded");
    return c.problems;
}

// Places the start of the rain on the day's clock through the queue's timed waits, then limits
// what is left of the day after it.
Problems CheckShowerLevels(const DataFolder& data) {
    const std::map<std::string, Level> levels = Levels(data);
    Checker c{data, {}};
    for (const char* name : SHOWER_LEVELS) {
        const auto found = levels.find(name);
        if (found == levels.end()) {
            continue;
        }
        const Level& level = found->second;
        const std::string where = std::string("Scripts/Levels/") + name;
        const float day = Value(level.properties, "DayTime");
        const float rainAt = SecondsAfterTheClock(level, [](const Words& w) { return Arg(w, 0) == "rain"; });
        // Asked separately, because the seconds alone do not tell whether a "rain" was met or the
        // queue just came to its end.
        const bool rains = std::any_of(level.queued.begin(), level.queued.end(),
                                       [](const Words& w) { return Arg(w, 0) == "rain"; });
        c.Need(rains && rainAt >= 0.0f,
               where + ": a shower level whose shower does not start after its clock");
        c.Need(!rains || rainAt < day, where + ": the shower starts " + Whole(rainAt) +
                                           " s after the clock, after the day of " +
                                           Text(level.properties, "DayTime") + " s has ended");
        // Under a shower that never ends the field stops paying (an idle storm day earns nothing), so
        // the storm may hold only the day's last stretch.
        c.Need(!rains || rainAt < 0.0f || day - rainAt <= SHOWER_MOST,
               where + ": the shower's " + Whole(day - rainAt) + " s to the day's end are more than the " +
                   Whole(SHOWER_MOST) + " s the field can be played through under it");
    }
    return c.problems;
}

// Replays each queue on a clock of its own that starts with the level, not with the day, and
// compares the earliest first order with the end of the opening cut-scene.
Problems CheckFirstOrders(const DataFolder& data) {
    Checker c{data, {}};
    // Stands for a wait that ends only when the player acts. It is far larger than the sum of real
    // waits, so whatever follows such a wait sorts after everything before it.
    constexpr float ENDLESS = 1e9f;
    for (const auto& [name, level] : Levels(data)) {
        bool weighted = false;
        float waitFrom = -1.0f, waitMin = 0.0f;  // when the first order's wait starts, and its least
        for (const Words& w : level.immediate) {
            weighted = weighted || (Arg(w, 0) == "setorder" && Number(Arg(w, 2)) > 0.0f);
            // A "setorderwait" read with the file starts the wait at second 0, before the
            // cut-scene has run, so its least wait must outlast the whole scene.
            if (Arg(w, 0) == "setorderwait" && Number(Arg(w, 2)) > 0.0f) {
                waitFrom = 0.0f;
                waitMin = Number(Arg(w, 1));
            }
        }
        // The queue in time: the opening cut-scene's span and the wait's start, if queued.
        float t = 0.0f, movieFrom = -1.0f, movieTo = -1.0f;
        bool dayStarted = false;
        for (const Words& w : level.queued) {
            const std::string& verb = Arg(w, 0);
            if (verb == "wait") {
                const float seconds = Number(Arg(w, 1));
                // A "wait" without a time above 0 is ended by the player, so its length is unknown
                // and taken as endless.
                t += seconds > 0.0f ? seconds : ENDLESS;
            } else if (verb == "waituntilinteraction" || verb == "waituntilmoney") {
                t += ENDLESS;
            } else if (verb == "setorderwait" && waitFrom < 0.0f && Number(Arg(w, 2)) > 0.0f) {
                waitFrom = t;
                waitMin = Number(Arg(w, 1));
            } else if (verb == "setorder" && Number(Arg(w, 2)) > 0.0f) {
                weighted = true;
            } else if (verb == "movie" && Number(Arg(w, 1)) != 0.0f && !dayStarted && movieFrom < 0.0f) {
                movieFrom = t;
            } else if (verb == "movie" && Number(Arg(w, 1)) == 0.0f && movieFrom >= 0.0f && movieTo < 0.0f) {
                movieTo = t;
            } else if (verb == "start" || verb == "starttimer") {
                dayStarted = true;
            }
        }
        // Without a weighted order, a wait for orders or an opening cut-scene there is nothing
        // that could collide.
        if (!weighted || waitFrom < 0.0f || movieFrom < 0.0f) {
            continue;
        }
        // A cut-scene that is not closed in the queue counts as endless, so an order wait that
        // begins before an endless wait is reported.
        const float movieEnd = movieTo < 0.0f ? ENDLESS : movieTo;
        // Example: "movie 1", "wait 8", "movie 0" ends the scene at 8. A least wait of 5 set while
        // the file is read gives 5 and is a problem; queued after the "movie 0" it gives 13 and
        // passes.
        c.Need(waitFrom + waitMin >= movieEnd,
               "Scripts/Levels/" + name + ": the first order can come " + Whole(waitFrom + waitMin) +
                   " s into the level, while its opening cut-scene runs (to " +
                   (movieEnd >= ENDLESS ? std::string("a wait the player ends") : Whole(movieEnd) + " s") +
                   "); queue its \"setorderwait\" after the cut-scene's \"movie 0\"");
    }
    return c.problems;
}

// Adds up what the levels could give at the very most, each played once. The estimates lean high
// on purpose: they join the dearest species with the quickest one and count every order and spawn
// as used. The result can show that a target is out of reach, not that a player will get there.
CampaignMost MostOverTheCampaign(const DataFolder& data) {
    const std::map<std::string, Module> items = Items(data);
    const std::map<std::string, Level> levels = Levels(data);
    // Species 0 to 7 by their scripts, flower_01 to flower_08.
    std::map<int, Properties> species;
    for (int k = 0; k < 8; ++k) {
        const std::string script = "Scripts/Flowers/flower_0" + std::to_string(k + 1);
        species[k] = ReadModule(data.Script(script)).properties;
    }
    CampaignMost most;
    for (const auto& [name, level] : levels) {
        const Properties& p = level.properties;
        const std::string type = Text(p, "Type");
        if (type == "menu") {
            continue;
        }
        // A challenge's clock runs up; the expert result bounds it.
        const bool challenge = type == "challenge";
        const float day = challenge ? 360.0f : Value(p, "DayTime");
        // The kinds the level can plant: seed boxes of its world owned or offered by then.
        std::set<std::string> earlier;
        EarlierLevels(levels, name, earlier);
        std::set<std::string> unlocked;
        for (const std::string& l : earlier) {
            for (const Words& w : levels.at(l).queued) {
                if (Arg(w, 0) == "unlockitem") {
                    unlocked.insert(Arg(w, 1));
                }
            }
        }
        std::set<int> kinds;
        for (const auto& [item, module] : items) {
            const Properties& ip = module.properties;
            if (Text(ip, "WorldID") == Text(p, "World") && Text(ip, "ItemClass") == "seed" &&
                (Value(ip, "Locked") == 0.0f || unlocked.count(item)) && Value(ip, "ItemLevel") < 8.0f) {
                kinds.insert(int(Value(ip, "ItemLevel")));
            }
        }
        float value = 0.0f, nectarTime = 0.0f, growTime = 0.0f;
        for (int k : kinds) {
            value = std::max(value, Value(species[k], "Value"));
            const float nectar = Value(species[k], "NectarMidTime");
            const float grow = Value(species[k], "GrowTime");
            // 0 means that no kind has been seen yet, so the first kind's time is taken as it is
            // instead of losing to the 0.
            nectarTime = nectarTime == 0.0f ? nectar : std::min(nectarTime, nectar);
            growTime = growTime == 0.0f ? grow : std::min(growTime, grow);
        }
        // Orders: one each shortest wait, paying the dearest bonuses; spots for its largest.
        float orderWait = 0.0f, orderPay = 0.0f, orderJars = 0.0f;
        bool weighted = false;
        std::vector<Words> lines = level.immediate;
        lines.insert(lines.end(), level.queued.begin(), level.queued.end());
        for (const Words& w : lines) {
            if (Arg(w, 0) == "setorderwait") {
                orderWait = Number(Arg(w, 1));
            } else if (Arg(w, 0) == "setorder" && Number(Arg(w, 2)) > 0.0f) {
                weighted = true;
            } else if (Arg(w, 0) == "OrderSetup") {
                float jars = 0.0f;
                for (int j = 2; j <= 4; ++j) {
                    // A jar counts when its species number is not negative, so the words 2, 5, -1
                    // make an order of two jars.
                    jars += Number(Arg(w, j)) >= 0.0f ? 1.0f : 0.0f;
                }
                orderJars = std::max(orderJars, jars);
                orderPay = std::max(orderPay, Number(Arg(w, 7)) + Number(Arg(w, 8)));
            }
        }
        // The extra one is for an order right at the start: a day of 420 s with a wait of 25 s
        // gives 16 + 1 = 17.
        const float orders = weighted && orderWait > 0.0f ? std::floor(day / orderWait) + 1.0f : 0.0f;
        const float beds = 8.0f;
        // A jar holds five portions. Eight beds giving a portion every 4 s for 420 s make 840
        // portions, or 168 jars.
        const float jarsMade = nectarTime > 0.0f ? beds * day / nectarTime / 5.0f : 0.0f;
        // Each planting brings two seeds back. With a GrowTime of 12 s, eight beds over 420 s add
        // 560 seeds to those the script gives.
        const float seeds = SeedsGiven(level) + (growTime > 0.0f ? 2.0f * beds * day / growTime : 0.0f);
        // Spawners: one each shortest interval over the day.
        float powerUps = 0.0f, moneyPowerUps = 0.0f, pests = 0.0f, spots = 0.0f;
        for (const Words& w : lines) {
            const float every = Number(Arg(w, 1));
            // Worked out for every line, but used only where the first value is an interval. An
            // interval of 0 gives no spawns and avoids a division by zero.
            const float count = every > 0.0f ? std::floor(day / every) + 1.0f : 0.0f;
            if (Arg(w, 0) == "autopowerup") {
                powerUps += count;
                // Every find is taken as a money power-up as soon as its share is above 0,
                // whatever the shares of the others.
                moneyPowerUps += Number(Arg(w, 6)) > 0.0f ? count : 0.0f;
            } else if (Arg(w, 0) == "initpowerup") {
                powerUps += 1.0f;
            } else if (Arg(w, 0) == "autospawnpests" &&
                       Number(Arg(w, 3)) + Number(Arg(w, 4)) + Number(Arg(w, 5)) > 0.0f) {
                pests += count;
            } else if (Arg(w, 0) == "spawnpest") {
                pests += 1.0f;
            } else if (Arg(w, 0) == "bonusspot") {
                // A "bonusspot" without a count still stands for one spot.
                spots += std::max(1.0f, Number(Arg(w, 1)));
            }
        }
        // An order's spots grow faster than its jars: one jar brings 1, two bring 3 and three
        // bring 5.
        const float spotsPerOrder = orderJars >= 3.0f ? 5.0f : orderJars >= 2.0f ? 3.0f : orderJars;
        spots += orders * spotsPerOrder;
        const float money = orders * (orderPay + orderJars * value) + jarsMade * value + seeds * 5.0f +
                            moneyPowerUps * Value(p, "MoneyGoal") / 10.0f;
        const bool expert = Value(p, "MoneyExpert") <= money;
        most.challengesAtExpert += challenge && expert ? 1 : 0;
        most.levelsAtExpert += !challenge && expert ? 1 : 0;
        most.jars += orders * orderJars + jarsMade;
        most.money += money;
        // A jar has five portions, so more than five kinds cannot meet in one.
        most.kindsInAJar = std::max(most.kindsInAJar, std::min(5, int(kinds.size())));
        most.instantBlooms += spots;
        most.pests += pests;
        // Each power-up is counted as four pieces to find.
        most.powerUpFinds += 4.0f * powerUps;
    }
    return most;
}

// Compares the campaign's upper bound with each trophy's gold value. A problem means the gold is
// out of reach even at the best; no problem does not say that it is easy. Changes to orders,
// spawners or day lengths in any level can tip it.
Problems CheckTrophiesReachable(const DataFolder& data) {
    const CampaignMost most = MostOverTheCampaign(data);
    // The trophies page's gold values, trophy 1 to 8.
    struct Gold {
        const char* trophy;
        // What MostOverTheCampaign allows, held as double so that counts and sums compare in the
        // same way.
        double most;
        double gold;
    };
    const Gold golds[] = {
        {"TROPHY_NAME_01 (challenges at expert)", double(most.challengesAtExpert), 4},
        {"TROPHY_NAME_02 (levels at expert)", double(most.levelsAtExpert), 40},
        {"TROPHY_NAME_03 (jars filled)", most.jars, 1000},
        {"TROPHY_NAME_04 (money earned)", most.money, 100000},
        {"TROPHY_NAME_05 (kinds in one jar)", double(most.kindsInAJar), 5},
        {"TROPHY_NAME_06 (instant blooms)", most.instantBlooms, 1000},
        {"TROPHY_NAME_07 (pests chased away)", most.pests, 1000},
        {"TROPHY_NAME_08 (power-up pieces found)", most.powerUpFinds, 1000},
    };
    Checker c{data, {}};
    for (const Gold& g : golds) {
        c.Need(g.most >= g.gold, std::string(g.trophy) + ": gold needs " + std::to_string(int(g.gold)) +
                                     ", and the whole campaign gives at most " + std::to_string(int(g.most)));
    }
    return c.problems;
}

// Looks for levels that can lock up at their start: every bed taken by a flower waiting for
// compost, with none in store and nothing coming that could be made into some.
Problems CheckCompostAtTheStart(const DataFolder& data) {
    Checker c{data, {}};
    const std::map<std::string, World> worlds = Worlds(data);
    const std::map<std::string, Module> items = Items(data);
    for (const auto& [name, level] : Levels(data)) {
        const std::string worldName = Text(level.properties, "World");
        const auto world = worlds.find(worldName);
        if (world == worlds.end()) {
            // A level whose world has no script cannot be judged here; CheckNames reports the
            // missing world.
            continue;
        }
        // The world's beds, and the compost its bins start with.
        int beds = 0;
        float stock = 0.0f;
        for (const auto& [entityName, entity] : world->second.entities) {
            beds += entity.cls == "FLOWER" ? 1 : 0;
            // A bin is described in two places under one name: its class and level in the item
            // script, its starting stock in the world's block.
            const auto item = items.find(entityName);
            // A bin of ItemLevel 0 keeps no compost (the bees fetch from a bin of a higher level).
            if (item != items.end() && Text(item->second.properties, "ItemClass") == "bin" &&
                Value(item->second.properties, "ItemLevel") != 0.0f) {
                stock += Value(entity.properties, "Save_CompostStock");
            }
        }
        // The seeds of kinds that need compost and the weeds given before the first wait of the day.
        float compostSeeds = 0.0f;
        bool weeds = false, started = false;
        for (const Words& w : level.queued) {
            const std::string& verb = Arg(w, 0);
            if (verb == "start") {
                started = true;
            } else if (started &&
                       (verb == "wait" || verb == "waituntilmoney" || verb == "waituntilinteraction")) {
                // Only a wait after "start" ends the search. Seeds and weeds given earlier in the
                // queue count even when waits lie between them, as they are all there when the day
                // begins.
                break;
            } else if (verb == "spawnweed" && Number(Arg(w, 1)) > 0.0f) {
                weeds = true;
            } else if (verb == "addseed") {
                // Species count from 0 and files from 1, so "addseed 0" looks at flower_01. A
                // species without a "CompostNeed" reads as 0 and can grow in any case.
                const int kind = int(Number(Arg(w, 1)));
                const Module species =
                    ReadModule(data.Script("Scripts/Flowers/flower_0" + std::to_string(kind + 1)));
                if (Value(species.properties, "CompostNeed") > 0.0f) {
                    compostSeeds += Number(Arg(w, 2));
                }
            }
        }
        // One way out is enough: no beds, fewer such seeds than beds, compost in a bin, or a weed.
        // In a world of eight beds, seven such seeds pass because one bed stays free, while eight
        // need compost or a weed.
        c.Need(beds == 0 || compostSeeds < float(beds) || stock > 0.0f || weeds,
               "Scripts/Levels/" + name + ": its " + Whole(compostSeeds) +
                   " seeds of kinds that need compost can fill all " + std::to_string(beds) + " beds of '" +
                   worldName +
                   "' while the bin starts empty and no weed comes, and such a field waits for ever");
    }
    return c.problems;
}
