// cClipBuilder: key lines for every node at every frame.
#include "cClipBuilder.h"

#include <cstdio>
#include <stdexcept>

// A misspelt name fails here, not as a node that silently stays still. A second motion for the
// same node replaces the first.
void cClipBuilder::Move(const std::string& node, Motion motion) {
    if (model.Find(node) < 0) {
        throw std::runtime_error("clip " + clipName + " moves no node '" + node + "'");
    }
    motions[node] = std::move(motion);
}

std::string cClipBuilder::Text() const {
    std::string out;
    for (const auto& node : model.Nodes()) {
        out += (node.mesh ? "*MESH " : "*BONE ") + node.name + "\r\n";
        const auto motion = motions.find(node.name);
        // Both ends are written, so 15 frames give 16 keys, with phases from 0 to 1. A clip with
        // motions needs at least one frame, as the phase divides by the count.
        for (int frame = 0; frame <= frames; ++frame) {
            Pose pose;
            if (motion != motions.end()) {
                pose = motion->second(float(frame) / float(frames));
            }
            // The motion is added in the authoring axes, before the conversion to the file's.
            const Vec3 position = FileAxes(node.position + pose.move);
            const Vec3 angles = FileAngles(node.turn + pose.turn);
            for (int half = 0; half < 2; ++half) {
                const Vec3 v = half == 0 ? position : angles;
                out += half == 0 ? "*LOCALPOS " : "*LOCALROT ";
                out += std::to_string(frame);
                for (float value : {v.x, v.y, v.z}) {
                    out += ' ';
                    AppendNumber(out, value);
                }
                out += "\r\n";
            }
        }
    }
    return out;
}
