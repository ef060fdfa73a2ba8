// AnimationDump: the animation part of modeltool. The model side calls these hooks; the animation
// files are loaded and their tracks printed here.
#pragma once

#include <string>

class cAnimatedObject;

// Loads the animation named in the animation folder of the data root into the converted model, as
// the game would; false (logged) when it cannot.
bool ConvertAnimation(cAnimatedObject& object, const std::string& animationName);
// Called on the model finished as a load finishes it (scale 1, white). Appends each node's tracks
// and, given arguments beyond the model file (ANIMFILE [TIME]), the
// animation read from that file and the pose at that time; false when they cannot be read.
bool DumpAnimation(cAnimatedObject& object, int argc, char** argv, std::string& out);
