// cEditorObject: the marker's models, its kinds and highlight states, and how it follows its target.
#include "editor/cEditorObject.h"

#include <cmath>

#include "scene/cRadialPoly.h"

namespace {

// Colours are packed as alpha, red, green, blue from the top byte down. The mask drops whatever
// top byte rgb already carries, so WithAlpha(0x80FF80, 0x80) gives 0x8080FF80.
constexpr uint32_t WithAlpha(uint32_t rgb, uint32_t alpha) {
    return (alpha << 24) | (rgb & 0xFFFFFFu);
}

// A flat triangle: side 0 is the tip on +Y, sides 1 and 2 the base corners. Callers reshape it
// later through side 0 or the rings, and each such change is followed by Build().
cRadialPoly* MakeArrow(uint32_t color, float halfWidth, float step) {
    cRadialPoly* poly = NEW cRadialPoly();
    poly->SetAllMaterials(cString("SYSTEM/blended"));
    poly->SetColor(color);
    poly->SetSides(3);
    poly->SetSideOffset(0, 0.0f, 1.0f, 0.0f);
    poly->SetSideOffset(1, -halfWidth, 0.0f, 0.0f);
    poly->SetSideOffset(2, halfWidth, 0.0f, 0.0f);
    poly->SetRing(0, step, 0.0f, color);
    poly->SetRing(1, step, 0.0f, 0x00000000u);
    poly->Build();
    return poly;
}

// Side 0 is a placeholder one unit long; Update() stretches it to the connected body. The base is
// half a unit wide and stays at the marker.
cRadialPoly* MakeLine() {
    cRadialPoly* poly = NEW cRadialPoly();
    poly->SetAllMaterials(cString("SYSTEM/blended"));
    poly->SetColor(0x00000000u);
    poly->SetSides(3);
    poly->SetSideOffset(0, 0.0f, 1.0f, 0.0f);
    poly->SetSideOffset(1, -0.25f, 0.0f, 0.0f);
    poly->SetSideOffset(2, 0.25f, 0.0f, 0.0f);
    poly->SetRing(0, 0.9f, 0.0f, 0xFFFF0000u);
    poly->SetRing(1, 0.1f, 0.0f, 0x00000000u);
    poly->Build();
    return poly;
}

// The rotation part of a matrix, its translation cleared.
cMatrix RotationOf(const cMatrix& m) {
    cMatrix r = m;
    r.SetTranslation(cVector());
    return r;
}

// The arguments of atan2 are swapped on purpose: the angle is measured from +Y, the axis the
// triangles point along, not from +X. A zero vector gives angle 0, so no turn.
cMatrix TurnedTowards(float dx, float dy) {
    cMatrix m;
    m.RotateZ(-std::atan2(dx, dy));
    return m;
}

}  // namespace

cEditorObject::cEditorObject(cBody* markerTarget)
    : target(markerTarget), arrow(nullptr), halo(nullptr), velocityArrow(nullptr), highlight(0),
      kindColor(0x80FF80u) {
    type = "EDITOROBJECT";
    SetRadius(4.0f);
    solidInWireframe = true;

    halo = NEW cRadialPoly();
    halo->SetAllMaterials(cString("SYSTEM/blended"));
    halo->SetColor(0x00000000u);
    halo->SetSides(6);
    halo->SetRing(0, 3.0f, 0.0f, 0x00000000u);
    halo->SetRing(1, 0.5f, 0.0f, 0x8080FF80u);
    halo->SetRing(2, 0.5f, 0.0f, 0x00000000u);
    halo->Build();
    arrow = MakeArrow(0xFF80FF80u, 0.5f, 2.0f);
    // The group is tested once, here. A target that joins it later gets no velocity arrow, so
    // other code must allow for a null velocityArrow.
    if (target && target->FindGroup("PhysicsEntities")) {
        velocityArrow = MakeArrow(0xFFFF8000u, 0.25f, 4.0f);
    }
    AddModel(arrow);
    AddModel(halo);
    if (velocityArrow) {
        AddModel(velocityArrow);
    }

    label.SetStyle(cText::ALIGN_CENTER, 0x8080FF80u, 2.0f, 3.0f, 0.0f, 0x8080FF80u, 0.0f);
    label.SetFont(cString("menufont_01"));
    label.SetText(LabelText());
    label.SetSize(16.0f, 8.0f);
    label.SetPositionFollows(false);
    label.SetScreenSpace(false);  // glyphs in world units, y up
    label.SetBillboard(true);
    label.GetGlyphModel()->SetAllMaterials(cString("SYSTEM/yblended"));
    label.Rebuild();

    SetHighlight(HIGHLIGHT_NORMAL);
    AddCollisionGroup("RayCasts");
}

cEditorObject::~cEditorObject() {
    // Init() does the joining, so a marker destroyed before Init() ran is not in the group.
    if (FindGroup("EOs")) {
        LeaveGroup("EOs");
    }
    lines.SetCount(0);
}

void cEditorObject::Init() {
    JoinGroup("EOs");
}

cString cEditorObject::LabelText() const {
    if (!target) {
        return cString();
    }
    cString text = target->GetName();
    text += "[";
    text += target->GetType().GetText();
    text += "]";
    return text;
}

// Kind and state are combined here. The kind is read from the target again only when the state
// changes, because an equal state returns at once. Type is tested before group, so a BONE that is
// also in "Helpers" is styled as a bone.
void cEditorObject::SetHighlight(int state) {
    if (state == highlight) {
        return;
    }
    float r = 4.0f;
    highlight = state;

    uint32_t c = 0x80FF80u;
    float s = 1.0f;
    if (target && (target->GetType() == "ANIMATEDOBJECT")) {
        c = 0xFF40FFu;
        s = 0.5f;
    } else if (target && (target->GetType() == "BODY" || target->GetType() == "BONE")) {
        c = 0xC000C0u;
        s = 0.1f;
    } else if (target && target->FindGroup("Helpers")) {
        c = 0x0000FFu;
        halo->SetSides(4);
        r = 2.5f;
    } else if (target && target->FindGroup("Nulls")) {
        c = 0xFF8000u;
        s = 0.5f;
        halo->SetSides(3);
        r = 3.0f;
    } else {
        halo->SetSides(6);
    }
    // r is the kind's radius before scaling and s its scale. A target in "Nulls" has r = 3 and s =
    // 0.5: the rings get 1.0, 0.25 and 0.25, which add up to the radius of 1.5 set at the end.
    kindColor = c;

    uint32_t ring0 = 0;
    uint32_t ring1 = 0;
    float glyph = 3.0f;
    bool styled = true;
    switch (state) {
        case HIGHLIGHT_NORMAL:
            ring0 = 0x00000000u;
            ring1 = WithAlpha(c, 0x80);
            break;
        case HIGHLIGHT_HOVER:
            ring0 = WithAlpha(c, 0x80);
            ring1 = WithAlpha(c, 0xFF);
            glyph = 4.0f;
            break;
        case HIGHLIGHT_SELECTED:
            ring0 = 0x00000000u;
            ring1 = 0xFFFFFF80u;
            break;
        case HIGHLIGHT_SELECTED_HOVER:
            ring0 = 0x80FFFF80u;
            ring1 = 0xFFFFFF80u;
            glyph = 4.0f;
            break;
        default:
            // An unknown state keeps the previous ring colours and label style, while the arrow,
            // label size and radius below are still refreshed.
            styled = false;
    }
    if (styled) {
        halo->SetRing(0, (r - 1.0f) * s, 0.0f, ring0);
        halo->SetRing(1, 0.5f * s, 0.0f, ring1);
        label.SetStyle(cText::ALIGN_CENTER, ring1, glyph * s, glyph * 1.5f * s, 0.0f, ring1, 0.0f);
    }
    halo->SetRing(2, 0.5f * s, 0.0f, 0x00000000u);
    label.SetSize(16.0f, 8.0f * s);
    label.Invalidate();
    halo->Build();

    arrow->SetColor(WithAlpha(c, 0xFF));
    arrow->SetRing(0, 2.0f * s, 0.0f, WithAlpha(c, 0xFF));
    arrow->SetRing(1, 2.0f * s, 0.0f, 0x00000000u);
    arrow->Build();

    SetRadius(r * s);
}

// Lines are taken off the end, so line i keeps matching connection i. Going from three to one
// deletes index 2, then 1. Each line leaves both the array and the model list before it is
// deleted, so neither holds a dangling pointer. A count of zero or less removes them all.
void cEditorObject::SetConnectionCount(int n) {
    while (lines.GetCount() > n && lines.GetCount() > 0) {
        cRadialPoly* line = lines[lines.GetCount() - 1];
        lines.Remove(lines.GetCount() - 1);
        RemoveModel(line);
        delete line;
    }
    while (lines.GetCount() < n) {
        cRadialPoly* line = MakeLine();
        line->SetOwner(this);
        AddModel(line);
        lines.Add(line);
    }
}

void cEditorObject::Update(float dt, float modelDt) {
    if (!target) {
        return;
    }
    const cVector at = target->GetWorldPosition();
    // The marker takes only the target's position. Rotation goes to the halo and arrow alone,
    // which keeps the label and connection lines unturned.
    SetLocalMatrix(cMatrix());
    SetPosition(at);
    label.SetLocalMatrix(cMatrix());
    label.SetPosition(at);
    // Half of the label's width of 16 centres it, and the radius drops it below the halo, closer
    // for small kinds.
    label.SetOffset(-8.0f, -GetRadius(), 0.0f);
    label.SetText(LabelText());
    // No interface rebuilds this label: it is a body of the world layer.
    if (label.IsDirty()) {
        label.Rebuild();
    }

    const cMatrix turn = RotationOf(target->GetWorldMatrix());
    halo->SetLocalMatrix(turn);
    arrow->SetLocalMatrix(turn);

    if (velocityArrow) {
        cVector v;
        // Membership of the group doesn't prove the class, hence the cast; if it fails, the speed
        // stays 0. A velocity of (3, 4, 0) gives speed 5 and a side offset of -0.5.
        if (const cPhysicsEntity* physics = dynamic_cast<const cPhysicsEntity*>(target)) {
            v = physics->GetVelocity();
        }
        const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        velocityArrow->SetSideOffset(0, 0.0f, -0.1f * speed, 0.0f);
        velocityArrow->Build();
        velocityArrow->SetLocalMatrix(TurnedTowards(v.x, v.y));
    }

    SetConnectionCount(target->GetConnectionCount());
    const cVector here = GetPosition();
    for (int i = 0; i < lines.GetCount(); ++i) {
        const cBody* other = target->GetConnection(i);
        if (!other) {
            // The line keeps its last shape while its connection is null.
            continue;
        }
        const cVector d = other->GetPosition() - here;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        // The turn is about Z only, so the height difference goes into the offset itself. For d =
        // (3, 4, 2) the tip is set to (0, 5, 2) and then turned towards (3, 4).
        lines[i]->SetSideOffset(0, 0.0f, length, d.z);
        lines[i]->Build();
        lines[i]->SetLocalMatrix(TurnedTowards(d.x, d.y));
    }

    cpSphere::Update(dt, modelDt);
}
