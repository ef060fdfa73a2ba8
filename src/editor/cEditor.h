// cEditor: the game's end of the external level editor. It answers the editor's command lines,
// stands a marker on every entity of the world in edit mode, spawns the editor's grids and select
// ray, and sends the world tree, the creatable classes, the selection's properties and screenshots.
#pragma once

#include <unordered_map>

#include "base/cArray.h"
#include "base/cString.h"
#include "base/cVector.h"
#include "engine/cModule.h"
#include "gui/cEventHandler.h"

class cBody;
class cEditorObject;
class cGameWorld;
class cLayer;
class ceGrid;
class ceMouseRayCast;

class cEditor : public cModule, public cEventHandler {
public:
    enum Command {
        CMD_GETSCREEN = 0,
        CMD_EDITMODE = 1,
        CMD_FUNCTIONMODE = 2,
        CMD_SETENTITYPROPERTY = 3,
        CMD_SENDSELECTINFO = 4,
        CMD_SELECTENTITY = 5,
        CMD_SETCREATEPARAMS = 6,
        CMD_DISCONNECTSELECTED = 7,
        CMD_REBUILDFOLIAGE = 8,
    };
    enum Property {
        PROP_VIEW_ENTITIES = 0,
        PROP_VIEW_ENTITYNAMES = 1,
        PROP_VIEW_PHYSICS = 2,
        PROP_VIEW_MODELS = 3,
        PROP_VIEW_HELPERS = 4,
        PROP_VIEW_HELPEROBJECTS = 5,
        PROP_VIEW_WIREFRAME = 6,
        PROP_VIEW_TEXTURES = 7,
        PROP_VIEW_MATERIALS = 8,
        PROP_VIEW_PARTICLES = 9,
        PROP_VIEW_LIGHTING = 10,
        PROP_VIEW_POSTPROCESSING = 11,
        PROP_VIEW_SUBOBJECTS = 12,
        PROP_VIEW_NULLS = 13,
        PROP_VIEW_CONNECTIONS = 14,
        PROP_ENABLEKEYS = 15,
    };
    enum FunctionMode {
        FM_NONE = 0,
        FM_SELECT = 1,
        FM_CAMERA = 2,
        FM_MOVE = 3,
        FM_ROTATE = 4,
        FM_CREATE = 5,
        FM_CONNECT = 6,
    };
    static constexpr int LAYER_KEY = 192;

    cEditor();
    ~cEditor() override;  // removes every marker, leaves the renderer with its layer

    void SetWorld(cGameWorld* newWorld);
    void Refresh();
    cEditorObject* AddMarker(cBody* entity);
    bool HasMarker(const cBody* entity) const { return byTarget.count(entity) != 0; }
    void RemoveMarker(cEditorObject* marker);
    void RemoveAllMarkers();
    void SelectEntity(const cString& path);
    void SendTreeData();
    void SendEntityTypeList();
    void SendSelectInfo();
    void GetScreen();

    void ExecuteCommand(cCommand* command) override;
    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    void HandleEvent(cInterfaceObject* sender, int code, int ownerId, float x, float y, int value) override;
    void Update(float dt);

    cGameWorld* GetWorld() const { return world; }
    cLayer* GetLayer() const { return layer; }
    int GetFunctionMode() const { return functionMode; }
    int GetMarkerCount() const { return markers.GetCount(); }
    cEditorObject* GetMarker(int i) const { return i >= 0 && i < markers.GetCount() ? markers[i] : nullptr; }
    cEditorObject* FindMarker(const cBody* entity) const;
    int GetSelectionCount() const { return selection.GetCount(); }
    cEditorObject* GetSelected(int i) const {
        return i >= 0 && i < selection.GetCount() ? selection[i] : nullptr;
    }
    cEditorObject* GetPrimary() const { return primary; }
    // The selection becomes these markers, the first the primary (for the editor's own gestures).
    void Select(cEditorObject* marker, bool add);
    ceGrid* GetMainGrid() const { return mainGrid; }
    ceGrid* GetSupportGrid() const { return supportGrid; }
    ceMouseRayCast* GetSelectRay() const { return selectRay; }

    // Names the editor refuses for an entity: they would break saved worlds or marker paths.
    static bool IsAcceptableName(const cString& name);

private:
    void RegisterCommands();
    cString MarkerName(const cBody* entity) const;
    bool BelongsToWorld(const cBody* entity, bool subObjects) const;
    void AddMarkersBelow(cModule* module);
    void SetOn(cModule* target, cCommand* command, const cString& propertyName);
    void AppendBlock(cString& out, cModule* entity);
    void Unselect(cEditorObject* marker);
    void Send(const char* name, const cString& data);
    bool IsSelected(const cEditorObject* marker) const;  // in the selection or the primary
    bool IsSelectedInList(const cEditorObject* marker) const;
    bool IsListed(const cEditorObject* marker) const;
    cEditorObject* FindMarkerObject(const cBody* body) const;  // the marker that is this body
    void MoveSupportGrid(const cVector& to);
    void ButtonDown(int button);
    void ButtonUp(int button);
    void KeyDown(int key, float code);
    void Drag(const cVector& mouse);
    void MoveSelection(const cVector& delta);
    void TurnSelection(const cVector& direction);
    void SetEntityProperty(cCommand* command);
    static void BodyGoes(cBody* body);

    cLayer* layer;  // owned
    cGameWorld* world;
    cArray<cEditorObject*> markers;  // creation order; owned
    std::unordered_map<const cBody*, cEditorObject*> byTarget;
    int editMode;
    int functionMode;
    int buttonHeld[3];
    cVector pressPosition;
    bool shiftHeld;
    bool dragging;
    ceGrid* mainGrid;
    ceGrid* supportGrid;
    ceMouseRayCast* selectRay;
    cArray<cEditorObject*> selection;  // name order; not owned
    cEditorObject* primary;
    cEditorObject* pressed;
    cVector pressedPosition;
    cVector pressedDirection;
    cString createName;
    cString createClass;
    bool treeChanged;
    bool shown;
};
