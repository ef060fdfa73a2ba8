// AnimationDump: the animation hooks of modeltool. convert loads the animation as the game does;
// dump reads an animation file with the engine's readers into track 0 of the finished model,
// prints every track 0 and, given a time, plays track 0 that long and prints the posed model.
#include "AnimationDump.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ModelDump.h"
#include "WholeFile.h"
#include "engine/cConsole.h"
#include "scene/cAnimatedObject.h"
#include "scene/cAnimationCache.h"
#include "scene/cAnimationText.h"
#include "scene/cAnimationTrack.h"

namespace {

// Both entry points work on one fixed track of the object they are given. DumpAnimation reads the
// file and checks the time before an engine reader fills the track, and appends text only after
// the last check, so a failure leaves out untouched. Track then prints the object and its nodes
// alike, and a given time adds the posed model through DumpModel.
constexpr int TRACK = 0;

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test comes first because the subtraction would wrap for a text shorter than the
    // ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void Refuse(const std::string& text, const cAnimatedObject& object) {
    std::fprintf(stderr, "%s\n",
                 cConsole::FormatLine(LOG_REFUSED, cString(text.c_str()), object.GetName(), object.GetType())
                     .GetText());
}

void Floats(std::string& out, const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        out += ' ';
        DumpFloat(values[i], out);
    }
}

void Track(const char* owner, cBone& bone, std::string& out) {
    cAnimationTrack* track = bone.FindTrack(TRACK);
    if (!track) {
        // A bone without the track still gets a line, so the dump accounts for the object and
        // every node.
        out += std::string(owner) + " \"" + bone.GetName().GetText() + "\" no track\n";
        return;
    }
    out += std::string(owner) + " \"" + bone.GetName().GetText() + "\" keys " +
           std::to_string(track->GetKeyCount()) + " loop " + (track->IsLoop() ? "1" : "0") + "\n";
    for (int k = 0; k < track->GetKeyCount(); ++k) {
        const cAnimationKey& key = track->GetKey(k);
        out += "  " + std::to_string(k) + " t";
        Floats(out, &key.time, 1);
        out += " r";
        Floats(out, key.rotation, 3);
        out += " p";
        Floats(out, key.position, 3);
        out += '\n';
    }
}

}  // namespace

bool ConvertAnimation(cAnimatedObject& object, const std::string& animationName) {
    object.LoadAnimation(TRACK, true, 1.0f, cString(animationName.c_str()));
    // Converted when the text made way for its cache (or is kept beside it on purpose).
    const std::string base = "Data/Models/" + animationName;
    // Success is judged by the cache file on disk, found relative to the working folder, not by
    // anything LoadAnimation reports.
    return std::filesystem::exists(base + ".oan");
}

bool DumpAnimation(cAnimatedObject& object, int argc, char** argv, std::string& out) {
    if (argc < 1) {
        return true;
    }
    const std::string file = argv[0];
    const bool text = EndsWith(file, ".oant");
    const bool cache = EndsWith(file, ".oan");
    // The stem is only for the messages: "walk.oant" gives "walk", and a name without a dot stays
    // whole.
    const std::string stem = file.substr(0, file.rfind('.'));
    std::vector<uint8_t> bytes;
    std::string why;
    // The ending is tested before the file is opened. A wrong ending leaves why empty and so ends
    // in the "Cannot find" line below.
    if ((!text && !cache) || !ReadWholeFile(file, bytes, why)) {
        if (why == "not a file") {
            std::fprintf(stderr, "modeltool: %s: not a file\n", file.c_str());
        } else {
            Refuse("Cannot find animation '" + stem + "'.", object);
        }
        return false;
    }
    float time = 0.0f;
    if (argc > 1) {
        char* end = nullptr;
        time = std::strtof(argv[1], &end);
        // The whole argument must be a finite number: "1.5s", an empty argument, "nan" and "inf"
        // are refused, while a negative time passes.
        if (end == argv[1] || *end != '\0' || !std::isfinite(time)) {
            std::fprintf(stderr, "modeltool: '%s' is not a time in seconds\n", argv[1]);
            return false;
        }
    }
    if (text) {
        // Only the cache reader's result is tested; after the text reader the dump goes on with
        // whatever the track then holds.
        cAnimationText::Read(object, TRACK, true, bytes.data(), int(bytes.size()));
    } else if (!cAnimationCache::Read(object, TRACK, true, bytes.data(), int(bytes.size()))) {
        Refuse("Cannot read animation cache '" + stem + "'.", object);
        return false;
    }
    out += "animation track " + std::to_string(TRACK) + "\n";
    Track("object", object, out);
    for (int i = 0; i < object.GetNodeCount(); ++i) {
        Track(("node " + std::to_string(i)).c_str(), *object.GetNode(i), out);
    }
    // The argument count decides, not the value, so a time of 0 still prints a pose.
    if (argc > 1) {
        object.PlayAnimation(TRACK);
        object.Update(time, time);
        // This has to come after Update and before DumpModel, which prints the world matrices as
        // they stand.
        object.UpdateTransform(cMatrix(), true);
        out += "pose at";
        Floats(out, &time, 1);
        out += " s\n";
        DumpModel(object, out);
    }
    return true;
}
