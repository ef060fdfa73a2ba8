// cWindow: the two looks' layout and the minimise toggle.
#include "gui/cWindow.h"

#include "base/Color.h"
#include "gui/cPanel.h"
#include "gui/cText.h"

namespace {

// Assembles a window from four child widgets and lays them out in one of two looks. The setters
// only store values and mark the window dirty; Rebuild derives colours, outlines and rectangles
// from them and then rebuilds the children. OnDoubleClick flips the minimised state and calls
// Rebuild, which sets the height itself while the window is minimised.
constexpr uint32_t FRAME_FILL = 0x80000000u;
constexpr float EDGE = 3.0f;  // border width of the frame and the title bar

// Scales alpha by numerator / 2^shift, rounding down: 255 becomes 127 with (1, 1) and 191 with
// (192, 8) or (3, 2).
uint32_t ScaledAlpha(uint32_t c, uint32_t numerator, int shift) {
    return SetColorAlpha(c, static_cast<int32_t>(((c >> 24) * numerator) >> shift));
}

template <class Widget>
Widget* AttachChild(cInterfaceObject* parent, const char* childName) {
    Widget* child = NEW Widget();
    // Named before it is attached, because the parent keeps its children in name order.
    child->SetName(childName);
    parent->AddChild(child);
    return child;
}

}  // namespace

cWindow::cWindow()
    : style(STYLE_BEVELLED), fontName("system"), color(DEFAULT_COLOR), color2(DEFAULT_COLOR2), frame(nullptr),
      content(nullptr), titleBar(nullptr), titleText(nullptr), barHeight(DEFAULT_BAR_HEIGHT),
      minimised(false), savedHeight(0.0f) {
    type = "WINDOW";
    SetName("Window");
    hitTransparent = false;
    draggable = true;
    frame = AttachChild<cPanel>(this, "Frame");
    titleBar = AttachChild<cPanel>(this, "TitleBar");
    titleText = AttachChild<cText>(this, "TitleText");
    content = AttachChild<cPanel>(this, "WindowContent");
    dirty = true;
}

cWindow::~cWindow() = default;

void cWindow::OnDoubleClick() {
    if (minimised) {
        content->SetVisible(true);
        height = savedHeight;
        OnDrag(0.0f, 0.0f);
        minimised = false;
    } else {
        // Must be saved before Rebuild, which overwrites the height with that of the bar.
        savedHeight = height;
        content->SetVisible(false);
        minimised = true;
    }
    Rebuild();
}

void cWindow::Rebuild() {
    const uint32_t a = ScaledAlpha(color, 1, 1);
    const uint32_t b = ScaledAlpha(color, 192, 8);
    const uint32_t t = ScaledAlpha(color2, 3, 2);
    const float k = barHeight / 2.0f;
    // Points from an earlier bevelled layout would otherwise remain after a change to the plain
    // style, which sets none.
    frame->ClearPoints();
    titleBar->ClearPoints();
    titleBar->SetRect(0.0f, 0.0f, 0.0f, 0.0f);
    if (style == STYLE_BEVELLED) {
        // Done on every Rebuild, so a minimised window follows a new bar height.
        if (minimised) {
            height = barHeight;
        }
        const float w = width;
        const float h = height;
        // Corners cut at 45 degrees by half the bar's height.
        frame->SetRect(0.0f, 0.0f, w, h);
        frame->SetStyle(FRAME_FILL, FRAME_FILL, 1, b, EDGE);
        const float frameOutline[8][2] = {{0, k},     {k, 0},     {w - k, 0}, {w, k},
                                          {w, h - k}, {w - k, h}, {k, h},     {0, h - k}};
        for (int i = 0; i < 8; ++i) {
            frame->SetPoint(i, frameOutline[i][0], frameOutline[i][1], 0.0f);
        }
        titleBar->SetStyle(a, a, 1, a, EDGE);
        // Both ends of the bar come to a point at its middle: with a bar of 32, k is 16 and the
        // left tip lies at (0, 16), between (16, 0) and (16, 32).
        const float barOutline[6][2] = {{0, k},        {k, 0}, {w - k, 0}, {w, k}, {w - k, barHeight},
                                        {k, barHeight}};
        for (int i = 0; i < 6; ++i) {
            titleBar->SetPoint(i, barOutline[i][0], barOutline[i][1], 0.0f);
        }
        content->SetRect(0.0f, barHeight + 6.0f, w, h - barHeight - 6.0f);
        titleText->SetRect(0.0f, 0.0f, w, barHeight);
        titleText->SetStyle(cText::ALIGN_CENTER, t, 16.0f, barHeight, 0.0f, t, 0.0f);
    } else {
        if (minimised) {
            height = barHeight + 6.0f;
        }
        const float w = width;
        const float h = height;
        frame->SetRect(0.0f, 0.0f, w, h);
        frame->SetStyle(FRAME_FILL, FRAME_FILL, 1, b, EDGE);
        // Leaves the 3-unit border free: with a height of 200 and a bar of 32, the content runs
        // from 38 to 197.
        content->SetRect(3.0f, barHeight + 6.0f, w - 6.0f, h - 9.0f - barHeight);
        titleBar->SetRect(0.0f, 0.0f, w, barHeight + 6.0f);
        titleBar->SetStyle(a, a, 1, a, EDGE);
        titleText->SetRect(3.0f, 3.0f, w - 6.0f, barHeight);
        titleText->SetStyle(cText::ALIGN_LEFT, t, barHeight, barHeight, 0.0f, t, 0.0f);
    }
    content->SetStyle(0, 0, 0, a, 0.0f);
    titleText->SetFont(fontName);
    titleText->SetText(title);
    titleText->SetProportional(true);
    frame->Rebuild();
    titleBar->Rebuild();
    titleText->Rebuild();
    content->Rebuild();
    cInterfaceObject::Rebuild();
}
