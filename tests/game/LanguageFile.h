// LanguageFile: a language file's bytes from a test's table of text ids and their texts.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Text ids and their texts, as the language file pairs them.
using LanguageTexts = std::vector<std::pair<const char*, const char*>>;

// Each id, then its text, each ended by a zero byte.
inline std::string LanguageBytes(const LanguageTexts& texts) {
    std::string bytes;
    for (const auto& [id, text] : texts) {
        bytes += std::string(id) + '\0' + text + '\0';
    }
    return bytes;
}
