// cAnimatedObject: the node list, material and colour changes over the mesh nodes, and the transform
// pass that fixes bone nodes before mesh nodes.
#include "scene/cAnimatedObject.h"

#include "engine/cConsole.h"
#include "engine/cFS_File.h"
#include "engine/cFileSystem.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "scene/cAnimationCache.h"
#include "scene/cAnimationText.h"
#include "scene/cAnimationTrack.h"
#include "scene/cCacheFile.h"
#include "scene/cModelCache.h"
#include "scene/cModelText.h"
#include "scene/cSkin.h"

cAnimatedObject::cAnimatedObject() {
    type = "ANIMATEDOBJECT";
    ClearSaveable();
}

// The node list is read before the tree is torn down, because it decides which nodes no child list
// holds. Once the children are deleted its pointers would dangle, so the list is emptied first and
// its storage freed last.
cAnimatedObject::~cAnimatedObject() {
    ClearSaveable();
    DeleteUnattachedNodes();
    DeleteChildren();
    nodes.Free();
}

void cAnimatedObject::LoadModel(float newScale, uint32_t tint, const cString& modelName) {
    // The object's name: the model name with its folders joined by dots.
    cString flat;
    // Both slash kinds become dots, so "props/crate" and "props\crate" both give the name
    // "props.crate". The files are still opened by the unflattened modelName.
    for (int i = 0; i < modelName.GetLength(); ++i) {
        flat += modelName[i] == '/' || modelName[i] == '\\' ? '.' : modelName[i];
    }
    name = flat;
    // The parent's child list is sorted by name: the object moves to its new place there (renamed
    // like any sibling when the name is taken).
    if (parent) {
        // Without this the list would stay ordered by the old name. An object without a parent is
        // in no such list and only takes the name.
        parent->GetChildren().Refile(this);
    }
    // Assumed to succeed; the branches below take it back when there is no file system, no model
    // file or an unreadable cache. A text that is cut short keeps it true, since its nodes are
    // loaded as far as they go.
    saveable = true;
    scale = newScale;
    nodes.SetCount(0);

    if (!gFileSystem) {
        Log("Cannot find model '" + modelName + "'.", LOG_REFUSED);
        saveable = false;
        // The finishing step runs on the failure paths too, so the object gets its scale and tint
        // even with no model loaded.
        cModelText::Finish(*this, scale, tint);
        return;
    }
    cFS_File* text = gFileSystem->Open(("Models/" + modelName + ".o3dt").GetText());
    if (text->Exists() && text->IsLoaded()) {
        const bool complete = cModelText::Read(*this, text->GetData(), text->GetSize());
        // Both paths are copied while the file is open, because Close ends the use of the handle.
        // The cache path uses the root the text came from, so the cache lands beside its source.
        const cString textPath = text->GetFullPath();
        const cString cachePath = text->GetRoot() + "/Models/" + modelName + ".o3d";
        gFileSystem->Close(text);
        if (complete) {
            // Conversion waits until the text is closed, since a successful one replaces that
            // file. It also runs before Finish, so the cache is written from the nodes as they
            // were read, ahead of the scaling and tinting.
            WriteModelCache(modelName, textPath, cachePath);
        } else {
            // A cache would keep the damage for good once the text is gone.
            Log("Model text '" + modelName + "' is cut short: loaded as far as it goes, not converted.",
                LOG_MISSING);
        }
    } else {
        // Open gives a handle even for a file that does not exist, so this one is closed before
        // the cache is tried.
        gFileSystem->Close(text);
        cFS_File* cache = gFileSystem->Open(("Models/" + modelName + ".o3d").GetText());
        if (cache->Exists() && cache->IsLoaded()) {
            if (!cModelCache::Read(*this, cache->GetData(), cache->GetSize(), modelName)) {
                saveable = false;
            }
        } else {
            Log("Cannot find model '" + modelName + "'.", LOG_REFUSED);
            saveable = false;
        }
        gFileSystem->Close(cache);
    }
    cModelText::Finish(*this, scale, tint);
}

// The whole cache is built in memory before any file is touched. Either failure is only logged:
// the model is already loaded, and the text stays as the source for the next load.
void cAnimatedObject::WriteModelCache(const cString& modelName, const cString& textPath,
                                      const cString& cachePath) {
    cArray<uint8_t> bytes;
    cModelCache::Write(*this, bytes);
    const cCacheFile::eResult result =
        cCacheFile::Replace(textPath, cachePath, bytes.GetData(), bytes.GetCount(), false);
    if (result == cCacheFile::READ_ONLY) {
        Log("Cannot write model cache '" + modelName + "'. Read-only: the text model stays.", LOG_MISSING);
    } else if (result == cCacheFile::FAILED) {
        Log("Cannot write model cache '" + modelName + "'. The text model stays.", LOG_ERROR);
    }
    bytes.Free();
}

// Works on the tracks just read, so it must run before their keys are rescaled. With keepText true
// the cache is written and the text is left beside it.
void cAnimatedObject::WriteAnimationCache(int n, const cString& animationName, const cString& textPath,
                                          const cString& cachePath, bool keepText) {
    cArray<uint8_t> bytes;
    cAnimationCache::Write(*this, n, bytes);
    const cCacheFile::eResult result =
        cCacheFile::Replace(textPath, cachePath, bytes.GetData(), bytes.GetCount(), keepText);
    if (result == cCacheFile::READ_ONLY) {
        Log("Cannot write animation cache '" + animationName + "'. Read-only: the text animation stays.",
            LOG_MISSING);
    } else if (result == cCacheFile::FAILED) {
        Log("Cannot write animation cache '" + animationName + "'. The text animation stays.", LOG_ERROR);
    }
    bytes.Free();
}

// Only the first model counts. A null node, a node without models or a first model of another type
// gives null, which is how ForEachSkin passes over bone nodes.
cSkin* cAnimatedObject::GetSkin(const cBone* node) {
    return node ? dynamic_cast<cSkin*>(node->GetModel(0)) : nullptr;
}

// A linear search in file order, so of two nodes with the same name the earlier one is found.
cBone* cAnimatedObject::FindNode(const cString& nodeName) const {
    for (int i = 0; i < nodes.GetCount(); ++i) {
        if (nodes[i]->GetName() == nodeName) {
            return nodes[i];
        }
    }
    return nullptr;
}

void cAnimatedObject::DeleteUnattachedNodes() {
    // Nodes without a parent head the subtrees that no child list holds; each is gathered before any
    // is deleted, since deleting one deletes the listed nodes below it too.
    cArray<cBone*> roots;
    // With A under this object, B without a parent and C under B, only B is gathered: deleting B
    // takes C with it, and A is left to the child list.
    for (int i = 0; i < nodes.GetCount(); ++i) {
        if (!nodes[i]->GetParent()) {
            roots.Add(nodes[i]);
        }
    }
    for (int i = 0; i < roots.GetCount(); ++i) {
        delete roots[i];
    }
    // The whole list is emptied, attached nodes included, although those are still alive in the
    // tree. FindNode and the skin methods no longer reach them, so this belongs to tearing the
    // model down.
    nodes.SetCount(0);
}

void cAnimatedObject::DeleteChildren() {
    // Goes first because it asks listed nodes for their parent, which would be a read of freed
    // memory once the base call has deleted the tree.
    DeleteUnattachedNodes();
    cBone::DeleteChildren();
    nodes.SetCount(0);
}

void cAnimatedObject::Clear() {
    ClearSaveable();
    DeleteUnattachedNodes();
    DeleteChildren();
    nodes.SetCount(0);
}

void cAnimatedObject::SetMaterial(cMaterial* material) {
    ForEachSkin([material](cSkin& skin) {
        for (int g = 0; g < skin.GetGroupCount(); ++g) {
            skin.SetMaterial(g, material);
        }
    });
}

// Without a renderer there is no manager, so null is passed on and every group is left undrawn.
void cAnimatedObject::SetMaterialByName(const cString& materialName) {
    cResourceManager* manager = gRenderer ? gRenderer->GetResourceManager() : nullptr;
    SetMaterial(manager ? manager->FindMaterial(materialName, true) : nullptr);
}

void cAnimatedObject::SetMaterialByGroupName(const cString& groupName, const cString& materialName) {
    ForEachSkin([&](cSkin& skin) {
        // A skin without a group of that name gives -1 and keeps its materials, so one call can
        // target a group that only some nodes have.
        const int g = skin.FindGroup(groupName);
        if (g != -1) {
            skin.SetMaterialByName(g, materialName);
        }
    });
}

void cAnimatedObject::FadeToColor(uint32_t color, float seconds) {
    ForEachSkin([color, seconds](cSkin& skin) { skin.FadeToColor(color, seconds); });
}

void cAnimatedObject::SetColor(uint32_t color) {
    ForEachSkin([color](cSkin& skin) { skin.SetColor(color); });
}

void cAnimatedObject::InvalidateSkins() {
    ForEachSkin([](cSkin& skin) { skin.RequestDeform(); });
}

void cAnimatedObject::SetSkinInterval(int n) {
    ForEachSkin([n](cSkin& skin) { skin.SetSkinInterval(n); });
}

void cAnimatedObject::UpdateTransform(const cMatrix& parentWorld, bool flagGroups) {
    // A dead or busy object keeps its old world matrix, and nothing below it is updated either.
    if (dead || busy) {
        return;
    }
    // Must come before both loops, which hand this matrix to the children as their parent.
    world.Multiply(local, parentWorld);
    // Bone nodes first: their bind matrices are current before any mesh node deforms against them.
    for (int i = 0; i < GetChildCount(); ++i) {
        cBone* child = ChildBone(i);
        if (child && child->GetModelCount() == 0) {
            // The three steps depend on their order: the bind matrix is taken from the current
            // local matrix, the world matrix is then refreshed, and the inverse is fixed from that
            // state. The qualified cBody call bypasses any override in the child's class.
            child->SetBindMatrix(child->GetLocalMatrix());
            child->cBody::UpdateTransform(world, flagGroups);
            child->FixInverseBind();
        }
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        // This loop takes any body that has models, not just bones, and calls its own override.
        cBody* child = cBody::FromModule(GetChild(i));
        if (child && child->GetModelCount() > 0) {
            child->UpdateTransform(world, flagGroups);
        }
    }
    // Hiding the object skips only its own models; the children above have been updated either
    // way.
    if (visible) {
        for (int i = 0; i < models.GetCount(); ++i) {
            models[i]->UpdateTransform(world, flagGroups);
        }
    }
    FixInverseBind();
}

void cAnimatedObject::LoadAnimation(int n, bool loop, float speed, const cString& animationName) {
    if (n < 0) {
        // No track would take the keys, and converting the text would lose them.
        char text[64];
        FormatText(text, "Refused animation number %d of '", n);
        Log(cString(text) + animationName + "'.", LOG_REFUSED);
        return;
    }
    const cString base = cString("Models/") + animationName;
    // The handle is null only without a file system. Then both lookups fail, the animation is
    // logged as not found, and the rescale loop still gives every node its track.
    cFS_File* text = gFileSystem ? gFileSystem->Open((base + ".oant").GetText()) : nullptr;
    if (text && text->Exists() && text->IsLoaded()) {
        bool complete = true;
        // True when a key went to a bone outside the node list, such as this object. The cache
        // stores listed nodes only, so those keys would be lost if the text were removed; the flag
        // is therefore passed on as keepText.
        const bool keysOutside =
            cAnimationText::Read(*this, n, loop, text->GetData(), text->GetSize(), &complete);
        const cString textPath = text->GetFullPath();
        const cString cachePath = text->GetRoot() + "/" + base + ".oan";
        gFileSystem->Close(text);
        if (!complete) {
            Log("Animation text '" + animationName +
                    "' is cut short: loaded as far as it goes, not converted.",
                LOG_MISSING);
        } else if (keysOutside) {
            Log("Keeping animation text '" + animationName + "': it keys the object itself.", LOG_MISSING);
        }
        if (complete) {
            WriteAnimationCache(n, animationName, textPath, cachePath, keysOutside);
        }
    } else {
        if (gFileSystem) {
            gFileSystem->Close(text);
        }
        cFS_File* cache = gFileSystem ? gFileSystem->Open((base + ".oan").GetText()) : nullptr;
        if (cache && cache->Exists() && cache->IsLoaded()) {
            if (!cAnimationCache::Read(*this, n, loop, cache->GetData(), cache->GetSize())) {
                Log("Cannot read animation cache '" + animationName + "'.", LOG_REFUSED);
            }
        } else {
            Log("Cannot find animation '" + animationName + "'.", LOG_REFUSED);
        }
        if (gFileSystem) {
            gFileSystem->Close(cache);
        }
    }
    // The comparison is also false for a NaN speed, so zero, negative and NaN speeds all fall back
    // to a divisor of 1.
    const bool divide = speed > 0.0f;
    if (!divide) {
        Log("Animation '" + animationName + "' keeps its key times: speed is not above 0.", LOG_MISSING);
    }
    // Runs after the cache is written, so the file keeps unscaled keys and any speed or scale can
    // be applied on a later load. With speed 2 and scale 0.5, a key at 3 seconds with x = 4 ends
    // at 1.5 seconds with x = 2.
    for (int i = 0; i < nodes.GetCount(); ++i) {
        nodes[i]->GetTrack(n)->RescaleKeys(divide ? speed : 1.0f, scale);
    }
}
