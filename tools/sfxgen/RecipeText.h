// RecipeText: the line and word splitting of the recipe and score files: lines end in LF or CR LF,
// words are separated by blanks, "#" starts a comment.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

inline std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == '#') {
            break;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!word.empty()) {
                words.push_back(word);
                word.clear();
            }
            continue;
        }
        word += c;
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

// Calls read(words) for every line that has words; read answers a problem, or "" when the line is
// good. false with "line N: problem" in error at the first problem.
template <typename Read>
bool ReadLines(const std::string& text, Read read, std::string* error) {
    const std::vector<std::string> lines = SplitLines(text);
    for (size_t n = 0; n < lines.size(); n++) {
        const std::vector<std::string> words = SplitWords(lines[n]);
        if (words.empty()) {
            continue;
        }
        const std::string problem = read(words);
        if (!problem.empty()) {
            *error = "line " + std::to_string(n + 1) + ": " + problem;
            return false;
        }
    }
    return true;
}

// A whole word as a finite decimal number.
inline bool ReadNumber(const std::string& text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(*value);
}

// A stable seed from a name (FNV-1a).
inline uint32_t NameSeed(const std::string& name) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}
