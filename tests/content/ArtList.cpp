// ArtList: reading art-names.txt and the checks over a Data folder and a source tree.
#include "ArtList.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Files.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        // tolower is undefined for negative values other than EOF, which bytes above 127 can be in
        // a signed char.
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool StartsWithArtFolder(const std::string& text) {
    static const char* const FOLDERS[] = {"gui/",   "particles/", "props/", "bugs/",
                                          "items/", "flowers/",   "world/"};
    // The folder names are in lower case, so lowering the text makes "Gui/" match as well.
    // Searching backwards from position 0 tests only the beginning.
    const std::string lower = Lower(text);
    for (const char* folder : FOLDERS) {
        if (lower.rfind(folder, 0) == 0) {
            return true;
        }
    }
    return false;
}

bool PowerOfTwo(int32_t value) {
    // Subtracting 1 flips the lowest set bit and the bits below it, so a single bit leaves
    // nothing: 64 & 63 is 0, while 96 & 95 is 64. The test for > 0 comes first because 0 would
    // pass the bit test and the smallest int would overflow.
    return value > 0 && (value & (value - 1)) == 0;
}

}  // namespace

// Splits each line into a kind, a name and the rest of the line, skipping empty lines and those
// that start with #. Reading stops at the first bad line, and the rows before it stay in the list
// when false is returned.
bool ArtList::Read(const std::string& path, std::string& error) {
    rows.clear();
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::string text;
    int number = 0;
    while (std::getline(file, text)) {
        ++number;
        // getline removes only the line feed, so files with CRLF ends would otherwise leave a
        // carriage return in the last field.
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        if (text.empty() || text[0] == '#') {
            continue;
        }
        std::istringstream in(text);
        Row row;
        row.line = number;
        in >> row.kind >> row.name;
        // A line that ends after the name leaves the rest empty, which is not an error.
        std::getline(in >> std::ws, row.rest);
        if (row.name.empty() ||
            (row.kind != "texture" && row.kind != "model" && row.kind != "clip" && row.kind != "absent")) {
            error = path + ":" + std::to_string(number) + ": no known kind and name in '" + text + "'";
            return false;
        }
        rows.push_back(row);
    }
    return true;
}

// Only "absent" rows give an empty path, as Read lets no other kinds in. MissingFiles relies on
// that to pass over them.
std::string ArtList::FileOf(const Row& row) {
    if (row.kind == "texture") {
        return "Textures/" + row.name + ".otx";
    }
    if (row.kind == "model") {
        return "Models/" + row.name + ".o3d";
    }
    if (row.kind == "clip") {
        return "Models/" + row.name + ".oan";
    }
    return "";
}

std::vector<std::string> ArtList::MissingFiles(const std::string& dataFolder) const {
    std::vector<std::string> missing;
    for (const Row& row : rows) {
        const std::string file = FileOf(row);
        if (!file.empty() &&
            !plat::FileExists(plat::ResolvePath((dataFolder + "/" + file).c_str()).c_str())) {
            // The message names the file below "Data/" whatever folder was passed in, together
            // with the line of the row that asks for it.
            missing.push_back("Data/" + file + " (" + row.kind + " " + row.name + ", art-names.txt line " +
                              std::to_string(row.line) + ") is missing");
        }
    }
    return missing;
}

// Ignores case and the kind of the row, so an "absent" row covers a literal too. A text ending in
// '_', '0' or '/' counts as the beginning of a name: "gui/bee_" is covered by "gui/bee_wing",
// while "gui/bee" needs a row of exactly that name.
bool ArtList::Covers(const std::string& text) const {
    const std::string lower = Lower(text);
    const bool stem = !lower.empty() && (lower.back() == '_' || lower.back() == '0' || lower.back() == '/');
    for (const Row& row : rows) {
        const std::string name = Lower(row.name);
        if (name == lower || (stem && name.size() > lower.size() && name.rfind(lower, 0) == 0)) {
            return true;
        }
    }
    return false;
}

// Walks the source once and returns each string literal with the line it starts on. Escapes stay
// as written, with their backslash, and neighbouring literals are not joined.
std::vector<std::pair<int, std::string>> ArtList::StringLiterals(const std::string& text) {
    std::vector<std::pair<int, std::string>> literals;
    int line = 1;
    size_t i = 0;
    const size_t n = text.size();
    bool lineStart = true;  // only blanks so far on this line
    while (i < n) {
        const char c = text[i];
        if (lineStart && c == '#') {
            // A preprocessor line: include paths are no names.
            while (i < n && text[i] != '\n') {
                ++i;
            }
            continue;
        }
        // Blanks keep the state and any other character ends it, so a # further along a line is
        // not taken for a directive.
        lineStart = c == '\n' || (lineStart && (c == ' ' || c == '\t'));
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n') {
                ++i;
            }
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            i += 2;
            while (i + 1 < n && !(text[i] == '*' && text[i + 1] == '/')) {
                line += text[i] == '\n';
                ++i;
            }
            // May step past the end when the comment is not closed, which simply ends the loop.
            i += 2;
        } else if (c == 'R' && i + 1 < n && text[i + 1] == '"' &&
                   (i == 0 ||
                    !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
            // A raw literal: R"delimiter( ... )delimiter".
            const size_t open = text.find('(', i + 2);
            if (open == std::string::npos) {
                break;
            }
            std::string close = ")";
            close.append(text, i + 2, open - i - 2);
            close += '"';
            const size_t end = text.find(close, open + 1);
            const size_t stop = end == std::string::npos ? n : end;
            literals.emplace_back(line, text.substr(open + 1, stop - open - 1));
            // Counted after the literal is stored, so a literal over several lines is reported
            // with its first line.
            line += int(std::count(text.begin() + long(i), text.begin() + long(stop), '\n'));
            i = end == std::string::npos ? n : end + close.size();
        } else if (c == '"' || c == '\'') {
            std::string literal;
            ++i;
            while (i < n && text[i] != c && text[i] != '\n') {
                // A backslash and the character after it are copied together, so an escaped quote
                // does not end the literal.
                if (text[i] == '\\' && i + 1 < n) {
                    literal += text[i++];
                }
                literal += text[i++];
            }
            ++i;
            // Character literals are walked in the same way, so a double quote inside one does not
            // open a string, but they are not reported.
            if (c == '"') {
                literals.emplace_back(line, literal);
            }
        } else {
            ++i;
        }
    }
    return literals;
}

std::vector<std::string> ArtList::UnlistedLiterals(const std::string& sourceFolder) const {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(sourceFolder, error)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) {
            files.push_back(entry.path().string());
        }
    }
    // The directory walk has no fixed order, so sorting makes the report the same on each run.
    std::sort(files.begin(), files.end());
    std::vector<std::string> unlisted;
    for (const std::string& path : files) {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const auto& [line, literal] : StringLiterals(text)) {
            // Literals that do not begin with an art folder are left out of the check, so ordinary
            // text is not reported.
            if (StartsWithArtFolder(literal) && !Covers(literal)) {
                unlisted.push_back(fs::relative(path, sourceFolder).generic_string() + ":" +
                                   std::to_string(line) + ": \"" + literal + "\" is not in art-names.txt");
            }
        }
    }
    return unlisted;
}

// Takes the first eight bytes of each .otx file as width and height, two 32-bit integers with the
// low byte first, so 00 01 00 00 reads as 256.
std::vector<std::string> ArtList::NonPowerOfTwoTextures(const std::string& texturesFolder) {
    std::vector<std::string> refused;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(texturesFolder, error)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".otx") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        uint8_t header[8] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        const int32_t width =
            int32_t(header[0] | header[1] << 8 | header[2] << 16 | uint32_t(header[3]) << 24);
        const int32_t height =
            int32_t(header[4] | header[5] << 8 | header[6] << 16 | uint32_t(header[7]) << 24);
        // A file shorter than eight bytes makes the read fail and is listed too, with whatever
        // size the bytes read so far give, the others being 0.
        if (!in || !PowerOfTwo(width) || !PowerOfTwo(height)) {
            refused.push_back(fs::relative(entry.path(), texturesFolder).generic_string() + " is " +
                              std::to_string(width) + " x " + std::to_string(height));
        }
    }
    std::sort(refused.begin(), refused.end());
    return refused;
}
