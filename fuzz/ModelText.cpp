// Fuzz target: the text model reader and the finish of the loaded model. Whatever the bytes, every
// group index stays below its mesh's vertex count, no node sits below itself, and the vertices of all
// meshes together are no more than the bytes (each row takes at least one).
#include <cstdint>
#include <cstdlib>

#include "ModelChecks.h"
#include "scene/cAnimatedObject.h"
#include "scene/cModelText.h"
#include "scene/cSkin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    cAnimatedObject object;
    cModelText::Read(object, data, static_cast<int>(size));
    cModelText::Finish(object, 2.0f, 0xFF00FF00u);
    size_t vertices = 0;
    for (int i = 0; i < object.GetNodeCount(); ++i) {
        cBone* node = object.GetNode(i);
        if (node->HasDescendant(node)) {
            std::abort();
        }
        cSkin* skin = cAnimatedObject::GetSkin(node);
        if (!skin) {
            continue;
        }
        CheckGroupIndices(*skin);
        vertices += size_t(skin->GetVertexCount());
    }
    if (vertices > size) {
        std::abort();
    }
    return 0;
}
