// Pop-up texts: the three phases and the holder's end, the colour fade, the styles' sizes, offsets
// and slides, the hint arrow, and the on-screen widget that leaves the in-game interface with it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/MathUtil.h"
#include "entities/ceTextHolder.h"
#include "game/GameFixture.h"
#include "game/cGameInterface.h"
#include "gui/cText.h"
#include "scene/cSprite.h"

namespace {

// Steps pop-up texts through appear, hold and fade with chosen time steps and compares sizes,
// positions and colours with worked-out values. Show sets a holder's phase times, style and
// colours, and Update moves it on; the phase numbers 1, 2 and 3 follow that order and 0 is the
// end. Most tests update the holder directly, while those about its removal go through world
// updates, because the world deletes it. A text on the screen is also a child of the in-game
// interface, so OnInterface and Texts check that it comes and goes with its holder.
class TextHolderTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Start();
        Load({});
        // Fetched after the load, so that it is the interface of the world the tests use.
        gui = world->GetGameInterface();
    }
    // The cast gives null if the spawn failed or made another type. The default name is reused row
    // after row, so the previous holder must be gone before the next is spawned.
    ceTextHolder* Holder(const char* name = "pop") {
        return dynamic_cast<ceTextHolder*>(world->SpawnEntity(name, "TEXTHOLDER"));
    }
    bool OnInterface(const cText* text) const {
        for (int i = 0; i < gui->GetChildCount(); ++i) {
            if (gui->GetChild(i) == text) {
                return true;
            }
        }
        return false;
    }
    // Only direct children are counted. Compare it with a count taken earlier, because the
    // interface may hold texts of its own.
    int Texts() const {
        int n = 0;
        for (int i = 0; i < gui->GetChildCount(); ++i) {
            n += dynamic_cast<cText*>(gui->GetChild(i)) != nullptr;
        }
        return n;
    }
    cGameInterface* gui = nullptr;
};

TEST_F(TextHolderTest, ThePhasesRunAndTheHolderKillsItself) {
    struct Row {
        float appear, hold, fade;
        bool autoFade;
        std::vector<int> phases;  // after each update of 0.25 s; 0 is the end
    };
    // In the first row 0.5 s of appearing is over after two updates, and reaching the limit
    // exactly already switches the phase. The second row shows that one update makes one switch at
    // most: both first phases last 0 s, yet phase 3 comes only with the second update.
    const Row rows[] = {
        {0.5f, 0.5f, 0.5f, true, {1, 2, 2, 3, 3, 0}},
        {0.0f, 0.0f, 0.5f, true, {2, 3, 0}},  // the time left over carries into each phase
        {0.5f, 0.5f, 0.5f, false, {1, 2, 2, 2, 2, 2, 2, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.appear << " " << row.hold << " " << row.autoFade);
        ceTextHolder* holder = Holder();
        holder->Show(true, 1, row.appear, row.hold, row.fade, row.autoFade, cVector(), "T", 2.0f, 0xFFFFFFFFu,
                     0xFFFFFFFFu);
        for (size_t i = 0; i < row.phases.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(holder->IsRemovable());
            holder->Update(0.25f, 0.25f);
            EXPECT_EQ(holder->phase, row.phases[i]);
        }
        // Eight updates are 2 s, of which 1.5 s fall into the hold. If that time were not stopped
        // at 0.5, the excess would carry over and end the fade as soon as it was allowed.
        if (!row.autoFade) {
            EXPECT_EQ(holder->phaseTime, 0.5f) << "held at its hold time";
            holder->AllowFade();
            holder->Update(0.25f, 0.25f);
            EXPECT_EQ(holder->phase, 3) << "the fade starts at the next update";
            EXPECT_EQ(holder->phaseTime, 0.25f) << "and runs its full 0.5 s from there";
            holder->Update(0.25f, 0.25f);
        }
        EXPECT_TRUE(holder->IsRemovable());
        // The holder only marks itself; this update removes it and frees the name for the next
        // row.
        world->Update(0.01f, 0.01f);
        EXPECT_EQ(world->FindEntity("pop"), nullptr) << "the world deletes it";
    }
}

TEST_F(TextHolderTest, ColoursFadeByTheirAlpha) {
    EXPECT_EQ(ceTextHolder::FadeColour(0xFF123456u, 0.5f), 0x7E123456u) << "127 x 255 / 256";
    // The factor becomes 127 of 255, and 127 x 128 / 256 is 63.5, cut to 63 or 0x3F.
    EXPECT_EQ(ceTextHolder::FadeColour(0x80FFFFFFu, 0.5f), 0x3FFFFFFFu);
    // Even a factor of 1 loses a step, 255 x 255 / 256 being 254. The full colour in the hold,
    // checked below, therefore cannot come from this function.
    EXPECT_EQ(ceTextHolder::FadeColour(0xFFFFFFFFu, 1.0f), 0xFEFFFFFFu);
    EXPECT_EQ(ceTextHolder::FadeColour(0xFFABCDEFu, 0.0f), 0x00ABCDEFu);

    ceTextHolder* holder = Holder();
    holder->Show(false, 1, 1.0f, 1.0f, 1.0f, true, cVector(100, 200, 0), "T", 40.0f, 0xFF112233u,
                 0xC0445566u);
    holder->Update(0.5f, 0.5f);
    EXPECT_EQ(holder->GetText()->GetColor(), 0x7E112233u);
    // The second colour fades from its own alpha: 127 x 192 / 256 is 95.25, cut to 95 or 0x5F.
    EXPECT_EQ(holder->GetText()->GetColor2(), 0x5F445566u);
    // The first update completes the 1 s appear, the second is spent in the hold.
    holder->Update(0.5f, 0.5f);
    holder->Update(0.5f, 0.5f);
    EXPECT_EQ(holder->GetText()->GetColor(), 0xFF112233u) << "full colours in the hold";
}

TEST_F(TextHolderTest, StyleSizesOffsetsAndSlides) {
    struct Row {
        int style;
        bool inWorld;
        float at;  // seconds into a 1 s appear, or after 1 s more into a 1 s fade
        float glyph, vertical, x;
    };
    const float s = 4.0f;
    // With s at 4, style 2 starts large and shrinks: 0.25 s in, the glyph is 1.75 x 4 = 7 and
    // moves by half the excess, (7 - 4) / 2 = 1.5. Styles 4 and 5 slide on the screen in opposite
    // directions. Half way through, the offset is a quarter of 1024, or 256, and not half, so
    // style 4 comes in at -156 and leaves at 356.
    const Row rows[] = {
        {2, true, 0.25f, 1.75f * s, 0.75f * s / 2.0f, 0.0f},
        {2, false, 2.25f, 1.25f * s, 0.25f * s / 2.0f, 100.0f},
        {4, false, 0.5f, s, 0.0f, 100.0f - 1024.0f * 0.25f},
        {4, false, 2.5f, s, 0.0f, 100.0f + 1024.0f * 0.25f},
        {5, false, 0.5f, s, 0.0f, 100.0f + 1024.0f * 0.25f},
        {5, false, 2.5f, s, 0.0f, 100.0f - 1024.0f * 0.25f},
        {4, true, 0.5f, s, 0.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "style " << row.style << " world " << row.inWorld << " at " << row.at);
        ceTextHolder* holder = Holder();
        holder->Show(row.inWorld, row.style, 1.0f, 1.0f, 1.0f, true, cVector(100, 200, -5), "T", s,
                     0xFFFFFFFFu, 0xFFFFFFFFu);
        // Whole seconds end the phases; the rest is spent in the row asked for.
        for (float t = 1.0f; t <= row.at; t += 1.0f) {
            // For 2.25 this runs twice, ending the appear and then the hold, and leaves 0.25 s for
            // the fade. For times below 1 it does not run.
            holder->Update(1.0f, 1.0f);
        }
        const float rest = row.at - std::floor(row.at);
        holder->Update(rest, rest);
        EXPECT_FLOAT_EQ(holder->glyph, row.glyph);
        EXPECT_FLOAT_EQ(holder->textOffset.y, row.vertical);
        if (row.inWorld) {
            EXPECT_FLOAT_EQ(holder->textOffset.x, -64.0f);
            EXPECT_FLOAT_EQ(holder->GetPosition().x, 100.0f) << "no slide in the world";
        } else {
            EXPECT_FLOAT_EQ(holder->GetText()->GetX(), row.x);
            EXPECT_FLOAT_EQ(holder->GetText()->GetY(), 200.0f);
        }
        // The name must be free before the next row spawns its holder.
        world->DeleteEntity(holder);
    }
}

TEST_F(TextHolderTest, TheHintArrowGrowsBobsAndHolds) {
    ceTextHolder* holder = Holder();
    const float s = 2.0f;
    holder->Show(true, 3, 1.0f, 0.5f, 1.0f, false, cVector(10, 20, -6), "Here", s, 0xFFFFFFFFu, 0xFFFFFFFFu);
    holder->Update(0.5f, 0.5f);
    // With s at 2 and the appear half done, the arrow is 2.5 wide and 5 high.
    EXPECT_FLOAT_EQ(holder->arrowWidth, 2.5f * s * 0.5f);
    EXPECT_FLOAT_EQ(holder->arrowHeight, 5.0f * s * 0.5f);
    EXPECT_FLOAT_EQ(holder->glyph, 0.5f * s);
    // The arrow's full alpha is 207 and not 255, so at half way it is 127 x 207 / 256, cut to 102.
    EXPECT_EQ(holder->GetArrow()->GetColor(), 0x00FFFFFFu | ((127u * 207u / 256u) << 24));
    // Up is negative z. The extra height is 25 times the square of the part still to go, here
    // 6.25, which puts the holder at -12.25.
    EXPECT_NEAR(holder->GetPosition().z, -6.0f - 25.0f * 0.25f, 1e-5f) << "higher, settling";
    // In numbers 3.5 - 0.5 + 2 - 1 = 4: the arrow's share, less half of what the glyph still
    // lacks, plus the bob.
    EXPECT_NEAR(holder->textOffset.y, 3.5f * s * 0.5f - (s - 0.5f * s) / 2.0f + 2.0f - std::sin(PI * 0.5f),
                1e-5f);
    EXPECT_NEAR(holder->arrowBob, 0.1f * std::sin(PI * 0.5f) - 0.1f, 1e-6f);
    EXPECT_TRUE(holder->GetArrow()->IsDirty()) << "the bob rebuilds the sprite";

    holder->Update(0.5f, 0.5f);  // into the hold
    for (int i = 0; i < 7; ++i) {
        holder->Update(0.25f, 0.25f);
        EXPECT_LE(holder->GetArrow()->GetColor() >> 24, 0xCFu);
    }
    EXPECT_EQ(holder->phase, 2) << "a hint holds until it may fade";
    // The holder is 0.5 + 0.5 + 7 x 0.25 = 2.75 s old. The bob follows this age and not the phase
    // time, which stops at the hold time; otherwise the arrow would freeze during a long hold.
    EXPECT_NEAR(holder->textOffset.y, 3.5f * s + 2.0f - std::sin(PI * 2.75f), 1e-4f);
    EXPECT_NEAR(holder->arrowBob, 0.1f * std::sin(PI * 2.75f) - 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(holder->GetPosition().z, -6.0f);

    holder->AllowFade();
    holder->Update(0.25f, 0.25f);  // the switch into the fade
    holder->Update(0.25f, 0.25f);  // f = 0.5: k = 1.5
    EXPECT_FLOAT_EQ(holder->arrowWidth, 2.5f * s * 1.5f);
    EXPECT_FLOAT_EQ(holder->glyph, 1.5f * s);
    EXPECT_NEAR(holder->GetPosition().z, -6.0f - 25.0f * 0.25f, 1e-5f) << "rising as it fades";
}

TEST_F(TextHolderTest, ScreenTextsLeaveTheInterfaceWithTheirHolder) {
    // The baseline for every count below, taken before any holder exists.
    const int before = Texts();
    ceTextHolder* shown = Holder("shown");
    shown->Show(false, 1, 0.1f, 5.0f, 0.1f, true, cVector(600, 600, 0), "Hello", 64.0f, 0xFFFFFFFFu,
                0xFFFFFFFFu);
    shown->Show(false, 1, 0.1f, 5.0f, 0.1f, true, cVector(600, 600, 0), "Hello", 64.0f, 0xFFFFFFFFu,
                0xFFFFFFFFu);
    EXPECT_EQ(Texts(), before + 1) << "a second Show keeps it attached once";
    EXPECT_TRUE(OnInterface(shown->GetText()));

    // Killed during its hold: its text goes with it, nothing fades.
    for (int i = 0; i < 30; ++i) {
        world->Update(0.01f, 0.01f);
    }
    EXPECT_EQ(shown->phase, 2);
    shown->Kill();
    world->Update(0.01f, 0.01f);  // marked removable
    world->Update(0.01f, 0.01f);  // deleted
    EXPECT_EQ(world->FindEntity("shown"), nullptr);
    EXPECT_EQ(Texts(), before);

    // Faded out to its end.
    ceTextHolder* faded = Holder("faded");
    // The first two phases last no time and the fade 0.02 s, so the 0.2 s below also covers the
    // updates needed for the switches and the removal.
    faded->Show(false, 5, 0.0f, 0.0f, 0.02f, true, cVector(600, 600, 0), "Bye", 64.0f, 0xFFFFFFFFu,
                0xFFFFFFFFu);
    for (int i = 0; i < 20; ++i) {
        world->Update(0.01f, 0.01f);
    }
    EXPECT_EQ(world->FindEntity("faded"), nullptr)
        << faded->phase << " " << faded->phaseTime << " " << faded->age;
    EXPECT_EQ(Texts(), before);

    // Cleared with the world while shown.
    for (const char* name : {"a", "b", "c"}) {
        Holder(name)->Show(false, 2, 1.0f, 1.0f, 1.0f, false, cVector(), name, 64.0f, 0xFFFFFFFFu,
                           0xFFFFFFFFu);
    }
    Holder("never");  // never shown: its text is attached nowhere
    EXPECT_EQ(Texts(), before + 3);
    // No update follows: clearing the world must take the texts off the interface by itself.
    world->ClearWorld();
    EXPECT_EQ(Texts(), before);
}

TEST_F(TextHolderTest, TheVelocityMovesItInEveryPhaseAndShowResetsIt) {
    ceTextHolder* holder = Holder();
    holder->Show(true, 1, 0.5f, 0.5f, 0.5f, true, cVector(0, 0, -10), "1", 2.0f, 0xFFFFFFFFu, 0xFFFFFFFFu);
    // Has to come after Show, which sets the velocity back to zero.
    holder->SetVelocity(cVector(0, 0, -1));
    std::vector<float> heights;
    for (int i = 0; i < 5; ++i) {
        // The five updates pass through all three phases, and each must move the text by -0.25,
        // from -10.25 down to -11.25.
        holder->Update(0.25f, 0.25f);
        heights.push_back(holder->position.z);
    }
    EXPECT_EQ(holder->phase, 3);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(heights[i], -10.0f - 0.25f * (i + 1)) << i;
    }
    EXPECT_FLOAT_EQ(holder->GetPosition().z, -11.25f) << "the holder stands where the text is";
    // Shown again in the middle of its fade. After one update the text is still at -10, so both
    // the position and the velocity were reset.
    holder->Show(true, 1, 0.5f, 0.5f, 0.5f, true, cVector(0, 0, -10), "1", 2.0f, 0xFFFFFFFFu, 0xFFFFFFFFu);
    holder->Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(holder->position.z, -10.0f);
}

}  // namespace
