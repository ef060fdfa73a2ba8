// TextChecks: the rules the game's language file and scripts must keep, as functions that return the
// problems they find, one message each naming its cause (empty: all well). The GameData tests run
// them on the built Data folder and on small broken copies, to see that each rule bites.
#pragma once

#include <map>
#include <string>
#include <vector>

struct TextEntry {
    std::string id;
    std::string text;
};

using Problems = std::vector<std::string>;

// A file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// The problems one to a line, for a test's failure message.
std::string Joined(const Problems& problems);

// The id and text pairs of a language file, walked as the engine reads it (NULs between strings are
// skipped); an id twice, an id left without a text and a last string without its NUL are problems.
std::vector<TextEntry> ReadLanguagePairs(const std::string& bytes, Problems& problems);

// The ids of a list file: one a line, '#' lines and blank lines skipped.
std::vector<std::string> ReadIdList(const std::string& bytes);

// Every listed id present in the table ("from" says where the list came from).
Problems CheckIdsPresent(const std::vector<std::string>& ids, const std::map<std::string, std::string>& table,
                         const std::string& from);

// The ids the game formats with whole numbers, and how many placeholders each must hold.
const std::map<std::string, int>& FormatTexts();

// Per text: only bytes 32-126 and line feeds; exactly the "%d" placeholders of FormatTexts (none
// for any other text) and no other '%'; the two texts the goal announcements split hold two lines.
Problems CheckTextRules(const std::vector<TextEntry>& entries);

// The string literals of C++ source that look like text ids ("GUI_OK", "HINT_BOX_WATER", ...).
std::vector<std::string> FindIdLiterals(const std::string& source);

// A literal names a text when the table holds it, or when it is the start the code composes listed
// ids from ("TROPHY_MAIN_0" + a number).
Problems CheckIdLiterals(const std::vector<std::string>& literals,
                         const std::map<std::string, std::string>& table,
                         const std::vector<std::string>& listed, const std::string& file);

// Every line of a script ends with CR LF, the last one too (a lone LF or CR is a problem).
Problems CheckCrLf(const std::string& name, const std::string& bytes);
