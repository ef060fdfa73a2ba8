// cEditor: the link's commands, properties and messages, and the upkeep of the marker set.
#include "editor/cEditor.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "base/MathUtil.h"
#include "editor/cEditorObject.h"
#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cInterpreter.h"
#include "engine/cProperty.h"
#include "entities/ceCamera.h"
#include "entities/ceGrid.h"
#include "entities/ceMouseRayCast.h"
#include "game/cGame.h"
#include "game/cGameInterface.h"
#include "game/cGameWorld.h"
#include "platform/GfxDevice.h"
#include "platform/Keyboard.h"
#include "render/cLayer.h"
#include "render/cRenderer.h"
#include "render/cResourceManager.h"
#include "scene/cContact.h"
#include "scene/cPhysicsWorld.h"

namespace {

// The one live editor: the body destructor hook reaches it.
cEditor* gLiveEditor = nullptr;
// Markers live on the main thread; bodies that go on the job thread (a world load, after every
// marker went) are none of theirs.
std::thread::id gEditorThread;

// The position in this table is the property's id: the constructor registers entry i under id i
// with the default at the same place in PROPERTY_DEFAULTS. Moving or inserting a name therefore
// changes ids and needs the same change in the other table and in the loop bound of 12.
const char* const PROPERTY_NAMES[] = {
    "View_Entities",  "View_EntityNames",   "View_Physics",   "View_Models",
    "View_Helpers",   "View_HelperObjects", "View_Wireframe", "View_Textures",
    "View_Materials", "View_Particles",     "View_Lighting",  "View_PostProcessing",
};
// Read in step with PROPERTY_NAMES: the zeros at positions 2, 5 and 6 start View_Physics,
// View_HelperObjects and View_Wireframe switched off.
const float PROPERTY_DEFAULTS[] = {1, 1, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1};

// Byte order of the marker names. Select inserts by it and SetEntityProperty sorts by it again
// after a rename; both have to use the same order, since the insertion relies on a list that is
// already sorted.
bool NameLess(const cEditorObject* a, const cEditorObject* b) {
    return std::strcmp(a->GetName().GetText(), b->GetName().GetText()) < 0;
}

}  // namespace

// The marker layer is created hidden and stays the editor's property even when it is handed to the
// renderer; Update makes it visible and uses it without a null test, so it must exist with or
// without a renderer.
cEditor::cEditor()
    : layer(nullptr), world(nullptr), editMode(0), functionMode(FM_NONE), buttonHeld{0, 0, 0},
      shiftHeld(false), dragging(false), mainGrid(nullptr), supportGrid(nullptr), selectRay(nullptr),
      primary(nullptr), pressed(nullptr), createName("Unnamed"), createClass("WAYPOINT"), treeChanged(false),
      shown(false) {
    type = "EDITOR";
    SetName(cString("Editor"));
    layer = NEW cLayer();
    // The key is set before the layer is added, because SortLayers orders the layers by it.
    layer->SetKey(LAYER_KEY);
    layer->SetVisible(false);
    if (gRenderer) {
        gRenderer->AddLayer(layer);
        gRenderer->SortLayers();
    }
    RegisterCommands();
    for (int i = 0; i < 12; ++i) {
        RegisterProperty(PROPERTY_NAMES[i], i, PROPERTY_DEFAULTS[i], 0);
    }
    RegisterProperty("EnableKeys", PROP_ENABLEKEYS, 1.0f, 0);
    RegisterProperty("View_SubObjects", PROP_VIEW_SUBOBJECTS, 0.0f, 0);
    RegisterProperty("View_Nulls", PROP_VIEW_NULLS, 1.0f, 0);
    RegisterProperty("View_Connections", PROP_VIEW_CONNECTIONS, 1.0f, 0);
    // From here on destroyed bodies are reported to BodyGoes. The thread id is taken at the same
    // time, so the editor has to be constructed on the thread that will own its markers.
    gLiveEditor = this;
    gEditorThread = std::this_thread::get_id();
    cBody::SetDestroyHook(&cEditor::BodyGoes);
}

// Markers, grids and ray go first, while the world pointer is still in use, so the world must be
// alive or already replaced through SetWorld. The hook is only cleared by the editor that holds
// it: if a second editor was constructed meanwhile, destroying the first leaves the second one's
// hook in place. The layer leaves the renderer before it is deleted, so that the renderer keeps no
// dangling pointer.
cEditor::~cEditor() {
    RemoveAllMarkers();
    if (gLiveEditor == this) {
        gLiveEditor = nullptr;
        cBody::SetDestroyHook(nullptr);
    }
    if (gRenderer) {
        gRenderer->RemoveLayer(layer);
    }
    delete layer;
}

void cEditor::RegisterCommands() {
    // Commands are registered once per module type, so constructing another editor does not add
    // them a second time.
    if (!gInterpreter || gInterpreter->HasModuleCommands(type)) {
        return;
    }
    gInterpreter->AddCommand(this, CMD_GETSCREEN, "GetScreen");
    gInterpreter->AddCommand(this, CMD_EDITMODE, "EditMode 1");
    gInterpreter->AddCommand(this, CMD_FUNCTIONMODE, "FunctionMode 0");
    gInterpreter->AddCommand(this, CMD_SETENTITYPROPERTY, "SetEntityProperty 0");
    // A second name with the same id; ExecuteCommand treats both alike.
    gInterpreter->AddCommand(this, CMD_SETENTITYPROPERTY, "sep 0");
    gInterpreter->AddCommand(this, CMD_SENDSELECTINFO, "SendSelectInfo");
    gInterpreter->AddCommand(this, CMD_SELECTENTITY, "SelectEntity null");
    gInterpreter->AddCommand(this, CMD_SETCREATEPARAMS, "SetCreateParams WAYPOINT Unnamed");
    gInterpreter->AddCommand(this, CMD_DISCONNECTSELECTED, "DisconnectSelected");
    gInterpreter->AddCommand(this, CMD_REBUILDFOLIAGE, "RebuildFoliage");
    // The position becomes the value of the constant, and functionMode is compared with the FM_
    // values, so the order here has to match theirs: fm_move gives 3, fm_connect gives 6.
    const char* const modes[] = {"fm_none",   "fm_select", "fm_camera", "fm_move",
                                 "fm_rotate", "fm_create", "fm_connect"};
    for (int i = 0; i < 7; ++i) {
        gInterpreter->AddConstant(this, i, modes[i]);
    }
}

// ---- Markers -----------------------------------------------------------------------------------

void cEditor::BodyGoes(cBody* body) {
    // The thread test comes before byTarget is touched, so that a body destroyed on another thread
    // does not read the map while the main thread may be changing it.
    if (!gLiveEditor || std::this_thread::get_id() != gEditorThread || gLiveEditor->byTarget.empty()) {
        return;
    }
    auto found = gLiveEditor->byTarget.find(body);
    if (found == gLiveEditor->byTarget.end()) {
        return;
    }
    gLiveEditor->treeChanged = true;
    // The marker is passed by value out of the map entry, which matters because RemoveMarker
    // erases that very entry. Dropping the marker now keeps every remaining target pointer valid
    // for Refresh, Update and Drag.
    gLiveEditor->RemoveMarker(found->second);
}

// The name is the entity's path below the world, joined with '|', behind a three-character prefix.
// SendTreeData cuts those three characters off and SelectEntity puts the prefix back on, so all
// three have to change together.
cString cEditor::MarkerName(const cBody* entity) const {
    return cString("EO_") + entity->GetPath(world, cString("|"));
}

cEditorObject* cEditor::FindMarker(const cBody* entity) const {
    auto found = byTarget.find(entity);
    return found == byTarget.end() ? nullptr : found->second;
}

// Tells Refresh whether a marker may stay. Without sub-objects only a direct child of the world
// passes; with them each step up must also find the child again under its name, so an entity that
// its parent no longer lists is rejected. The entity is dereferenced, so it must still be alive.
bool cEditor::BelongsToWorld(const cBody* entity, bool subObjects) const {
    if (!world || !entity) {
        return false;
    }
    if (!subObjects) {
        return entity->GetParent() == world && world->FindChild(entity->GetName()) == entity;
    }
    // Up the parent chain rather than down the whole tree: the same answer in the depth's time.
    // Sibling names are unique, so each step is a look-up by name.
    const cModule* at = entity;
    while (at && at != world) {
        const cModule* up = at->GetParent();
        if (!up || up->FindChild(at->GetName()) != at) {
            return false;
        }
        at = up;
    }
    return at == world;
}

// Returns null for an entity that is refused and also for one that already has a marker. Refresh
// depends on this: it offers every body each time, and only the new ones get a marker.
cEditorObject* cEditor::AddMarker(cBody* entity) {
    if (!entity || !world || entity == selectRay || HasMarker(entity) ||
        entity->GetType() == "PARTICLEHOLDER" || entity->GetType() == "CAMERA") {
        return nullptr;
    }
    cEditorObject* marker = NEW cEditorObject(entity);
    // Named before it is listed, because SelectEntity finds markers by name and the selection is
    // ordered by name.
    marker->SetName(MarkerName(entity));
    marker->Init();
    if (cLayer* worldLayer = world->GetLayer()) {
        worldLayer->AddBody(marker);
        worldLayer->AddBody(&marker->GetLabel());
    }
    markers.Add(marker);
    // The list and the map must hold the same markers: the list serves drawing and searching, the
    // map leads from an entity to its marker when the entity is destroyed. RemoveMarker undoes
    // both.
    byTarget[entity] = marker;
    // Filed where its entity stands, not all at the origin's cell.
    marker->SetPosition(entity->GetWorldPosition());
    if (cPhysicsWorld* physics = world->GetPhysicsWorld()) {
        physics->AddEntity(marker);
    }
    treeChanged = true;
    return marker;
}

// Makes the editor's selection state forget a marker without deleting it. Clearing primary and
// pressed as well as the list is what lets RemoveMarker delete the marker afterwards with no
// pointer to it left behind. The loop runs downwards because Remove shifts the later entries.
void cEditor::Unselect(cEditorObject* marker) {
    for (int i = selection.GetCount() - 1; i >= 0; --i) {
        if (selection[i] == marker) {
            selection.Remove(i);
        }
    }
    if (primary == marker) {
        primary = nullptr;
    }
    if (pressed == marker) {
        pressed = nullptr;
    }
}

void cEditor::RemoveMarker(cEditorObject* marker) {
    if (!marker) {
        return;
    }
    // A world that is not initialised is not asked for its layer or physics world; the marker
    // still leaves the editor's own records below.
    if (world && world->IsInitialised()) {
        if (cLayer* worldLayer = world->GetLayer()) {
            worldLayer->RemoveBody(marker);
            worldLayer->RemoveBody(&marker->GetLabel());
        }
        if (cPhysicsWorld* physics = world->GetPhysicsWorld()) {
            physics->RemoveEntity(marker);
        }
    }
    for (int i = markers.GetCount() - 1; i >= 0; --i) {
        if (markers[i] == marker) {
            markers.Remove(i);
        }
    }
    auto found = byTarget.find(marker->GetTarget());
    // The entry is erased only if it leads to this marker, so an entity's entry for another marker
    // would survive.
    if (found != byTarget.end() && found->second == marker) {
        byTarget.erase(found);
    }
    Unselect(marker);
    // Deletion comes last, once layer, physics world, list, map and selection have let go of the
    // marker.
    delete marker;
}

// The loop ends because each RemoveMarker takes the marker out of the list. The grids and the ray
// belong to the world and are deleted through it, so this must run while world still points to the
// world that spawned them; with no world their pointers are simply dropped.
void cEditor::RemoveAllMarkers() {
    while (markers.GetCount() > 0) {
        RemoveMarker(markers[markers.GetCount() - 1]);
    }
    ceGrid* support = supportGrid;
    ceGrid* main = mainGrid;
    ceMouseRayCast* ray = selectRay;
    // The members are cleared before the first deletion, so no member points at an entity that is
    // being destroyed.
    supportGrid = nullptr;
    mainGrid = nullptr;
    selectRay = nullptr;
    if (world) {
        if (support) {
            world->DeleteEntity(support);
        }
        if (main) {
            world->DeleteEntity(main);
        }
        if (ray) {
            world->DeleteEntity(ray);
        }
    }
}

// Visits the whole tree, parents before children. The recursion also passes through children that
// are not bodies and through entities AddMarker refuses, so what lies below them still gets its
// markers.
void cEditor::AddMarkersBelow(cModule* module) {
    for (int i = 0; i < module->GetChildCount(); ++i) {
        cModule* child = module->GetChild(i);
        if (cBody* body = dynamic_cast<cBody*>(child)) {
            AddMarker(body);
        }
        AddMarkersBelow(child);
    }
}

// ---- Refresh -----------------------------------------------------------------------------------

void cEditor::SetWorld(cGameWorld* newWorld) {
    // On a change of world everything is removed while world is still the old one, because the
    // markers are unregistered and the grids and ray deleted through it. The old world must
    // therefore be alive at this call.
    if (newWorld != world) {
        RemoveAllMarkers();
    }
    world = newWorld;
    Refresh();
}

// Brings the marker set in step with the world. With no world or edit mode 0 it takes everything
// away and sends an empty tree. Otherwise it makes sure that the grids and the ray exist, drops
// markers whose entities no longer qualify, adds the missing ones and sends the tree once if
// anything changed. Update calls it whenever the world reports changed entities, so that report is
// cleared again at the end: the editor's own spawns would otherwise cause another refresh.
void cEditor::Refresh() {
    if (world) {
        world->ClearEntitiesChanged();
    }
    treeChanged = false;
    // Only 0 takes the markers away, while Update hands input to the editor only at exactly 1.
    // With edit mode 2, for example, markers exist but the world receives the events.
    if (!world || editMode == 0) {
        if (mainGrid) {
            mainGrid->SetVisible(false);
        }
        if (supportGrid) {
            supportGrid->SetVisible(false);
        }
        RemoveAllMarkers();
        if (world) {
            world->ClearEntitiesChanged();  // the grids and the ray went through the world
        }
        SendTreeData();
        treeChanged = false;
        return;
    }
    if (world->IsInitialised()) {
        // The look-up by name notices a grid that the world has since deleted or replaced. The
        // stored pointer is only compared here, not followed. If the spawn fails or yields another
        // type, the cast gives null, which the code using the grid tests for.
        if (!mainGrid || world->FindEntity("MainGrid") != mainGrid) {
            mainGrid = dynamic_cast<ceGrid*>(world->SpawnEntity(cString("MainGrid"), cString("GRID")));
            treeChanged = true;
        }
        if (!supportGrid || world->FindEntity("SupportGrid") != supportGrid) {
            supportGrid = dynamic_cast<ceGrid*>(world->SpawnEntity(cString("SupportGrid"), cString("GRID")));
            // Set up again at each spawn. ButtonDown and Drag use the ray's contact with this grid
            // to turn the mouse position into a point in the world.
            if (supportGrid) {
                supportGrid->SetProperty("Spacing", 0, 1.0f);
                supportGrid->SetProperty("Size", 0, 50.0f);
                supportGrid->SetStringProperty("Color", "FF202050");
                supportGrid->SetStringProperty("ColorHighlight", "FF404060");
            }
            treeChanged = true;
        }
        if (!selectRay || world->FindEntity("SelectRayCast") != selectRay) {
            selectRay = dynamic_cast<ceMouseRayCast*>(
                world->SpawnEntity(cString("SelectRayCast"), cString("MOUSERAYCAST")));
            if (selectRay) {
                selectRay->SetViewLayer(world->GetLayer());
                selectRay->AddCollisionGroup("EOs");
                selectRay->AddCollisionGroup("Helpers");
                selectRay->AddPickGroup("EOs");
            }
            treeChanged = true;
        }
        if (mainGrid) {
            mainGrid->SetVisible(true);
        }
        if (supportGrid) {
            supportGrid->SetVisible(true);
        }
        const bool subObjects = GetProperty("View_SubObjects") != 0.0f;
        // RemoveMarker shortens the list during the loop. Going downwards keeps the entries still
        // to be visited in place, and the index is checked against the count again before each
        // access.
        for (int i = markers.GetCount() - 1; i >= 0; --i) {
            if (i < markers.GetCount() && !BelongsToWorld(markers[i]->GetTarget(), subObjects)) {
                RemoveMarker(markers[i]);
                treeChanged = true;
            }
        }
        if (subObjects) {
            AddMarkersBelow(world);
        } else {
            for (int i = 0; i < world->GetChildCount(); ++i) {
                if (cBody* body = dynamic_cast<cBody*>(world->GetChild(i))) {
                    AddMarker(body);
                }
            }
        }
        world->ClearEntitiesChanged();
    }
    if (treeChanged) {
        SendTreeData();
    }
    treeChanged = false;
}

// ---- Selection ---------------------------------------------------------------------------------

void cEditor::Select(cEditorObject* marker, bool add) {
    // The selection is kept in name order without duplicates, and primary is the marker chosen
    // last. A null marker with add false clears both; with add true it changes nothing.
    if (!add) {
        selection.SetCount(0);
        primary = nullptr;
    }
    if (!marker) {
        return;
    }
    // A marker that is already selected only becomes primary; adding it again would move and edit
    // its entity twice.
    for (int i = 0; i < selection.GetCount(); ++i) {
        if (selection[i] == marker) {
            primary = marker;
            return;
        }
    }
    int at = 0;
    while (at < selection.GetCount() && NameLess(selection[at], marker)) {
        ++at;
    }
    // The first Add merely makes the array one longer. With A and C selected, adding B gives at =
    // 1; the list becomes A, C, B, the shift makes it A, C, C, and the last assignment makes it A,
    // B, C.
    selection.Add(marker);
    for (int i = selection.GetCount() - 1; i > at; --i) {
        selection[i] = selection[i - 1];
    }
    selection[at] = marker;
    primary = marker;
}

// The path is written as SendTreeData sends it, with '|' between the names. A path that matches no
// marker clears the selection, and the message that follows then describes the world.
void cEditor::SelectEntity(const cString& path) {
    const cString wanted = cString("EO_") + path;
    cEditorObject* found = nullptr;
    for (int i = 0; i < markers.GetCount() && !found; ++i) {
        if (markers[i]->GetName() == wanted) {
            found = markers[i];
        }
    }
    Select(found, false);
    SendSelectInfo();
}

// ---- Messages ----------------------------------------------------------------------------------

void cEditor::Send(const char* name, const cString& data) {
    if (gEngine) {
        gEngine->SendToEditor(cString(name), data.GetText(), data.GetLength());
    }
}

// One line per marker: its path without the prefix, so "EO_Room|Lamp" is sent as "Room|Lamp".
// Without markers the message is empty.
void cEditor::SendTreeData() {
    cString data;
    for (int i = 0; i < markers.GetCount(); ++i) {
        const cString& name = markers[i]->GetName();
        // The length test keeps GetText() + 3 from pointing past the end of a name shorter than
        // the prefix.
        data += name.GetLength() > 3 ? name.GetText() + 3 : "";
        data += "\r\n";
    }
    Send("treedata", data);
}

void cEditor::SendEntityTypeList() {
    if (!world) {
        return;
    }
    cString data;
    cNamedList<cBody>& prototypes = world->GetPrototypes();
    for (int i = 0; i < prototypes.GetCount(); ++i) {
        const cString& name = prototypes[i]->GetName();
        // Left out are the types Refresh spawns for the editor itself, GRID and MOUSERAYCAST, and
        // the two for which AddMarker refuses a marker.
        if (name == "PARTICLEHOLDER" || name == "MOUSERAYCAST" || name == "GRID" || name == "CAMERA") {
            continue;
        }
        data += name.GetText();
        data += "\r\n";
    }
    Send("entitytypelist", data);
}

// A block is the path, the type and then the properties, the first two on a line each. The path is
// joined with '/' here, unlike the '|' of marker names, and the world is given by its own name
// because paths are formed relative to it.
void cEditor::AppendBlock(cString& out, cModule* entity) {
    out += entity == world ? world->GetName().GetText() : entity->GetPath(world, cString("/")).GetText();
    out += "\r\n";
    out += entity->GetType().GetText();
    out += "\r\n";
    entity->WriteProperties(out);
}

// The primary's block comes first and each further selected entity follows behind a "***" line.
// With no primary the world is described, which is also what SetEntityProperty then changes, so
// the properties sent and the object edited are the same.
void cEditor::SendSelectInfo() {
    if (gResourceManager) {
        gResourceManager->SendMaterialList();
    }
    if (!world) {
        return;
    }
    cString data;
    cBody* target = primary ? primary->GetTarget() : nullptr;
    if (!target) {
        AppendBlock(data, world);
    } else {
        AppendBlock(data, target);
        for (int i = 0; i < selection.GetCount(); ++i) {
            cBody* other = selection[i]->GetTarget();
            if (!other || other == target) {
                continue;
            }
            data += "***\r\n";
            AppendBlock(data, other);
        }
    }
    Send("entityproperties", data);
}

void cEditor::GetScreen() {
    const cGame* game = dynamic_cast<const cGame*>(gEngine);
    if ((game && game->GetCurrentState() == cGame::STATE_LOADING) || !gRenderer) {
        return;
    }
    plat::GfxDevice* device = gRenderer->GetDevice();
    std::vector<uint8_t> rgba;
    uint32_t width = 0;
    uint32_t height = 0;
    // The read-back must deliver at least width * height * 4 bytes, 1,920,000 for 800 x 600,
    // because exactly that many are sent below. The cast makes the product size_t from the start,
    // so it does not wrap in 32 bits.
    if (!device || !device->ReadBackBuffer(rgba, width, height) ||
        rgba.size() < static_cast<size_t>(width) * height * 4) {
        return;
    }
    // The editor takes the pixels as B, G, R, A, rows top first.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        std::swap(rgba[i], rgba[i + 2]);
    }
    char name[64];
    // The size travels in the message name, such as "image 800 600"; the data holds nothing but
    // pixels.
    std::snprintf(name, sizeof(name), "image %u %u", static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    if (gEngine) {
        gEngine->SendToEditor(cString(name), rgba.data(),
                              static_cast<int>(static_cast<size_t>(width) * height * 4));
    }
}

// ---- Commands and properties -------------------------------------------------------------------

bool cEditor::IsAcceptableName(const cString& name) {
    // '|' and '/' separate the names in the paths of MarkerName and AppendBlock, and line breaks
    // end the lines of the tree and property messages, so a name holding one of them could not be
    // told apart there.
    if (name.GetLength() == 0) {
        return false;
    }
    for (const char* c = name.GetText(); *c; ++c) {
        if (*c == '"' || *c == '\'' || *c == '\r' || *c == '\n' || *c == '|' || *c == '/') {
            return false;
        }
    }
    return true;
}

// Argument 0 is the property name, so the values start at argument 1 and argument i sets component
// i - 1: "2 5" after the name sets component 0 to 2 and component 1 to 5. A string property takes
// argument 1 alone and becomes empty without it; a number property without values stays as it is.
// A module lacking the property is left alone.
void cEditor::SetOn(cModule* target, cCommand* command, const cString& propertyName) {
    cProperty* property = target->FindProperty(propertyName);
    if (!property) {
        return;
    }
    if (property->IsString()) {
        target->SetStringProperty(
            propertyName, command->GetArgumentCount() > 1 ? command->GetArgument(1)->GetText() : cString());
        return;
    }
    for (int i = 1; i < command->GetArgumentCount(); ++i) {
        target->SetProperty(propertyName, i - 1, command->GetArgument(i)->GetFloat());
    }
}

// Applies the command to the primary's entity, or to the world when there is none, and then to
// each other selected entity that has the property. A new name is checked before the first change,
// so a refused one leaves the whole selection untouched.
void cEditor::SetEntityProperty(cCommand* command) {
    if (command->GetArgumentCount() < 1) {
        return;
    }
    const cString propertyName = command->GetArgument(0)->GetText();
    cBody* target = primary ? primary->GetTarget() : nullptr;
    cModule* module = target ? static_cast<cModule*>(target) : static_cast<cModule*>(world);
    if (!module) {
        return;
    }
    const bool naming = propertyName == "Name";
    if (naming) {
        const cString wanted =
            command->GetArgumentCount() > 1 ? command->GetArgument(1)->GetText() : cString();
        if (!IsAcceptableName(wanted)) {
            Log("Cannot rename to '" + wanted +
                    "'. Names may not be empty or hold quotes, line breaks, '|' or '/'.",
                LOG_MISSING);
            return;
        }
    }
    SetOn(module, command, propertyName);
    if (target) {
        if (naming) {
            // The marker's name is rebuilt from the entity after the change, not from the
            // argument, so it follows the name the entity really ended up with.
            primary->SetName(MarkerName(target));
        }
        for (int i = 0; i < selection.GetCount(); ++i) {
            cEditorObject* marker = selection[i];
            cBody* other = marker->GetTarget();
            if (!other || other == target || !other->FindProperty(propertyName)) {
                continue;
            }
            SetOn(other, command, propertyName);
            if (naming && other->FindProperty(propertyName)->IsString()) {
                marker->SetName(MarkerName(other));
            }
        }
        // Renames move markers in name order.
        if (naming) {
            std::vector<cEditorObject*> sorted;
            for (int i = 0; i < selection.GetCount(); ++i) {
                sorted.push_back(selection[i]);
            }
            std::stable_sort(sorted.begin(), sorted.end(), NameLess);
            for (int i = 0; i < selection.GetCount(); ++i) {
                selection[i] = sorted[static_cast<size_t>(i)];
            }
        }
    }
    // Only a rename is answered with fresh information; other changes are not reported back.
    if (naming) {
        SendSelectInfo();
    }
}

void cEditor::ExecuteCommand(cCommand* command) {
    // Gives null when the command has no argument, so each case can choose its own default:
    // EditMode then means 1, FunctionMode 0 and SelectEntity "null".
    const auto first = [command]() {
        return command->GetArgumentCount() > 0 ? command->GetArgument(0) : nullptr;
    };
    switch (command->GetId()) {
        case CMD_GETSCREEN:
            GetScreen();
            return;
        case CMD_EDITMODE:
            editMode = first() ? TruncateToInt(first()->GetFloat()) : 1;
            Refresh();
            return;
        case CMD_FUNCTIONMODE:
            functionMode = first() ? TruncateToInt(first()->GetFloat()) : 0;
            if (functionMode == FM_CREATE && world) {
                SendEntityTypeList();
            }
            Refresh();
            return;
        case CMD_SETENTITYPROPERTY:
            SetEntityProperty(command);
            return;
        case CMD_SENDSELECTINFO:
            SendSelectInfo();
            return;
        case CMD_SELECTENTITY:
            SelectEntity(first() ? first()->GetText() : cString("null"));
            return;
        case CMD_SETCREATEPARAMS:
            // The arguments are stored independently; one that is missing leaves its earlier value
            // in force for the next entity created.
            if (command->GetArgumentCount() > 0) {
                createClass = command->GetArgument(0)->GetText();
            }
            if (command->GetArgumentCount() > 1) {
                createName = command->GetArgument(1)->GetText();
            }
            return;
        case CMD_DISCONNECTSELECTED:
            for (int i = 0; i < selection.GetCount(); ++i) {
                if (cBody* target = selection[i]->GetTarget()) {
                    target->DisconnectOutgoing();
                }
            }
            return;
        case CMD_REBUILDFOLIAGE:
            if (world) {
                world->RebuildFoliage();
            }
            return;
        default:
            cModule::ExecuteCommand(command);
    }
}

// The ids in this range are taken out of the base class's handling, because the editor reads the
// values itself when it needs them. The test relies on the ids from PROP_VIEW_ENTITIES to
// PROP_ENABLEKEYS being consecutive.
void cEditor::UpdateProperty(cProperty* property) {
    if (property->GetId() >= PROP_VIEW_ENTITIES && property->GetId() <= PROP_ENABLEKEYS) {
        return;
    }
    cModule::UpdateProperty(property);
}

// Two properties act at once: wireframe is passed to the renderer, on only at exactly 1, and a
// change of sub-objects rebuilds the marker set. Their cases are matched before the range test in
// the default branch, which would otherwise swallow an id inside the range.
void cEditor::CommitProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_VIEW_WIREFRAME:
            if (gRenderer) {
                gRenderer->SetWireframe(property->GetValue(0) == 1.0f);
            }
            return;
        case PROP_VIEW_SUBOBJECTS:
            Refresh();
            return;
        default:
            if (property->GetId() >= PROP_VIEW_ENTITIES && property->GetId() <= PROP_ENABLEKEYS) {
                return;
            }
            cModule::CommitProperty(property);
    }
}

// ---- Frame -------------------------------------------------------------------------------------

namespace {

constexpr float DRAG_START = 10.0f;  // interface units from the press

// The inverse of a body's turn: its local matrix without the translation, inverted.
cMatrix InverseTurn(const cMatrix& local) {
    cMatrix turn = local;
    // A vector times a matrix also gets the translation row added, so without this each camera
    // step would be shifted by the camera's own offset.
    turn.SetTranslation(cVector());
    cMatrix inverse;
    inverse.Invert(turn);
    return inverse;
}

}  // namespace

// Counts the primary as selected even if it is not in the list. IsSelectedInList looks at the list
// alone, for callers that must know whether the marker still has to be added to it.
bool cEditor::IsSelected(const cEditorObject* marker) const {
    if (marker && marker == primary) {
        return true;
    }
    for (int i = 0; i < selection.GetCount(); ++i) {
        if (selection[i] == marker) {
            return true;
        }
    }
    return false;
}

void cEditor::MoveSupportGrid(const cVector& to) {
    if (supportGrid) {
        supportGrid->SetPosition(to);
    }
}

// Update routes the interface's events here while the edit mode is 1. The meaning of x depends on
// the code: a mouse coordinate for 0, a button number for 3 and 4, a direction for 10 and a key's
// scan code for 11 and 12. The handlers below use world without a test and rely on the check made
// here.
void cEditor::HandleEvent(cInterfaceObject* sender, int code, int ownerId, float x, float y, int value) {
    (void)sender;
    (void)value;
    if (!world || ownerId != 0) {
        return;
    }
    switch (code) {
        case 0:
            world->SetMousePosition(cVector(x, y, 0.0f));
            return;
        case 3:
            ButtonDown(TruncateToInt(x));
            return;
        case 4:
            ButtonUp(TruncateToInt(x));
            return;
        case 10:
            if (ceCamera* camera = world->GetCamera();
                camera && functionMode != FM_NONE && functionMode != FM_SELECT) {
                // Each event moves the camera 10 units along the z axis with its turn undone. Only
                // the sign of x counts: a positive value adds the step, zero or a negative one
                // subtracts it.
                const cVector step = cVector(0.0f, 0.0f, 10.0f) * InverseTurn(camera->GetLocalMatrix());
                camera->SetPosition(x > 0.0f ? camera->GetPosition() + step : camera->GetPosition() - step);
            }
            return;
        case 11:
            KeyDown(TruncateToInt(x), x);
            return;
        case 12:
            if (TruncateToInt(x) == plat::SCAN_LSHIFT || TruncateToInt(x) == plat::SCAN_RSHIFT) {
                shiftHeld = false;
            }
            return;
        default:
            return;
    }
}

// Begins a gesture: the mouse position, the marker under the mouse and its entity's direction are
// recorded as the fixed references Drag measures from. In create mode, button 0 on a spot without
// a marker spawns an entity where the ray meets the support grid.
void cEditor::ButtonDown(int b) {
    if (b >= 0 && b < 3) {
        buttonHeld[b] = 1;
    }
    pressPosition = world->GetMousePosition();
    pressed = nullptr;
    dragging = false;
    if (selectRay) {
        pressed = FindMarkerObject(selectRay->GetPicked());
    }
    if (pressed) {
        // Connects the earlier primary to the marker just pressed. This has to happen before the
        // selection is cleared below, because clearing it also resets primary.
        if (functionMode == FM_CONNECT && b == 2 && primary && primary != pressed && primary->GetTarget() &&
            pressed->GetTarget()) {
            primary->GetTarget()->ConnectTo(pressed->GetTarget(), false);
        }
        // Pressing an already selected marker keeps the group, so that it can be dragged as a
        // whole. An unselected one is added later, by ButtonUp for a click or by Drag once the
        // movement starts.
        if (!IsSelected(pressed) && !shiftHeld) {
            Select(nullptr, false);
        }
        pressedPosition = pressed->GetPosition();
        pressedDirection = pressed->GetTarget() ? pressed->GetTarget()->GetDirection() : cVector();
    }
    if (functionMode != FM_CREATE || b != 0 || pressed || !selectRay || !supportGrid) {
        return;
    }
    const cContact* contact = selectRay->FindContact(supportGrid);
    if (!contact) {
        return;
    }
    const cVector at = contact->point;
    cBody* entity = world->SpawnEntity(createName, createClass);
    if (!entity) {
        return;
    }
    entity->SetPosition(at);
    // The marker is made at once instead of at the next Refresh, so the new entity can be selected
    // by the same press. It is null for types AddMarker refuses, which leaves nothing pressed and
    // no primary.
    cEditorObject* marker = AddMarker(entity);
    pressed = marker;
    if (!shiftHeld) {
        Select(nullptr, false);
    }
    if (marker) {
        Select(marker, true);
    }
    primary = marker;
    entity->UpdateTransform(cMatrix(), true);
    world->ClearEntitiesChanged();  // the marker is there already
    treeChanged = false;
    SendTreeData();
    SendSelectInfo();
    MoveSupportGrid(entity->GetPosition());
}

void cEditor::ButtonUp(int b) {
    if (b >= 0 && b < 3) {
        buttonHeld[b] = 0;
    }
    if (functionMode == FM_NONE) {
        return;
    }
    // Counts as a click only if no drag began and the mouse is still over the marker that was
    // pressed. Without shift the marker becomes the only one selected; with shift, buttons 0 and 1
    // toggle it and button 2 does nothing here.
    if (selectRay && !dragging && (b == 0 || b == 1 || !shiftHeld) && pressed &&
        FindMarkerObject(selectRay->GetPicked()) == pressed) {
        if (!shiftHeld) {
            Select(nullptr, false);
        }
        if (IsSelected(pressed)) {
            Unselect(pressed);
            // The last remaining marker in name order takes over as primary; with none left it is
            // null, and the message below describes the world.
            primary = selection.GetCount() > 0 ? selection[selection.GetCount() - 1] : nullptr;
            // Unselect also forgot the pressed marker; the gesture keeps it.
        } else {
            Select(pressed, true);
        }
        if (primary) {
            MoveSupportGrid(primary->GetPosition());
        }
    }
    // Sent after a drag as well, when positions or directions have changed without any other
    // message.
    SendSelectInfo();
    dragging = false;
}

void cEditor::KeyDown(int key, float code) {
    // With keys disabled a shift press is ignored too, while its release is still handled in
    // HandleEvent.
    if (GetProperty("EnableKeys") == 0.0f) {
        return;
    }
    char line[64];
    std::snprintf(line, sizeof(line), "%.2f", static_cast<double>(code));
    LogMessage(cString(line), 0, cString(), cString());
    if (key == plat::SCAN_LSHIFT || key == plat::SCAN_RSHIFT) {
        shiftHeld = true;
    } else if (key == plat::SCAN_BACKSPACE) {
        Select(nullptr, false);
        SendSelectInfo();
    } else if (key == plat::SCAN_DELETE) {
        // Works on a copy, because RemoveMarker takes entries out of the selection during the
        // loop.
        std::vector<cEditorObject*> chosen;
        for (int i = 0; i < selection.GetCount(); ++i) {
            chosen.push_back(selection[i]);
        }
        if (primary && !IsSelectedInList(primary)) {
            chosen.push_back(primary);
        }
        // Deleting one entity can destroy others, whose markers then go through BodyGoes. Pointers
        // in the copy may therefore be dead, and IsListed must be asked before one is followed.
        for (cEditorObject* marker : chosen) {
            // A marker that went with an entity deleted before it is no longer listed.
            if (!IsListed(marker)) {
                continue;
            }
            cBody* entity = marker->GetTarget();
            // Only direct children of the world: the world unlinks no deeper entity.
            if (!entity || !BelongsToWorld(entity, false) || entity->FindGroup("Helpers") ||
                entity->GetType() == "CAMERA") {
                continue;
            }
            // The marker goes first, so the map holds no entry for the entity when its destruction
            // is reported to BodyGoes.
            RemoveMarker(marker);
            world->DeleteEntity(entity);
        }
        Select(nullptr, false);
        world->ClearEntitiesChanged();
        SendTreeData();
    }
}

bool cEditor::IsSelectedInList(const cEditorObject* marker) const {
    for (int i = 0; i < selection.GetCount(); ++i) {
        if (selection[i] == marker) {
            return true;
        }
    }
    return false;
}

// Compares addresses only and does not follow the pointer, so it may be asked about a marker that
// has already been deleted.
bool cEditor::IsListed(const cEditorObject* marker) const {
    for (int i = 0; i < markers.GetCount(); ++i) {
        if (markers[i] == marker) {
            return true;
        }
    }
    return false;
}

// Here the body is the marker itself, as picked by the ray, whereas FindMarker leads from an
// entity to its marker. Any other picked body gives null.
cEditorObject* cEditor::FindMarkerObject(const cBody* body) const {
    if (!body) {
        return nullptr;
    }
    for (int i = 0; i < markers.GetCount(); ++i) {
        if (markers[i] == body) {
            return markers[i];
        }
    }
    return nullptr;
}

// Runs the editor's frame. The refresh comes first so that the loop sees the current entities; the
// ray then gets the mouse position, each marker its visibility and highlight, and at the end held
// buttons move the camera or the selection.
void cEditor::Update(float dt) {
    if (world) {
        const bool editing = editMode == 1;
        world->SetEditorMode(editing);
        if (cGameInterface* widget = world->GetGameInterface()) {
            widget->SetEventHandler(editing ? static_cast<cEventHandler*>(this)
                                            : static_cast<cEventHandler*>(world));
        }
        if (world->HasEntitiesChanged()) {
            Refresh();
        }
    }
    layer->SetVisible(true);
    if (selectRay && world) {
        selectRay->SetMouse(world->GetMousePosition());
    }
    const bool viewEntities = GetProperty("View_Entities") != 0.0f;
    const bool viewNames = GetProperty("View_EntityNames") != 0.0f;
    const bool viewHelpers = GetProperty("View_Helpers") != 0.0f;
    const bool viewHelperObjects = GetProperty("View_HelperObjects") != 0.0f;
    const bool viewNulls = GetProperty("View_Nulls") != 0.0f;
    cEditorObject* hovered = selectRay ? FindMarkerObject(selectRay->GetPicked()) : nullptr;
    for (int i = 0; i < markers.GetCount(); ++i) {
        cEditorObject* marker = markers[i];
        cBody* target = marker->GetTarget();
        const bool helper = target && target->FindGroup("Helpers");
        const bool null = target && !helper && target->FindGroup("Nulls");
        if (helper) {
            target->SetVisible(viewHelpers);
        }
        // A helper's marker depends on View_HelperObjects, while View_Helpers above governs the
        // helper entity itself. With the defaults of 1 and 0, a helper is visible but has no
        // visible marker.
        bool shown = viewEntities && !(helper && !viewHelperObjects) && !(null && !viewNulls);
        marker->SetVisible(shown);
        marker->GetLabel().SetVisible(shown && viewNames);
        // A hidden marker gives up its collision as well, so that visibility and collision do not
        // drift apart.
        marker->SetCollides(shown);
        marker->Update(dt, dt);
        marker->UpdateTransform(cMatrix(), true);
        if (selectRay) {
            const bool selected = IsSelected(marker);
            const bool under = marker == hovered;
            marker->SetHighlight(
                selected
                    ? (under ? cEditorObject::HIGHLIGHT_SELECTED_HOVER : cEditorObject::HIGHLIGHT_SELECTED)
                    : (under ? cEditorObject::HIGHLIGHT_HOVER : cEditorObject::HIGHLIGHT_NORMAL));
        }
        marker->GetLabel().Update(dt, dt);
        marker->GetLabel().UpdateTransform(cMatrix(), true);
    }
    if (!world || !world->IsInitialised()) {
        return;
    }
    const cVector mouse = world->GetMousePosition();
    // Measured from the press and not from the last frame, so a held button keeps the camera
    // moving, faster the farther the mouse is away. At 100 units and dt = 0.02 the step is 100 *
    // 0.02 * 0.2 = 0.4 units a frame.
    const cVector d = mouse - pressPosition;
    ceCamera* camera = world->GetCamera();
    if (editMode == 1 && functionMode != FM_NONE && functionMode != FM_SELECT && camera) {
        const cMatrix inverse = InverseTurn(camera->GetLocalMatrix());
        // Buttons 0 and 1 move the camera only when the press hit no marker; otherwise the same
        // buttons belong to Drag. Button 2 turns the camera either way.
        if (buttonHeld[0] && !pressed) {
            camera->SetPosition(camera->GetPosition() + cVector(d.x, -d.y, d.z) * inverse * (dt * 0.2f));
        } else if (buttonHeld[1] && !pressed) {
            camera->SetPosition(camera->GetPosition() + cVector(d.x, 0.0f, -d.y) * inverse * (dt * 0.2f));
        } else if (buttonHeld[2]) {
            const cVector anchor = camera->GetAngles();
            // Vertical travel changes the x angle and horizontal travel the y angle, starting from
            // the current angles each frame: 100 units at dt = 0.02 give 0.004.
            camera->SetAnchor(cVector(anchor.x - d.y * dt * 0.002f, anchor.y - d.x * dt * 0.002f, anchor.z));
        }
    }
    // Relies on the modes from FM_MOVE to FM_CONNECT being consecutive. Create and connect move
    // nothing in Drag, but a drag still begins there, which selects the pressed marker and keeps
    // ButtonUp from treating the gesture as a click.
    if (editMode == 1 && functionMode >= FM_MOVE && functionMode <= FM_CONNECT) {
        Drag(mouse);
    }
    if (world->GetLayer()) {
        layer->GetView().SetTranslation(world->GetLayer()->GetView().GetTranslation());
    }
}

// Everything selected shifts by the same amount, so the distances within the group are kept.
// TurnSelection, in contrast, gives all entities one common direction.
void cEditor::MoveSelection(const cVector& delta) {
    for (int i = 0; i < selection.GetCount(); ++i) {
        if (cBody* entity = selection[i]->GetTarget()) {
            entity->SetPosition(entity->GetPosition() + delta);
        }
    }
}

void cEditor::TurnSelection(const cVector& direction) {
    for (int i = 0; i < selection.GetCount(); ++i) {
        if (cBody* entity = selection[i]->GetTarget()) {
            entity->SetDirection(direction);
        }
    }
}

void cEditor::Drag(const cVector& mouse) {
    if (!dragging) {
        const float dx = mouse.x - pressPosition.x;
        const float dy = mouse.y - pressPosition.y;
        const float dz = mouse.z - pressPosition.z;
        // Squares are compared to avoid a root, and the limit itself does not count: a travel of 6
        // and 8 gives exactly 100 and is still a click, 7 and 8 gives 113 and starts the drag.
        if ((buttonHeld[0] || buttonHeld[1]) && pressed &&
            dx * dx + dy * dy + dz * dz > DRAG_START * DRAG_START) {
            dragging = true;
            if (!IsSelectedInList(pressed)) {
                Select(pressed, true);
            }
            primary = pressed;
            MoveSupportGrid(pressed->GetPosition());
        }
        if (!dragging) {
            return;
        }
    }
    cBody* entity = pressed ? pressed->GetTarget() : nullptr;
    if (!entity) {
        return;
    }
    if (buttonHeld[0]) {
        const cContact* contact = selectRay && supportGrid ? selectRay->FindContact(supportGrid) : nullptr;
        if (!contact) {
            return;
        }
        const cVector point = contact->point;
        if (functionMode == FM_MOVE) {
            // The shift is taken from the pressed entity's current position each frame, so it
            // shrinks to zero once the entity has reached the point and does not add up.
            MoveSelection(point - entity->GetPosition());
            // Set outright, so the pressed entity stands exactly on the point, free of the
            // rounding from adding a difference.
            entity->SetPosition(point);
        } else if (functionMode == FM_ROTATE) {
            cVector v = point - entity->GetPosition();
            const float length = cVector(pressedDirection.x, pressedDirection.y, 0.0f).Length();
            // Both lengths must be above zero: SetLength divides by the vector's length, and an
            // upright direction has no horizontal length to keep. With a pressed direction of (3,
            // 4, 0) the length is 5, so a point offset by (10, 0, 0) turns the selection to (5, 0,
            // 0).
            if (v.Length() > 0.0f && length > 0.0f) {
                v.SetLength(length);
                TurnSelection(cVector(v.x, v.y, pressedDirection.z + v.z));
            }
        }
    } else if (buttonHeld[1]) {
        const float dy = mouse.y - pressPosition.y;
        if (functionMode == FM_MOVE) {
            // Computed from the position at the press, so moving the mouse back restores the
            // height. A vertical travel of 50 raises z by 5; in rotate mode the same travel adds
            // 0.25 to the direction's z.
            const cVector target = pressedPosition + cVector(0.0f, 0.0f, 0.1f * dy);
            MoveSelection(target - entity->GetPosition());
            entity->SetPosition(target);
        } else if (functionMode == FM_ROTATE) {
            TurnSelection(cVector(pressedDirection.x, pressedDirection.y, pressedDirection.z + 0.005f * dy));
        }
    }
}
