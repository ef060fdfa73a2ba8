// cEditorObject: the editor's marker for one entity of the world: a pickable sphere drawn as a halo
// with a direction arrow, a velocity arrow for physics entities, a red line per outgoing connection
// and a "<name>[<TYPE>]" label. It follows its target every frame; the editor creates, names and
// deletes it.
#pragma once

#include <cstdint>

#include "base/cArray.h"
#include "gui/cText.h"
#include "scene/cpSphere.h"

class cRadialPoly;

class cEditorObject : public cpSphere {
public:
    enum Highlight {
        HIGHLIGHT_NORMAL = 1,
        HIGHLIGHT_HOVER = 2,
        HIGHLIGHT_SELECTED = 3,
        HIGHLIGHT_SELECTED_HOVER = 6,
    };

    explicit cEditorObject(cBody* target);
    ~cEditorObject() override;  // leaves "EOs"; the models go with the body's model list

    void Init() override;  // joins "EOs" only
    void Update(float dt, float modelDt) override;

    void SetHighlight(int state);
    void SetConnectionCount(int n);

    cBody* GetTarget() const { return target; }
    // Cleared by the editor when the target goes first; the marker then does nothing.
    void ForgetTarget() { target = nullptr; }
    int GetHighlight() const { return highlight; }
    cRadialPoly* GetHalo() const { return halo; }
    cRadialPoly* GetArrow() const { return arrow; }
    cRadialPoly* GetVelocityArrow() const { return velocityArrow; }
    int GetLineCount() const { return lines.GetCount(); }
    cRadialPoly* GetLine(int i) const { return i >= 0 && i < lines.GetCount() ? lines[i] : nullptr; }
    cText& GetLabel() { return label; }

private:
    cString LabelText() const;

    cBody* target;  // not owned
    cRadialPoly* arrow;
    cRadialPoly* halo;
    cRadialPoly* velocityArrow;  // null unless the target was a physics entity at construction
    cArray<cRadialPoly*> lines;
    cText label;
    int highlight;
    uint32_t kindColor;  // RGB of the kind found at the last highlight change
};
