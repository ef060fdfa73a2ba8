// cCampaign: the Data folder's levels, items, species and worlds as the autoplay plans them.
#include "cCampaign.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "WholeFile.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be read and an empty file both come back as an empty string, and the reason is
// dropped. A level or item script that fails to read therefore still makes an entry, with its name
// and default values.
std::string ReadText(const fs::path& path) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(path.string(), bytes, why)) {
        return std::string();
    }
    return std::string(bytes.begin(), bytes.end());
}

// A newline at the very end adds no extra empty line, but empty lines inside the text are kept:
// "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// A missing word and one that does not start with a number both read as 0, so a caller can't tell
// them from a written 0.
float Number(const std::vector<std::string>& words, size_t index) {
    return index < words.size() ? std::strtof(words[index].c_str(), nullptr) : 0.0f;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char matters: tolower is undefined for negative values, which a
        // plain char can hold for letters outside ASCII.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The ".osc" files of a folder by name without the extension, ignoring case as the game sorts them.
std::vector<std::string> ScriptNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code overloads a missing folder throws nothing: the loop never starts and the
    // list stays empty, which Read turns into its error for the levels folder.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        if (it->is_regular_file(error) && Lower(path.extension().string()) == ".osc") {
            names.push_back(path.stem().string());
        }
    }
    // Directory iteration has no fixed order. This sort gives levels and items their name order,
    // which ItemsOf and OpenedBy pass on.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    return names;
}

}  // namespace

std::vector<std::string> cCampaign::Words(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        // Blanks are skipped before each word, so runs of them make no empty words; trailing ones
        // end the loop at the check below.
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
            ++at;
        }
        if (at >= line.size()) {
            break;
        }
        std::string word;
        if (line[at] == '"') {
            // A quoted word runs to the next quote, or to the line's end if none follows, and ""
            // gives an empty word. A quote only counts at a word's start: a"b c" splits into a"b
            // and c".
            const size_t close = line.find('"', at + 1);
            const size_t end = close == std::string::npos ? line.size() : close;
            word = line.substr(at + 1, end - at - 1);
            at = end + 1;
        } else {
            const size_t end = line.find_first_of(" \t", at);
            word = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? line.size() : end;
        }
        words.push_back(word);
    }
    return words;
}

std::vector<int> cCampaign::cLevel::OrderKinds() const {
    // The set drops duplicates and gives the kinds in ascending order.
    std::set<int> kinds;
    for (const cOrder& order : orders) {
        const auto weight = setWeights.find(order.set);
        // An order counts only if its own weight and its set's weight are both above zero; a set
        // with no setorder line counts as off. With set 2 weighted 50, an order of set 2 with
        // weight 1 and kinds 5, -1, 3 adds 3 and 5.
        if (order.weight <= 0.0f || weight == setWeights.end() || weight->second <= 0.0f) {
            continue;
        }
        for (int kind : order.kinds) {
            if (kind >= 0) {
                kinds.insert(kind);
            }
        }
    }
    return std::vector<int>(kinds.begin(), kinds.end());
}

bool cCampaign::Read(const std::string& dataFolder, std::string& error) {
    // Kept because GetWorld reads the world scripts later, on demand.
    data = dataFolder;
    // FindLevel, FindItem, ItemsOf and GetWorld hand out pointers or references into these
    // containers, so a new Read invalidates whatever callers still hold.
    levels.clear();
    items.clear();
    worlds.clear();
    const fs::path root(dataFolder);
    for (const std::string& name : ScriptNames(root / "Scripts/Levels")) {
        ReadLevel(name, ReadText(root / "Scripts/Levels" / (name + ".osc")));
    }
    if (levels.empty()) {
        error = "no level scripts in " + (root / "Scripts/Levels").string();
        return false;
    }
    for (const std::string& name : ScriptNames(root / "Scripts/Items")) {
        ReadItem(name, ReadText(root / "Scripts/Items" / (name + ".osc")));
    }
    for (int kind = 0; kind < SPECIES; ++kind) {
        // File numbers start at 1: kind 0 reads flower_01.osc and kind 8 flower_09.osc. The single
        // digit only works while SPECIES is at most 9.
        const std::string file = std::string("flower_0") + static_cast<char>('1' + kind) + ".osc";
        for (const std::string& line : Lines(ReadText(root / "Scripts/Flowers" / file))) {
            const std::vector<std::string> words = Words(line);
            if (words.size() >= 3 && words[0] == "sp" && words[1] == "CompostNeed") {
                species[kind].compostNeed = Number(words, 2);
            } else if (words.size() >= 3 && words[0] == "sp" && words[1] == "Value") {
                species[kind].value = Number(words, 2);
            }
        }
    }
    return true;
}

void cCampaign::ReadLevel(const std::string& name, const std::string& text) {
    cLevel level;
    level.name = name;
    for (const std::string& line : Lines(text)) {
        const std::vector<std::string> words = Words(line);
        if (words.empty()) {
            continue;
        }
        const std::string& command = words[0];
        if (command == "sp" && words.size() >= 3) {
            const std::string& property = words[1];
            if (property == "World") {
                level.world = words[2];
            } else if (property == "Type") {
                level.type = words[2];
            } else if (property == "DayTime") {
                level.dayTime = Number(words, 2);
            } else if (property == "MoneyGoal") {
                level.goal = Number(words, 2);
            } else if (property == "MoneyExpert") {
                level.expert = Number(words, 2);
            } else if (property == "TutorialLevel") {
                level.tutorial = static_cast<int>(Number(words, 2));
            }
        } else if (command == "UnlockLevel" && words.size() >= 2) {
            level.prerequisites.push_back(words[1]);
        } else if (command == "OrderSetup" && words.size() >= 7) {
            // Word 5 is skipped: "OrderSetup 1 0 3 -1 9 40" gives set 1, kinds 0, 3 and -1, and
            // weight 40.
            cOrder order;
            order.set = static_cast<int>(Number(words, 1));
            for (int k = 0; k < 3; ++k) {
                order.kinds[k] = static_cast<int>(Number(words, 2 + k));
            }
            order.weight = Number(words, 6);
            level.orders.push_back(order);
        } else if (command == "setorder" && words.size() >= 3) {
            // A repeated setorder for the same set replaces the earlier weight, while orders,
            // prerequisites and queued lines pile up in script order.
            level.setWeights[static_cast<int>(Number(words, 1))] = Number(words, 2);
        } else if (command == "Script" && words.size() >= 2) {
            // Only one word is kept, so a queued command with arguments has to be quoted: Script
            // "wait 5" queues wait 5, which the planner splits again with Words.
            level.queue.push_back(words[1]);
        }
    }
    levels.push_back(level);
}

void cCampaign::ReadItem(const std::string& name, const std::string& text) {
    cItem item;
    item.name = name;
    for (const std::string& line : Lines(text)) {
        const std::vector<std::string> words = Words(line);
        if (words.size() < 3 || words[0] != "sp") {
            continue;
        }
        const std::string& property = words[1];
        if (property == "ItemClass") {
            item.itemClass = words[2];
        } else if (property == "WorldID") {
            item.world = words[2];
        } else if (property == "ItemLevel") {
            item.itemLevel = Number(words, 2);
        } else if (property == "Price") {
            item.price = Number(words, 2);
        } else if (property == "Locked") {
            // An item with no Locked line stays locked; a value that reads as 0 unlocks it, and
            // the planner then offers it without an unlockitem line.
            item.locked = Number(words, 2) != 0.0f;
        } else if (property == "Upgrade") {
            // This names the item that takes this one's place; the planner's Buy searches it
            // backwards to find the owned item to upgrade from.
            item.upgrade = words[2];
        }
    }
    items.push_back(item);
}

const cCampaign::cLevel* cCampaign::FindLevel(const std::string& name) const {
    for (const cLevel& level : levels) {
        if (level.name == name) {
            return &level;
        }
    }
    return nullptr;
}

std::vector<const cCampaign::cItem*> cCampaign::ItemsOf(const std::string& world) const {
    std::vector<const cItem*> found;
    for (const cItem& item : items) {
        if (item.world == world || item.world == "all") {
            found.push_back(&item);
        }
    }
    return found;
}

const cCampaign::cItem* cCampaign::FindItem(const std::string& name) const {
    for (const cItem& item : items) {
        if (item.name == name) {
            return &item;
        }
    }
    return nullptr;
}

const cCampaign::cSpecies& cCampaign::GetSpecies(int kind) const {
    static const cSpecies NONE;
    // Kinds come from script text and may be out of range; those get a shared entry of zeros
    // instead of an index outside the array.
    return kind >= 0 && kind < SPECIES ? species[kind] : NONE;
}

const cCampaign::cWorld& cCampaign::GetWorld(const std::string& name) {
    auto found = worlds.find(name);
    if (found != worlds.end()) {
        return found->second;
    }
    // The entry is made before the file is read, so a world without a script is remembered too,
    // with read false, and not tried again until the next Read. Map references stay valid as other
    // worlds are added.
    cWorld& world = worlds[name];
    const std::string text = ReadText(fs::path(data) / "Worlds" / (name + ".osc"));
    world.read = !text.empty();
    std::map<std::string, std::string> classes;  // entity name to class
    std::string block;                           // the entity a "> name" block is about
    for (const std::string& line : Lines(text)) {
        const std::vector<std::string> words = Words(line);
        if (words.empty()) {
            continue;
        }
        if (words[0] == "SpawnEntity" && words.size() >= 3) {
            // An entity's SpawnEntity line must come before its block, as IsHidden is judged by
            // the class known at that point.
            classes[words[1]] = words[2];
            if (words[2] == "FLOWER") {
                world.beds.push_back(words[1]);
            }
        } else if (words[0] == ">" && words.size() >= 2) {
            block = words[1];
        } else if (words[0] == "<") {
            block.clear();
        } else if (words[0] == "sp" && words.size() >= 3 && words[1] == "IsHidden" &&
                   classes[block] == "WAYPOINT") {
            const int hidden = static_cast<int>(Number(words, 2));
            // The range check keeps the index inside hidingPlaces. Waypoints with 0 are not
            // counted, so element 0 stays 0.
            if (hidden >= 1 && hidden <= 2) {
                world.hidingPlaces[hidden]++;
            }
        }
    }
    return world;
}

void cCampaign::AddPrerequisites(const std::string& name, std::vector<std::string>& out) const {
    const cLevel* level = FindLevel(name);
    if (!level) {
        return;
    }
    for (const std::string& needed : level->prerequisites) {
        // A level already listed was added after its own prerequisites, so it needs no second
        // visit when two branches share it.
        if (std::find(out.begin(), out.end(), needed) != out.end() || needed == name) {
            continue;
        }
        // Going down before adding puts the deepest level first: if C needs B and B needs A, C's
        // list is A, B. A name with no level script is still listed, just without prerequisites of
        // its own.
        AddPrerequisites(needed, out);
        if (std::find(out.begin(), out.end(), needed) == out.end()) {
            out.push_back(needed);
        }
    }
}

std::vector<std::string> cCampaign::Prerequisites(const std::string& name) const {
    std::vector<std::string> out;
    AddPrerequisites(name, out);
    out.erase(std::remove(out.begin(), out.end(), name), out.end());
    return out;
}

std::vector<std::string> cCampaign::OpenedBy(const std::string& name) const {
    std::vector<std::string> done = Prerequisites(name);
    done.push_back(name);
    std::vector<std::string> opened;
    for (const cLevel& level : levels) {
        if (level.prerequisites.empty() || std::find(done.begin(), done.end(), level.name) != done.end()) {
            continue;
        }
        const bool all =
            std::all_of(level.prerequisites.begin(), level.prerequisites.end(), [&](const std::string& p) {
                return std::find(done.begin(), done.end(), p) != done.end();
            });
        // The level itself must be named, which leaves out levels that were open before it. If B
        // needs A, C needs A, and D needs A and B, then completing B opens D but not C.
        const bool needsThis = std::find(level.prerequisites.begin(), level.prerequisites.end(), name) !=
                               level.prerequisites.end();
        if (all && needsThis) {
            opened.push_back(level.name);
        }
    }
    return opened;
}
