// AnimationDump: the animation part of modeltool: converting an animation as the game loads it, and
// the canonical text of an animation file read into the model with the engine's readers.
#pragma once

#include <string>

class cAnimatedObject;

// Loads the animation (Models/<name> below the data folder) into the converted model as animation
// 0, as the game would; false when no cache stands afterwards.
bool ConvertAnimation(cAnimatedObject& object, const std::string& animationName);
// Called on the model finished as a load finishes it (scale 1, white). With arguments beyond the
// model file (ANIMFILE [TIME]) it reads the .oant or .oan file into track 0 (loop on), appends
// track 0 of the object and of every node (keys to 9 significant digits) and, with TIME, plays
// track 0, advances it by TIME, runs the transform pass and appends the posed model. Nothing is
// written or deleted. False, with the log line on stderr, when the file cannot be read.
bool DumpAnimation(cAnimatedObject& object, int argc, char** argv, std::string& out);
