// ceGrid: a flat physics plane that carries the editor's line grid. The mouse ray's contact with
// it gives the ground point under the mouse.
#pragma once

#include "scene/cpPlane.h"

class cGrid;

class ceGrid : public cpPlane {
public:
    static constexpr const char* TYPE = "GRID";  // the module type
    enum PropertyId {
        PROP_SIZE = 26,
        PROP_SPACING = 27,
        PROP_HIGHLIGHTEVERY = 28,
        PROP_COLOR = 29,
        PROP_COLORHIGHLIGHT = 30,
    };

    ceGrid();
    ~ceGrid() override;  // leaves "Helpers"

    void UpdateProperty(cProperty* property) override;
    void CommitProperty(cProperty* property) override;
    void Init() override;  // joins "Helpers", then "PhysicsEntities"
    cBody* Spawn(const cString& spawnName) override;

    cGrid* GetGrid() const { return grid; }

private:
    cGrid* grid;  // in the body's model list
};
