// Text: the two interface fonts, proportional and fixed, the three alignments in a wrapping box,
// the two-colour gradient, and the inline colour, transparency and size escapes.
#include "GuiScene.h"
#include "gui/cInterface.h"
#include "gui/cText.h"

namespace {

// Adds the text with its font, box and words set but no style, so each caller follows with
// SetStyle on the returned pointer.
cText* AddText(cInterface& ui, const char* font, const char* words, float x, float y, float w, float h) {
    cText* text = NEW cText();
    text->CreateModels();
    text->SetFont(cString(font));
    text->SetRect(x, y, w, h);
    text->SetText(cString(words));
    ui.AddWidget(text);
    return text;
}

}  // namespace

GUI_SCENE(text) {
    cText* title = AddText(ui, "menufont_01", "Honey for sale", 0.0f, 40.0f, 1600.0f, 120.0f);
    title->SetStyle(cText::ALIGN_CENTER, 0xFFFFE080u, 80.0f, 100.0f, 0.0f, 0xFFC06000u, 0.0f);

    cText* plain =
        AddText(ui, "menufont_02", "The bees are busy in the clover field.", 80.0f, 200.0f, 1440.0f, 80.0f);
    // The same white is given for both colours, so this line shows no gradient, unlike the title
    // above.
    plain->SetStyle(cText::ALIGN_LEFT, 0xFFFFFFFFu, 40.0f, 56.0f, 0.0f, 0xFFFFFFFFu, 0.0f);

    cText* fixed = AddText(ui, "system", "fixed: 0123456789 ABC abc", 80.0f, 300.0f, 1440.0f, 60.0f);
    fixed->SetStyle(cText::ALIGN_LEFT, 0xFF80FF80u, 32.0f, 48.0f, 0.0f, 0xFF80FF80u, 0.0f);
    fixed->SetProportional(false);

    const char* const words = "A jar of honey fills an order; the order pays money for the shop.";
    const int alignments[3] = {cText::ALIGN_LEFT, cText::ALIGN_CENTER, cText::ALIGN_RIGHT};
    for (int i = 0; i < 3; ++i) {
        // The columns start at x 80, 580 and 1080; at 440 wide each, 60 units stay free between
        // neighbours, and the boxes differ only in alignment.
        cText* box = AddText(ui, "menufont_02", words, 80.0f + 500.0f * i, 420.0f, 440.0f, 300.0f);
        box->SetStyle(alignments[i], 0xFFFFFFFFu, 32.0f, 44.0f, 0.0f, 0xFF8080FFu, 0.2f);
    }

    // The +8 is paired with a -8, so the words after "big" return to the base size. The closing
    // "##" draws one '#'.
    cText* escapes = AddText(
        ui, "menufont_01", "#Cr#crred #Cg#cggreen #C0#c0#O2#o2half#O0#o0 #+8big#-8 #Cy#cbmixed #C0#c0## sign",
        80.0f, 860.0f, 1440.0f, 120.0f);
    escapes->SetStyle(cText::ALIGN_LEFT, 0xFFFFFFFFu, 40.0f, 56.0f, 0.0f, 0xFFFFFFFFu, 0.0f);
}
