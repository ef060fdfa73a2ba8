// Props in a world: the static and the animated model set by their properties in either order, the
// carried-prop set-up, and the play speeds a saved world keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/LogCapture.h"
#include "entities/ceAnimated.h"
#include "game/GameFixture.h"
#include "render/cMaterial.h"
#include "scene/cAnimatedObject.h"
#include "scene/cSkin.h"

namespace {

// Builds a rig with the model tool, spawns one animated prop from script lines and checks the
// model object the prop owns. Prop wraps a test's lines in the spawn and selection lines and loads
// the result, so properties reach the prop in the order given. Later changes go through Script or
// SetStringProperty on the same prop, while another Load starts over and needs a new lookup. The
// last test closes the circle by writing the world out and loading the prop's own block again.
class PropsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The rig has to exist before a script names it, so the tool runs ahead of Start. The
        // quotes keep a tool path with spaces in one piece. If the tool fails, the ASSERT leaves
        // SetUp and gtest skips the test body.
        const std::string command = std::string("'") + MODELTOOL_BINARY + "' rig Data >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        Start();
    }
    // Can return null when the spawn failed. A pointer from an earlier call must not be used after
    // this one, because the call loads a new script.
    ceAnimated* Prop(const std::vector<std::string>& lines) {
        std::vector<std::string> script = {"SpawnEntity prop ANIMATED", "> prop"};
        script.insert(script.end(), lines.begin(), lines.end());
        script.push_back("<");
        Load(script);
        return Find<ceAnimated>("prop");
    }
};

TEST_F(PropsTest, EitherLineOrderPlaysTheAnimation) {
    struct Row {
        std::vector<std::string> lines;
        bool playing;
    };
    // A model with an animation plays whichever is set first, so an animation named before its
    // model has to be remembered until the model arrives. Without a model there is nothing to
    // play.
    const Row rows[] = {
        {{"sp Model test/rig", "sp Animation test/rig_bend"}, true},
        {{"sp Animation test/rig_bend", "sp Model test/rig"}, true},
        {{"sp Animation test/rig_bend"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lines[0]);
        ceAnimated* prop = Prop(row.lines);
        ASSERT_NE(prop, nullptr);
        cAnimatedObject* object = prop->GetModelObject();
        ASSERT_NE(object, nullptr);
        EXPECT_FALSE(object->IsSaveable());
        EXPECT_EQ(object->GetType(), "ANIMATEDOBJECT");
        EXPECT_EQ(object->IsAnimationPlaying(), row.playing);
        // In this table two lines mean that a model was named, and only then may the object have
        // nodes.
        EXPECT_EQ(object->GetNodeCount() > 0, row.lines.size() == 2);
    }
}

// Both "0" and the empty string stand for no model. The first assignment removes the rig's parts;
// the second repeats it on an object that is already empty.
TEST_F(PropsTest, NoModelLeavesNoPartsAndNoLogLine) {
    for (const char* name : {"0", ""}) {
        SCOPED_TRACE(name);
        ceAnimated* prop = Prop({"sp Model test/rig"});
        prop->SetStringProperty("Model", name);
        EXPECT_EQ(prop->GetModelObject()->GetNodeCount(), 0);
        // Counted after the first assignment, so only the second one is held to adding no line.
        const int before = static_cast<int>(ReadLogLines(gConsole).size());
        prop->SetStringProperty("Model", name);
        EXPECT_EQ(prop->GetModelObject()->GetChildCount(), 0);
        const std::vector<std::string> log = ReadLogLines(gConsole);
        EXPECT_EQ(static_cast<int>(log.size()), before) << log.back();
    }
}

TEST_F(PropsTest, ANewModelRestartsTheAnimation) {
    ceAnimated* prop = Prop({"sp Model test/rig", "sp Animation test/rig_bend"});
    // 0.2 s of play moves the animation off zero; otherwise the reset below would prove nothing.
    for (int i = 0; i < 20; ++i) {
        world->Update(0.01f, 0.01f);
    }
    EXPECT_GT(prop->GetModelObject()->GetAnimationTime(), 0.0f);
    // Script works on the running world, so the pointer stays good. The model is the one already
    // set: even the same name restarts the track, and no update runs before the time is read, so
    // it is exactly 0.
    Script({"> prop", "sp Model test/rig", "<"});
    EXPECT_EQ(prop->GetModelObject()->GetAnimationTime(), 0.0f);
    EXPECT_TRUE(prop->GetModelObject()->IsAnimationPlaying());
}

TEST_F(PropsTest, SetupLoadsAStoppedPingPongTrackInItsMaterial) {
    // The prop starts with the same model and animation already playing, so the stop and the
    // ping-pong found below must come from Setup.
    ceAnimated* prop = Prop({"sp Model test/rig", "sp Animation test/rig_bend"});
    prop->Setup("test/rig", "test/rig_bend", "SYSTEM/blendedlighted", 0.7f, true, true, 2.0f);
    cAnimatedObject* object = prop->GetModelObject();
    EXPECT_FALSE(object->IsAnimationPlaying());
    EXPECT_FLOAT_EQ(object->GetScale(), 0.7f);
    int parts = 0;
    for (int i = 0; i < object->GetNodeCount(); ++i) {
        cBone* node = object->GetNode(i);
        // A node may have no track or no skin, so both are looked up and passed over when missing.
        if (cAnimationTrack* track = node->FindTrack(0)) {
            EXPECT_TRUE(track->IsPingPong());
        }
        if (cSkin* skin = cAnimatedObject::GetSkin(node)) {
            for (int g = 0; g < skin->GetGroupCount(); ++g, ++parts) {
                EXPECT_STREQ(skin->GetMaterialName(g).GetText(), "SYSTEM/blendedlighted");
            }
        }
    }
    // Without this count the test would also pass on a model with no skin groups, where the
    // material check never runs.
    EXPECT_GT(parts, 0);
    EXPECT_STREQ(prop->GetStringProperty("Model").GetText(), "test/rig");
    EXPECT_STREQ(prop->GetStringProperty("Animation").GetText(), "test/rig_bend");
}

TEST_F(PropsTest, AWrittenWorldKeepsThePlaySpeeds) {
    Prop({"sp Model test/rig", "sp MinPlaySpeed 0.5", "sp MaxPlaySpeed 2.25"});
    cString out;
    world->WriteScript(out, "", true);
    // The prop's block, replayed on a fresh prop.
    const std::string text = out.GetText();
    const size_t start = text.find("> \"prop\"");
    ASSERT_NE(start, std::string::npos) << text;
    // The copied block begins with the line that selects the prop, so the line that spawns it has
    // to be put in front.
    std::vector<std::string> lines = {"SpawnEntity prop ANIMATED"};
    std::istringstream in(text.substr(start));
    for (std::string line; std::getline(in, line);) {
        // getline cuts at the line feed only and would leave a carriage return at the end of the
        // line.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        // The first line with a closing bracket ends the prop's block; what follows belongs to
        // other entities.
        if (line.find('<') != std::string::npos) {
            break;
        }
    }
    EXPECT_EQ(text.find("ANIMATEDOBJECT"), std::string::npos) << "the model object is not written";
    Load(lines);
    ceAnimated* prop = Find<ceAnimated>("prop");
    ASSERT_NE(prop, nullptr) << out.GetText();
    EXPECT_FLOAT_EQ(prop->GetProperty("MinPlaySpeed"), 0.5f);
    EXPECT_FLOAT_EQ(prop->GetProperty("MaxPlaySpeed"), 2.25f);
    EXPECT_GT(prop->GetModelObject()->GetNodeCount(), 0);
}

}  // namespace
