// cBody: the scene node of everything that is placed or drawn. A module whose children are bodies,
// with a local and a world matrix, the models drawn at its world matrix, named connections to other
// bodies and the life flags that the layers and the game world read every frame.
#pragma once

#include <atomic>

#include <cstdint>

#include "base/cArray.h"
#include "base/cMatrix.h"
#include "base/cString.h"
#include "base/cVector.h"
#include "engine/cModule.h"
#include "render/cBodyList.h"

class cModel;

class cBody : public cModule {
public:
    enum Command { CMD_CONNECTTO = 0, CMD_DISCONNECTFROM = 1 };
    enum PropertyId {
        PROP_POSITION = 1,
        PROP_DIRECTION = 2,
        PROP_MATERIAL0 = 3,  // .. PROP_MATERIAL0 + MATERIAL_PROPERTIES - 1
        PROP_FIRST_DERIVED = 23,
    };
    static constexpr int MATERIAL_PROPERTIES = 20;
    static constexpr uint32_t KIND = 1u << 0;  // cModule::HasKind

    // The module as a body, or null; the walks' cheap dynamic_cast.
    static cBody* FromModule(cModule* module) {
        return module && module->HasKind(KIND) ? static_cast<cBody*>(module) : nullptr;
    }
    static const cBody* FromModule(const cModule* module) {
        return module && module->HasKind(KIND) ? static_cast<const cBody*>(module) : nullptr;
    }

    cBody();
    // Drops every connection, deletes the children and the models. The parent's child list is left
    // alone: whoever deletes a body that has a parent takes it out first.
    ~cBody() override;

    virtual void Init() {}
    virtual void SetPosition(const cVector& position);
    virtual void SetPosition(float x, float y, float z);
    virtual void Update(float dt, float modelDt);
    virtual void UpdateTransform(const cMatrix& parentWorld, bool flagGroups);
    virtual void Kill();
    virtual cBody* Spawn(const cString& spawnName);
    // A look-at orientation along direction with up (0, 0, -1); the translation stays.
    virtual void SetDirection(const cVector& direction);

    void ExecuteCommand(cCommand* command) override;
    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    // The ConnectTo lines, then the module's own lines; nothing when the body is not saveable.
    void WriteScript(cString& out, const cString& indent, bool withChildren) override;

    // Models (owned)
    void AddModel(cModel* model);
    void RemoveModel(cModel* model);  // every entry of it; not deleted
    void DeleteModels();
    cModel* GetModel(int i) const { return i >= 0 && i < models.GetCount() ? models[i] : nullptr; }
    int GetModelCount() const { return models.GetCount(); }

    // Deletes the whole subtree below this body, children first, then this body's models.
    virtual void DeleteChildren();

    // Connections: directed, kept on both sides, each body at most once per list.
    void ConnectTo(cBody* other, bool both);
    void DisconnectFrom(cBody* other, bool both);
    void DisconnectOutgoing();
    void DisconnectIncoming();
    void ConnectOneWay(cBody* other) { ConnectTo(other, false); }
    void DisconnectOneWay(cBody* other) { DisconnectFrom(other, false); }
    int GetConnectionCount() const { return outgoing.GetCount(); }
    cBody* GetConnection(int i) const { return i >= 0 && i < outgoing.GetCount() ? outgoing[i] : nullptr; }
    int GetIncomingCount() const { return incoming.GetCount(); }
    cBody* GetIncoming(int i) const { return i >= 0 && i < incoming.GetCount() ? incoming[i] : nullptr; }

    // Placement
    cVector GetPosition() const { return local.GetTranslation(); }
    cVector GetWorldPosition() const { return world.GetTranslation(); }
    cVector GetDirection() const { return local.GetRow(1); }
    cVector GetWorldDirection() const { return world.GetRow(1); }
    const cMatrix& GetLocalMatrix() const { return local; }
    const cMatrix& GetWorldMatrix() const { return world; }
    void SetLocalMatrix(const cMatrix& matrix) { local = matrix; }

    // Flags
    void SetVisible(bool value) { visible = value; }
    void SetBusy(bool value) { busy = value; }
    void SetSolidInWireframe(bool value) { solidInWireframe = value; }
    bool IsVisible() const { return visible; }
    bool IsBusy() const { return busy; }
    bool IsDead() const { return dead; }
    bool IsRemovable() const { return removable; }
    bool IsSolidInWireframe() const { return solidInWireframe; }
    bool IsActive() const { return visible && !busy; }

    // The next visible, not busy child from the module's child cursor; null at the end, or when this
    // body is hidden or busy.
    cBody* NextActiveChild(bool restart);
    // "Material0".. properties for the index groups of the body's only model.
    void RegisterMaterialProperties();
    // The two connection commands for the module's current type, unless that type has commands.
    void RegisterCommands();

    // Creation order of the body, process-wide; orders bodies of equal names in the bookkeeping lists.
    uint64_t GetSerial() const { return serial; }
    // The body's slot in its owner's table of handles, plus one (0: none); the owner keeps it.
    uint32_t GetHandleSlot() const { return handleSlot; }
    void SetHandleSlot(uint32_t value) { handleSlot = value; }

    // Told of every body as its destructor starts, while its children still live: the layer above
    // that keeps pointers to bodies it does not own installs one. Null by default.
    using DestroyHook = void (*)(cBody* body);
    static void SetDestroyHook(DestroyHook hook) { destroyHook = hook; }

protected:
    cArray<cModel*> models;  // drawn at this body; owned
    cMatrix local;           // placement relative to the parent body
    cMatrix world;           // local x the parent's world, written by UpdateTransform
    bool visible;
    bool dead;
    bool removable;          // dead and updated with a positive time since: the owner deletes it
    std::atomic<bool> busy;  // suspended: neither updated, transformed nor drawn, nor its subtree; an
                             // entity's load on the job thread may end it
    cBodyList outgoing;      // bodies this body is connected to; not owned
    cBodyList incoming;      // bodies connected to this body; not owned
    bool solidInWireframe;

private:
    static inline DestroyHook destroyHook = nullptr;

    cModel* MaterialModel(const cProperty* property) const;  // null unless ids 3-22 with a model

    uint64_t serial;
    uint32_t handleSlot = 0;
};
