// cPanel: a filled rectangle, or a filled outline of the owner's points, with a vertical gradient, a
// shaded border drawn outward from the edge and an optional soft shadow behind it.
#pragma once

#include <cstdint>

#include "base/cArray.h"
#include "base/cVector.h"
#include "gui/cInterfaceObject.h"

class cLine;
class cRectangle;
class cShape;

class cPanel : public cInterfaceObject {
public:
    // Border styles: 0 flat; 1 and 2 lit from (1, 2, -2), 3 and 4 from (-1, -2, -2); 2 and 4 turn the
    // shading over.
    static constexpr int BORDER_STYLES = 5;

    cPanel();
    ~cPanel() override;

    void Rebuild() override;

    void SetStyle(uint32_t newFillColor, uint32_t newFillColor2, int newBorderStyle, uint32_t newBorderColor,
                  float newBorderWidth);
    // Point i of the outline; the list grows with zero points up to i. Fewer than 3 points draw
    // the plain rectangle.
    void SetPoint(int i, float px, float py, float pz);
    void ClearPoints();
    int GetPointCount() const { return points.GetCount(); }

    // The shadow is off while its colour is 0; its edge fades from the colour to transparent.
    void SetShadowColor(uint32_t c) {
        shadowColor = c;
        dirty = true;
    }
    void SetShadowEdge(float w) {
        shadowEdge = w;
        dirty = true;
    }
    void SetShadowOffset(float ox, float oy, float oz) {
        shadowOffset[0] = ox;
        shadowOffset[1] = oy;
        shadowOffset[2] = oz;
        dirty = true;
    }

    uint32_t GetFillColor() const { return fillColor; }
    uint32_t GetFillColor2() const { return fillColor2; }
    int GetBorderStyle() const { return borderStyle; }
    uint32_t GetBorderColor() const { return borderColor; }
    float GetBorderWidth() const { return borderWidth; }
    uint32_t GetShadowColor() const { return shadowColor; }

    // The five models, in drawing order.
    cRectangle* GetShadowRect() const { return shadowRect; }
    cLine* GetShadowLine() const { return shadowLine; }
    cRectangle* GetFillRect() const { return fillRect; }
    cShape* GetShape() const { return shape; }
    cLine* GetBorder() const { return border; }

protected:
    uint32_t fillColor, fillColor2;  // ARGB of the top and the bottom edge
    int borderStyle;
    uint32_t borderColor;
    float borderWidth;  // interface units
    uint32_t shadowColor;
    float shadowEdge;  // width of the shadow's soft edge
    float shadowOffset[3];
    cShape* shape;  // these five are in the body's model list
    cRectangle* fillRect;
    cLine* border;
    cRectangle* shadowRect;
    cLine* shadowLine;
    cArray<cVector> points;  // the custom outline (grows by 16)
};
