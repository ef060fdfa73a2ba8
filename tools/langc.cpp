// langc: compiles the language source into the game's language file.
//
//   langc SOURCE.txt OUT.oln
//
// The source has one text a line, "ID<TAB>text", with LF or CR LF line ends; blank lines and lines
// starting with '#' are skipped. In a text "\n" stands for a line feed and "\\" for a backslash;
// every other byte stands for itself ("##" stays "##", which the text widget draws as '#'). Ids are
// upper-case letters, digits and '_'. The output is each id and its text, each ended by a NUL
// byte, in source order, with nothing else between them.
//
// Anything else is refused with "SOURCE:LINE: reason" on stderr and exit 1, and the output is not
// written: a line without a tab, an empty or badly formed id, an id given twice, an empty text, an
// unknown escape, and any byte of a text outside 32-126 but the line feed.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

bool IsIdByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

struct Compiler {
    std::string sourceName;
    std::map<std::string, int> seen;  // id -> line of its first use
    std::string output;
    int errors = 0;

    void Fail(int line, const std::string& reason) {
        std::fprintf(stderr, "%s:%d: %s\n", sourceName.c_str(), line, reason.c_str());
        ++errors;
    }

    // The text with its escapes resolved into text; false after a refusal.
    bool Unescape(int line, const std::string& raw, std::string& text) {
        for (size_t i = 0; i < raw.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(raw[i]);
            if (c == '\\') {
                const char next = i + 1 < raw.size() ? raw[i + 1] : '\0';
                if (next == 'n') {
                    text += '\n';
                } else if (next == '\\') {
                    text += '\\';
                } else {
                    Fail(line, "unknown escape at column " + std::to_string(i + 1) +
                                   " (only \\n and \\\\ are escapes)");
                    return false;
                }
                ++i;
                continue;
            }
            if (c < 32 || c > 126) {
                char reason[96];
                std::snprintf(reason, sizeof(reason), "byte %u at column %zu is outside 32-126", unsigned(c),
                              i + 1);
                Fail(line, reason);
                return false;
            }
            text += char(c);
        }
        return true;
    }

    void Line(int line, std::string content) {
        if (!content.empty() && content.back() == '\r') {
            content.pop_back();
        }
        if (content.empty() || content[0] == '#') {
            return;
        }
        const size_t tab = content.find('\t');
        if (tab == std::string::npos) {
            Fail(line, "no tab between the id and its text");
            return;
        }
        const std::string id = content.substr(0, tab);
        if (id.empty()) {
            Fail(line, "empty id");
            return;
        }
        for (unsigned char c : id) {
            if (!IsIdByte(c)) {
                Fail(line, "id '" + id + "' holds a byte other than A-Z, 0-9 and '_'");
                return;
            }
        }
        const auto [first, added] = seen.emplace(id, line);
        if (!added) {
            Fail(line, "id '" + id + "' is already given on line " + std::to_string(first->second));
            return;
        }
        std::string text;
        if (!Unescape(line, content.substr(tab + 1), text)) {
            return;
        }
        if (text.empty()) {
            Fail(line, "empty text for '" + id + "'");
            return;
        }
        output += id;
        output += '\0';
        output += text;
        output += '\0';
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: langc SOURCE.txt OUT.oln\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Compiler compiler;
    compiler.sourceName = argv[1];
    int line = 1;
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) {
            end = source.size();
        }
        compiler.Line(line, source.substr(start, end - start));
        start = end + 1;
        ++line;
    }
    if (compiler.errors != 0) {
        return 1;
    }
    if (compiler.output.empty()) {
        std::fprintf(stderr, "%s: holds no texts\n", argv[1]);
        return 1;
    }
    // Written beside the target and renamed over it, so that a failed write leaves the old file.
    const std::filesystem::path target(argv[2]);
    std::error_code error;
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), error);
    }
    const std::filesystem::path temporary = target.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(compiler.output.data(), std::streamsize(compiler.output.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "%s: cannot be written\n", temporary.c_str());
            std::filesystem::remove(temporary, error);
            return 1;
        }
    }
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::fprintf(stderr, "%s: cannot be written (%s)\n", target.c_str(), error.message().c_str());
        std::filesystem::remove(temporary, error);
        return 1;
    }
    return 0;
}
