// cBody: the scene node. Update and transform passes, connections on both sides, the position,
// direction and material properties, and the body's script form.
#include "render/cBody.h"

#include <atomic>
#include <cmath>

#include "engine/cArgument.h"
#include "engine/cCommand.h"
#include "engine/cConsole.h"
#include "engine/cInterpreter.h"
#include "engine/cProperty.h"
#include "render/cModel.h"

namespace {

// Keeps a tree of bodies, each with a local matrix, a world matrix and a list of models. Update
// carries time down the tree and UpdateTransform carries matrices down; both stop at a dead or
// busy body. Position and direction are set in the local matrix, and the properties are copies
// that UpdateProperty fills and CommitProperty writes back. A connection is stored twice, in one
// body's outgoing list and the other's incoming list, and both must change together so that a
// dying body can find those that point at it.
std::atomic<uint64_t> gBodySerial{0};  // bodies are made on the job thread too

const cString DEFAULT_MATERIAL_TEXT("SYSTEM/lighted");

// The rotation part of a look-at matrix along d (unit length) with up (0, 0, -1).
void SetLookAtRows(cMatrix& m, const cVector& d) {
    const cVector up(0.0f, 0.0f, -1.0f);
    cVector side = up.Cross(d);
    // Straight up or down the cross product vanishes; any axis across d serves as the side then.
    if (side.Length() < 1e-6f) {
        side = cVector(1.0f, 0.0f, 0.0f);
    } else {
        side.Normalize();
    }
    const cVector third = -(d.Cross(side));
    // Row 1 is the direction itself. For d = (0, 1, 0) the side is (1, 0, 0) and the third row (0,
    // 0, 1), the identity; for d = (0, 0, 1) the fallback side gives the third row (0, -1, 0).
    // Only three numbers of each row are written, so the rest of the matrix stays as it was.
    const cVector rows[3] = {side, d, third};
    for (int r = 0; r < 3; ++r) {
        m.m[r * 4] = rows[r].x;
        m.m[r * 4 + 1] = rows[r].y;
        m.m[r * 4 + 2] = rows[r].z;
    }
}

}  // namespace

cBody::cBody()
    : visible(true), dead(false), removable(false), busy(false), solidInWireframe(false),
      serial(gBodySerial.fetch_add(1)) {
    kinds |= KIND;
    type = "BODY";
    RegisterProperty("Position", PROP_POSITION, 0.0f, 0);
    RegisterProperty("Direction", PROP_DIRECTION, 0.0f, 0);
    // Three components each, so reading and writing a script line carries the whole vector.
    for (const char* vectorName : {"Position", "Direction"}) {
        cProperty* property = FindProperty(vectorName);
        property->SetVector(cVector());
    }
    RegisterCommands();
}

cBody::~cBody() {
    // The hook runs first, while connections, children and models are still in place.
    if (destroyHook) {
        destroyHook(this);
    }
    DisconnectOutgoing();
    DisconnectIncoming();
    DeleteChildren();
    outgoing.Clear();
    incoming.Clear();
    // DeleteChildren has already deleted the models and emptied this list.
    models.Free();
    kinds &= ~KIND;
}

void cBody::RegisterCommands() {
    // Commands are registered once per type, not per body, so type must be set before this call.
    if (!gInterpreter || gInterpreter->HasModuleCommands(type)) {
        return;
    }
    gInterpreter->AddCommand(this, CMD_CONNECTTO, "ConnectTo entity");
    gInterpreter->AddCommand(this, CMD_DISCONNECTFROM, "DisconnectFrom entity");
}

// ---------------------------------------------------------------------------------------------------
// Virtual operations

void cBody::SetPosition(const cVector& position) {
    local.SetTranslation(position);
}

void cBody::SetPosition(float x, float y, float z) {
    local.SetTranslation(cVector(x, y, z));
}

void cBody::Update(float dt, float modelDt) {
    if (dead) {
        // A dead body becomes removable only in a pass where model time advances; with modelDt at
        // 0 it stays dead but in place.
        if (modelDt > 0.0f) {
            removable = true;
        }
        return;
    }
    if (busy) {
        return;
    }
    // Hiding a body stops its own models only; its children are still updated below.
    if (visible && modelDt != 0.0f) {
        for (int i = 0; i < models.GetCount(); ++i) {
            models[i]->Update(modelDt);
        }
    }
    for (int i = 0; i < children.GetCount(); ++i) {
        if (cBody* child = FromModule(GetChild(i))) {
            child->Update(dt, modelDt);
        }
    }
}

void cBody::UpdateTransform(const cMatrix& parentWorld, bool flagGroups) {
    if (dead || busy) {
        return;
    }
    // The world matrix must be ready before the loops, as children and models build on it. It is
    // computed for hidden bodies too, so their children keep following them.
    world.Multiply(local, parentWorld);
    for (int i = 0; i < children.GetCount(); ++i) {
        if (cBody* child = FromModule(GetChild(i))) {
            child->UpdateTransform(world, flagGroups);
        }
    }
    if (visible) {
        for (int i = 0; i < models.GetCount(); ++i) {
            models[i]->UpdateTransform(world, flagGroups);
        }
    }
}

// Frees nothing, so pointers to the body stay valid for now; a later Update marks it removable.
void cBody::Kill() {
    dead = true;
    visible = false;
}

cBody* cBody::Spawn(const cString& spawnName) {
    Log("Cannot spawn Body '" + spawnName + "'. Spawn function not implemented.", LOG_REFUSED);
    return nullptr;
}

void cBody::SetDirection(const cVector& direction) {
    // A zero vector cannot be normalized, so it falls back to (0, 1, 0). SetLookAtRows relies on
    // unit length.
    cVector d = direction.IsZero() ? cVector(0.0f, 1.0f, 0.0f) : direction;
    d.Normalize();
    SetLookAtRows(local, d);
}

// ---------------------------------------------------------------------------------------------------
// Commands, properties, script form

void cBody::ExecuteCommand(cCommand* command) {
    const int id = command->GetId();
    if (id != CMD_CONNECTTO && id != CMD_DISCONNECTFROM) {
        return;
    }
    if (!parent || command->GetArgumentCount() < 1) {
        return;
    }
    // The name is looked up through the parent, so a body without one ignores the command. The
    // cast also turns away modules that are not bodies.
    cBody* other = dynamic_cast<cBody*>(parent->FindChild(command->GetArgument(0)->GetText()));
    if (!other) {
        return;
    }
    if (id == CMD_CONNECTTO) {
        ConnectTo(other, false);
    } else {
        DisconnectFrom(other, false);
    }
}

cModel* cBody::MaterialModel(const cProperty* property) const {
    const int id = property->GetId();
    if (id < PROP_MATERIAL0 || id >= PROP_MATERIAL0 + MATERIAL_PROPERTIES || models.GetCount() == 0) {
        return nullptr;
    }
    cModel* model = models[0];
    // Slot numbers start at 0, so Material2 asks for 3 groups. This happens when a property is
    // read as well as when it is written.
    model->ReserveGroups(id - PROP_MATERIAL0 + 1);
    return model;
}

void cBody::UpdateProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_POSITION:
            property->SetVector(GetPosition());
            return;
        case PROP_DIRECTION:
            property->SetVector(GetDirection());
            return;
        default:
            break;
    }
    const int id = property->GetId();
    if (id >= PROP_MATERIAL0 && id < PROP_MATERIAL0 + MATERIAL_PROPERTIES) {
        if (cModel* model = MaterialModel(property)) {
            property->SetText(model->GetMaterialName(id - PROP_MATERIAL0));
        }
        // Ids in the material range end here even without a model, so the base class does not see
        // them.
        return;
    }
    cModule::UpdateProperty(property);
}

// The reverse of UpdateProperty: the property's value goes into the matrix or the first model.
void cBody::CommitProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_POSITION:
            SetPosition(property->GetVector());
            return;
        case PROP_DIRECTION:
            SetDirection(property->GetVector());
            return;
        default:
            break;
    }
    const int id = property->GetId();
    if (id >= PROP_MATERIAL0 && id < PROP_MATERIAL0 + MATERIAL_PROPERTIES) {
        if (cModel* model = MaterialModel(property)) {
            model->SetMaterialByName(id - PROP_MATERIAL0, property->GetText());
        }
        return;
    }
    cModule::CommitProperty(property);
}

void cBody::WriteScript(cString& out, const cString& indent, bool withChildren) {
    if (!IsSaveable()) {
        return;
    }
    // Only outgoing connections are written; an incoming one belongs to the script of the body it
    // starts from.
    for (int i = 0; i < outgoing.GetCount(); ++i) {
        out += indent.GetText();
        out += "ConnectTo \"";
        out += outgoing[i]->GetName().GetText();
        out += "\"\r\n";
    }
    cModule::WriteScript(out, indent, withChildren);
}

void cBody::RegisterMaterialProperties() {
    // The material properties address the first model alone, so a body with none or several gets
    // none here.
    if (models.GetCount() != 1) {
        return;
    }
    const int groups = models[0]->GetGroupCount();
    for (int i = 0; i < groups && i < MATERIAL_PROPERTIES; ++i) {
        char text[32];
        FormatText(text, "Material%d", i);
        const cString propertyName(text);
        // A repeated call adds only the slots still lacking and leaves values already set.
        if (!HasProperty(propertyName)) {
            RegisterStringProperty(propertyName, PROP_MATERIAL0 + i, DEFAULT_MATERIAL_TEXT, 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Models and children

void cBody::AddModel(cModel* model) {
    if (!model) {
        return;
    }
    models.Add(model);
    model->SetOwner(this);
    saveable = true;
}

// Takes the model off the list without deleting it, unlike DeleteModels.
void cBody::RemoveModel(cModel* model) {
    models.RemoveValue(model);
}

void cBody::DeleteModels() {
    for (int i = 0; i < models.GetCount(); ++i) {
        delete models[i];
    }
    models.SetCount(0);
}

// Deletes the body's own models too, after the children.
void cBody::DeleteChildren() {
    // Each child leaves the list before it is deleted, so the walk never meets a freed entry. A
    // child's own destructor deletes what lies below it, in the order its class needs (an animated
    // object first frees the nodes it alone lists, which point up into its subtree).
    while (children.GetCount() > 0) {
        cModule* child = GetChild(0);
        children.Remove(child);
        delete child;
    }
    children.RemoveAll();
    DeleteModels();
}

// Start a walk with restart true, then pass false until null comes back. With three children and
// the second hidden, the calls give the first, the third, then null. The cursor is kept in the
// body, so two walks over the same body cannot be interleaved.
cBody* cBody::NextActiveChild(bool restart) {
    if (!visible || busy) {
        return nullptr;
    }
    childCursor = restart ? 0 : childCursor + 1;
    for (; childCursor < children.GetCount(); ++childCursor) {
        cBody* child = FromModule(GetChild(childCursor));
        if (child && child->visible && !child->busy) {
            return child;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Connections

void cBody::ConnectTo(cBody* other, bool both) {
    if (!other) {
        return;
    }
    // The other side is told only when the link is new, so a repeated call leaves no duplicate in
    // its incoming list.
    if (outgoing.AddUnique(other)) {
        other->incoming.Add(this);
    }
    if (both) {
        // Passing false ends the exchange after one step back; true would make the two bodies call
        // each other without end.
        other->ConnectTo(this, false);
    }
}

void cBody::DisconnectFrom(cBody* other, bool both) {
    if (!other) {
        return;
    }
    if (outgoing.Remove(other)) {
        other->incoming.Remove(this);
    }
    if (both) {
        other->DisconnectFrom(this, false);
    }
}

void cBody::DisconnectOutgoing() {
    // Each round must shorten the list for the loop to end; DisconnectFrom does so by removing the
    // entry just fetched. Passing true also drops a link back from the other body.
    while (cBody* other = outgoing.GetLast()) {
        DisconnectFrom(other, true);
    }
}

void cBody::DisconnectIncoming() {
    while (cBody* other = incoming.GetLast()) {
        // The link is cut from its starting side, which removes this body from the other's
        // outgoing list and the other from incoming here.
        other->DisconnectFrom(this, false);
    }
}
