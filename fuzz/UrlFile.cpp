// Fuzz target: the ".url" reader. Whatever the file holds, an address it lets through starts with
// http:// or https:// and carries no control character.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/UrlFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string contents(reinterpret_cast<const char*>(data), size);
    std::string url = plat::ParseUrlFile(contents);
    if (!plat::IsOpenableUrl(url)) {
        return 0;
    }
    std::string scheme = url.substr(0, 8);
    for (char& c : scheme) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (scheme.rfind("http://", 0) != 0 && scheme != "https://") {
        std::abort();
    }
    for (char c : url) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            std::abort();
        }
    }
    return 0;
}
