// ceGrid: the editor grid entity.
#include "entities/ceGrid.h"

#include "base/MathUtil.h"
#include "engine/cArgument.h"
#include "engine/cProperty.h"
#include "entities/HexText.h"
#include "render/cModel.h"
#include "scene/cGrid.h"

// Puts a cGrid model on a physics plane and offers the grid's settings as properties. The cGrid
// holds the real values: UpdateProperty copies them from it into the property being read, and
// CommitProperty writes an edited property back and then invalidates the grid. Init joins
// "Helpers" ahead of the plane's own Init, and the destructor leaves that group.
ceGrid::ceGrid() {
    type = TYPE;
    grid = NEW cGrid();
    AddModel(grid);
    grid->SetAllMaterials(cString("SYSTEM/default"));
    RegisterProperty("Size", PROP_SIZE, 0.0f, 0);
    RegisterProperty("Spacing", PROP_SPACING, 0.0f, 0);
    RegisterProperty("HighlightEvery", PROP_HIGHLIGHTEVERY, 0.0f, 0);
    RegisterStringProperty("Color", PROP_COLOR, "", 0);
    RegisterStringProperty("ColorHighlight", PROP_COLORHIGHLIGHT, "", 0);
    collides = true;
    AddCollisionGroup("None");
}

ceGrid::~ceGrid() {
    if (FindGroup("Helpers")) {
        LeaveGroup("Helpers");
    }
}

void ceGrid::Init() {
    JoinGroup("Helpers");
    cpPlane::Init();
}

cBody* ceGrid::Spawn(const cString& spawnName) {
    ceGrid* entity = NEW ceGrid();
    entity->SetName(spawnName);
    return entity;
}

void ceGrid::UpdateProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_SIZE:
            property->SetValue(0, static_cast<float>(grid->size));
            return;
        case PROP_SPACING:
            property->SetValue(0, grid->spacing);
            return;
        case PROP_HIGHLIGHTEVERY:
            property->SetValue(0, static_cast<float>(grid->highlightEvery));
            return;
        case PROP_COLOR:
            // The colours travel as hex text; CommitProperty turns the text back into a number
            // with ReadHex, so the two forms must stay in step.
            property->SetText(HexText(grid->color));
            return;
        case PROP_COLORHIGHLIGHT:
            property->SetText(HexText(grid->colorHighlight));
            return;
        default:
            cpPlane::UpdateProperty(property);
    }
}

void ceGrid::CommitProperty(cProperty* property) {
    switch (property->GetId()) {
        case PROP_SIZE:
            // The property is a float, so a fraction is dropped: 7.9 becomes a size of 7.
            grid->size = TruncateToInt(property->GetValue(0));
            break;
        case PROP_SPACING:
            grid->spacing = property->GetValue(0);
            break;
        case PROP_HIGHLIGHTEVERY:
            grid->highlightEvery = TruncateToInt(property->GetValue(0));
            break;
        case PROP_COLOR:
            grid->color = cArgument::ReadHex(property->GetText().GetText());
            break;
        case PROP_COLORHIGHLIGHT:
            grid->colorHighlight = cArgument::ReadHex(property->GetText().GetText());
            break;
        default:
            cpPlane::CommitProperty(property);
            // Returns instead of breaking, because a plane property does not alter the grid and
            // needs no Invalidate.
            return;
    }
    // Reached just for the grid's own five properties; without it the changed value would sit in
    // the grid without the grid being told.
    grid->Invalidate();
}
