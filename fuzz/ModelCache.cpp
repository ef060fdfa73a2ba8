// Fuzz target: the model cache reader and the finish of the loaded model. Whatever the bytes, a cache
// that reads has every index below its mesh's vertex count and every influence in its deformer list,
// and writing it again gives a cache that reads back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ModelChecks.h"
#include "base/cArray.h"
#include "scene/cAnimatedObject.h"
#include "scene/cModelCache.h"
#include "scene/cModelText.h"
#include "scene/cSkin.h"

namespace {

void Check(cAnimatedObject& object) {
    for (int i = 0; i < object.GetNodeCount(); ++i) {
        cSkin* skin = cAnimatedObject::GetSkin(object.GetNode(i));
        if (!skin) {
            continue;
        }
        CheckGroupIndices(*skin);
        for (int v = 0; v < skin->GetSourceVertexCount(); ++v) {
            for (const cSkinSourceVertex::cInfluence& influence : skin->GetSourceVertex(v).influences) {
                if (influence.deformer < -1 || influence.deformer >= skin->GetDeformerCount()) {
                    std::abort();
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    cAnimatedObject object;
    if (cModelCache::Read(object, data, static_cast<int>(size), "fuzz")) {
        Check(object);
        cArray<uint8_t> first;
        cModelCache::Write(object, first);
        cAnimatedObject again;
        if (!cModelCache::Read(again, first.GetData(), first.GetCount(), "again")) {
            std::abort();
        }
        cArray<uint8_t> second;
        cModelCache::Write(again, second);
        if (first.GetCount() != second.GetCount() ||
            std::memcmp(first.GetData(), second.GetData(), static_cast<size_t>(first.GetCount())) != 0) {
            std::abort();
        }
        first.Free();
        second.Free();
    }
    cModelText::Finish(object, 2.0f, 0xFF00FF00u);
    return 0;
}
