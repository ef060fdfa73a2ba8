// cSkinShape: a skin drawn as a flat polygon of its source vertices' x and y, triangulated by the
// simple ear rule that suits convex outlines.
#pragma once

#include "base/cArray.h"
#include "scene/cSkin.h"

class cSkinShape : public cSkin {
public:
    cSkinShape() = default;
    ~cSkinShape() override { work.Free(); }

    void Build() override;

private:
    cArray<int> work;  // vertex numbers not yet cut off
};
