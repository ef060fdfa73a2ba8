// TextChecks: the language file's and the scripts' rules.
#include "TextChecks.h"

#include <fstream>
#include <iterator>
#include <set>

namespace {

// Holds the text rules as functions over bytes and parsed entries, which add a message for a
// broken rule and carry on where they can, so one run shows many faults. ReadLanguagePairs turns
// the language file into pairs for CheckTextRules, while the id checks take a map from id to text
// that the caller builds. FindIdLiterals pulls candidate ids out of C++ source, and
// CheckIdLiterals then looks them up. Apart from reading a file and one constant table, the
// functions keep no state between calls.
bool IsIdByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// Binary mode keeps CR and NUL bytes as they are, which the line-end check and the pair reader
// depend on.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Joined(const Problems& problems) {
    std::string all;
    for (const std::string& problem : problems) {
        all += problem + "\n";
    }
    return all;
}

// Strings alternate between id and text, with idPending telling which comes next. "A", "x", "B"
// gives the pair A/x and a problem for B. Since runs of NULs are skipped, an empty text cannot be
// expressed: the next id would be taken as the text and shift the pairs after it.
std::vector<TextEntry> ReadLanguagePairs(const std::string& bytes, Problems& problems) {
    std::vector<TextEntry> entries;
    std::set<std::string> seen;
    std::string pending;
    bool idPending = false;
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes[at] == '\0') {
            ++at;
            continue;
        }
        size_t end = bytes.find('\0', at);
        if (end == std::string::npos) {
            // The unterminated string is reported but still used up to the end of the bytes, so
            // its pair is checked as well.
            problems.push_back("the last string '" + bytes.substr(at) + "' has no NUL after it");
            end = bytes.size();
        }
        const std::string piece = bytes.substr(at, end - at);
        at = end;
        if (!idPending) {
            pending = piece;
            idPending = true;
            continue;
        }
        idPending = false;
        // A repeated id is reported, yet its pair is still returned, so the later rules see both
        // texts.
        if (!seen.insert(pending).second) {
            problems.push_back("TextID '" + pending +
                               "' is given twice (the game would read the first only)");
        }
        entries.push_back({pending, piece});
    }
    if (idPending) {
        problems.push_back("TextID '" + pending + "' has no text after it");
    }
    return entries;
}

std::vector<std::string> ReadIdList(const std::string& bytes) {
    std::vector<std::string> ids;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::string line = bytes.substr(at, end - at);
        at = end + 1;
        // Drops the CR of a CR LF line, which would otherwise become part of the id and make each
        // lookup fail.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line[0] != '#') {
            ids.push_back(line);
        }
    }
    return ids;
}

Problems CheckIdsPresent(const std::vector<std::string>& ids, const std::map<std::string, std::string>& table,
                         const std::string& from) {
    Problems problems;
    for (const std::string& id : ids) {
        if (table.find(id) == table.end()) {
            problems.push_back("TextID '" + id + "' (" + from + ") is not in Scripts/lang0.oln");
        }
    }
    return problems;
}

const std::map<std::string, int>& FormatTexts() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. The loop adds TROPHY_MAIN_01 to TROPHY_MAIN_08.
    static const std::map<std::string, int> formats = [] {
        std::map<std::string, int> f{{"RESULTS_ORDERS", 3}, {"RESULTS_MIXED", 2}, {"RESULTS_MONEY", 1},
                                     {"RESULTS_TOTAL", 1},  {"TROPHY_BRONZE", 1}, {"TROPHY_SILVER", 1},
                                     {"TROPHY_GOLD", 1}};
        for (int i = 1; i <= 8; ++i) {
            f["TROPHY_MAIN_0" + std::to_string(i)] = 1;
        }
        return f;
    }();
    return formats;
}

Problems CheckTextRules(const std::vector<TextEntry>& entries) {
    Problems problems;
    const std::map<std::string, int>& formats = FormatTexts();
    for (const TextEntry& entry : entries) {
        const std::string what = "TextID '" + entry.id + "'";
        int placeholders = 0;
        int strays = 0;
        for (size_t i = 0; i < entry.text.size(); ++i) {
            // Through a signed char, a byte such as 200 would be printed as -56 in the message.
            const unsigned char c = static_cast<unsigned char>(entry.text[i]);
            if ((c < 32 || c > 126) && c != '\n') {
                problems.push_back(what + " holds byte " + std::to_string(c) + " at " + std::to_string(i) +
                                   " (only 32-126 and line feeds)");
            }
            if (c == '%') {
                // Both characters are consumed together. "%5d" counts as a stray, and "%%d" as one
                // stray followed by one placeholder.
                if (i + 1 < entry.text.size() && entry.text[i + 1] == 'd') {
                    ++placeholders;
                    ++i;
                } else {
                    ++strays;
                }
            }
        }
        const auto format = formats.find(entry.id);
        const int wanted = format == formats.end() ? 0 : format->second;
        if (strays != 0) {
            problems.push_back(what + " holds a '%' that is no %d placeholder");
        }
        if (placeholders != wanted) {
            problems.push_back(what + " holds " + std::to_string(placeholders) +
                               " %d placeholders; the game fills in " + std::to_string(wanted));
        }
        if (entry.id == "GUI_GOALREACHED" || entry.id == "GUI_EXPERTREACHED") {
            const size_t feed = entry.text.find('\n');
            // Exactly one line feed, with text on both sides: "A\nB" passes, while "A\n", "\nB"
            // and "A\nB\nC" do not.
            if (feed == std::string::npos || feed == 0 || feed + 1 >= entry.text.size() ||
                entry.text.find('\n', feed + 1) != std::string::npos) {
                problems.push_back(what + " must hold two lines (the game shows each on its own)");
            }
        }
    }
    return problems;
}

std::vector<std::string> FindIdLiterals(const std::string& source) {
    static const char* const PREFIXES[] = {"GUI_",         "HINT_", "SCORE_", "RESULTS_", "TROPHY_",
                                           "POWERUP_",     "GAME_", "ITEM_",  "JARFOR_",  "LEVEL_",
                                           "FLOWERSTATE_", "BUG_",  "TALK_",  "FLOWER_"};
    std::vector<std::string> found;
    // A small lexer: comments and character literals are skipped, escapes inside strings kept whole.
    const size_t size = source.size();
    size_t at = 0;
    while (at < size) {
        const char c = source[at];
        if (c == '/' && at + 1 < size && source[at + 1] == '/') {
            at = source.find('\n', at);
            at = at == std::string::npos ? size : at;
            continue;
        }
        if (c == '/' && at + 1 < size && source[at + 1] == '*') {
            at = source.find("*/", at + 2);
            // A block comment without an end takes the rest of the source, which ends the scan.
            at = at == std::string::npos ? size : at + 2;
            continue;
        }
        if (c != '"' && c != '\'') {
            ++at;
            continue;
        }
        std::string literal;
        size_t i = at + 1;
        // Runs to the same kind of quote that opened it. Character literals are consumed here too,
        // so that '"' does not open a string. An escape is copied with its backslash, which keeps
        // an escaped quote from ending the literal and later rules the literal out as an id.
        while (i < size && source[i] != c) {
            if (source[i] == '\\' && i + 1 < size) {
                literal += source[i++];
            }
            literal += source[i++];
        }
        at = i + 1;
        bool shaped = c == '"' && !literal.empty();
        for (const char byte : literal) {
            shaped = shaped && IsIdByte(byte);
        }
        for (const char* prefix : PREFIXES) {
            // A bare prefix such as "GUI_" qualifies too. The break adds a literal once even if
            // several prefixes fit, but one that occurs twice in the source is returned twice.
            if (shaped && literal.rfind(prefix, 0) == 0) {
                found.push_back(literal);
                break;
            }
        }
    }
    return found;
}

Problems CheckIdLiterals(const std::vector<std::string>& literals,
                         const std::map<std::string, std::string>& table,
                         const std::vector<std::string>& listed, const std::string& file) {
    Problems problems;
    for (const std::string& literal : literals) {
        if (table.count(literal) != 0) {
            continue;
        }
        // A composed id's start: some listed id continues it with digits or '_'.
        bool start = false;
        for (const std::string& id : listed) {
            // With "TROPHY_MAIN_01" listed, "TROPHY_MAIN_0" is accepted because '1' follows it.
            // The id must be strictly longer, so a listed id that is itself absent from the table
            // is still reported.
            if (id.size() > literal.size() && id.compare(0, literal.size(), literal) == 0 &&
                IsIdByte(id[literal.size()])) {
                start = true;
                break;
            }
        }
        if (!start) {
            problems.push_back("TextID '" + literal + "' (a literal in " + file +
                               ") is not in Scripts/lang0.oln");
        }
    }
    return problems;
}

// Returns at the first bad line end, so a file saved with the wrong endings gives one message
// instead of one per line. An empty file passes.
Problems CheckCrLf(const std::string& name, const std::string& bytes) {
    Problems problems;
    int line = 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            if (i == 0 || bytes[i - 1] != '\r') {
                problems.push_back(name + ": line " + std::to_string(line) +
                                   " ends with LF alone, not CR LF");
                return problems;
            }
            ++line;
        } else if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) {
            problems.push_back(name + ": line " + std::to_string(line) + " holds a CR without LF");
            return problems;
        }
    }
    if (!bytes.empty() && bytes.back() != '\n') {
        problems.push_back(name + ": the last line (" + std::to_string(line) + ") has no CR LF");
    }
    return problems;
}
