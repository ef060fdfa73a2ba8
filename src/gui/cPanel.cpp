// cPanel: the five models and how a rebuild fills them.
#include "gui/cPanel.h"

#include "render/cRectangle.h"
#include "scene/cLine.h"
#include "scene/cShape.h"

namespace {

constexpr float BORDER_TILT = 0.70710677f;  // sin (pi / 4)

// Direction and flip are passed to ShadePoints as they stand. Styles 1 and 2 share a direction and
// differ in flip, as do 3 and 4, whose x and y are negated.
struct BorderLight {
    float x, y, z;
    bool flip;
};

// Styles 1-4; style 0 keeps the border's plain colour.
constexpr BorderLight BORDER_LIGHTS[4] = {
    {1.0f, 2.0f, -2.0f, false},
    {1.0f, 2.0f, -2.0f, true},
    {-1.0f, -2.0f, -2.0f, false},
    {-1.0f, -2.0f, -2.0f, true},
};

}  // namespace

// The models are made here and not in CreateModels, so Rebuild can use all five without null
// checks.
cPanel::cPanel()
    : fillColor(0xFFFFFFFFu), fillColor2(0xFFFFFFFFu), borderStyle(0), borderColor(0xFF000000u),
      borderWidth(2.0f), shadowColor(0), shadowEdge(5.0f), shadowOffset{0.0f, 0.0f, 0.0f}, shape(nullptr),
      fillRect(nullptr), border(nullptr), shadowRect(nullptr), shadowLine(nullptr) {
    type = "PANEL";
    SetName("Panel");
    shape = NEW cShape();
    fillRect = NEW cRectangle();
    border = NEW cLine();
    shadowRect = NEW cRectangle();
    shadowLine = NEW cLine();
    // The shadow comes first and the border last, so that fill and border lie over the shadow.
    cModel* const drawingOrder[] = {shadowRect, shadowLine, fillRect, shape, border};
    for (cModel* model : drawingOrder) {
        model->SetMaterialByName(0, cString("SYSTEM/blendedgui"));
        AddModel(model);
    }
    dirty = true;
}

// The models go with the body.
cPanel::~cPanel() = default;

void cPanel::SetStyle(uint32_t newFillColor, uint32_t newFillColor2, int newBorderStyle,
                      uint32_t newBorderColor, float newBorderWidth) {
    fillColor = newFillColor;
    fillColor2 = newFillColor2;
    borderStyle = newBorderStyle;
    borderColor = newBorderColor;
    borderWidth = newBorderWidth;
    dirty = true;
}

// A negative index is ignored. Gaps are filled with default points: setting index 3 on an empty
// list makes four points, and the first three count as part of the outline until they are set.
void cPanel::SetPoint(int i, float px, float py, float pz) {
    if (i < 0) {
        return;
    }
    while (points.GetCount() <= i) {
        points.Add(cVector());
    }
    points[i] = cVector(px, py, pz);
    dirty = true;
}

// With no points left, the next rebuild returns to the plain rectangle.
void cPanel::ClearPoints() {
    points.SetCount(0);
    dirty = true;
}

// Fewer than three points cannot enclose an area, so the panel is then a rectangle of the widget's
// size. Otherwise the polygon replaces the rectangle, which shrinks to nothing.
void cPanel::Rebuild() {
    shape->ClearPoints();
    border->ClearPoints();
    const int n = points.GetCount();
    if (n < 3) {
        fillRect->SetSize(width, height);
        border->SetPoint(0, 0.0f, 0.0f, 0.0f);
        border->SetPoint(1, width, 0.0f, 0.0f);
        border->SetPoint(2, width, height, 0.0f);
        border->SetPoint(3, 0.0f, height, 0.0f);
    } else {
        fillRect->SetSize(0.0f, 0.0f);
        for (int i = 0; i < n; ++i) {
            shape->SetPoint(i, points[i].x, points[i].y, points[i].z);
            border->SetPoint(i, points[i].x, points[i].y, points[i].z);
        }
        // The polygon uses the first fill colour alone; the second shows only on the rectangle.
        shape->SetColor(fillColor);
    }
    // Built either way, so an outline that was cleared leaves no old fill behind.
    shape->Build();

    fillRect->SetCornerColors(fillColor, fillColor, fillColor2, fillColor2);
    fillRect->Build();

    border->ClearStrokes();
    // Styles start at 1 and the table at 0, so style 3 reads entry 2. The table has four entries,
    // so BORDER_STYLES must not exceed 5. Any other style gets the unshaded border.
    if (borderStyle >= 1 && borderStyle < BORDER_STYLES) {
        const BorderLight& light = BORDER_LIGHTS[borderStyle - 1];
        border->SetSegmentColors();
        border->ShadePoints(BORDER_TILT, light.x, light.y, light.z, light.flip);
    }
    border->SetColor(borderColor);
    border->SetStroke(borderWidth, borderColor);
    border->SetClosed();
    border->Build();

    shadowRect->SetCornerColors(shadowColor, shadowColor, shadowColor, shadowColor);
    // Zero means no shadow. The shadow always follows the widget's rectangle, even when the panel
    // has an outline of its own.
    if (shadowColor != 0) {
        shadowRect->SetSize(width, height);
    } else {
        shadowRect->SetSize(0.0f, 0.0f);
    }
    shadowRect->SetPosition(shadowOffset[0], shadowOffset[1], shadowOffset[2]);
    shadowRect->Build();

    shadowLine->ClearPoints();
    shadowLine->ClearStrokes();
    // The points and strokes were cleared above, so a shadow or edge that was switched off leaves
    // nothing behind.
    if (shadowEdge != 0.0f && shadowColor != 0) {
        const float ox = shadowOffset[0];
        const float oy = shadowOffset[1];
        const float oz = shadowOffset[2];
        shadowLine->SetPoint(0, ox, oy, oz);
        shadowLine->SetPoint(1, ox + width, oy, oz);
        shadowLine->SetPoint(2, ox + width, oy + height, oz);
        shadowLine->SetPoint(3, ox, oy + height, oz);
        shadowLine->SetColor(shadowColor);
        // The stroke has the shadow's colour with zero alpha, for example 0x80102030 becomes
        // 0x00102030, so the edge fades out.
        shadowLine->SetStroke(shadowEdge, shadowColor & 0x00FFFFFFu);
    }
    shadowLine->SetClosed();
    shadowLine->Build();

    // Comes last because it clips the finished models and clears the dirty flag.
    cInterfaceObject::Rebuild();
}
