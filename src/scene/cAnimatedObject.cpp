// cAnimatedObject: the node list, material and colour changes over the mesh nodes, and the transform
// pass that fixes bone nodes before mesh nodes.
#include "scene/cAnimatedObject.h"

#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "scene/cSkin.h"

cAnimatedObject::cAnimatedObject() {
    type = "ANIMATEDOBJECT";
    ClearSaveable();
}

cAnimatedObject::~cAnimatedObject() {
    ClearSaveable();
    DeleteUnattachedNodes();
    DeleteChildren();
    nodes.Free();
}

cSkin* cAnimatedObject::GetSkin(const cBone* node) {
    return node ? dynamic_cast<cSkin*>(node->GetModel(0)) : nullptr;
}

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
    for (int i = 0; i < nodes.GetCount(); ++i) {
        if (!nodes[i]->GetParent()) {
            roots.Add(nodes[i]);
        }
    }
    for (int i = 0; i < roots.GetCount(); ++i) {
        delete roots[i];
    }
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

void cAnimatedObject::SetMaterialByName(const cString& materialName) {
    cResourceManager* manager = gRenderer ? gRenderer->GetResourceManager() : nullptr;
    SetMaterial(manager ? manager->FindMaterial(materialName, true) : nullptr);
}

void cAnimatedObject::SetMaterialByGroupName(const cString& groupName, const cString& materialName) {
    ForEachSkin([&](cSkin& skin) {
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
    if (dead || busy) {
        return;
    }
    world.Multiply(local, parentWorld);
    // Bone nodes first: their bind matrices are current before any mesh node deforms against them.
    for (int i = 0; i < GetChildCount(); ++i) {
        cBone* child = ChildBone(i);
        if (child && child->GetModelCount() == 0) {
            child->SetBindMatrix(child->GetLocalMatrix());
            child->cBody::UpdateTransform(world, flagGroups);
            child->FixInverseBind();
        }
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        cBody* child = dynamic_cast<cBody*>(GetChild(i));
        if (child && child->GetModelCount() > 0) {
            child->UpdateTransform(world, flagGroups);
        }
    }
    if (visible) {
        for (int i = 0; i < models.GetCount(); ++i) {
            models[i]->UpdateTransform(world, flagGroups);
        }
    }
    FixInverseBind();
}
