// Tests of cColorGradient and cCharacteristic: key order, the four lookup cases and the blend.
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "engine/LogCapture.h"
#include "engine/cCharacteristic.h"
#include "engine/cColorGradient.h"
#include "engine/cInterpreter.h"

namespace {

// Builds small curves key by key and compares lookups with hand-worked numbers, for colours keyed
// by a float and for plain float values. The direct tests fill a curve with AddColor or AddValue
// and read it back by lookup, by FindKey index and, through KeyXs, as the list of key positions.
// The CurveCommandTest cases do the same through Execute, so their fixture sets up a root module
// and an interpreter before a curve is built. They also expect an empty log at the end, which
// makes a refused registration or an unknown command a failure.
std::vector<float> KeyXs(const cColorGradient& gradient) {
    std::vector<float> xs;
    for (int i = 0; i < gradient.GetKeyCount(); i++) {
        xs.push_back(gradient.GetKey(i).x);
    }
    return xs;
}

TEST(ColorGradientTest, LooksUpEndsAndBlendsBetween) {
    cColorGradient* gradient = NEW cColorGradient();
    EXPECT_EQ(gradient->FindKey(0.0f), -1);
    // With no keys there is nothing to hold or blend, so the colour is 0 and FindKey answers -1
    // rather than an index.
    EXPECT_EQ(gradient->GetColor(0.5f), 0u);

    gradient->AddColor(0xFF000000u, 0.0f);
    gradient->AddColor(0xFFFFFFFFu, 1.0f);
    struct Case {
        float x;
        uint32_t color;
    };
    // Between the keys each channel is scaled and cut, not rounded: at 0.25 it is 255 * 0.25 =
    // 63.75, which gives 0x3F. Outside the keys the nearer end colour is held.
    const Case cases[] = {
        {0.5f, 0xFF7F7F7Fu},  // 127.5 truncated
        {0.25f, 0xFF3F3F3Fu}, {-1.0f, 0xFF000000u}, {0.0f, 0xFF000000u},
        {1.0f, 0xFFFFFFFFu},  {2.0f, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gradient->GetColor(c.x), c.color) << "x = " << c.x;
    }
    delete gradient;
}

TEST(ColorGradientTest, BlendsEachChannelOnItsOwn) {
    cColorGradient* gradient = NEW cColorGradient();
    gradient->AddColor(0x00FF0080u, 2.0f);
    gradient->AddColor(0xFF00FF00u, 4.0f);
    // x = 3 lies halfway between 2 and 4. Alpha, red and green each give 127.5, cut to 0x7F,
    // whether they rise or fall; blue falls from 0x80 to 0x40.
    EXPECT_EQ(gradient->GetColor(3.0f), 0x7F7F7F40u);
    // Three quarters of the way, rising channels reach 191.25 (0xBF), red falls to 63.75 (0x3F)
    // and blue to 32 (0x20).
    EXPECT_EQ(gradient->GetColor(3.5f), 0xBF3FBF20u);
    delete gradient;
}

TEST(ColorGradientTest, KeysStayOrderedAndUnique) {
    cColorGradient* gradient = NEW cColorGradient();
    gradient->AddColor(0x11111111u, 0.0f);
    gradient->AddColor(0x22222222u, 1.0f);
    gradient->AddColor(0x33333333u, 0.0f);  // same x: replaced
    EXPECT_EQ(KeyXs(*gradient), (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(gradient->GetKey(0).color, 0x33333333u);

    gradient->AddColor(0x44444444u, -1.0f);  // in front
    gradient->AddColor(0x55555555u, 0.5f);   // in the middle
    gradient->AddColor(0x66666666u, 3.0f);   // behind the last
    EXPECT_EQ(KeyXs(*gradient), (std::vector<float>{-1.0f, 0.0f, 0.5f, 1.0f, 3.0f}));
    EXPECT_EQ(gradient->GetKey(0).color, 0x44444444u);
    // FindKey gives the index of the first key at or after x: 0.5 hits key 2 exactly, and 0.7
    // moves on to key 3 at 1.0. Past the last key it gives the key count, here 5, which is not a
    // valid index for GetKey.
    EXPECT_EQ(gradient->FindKey(0.5f), 2);
    EXPECT_EQ(gradient->FindKey(0.7f), 3);
    EXPECT_EQ(gradient->FindKey(9.0f), 5);
    EXPECT_EQ(gradient->FindKey(-5.0f), 0);

    gradient->Clear();
    EXPECT_EQ(gradient->GetKeyCount(), 0);
    EXPECT_EQ(gradient->FindKey(0.5f), -1);
    gradient->AddColor(0x77777777u, 0.5f);
    EXPECT_EQ(gradient->GetColor(-3.0f), 0x77777777u);
    delete gradient;
}

TEST(ColorGradientTest, NanParameterGivesAValidColor) {
    cColorGradient* gradient = NEW cColorGradient();
    gradient->AddColor(0xFF000000u, 0.0f);
    gradient->AddColor(0xFFFFFFFFu, 1.0f);
    gradient->AddColor(0xFF808080u, 2.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const uint32_t color = gradient->GetColor(nan);  // no undefined conversion (checked under UBSan)
    // Comparisons with NaN are false, so the lookup case reached depends on how the conditions are
    // written. The empty colour and either end key are accepted; a blend or the white middle key
    // is not.
    EXPECT_TRUE(color == 0u || color == 0xFF000000u || color == 0xFF808080u) << std::hex << color;
    delete gradient;
}

TEST(CharacteristicTest, InterpolatesBetweenKeysAndHoldsTheEnds) {
    cCharacteristic* curve = NEW cCharacteristic();
    EXPECT_EQ(curve->GetValue(1.0f), 0.0f);

    curve->AddValue(1.0f, 4.0f);  // one key: its value everywhere
    for (float x : {-10.0f, 1.0f, 10.0f}) {
        EXPECT_EQ(curve->GetValue(x), 4.0f) << "x = " << x;
    }

    curve->AddValue(3.0f, 8.0f);
    curve->AddValue(-1.0f, 0.0f);
    curve->AddValue(1.0f, 2.0f);  // replaced
    ASSERT_EQ(curve->GetKeyCount(), 3);
    // The keys are now (-1, 0), (1, 2) and (3, 8), sorted despite the order of adding. x = 0 is
    // halfway through the first span, giving 1; x = 2.5 is three quarters through the second,
    // giving 2 + 0.75 * 6 = 6.5.
    EXPECT_FLOAT_EQ(curve->GetValue(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve->GetValue(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(curve->GetValue(2.5f), 6.5f);
    EXPECT_FLOAT_EQ(curve->GetValue(-2.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve->GetValue(5.0f), 8.0f);
    EXPECT_EQ(curve->FindKey(3.0f), 2);

    curve->Clear();
    EXPECT_EQ(curve->GetValue(1.0f), 0.0f);
    delete curve;
}

// Scripts fill both curves through their commands; the commands are registered once per type.
class CurveCommandTest : public ::testing::Test {
protected:
    // The log member exists before SetUp runs, so lines logged while the engine objects are built
    // land in it. Clearing it last leaves just what the test body causes.
    void SetUp() override {
        root = NEW cModule();
        interpreter = NEW cInterpreter();
        interpreter->SetRootModule(root);
        log.Clear();
    }
    // The interpreter goes first, while the root module it was given still exists.
    void TearDown() override {
        delete interpreter;
        delete root;
    }

    LogCapture log;
    cModule* root = nullptr;
    cInterpreter* interpreter = nullptr;
};

TEST_F(CurveCommandTest, ScriptLinesFillAGradient) {
    cColorGradient* gradient = NEW cColorGradient();
    cColorGradient* second = NEW cColorGradient();  // finds the commands registered
    EXPECT_TRUE(interpreter->HasModuleCommands(cString("COLORGRADIENT")));
    EXPECT_STREQ(gradient->GetType().GetText(), "COLORGRADIENT");
    EXPECT_STREQ(gradient->GetName().GetText(), "ColorGradient");

    // A script line names the position first and the colour second, the reverse of AddColor. The
    // colour is read as hex digits without a prefix, in either letter case.
    gradient->Execute(cString("addcolor 0.5 FF102030"));
    gradient->Execute(cString("addcolor -1 80ffffff"));
    gradient->Execute(cString("addcolor 2"));  // default colour
    ASSERT_EQ(KeyXs(*gradient), (std::vector<float>{-1.0f, 0.5f, 2.0f}));
    EXPECT_EQ(gradient->GetKey(0).color, 0x80FFFFFFu);
    EXPECT_EQ(gradient->GetKey(1).color, 0xFF102030u);
    EXPECT_EQ(gradient->GetKey(2).color, 0xFFFFFFFFu);
    // Both gradients share one set of registered commands, yet a command changes only the object
    // it is executed on.
    EXPECT_EQ(second->GetKeyCount(), 0);

    gradient->Execute(cString("clear"));
    EXPECT_EQ(gradient->GetKeyCount(), 0);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});  // no refused registration, no unknown command
    delete second;
    delete gradient;
}

TEST_F(CurveCommandTest, ScriptLinesFillACharacteristic) {
    cCharacteristic* curve = NEW cCharacteristic();
    cCharacteristic* second = NEW cCharacteristic();
    EXPECT_STREQ(curve->GetType().GetText(), "CHARACTERISTIC");
    EXPECT_STREQ(curve->GetName().GetText(), "Characteristic");

    curve->Execute(cString("addvalue 1 0.5"));
    curve->Execute(cString("addvalue 3"));  // default value 0
    ASSERT_EQ(curve->GetKeyCount(), 2);
    // Halfway between (1, 0.5) and (3, 0) the value is 0.25, which also shows that the omitted
    // argument became 0.
    EXPECT_FLOAT_EQ(curve->GetValue(2.0f), 0.25f);

    curve->Execute(cString("clear"));
    EXPECT_EQ(curve->GetKeyCount(), 0);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
    delete second;
    delete curve;
}

}  // namespace
