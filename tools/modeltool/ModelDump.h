// ModelDump: the canonical text of a loaded model, the form in which the text load and the cache
// load of one model are compared. Nodes in node-list order with their place in the tree, names,
// matrices, groups, textures, indices, vertices, weights and deformers; floats to 9 significant
// digits, so the text tells every distinct float apart.
#pragma once

#include <string>

class cAnimatedObject;

// Appends the dump of the object and its nodes to out.
void DumpModel(cAnimatedObject& object, std::string& out);
// Appends the text of one float to out ("%.9g").
void DumpFloat(float value, std::string& out);
