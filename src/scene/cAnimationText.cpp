// cAnimationText: selecting nodes by name and setting key halves from the key lines.
#include "scene/cAnimationText.h"

#include <cmath>

#include "base/cString.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "scene/cAnimatedObject.h"
#include "scene/cAnimationTrack.h"
#include "scene/cTextLineReader.h"

namespace {

// Key lines only: data rows never matter.
struct cKeyLines {
    bool WantsData() const { return false; }
};

// Compares pointers, not names, so a bone that shares its name with a listed node does not count
// as listed.
bool InNodeList(const cAnimatedObject& object, const cBone* bone) {
    for (int i = 0; i < object.GetNodeCount(); ++i) {
        if (object.GetNode(i) == bone) {
            return true;
        }
    }
    return false;
}

}  // namespace

// A node line selects a bone, and the key lines after it go to that bone until the next node line.
bool cAnimationText::Read(cAnimatedObject& object, int n, bool loop, const uint8_t* data, int size,
                          bool* complete) {
    constexpr int KEY_VALUES = 4;  // frame x y z
    bool outsideList = false;
    bool allValues = true;
    cBone* selected = nullptr;
    bool selectedListed = false;
    cTextLineReader reader(data, size);
    cCommand command;
    while (reader.Next(command, cKeyLines())) {
        const cString& keyword = command.GetCommandName();
        if (cTextLineReader::IsNodeKeyword(keyword)) {
            // Null when the name is unknown or belongs to something other than a bone; the key
            // lines that follow are then skipped instead of going to the previous bone.
            selected = dynamic_cast<cBone*>(object.FindInTree(cTextLineReader::Text(command, 0)));
            selectedListed = selected && InNodeList(object, selected);
            continue;
        }
        const bool position = keyword == "*LOCALPOS";
        if (!position && keyword != "*LOCALROT") {
            continue;
        }
        // Tested before the selection, so a short key line under an unknown node also marks the
        // text as incomplete, which keeps the caller from converting it.
        if (command.GetArgumentCount() < KEY_VALUES) {
            allValues = false;
        }
        if (!selected) {
            continue;
        }
        cAnimationTrack* track = selected->GetTrack(n);
        if (!track) {
            continue;
        }
        // A frame past the float range would give a key time that no cache may hold.
        const float time = cTextLineReader::Value(command, 0) / FRAMES_PER_SECOND;
        if (!std::isfinite(time)) {
            object.Log("Refused key time '" + cTextLineReader::Text(command, 0) + "' of '" +
                           selected->GetName() + "'.",
                       LOG_REFUSED);
            continue;
        }
        const float x = cTextLineReader::Value(command, 1);
        const float y = cTextLineReader::Value(command, 2);
        const float z = cTextLineReader::Value(command, 3);
        // The x axis is mirrored. Position (1, 2, 3) becomes (-1, 2, 3), and rotation keeps its x
        // angle while y and z change sign: (90, 90, 0) degrees becomes about (1.571, -1.571, 0)
        // radians. Changing one branch without the other would break the pose.
        if (position) {
            track->SetPositionKey(time, cVector(-x, y, z));
            track->SetLoop(loop);
        } else {
            const float k = cTextLineReader::DEGREES_TO_RADIANS;
            track->SetRotationKey(time, cVector(x * k, -y * k, -z * k));
        }
        // Reached only when a key was stored, so merely naming an unlisted bone, or giving it a
        // refused time, does not set the flag.
        outsideList = outsideList || !selectedListed;
    }
    if (complete) {
        *complete = allValues && cTextLineReader::EndsAtLineEnd(data, size);
    }
    return outsideList;
}
