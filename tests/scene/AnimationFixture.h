// AnimationFixture: a small model built in memory by the text model reader (a root bone, an arm
// below it, a mesh below the object), in a fresh working folder with a file system and a captured
// console; helpers to write animation files, read the log with levels and compare tracks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ModelFiles.h"
#include "engine/InterpreterFixture.h"
#include "engine/cConsoleLine.h"
#include "scene/cAnimatedObject.h"
#include "scene/cAnimationTrack.h"
#include "scene/cModelText.h"

class AnimationFixture : public InterpreterFixture {
protected:
    void SetUp() override {
        InterpreterFixture::SetUp();
        object = MakeObject();
    }
    void TearDown() override {
        for (cAnimatedObject* o : objects) {
            delete o;
        }
        InterpreterFixture::TearDown();
    }

    // A new object holding the model: nodes Root, Arm (below Root) and Skin, in that list order.
    cAnimatedObject* MakeObject() {
        static const std::string model = JoinLines({
            "*ROOT Root",
            "*PARENT Scene_Root",
            "*NEUTRALPOS 0 0 5",
            "*BONE Arm",
            "*PARENT Root",
            "*MESH Skin",
            "*PARENT Scene_Root",
            "*VERTICES 1",
            "0 0 0",
        });
        cAnimatedObject* o = NEW cAnimatedObject();
        o->SetName("Object");
        cModelText::Read(*o, reinterpret_cast<const uint8_t*>(model.data()), static_cast<int>(model.size()));
        objects.push_back(o);
        return o;
    }

    // Every line logged since the last clear, as {level, text}.
    std::vector<std::pair<int, std::string>> LogLines() const {
        std::vector<std::pair<int, std::string>> lines;
        ForEachLogLine(log.GetConsole(), [&lines](const cConsoleLine& line) {
            lines.emplace_back(line.level, line.text.GetText());
        });
        return lines;
    }
    // How many lines at that level contain the text.
    int CountLogged(int level, const std::string& part) const {
        int found = 0;
        for (const auto& [lineLevel, text] : LogLines()) {
            found += lineLevel == level && text.find(part) != std::string::npos;
        }
        return found;
    }

    // The keys of track n of a bone as a flat list of floats (time, rotation, position per key).
    static std::vector<float> Keys(cBone* bone, int n) {
        std::vector<float> values;
        cAnimationTrack* track = bone->FindTrack(n);
        for (int k = 0; track && k < track->GetKeyCount(); ++k) {
            const cAnimationKey& key = track->GetKey(k);
            values.push_back(key.time);
            values.insert(values.end(), key.rotation, key.rotation + 3);
            values.insert(values.end(), key.position, key.position + 3);
        }
        return values;
    }

    cAnimatedObject* object = nullptr;
    std::vector<cAnimatedObject*> objects;  // every object made, deleted at the end
};
