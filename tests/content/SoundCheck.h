// SoundCheck: what the content tests check of the game's sounds: the list of names, the sound
// names the sources hold, and each file in the build's Data/Audio as the engine will read it.
#pragma once

#include <string>
#include <vector>

namespace SoundCheck {

struct Entry {
    std::string name;    // "sfx/..." or "music/..."
    std::string family;  // effect, long, loop, music or none
};

// The list file: "<name> <family>" a line, "#" comments. false with the line in error.
bool ReadNames(const std::string& path, std::vector<Entry>* out, std::string* error);

// Every string literal in the .cpp and .h files below folder that begins "sfx/" or "music/" and
// holds more than that prefix (a bare prefix is only ever joined to a name), as "file: literal".
struct Literal {
    std::string file;
    std::string text;
};
std::vector<Literal> SoundLiterals(const std::string& folder);

// The problems of one listed sound in audio (the Data/Audio folder), each naming its file: missing,
// undecodable, wrong channels or rate, length outside its family's range, too short for the music
// buffer, peak or level off, an effect that starts late or stops without a fade, a loop whose seam
// is heard.
std::vector<std::string> Check(const std::string& audio, const Entry& entry);

}  // namespace SoundCheck
