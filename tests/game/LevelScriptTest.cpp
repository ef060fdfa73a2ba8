// A running level written back as a level script: its own lines, and that a level loaded from the
// written text into a fresh level, with its world set up, writes the same text again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/cProperty.h"
#include "game/LevelFixture.h"
#include "game/cProfile.h"

namespace {

// The tests treat a level as its written text. Written turns a level into a string, the tests
// compare whole lines of it or search for a run of lines, and SaveAndResume feeds such a text back
// through a file and a load. Begin, Play and Frames come from the fixture; a frame is 0.02 s, so
// the numbers expected below follow from the frames stepped before the text is taken.
class LevelScriptTest : public LevelFixture {
protected:
    static std::string Written(cLevel* written) {
        cString text;
        written->WriteScript(text, cString(), false);
        return text.GetText();
    }
    // The written text up to its first property line.
    static std::string OwnLines(cLevel* written) {
        // The quote after sp is part of the mark: a queued line such as Script "sp MoneyGoal 3"
        // holds sp without a quote behind it and so does not end the text early. With no property
        // line at all, find gives npos and the whole text is returned.
        const std::string all = Written(written);
        return all.substr(0, all.find("sp \""));
    }
    // Saves the current level into the user folder, loads it into a fresh current level and sets the
    // world up for it, as resuming a game does; returns the fresh level's text.
    std::string SaveAndResume(const std::string& text) {
        // The file carries the .osc ending, while the load below is given the bare name
        // slot_level.
        WriteBytes(userRoot.Path() + "/TrevinorGames/Quillimet/slot_level.osc", text);
        // From here until SetCurrentLevel the game's current level is the deleted one, so nothing
        // that reads it may be put between these lines.
        delete level;
        level = NEW cObservedLevel();
        game->SetCurrentLevel(level);
        level->Load("slot_level", true);
        // This has to follow the level's own load, because the world is set up for the level as
        // the saved text left it.
        Load({});
        return Written(level);
    }
};

TEST_F(LevelScriptTest, AnEmptyLevelWritesItsDefaults) {
    Start();
    cLevel empty;
    // The whole block is compared, so the order of the lines, the two decimals and the \r\n line
    // ends are all part of what is checked.
    std::string expected = "setlight 0 ffffffff 20242424 ffffffff 0.70 60.00 0.00 30.00 0.00 1000.00\r\n"
                           "Script \"waitforload\"\r\n"
                           "sethintfreq 20.00\r\n"
                           "autopowerup 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00\r\n"
                           "autospawnpests 0.00 0.00 0.00 0.00 0.00\r\n"
                           "autospawnweed 0.00 0.00 0.00\r\n";
    EXPECT_EQ(OwnLines(&empty), expected);
    const std::string all = Written(&empty);
    // An empty text is still written, as a pair of quotes, and a number property gets ten
    // decimals. The leading \r\n shows that the property starts its own line.
    EXPECT_NE(all.find("\r\nsp \"World\" \"\"\r\nsp \"NameText\" \"\"\r\n"), std::string::npos);
    EXPECT_NE(all.find("\r\nsp \"Save_WeedTimer\" 0.0000000000\r\n"), std::string::npos);
    // Both quotes belong to the search, so NameText and OriginalName do not match it.
    EXPECT_EQ(all.find("\"Name\""), std::string::npos);
}

TEST_F(LevelScriptTest, ALevelSavedDuringABlendWritesTheShownLightAndTheRest) {
    // The first line sets the light at once, the queued one blends away from it over 20 s and is
    // already running when the level is played.
    Begin({"setlight 0 ff000000 ff000000 ff000000 0.2 60 0 30 0 1000",
           "Script \"setlight 20 ff646464 ff000000 ff000000 1.2 60 10 30 100 500\""});
    Play();
    Frames(250);  // 5 of 20 s
    // A quarter of the blend is done: 0.2 to 1.2 gives 0.45, 0 to 10 gives 2.50, 0 to 100 gives
    // 25.00 and 1000 to 500 gives 875.00. Colour channels come out one below the exact value: 64
    // is 100, a quarter is 25 or hex 19, and 18 is written. The other 15 s follow as a blend to
    // the full targets, ahead of waitforload, so that the first run of a loaded level starts it
    // again.
    EXPECT_EQ(OwnLines(level),
              "setlight 0 fe181818 fe000000 fe000000 0.45 60.00 2.50 30.00 25.00 875.00\r\n"
              "Script \"setlight 15.00 ff646464 ff000000 ff000000 1.20 60.00 10.00 30.00 100.00 500.00\"\r\n"
              "Script \"waitforload\"\r\n"
              "sethintfreq 20.00\r\n"
              "autopowerup 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00\r\n"
              "autospawnpests 0.00 0.00 0.00 0.00 0.00\r\n"
              "autospawnweed 0.00 0.00 0.00\r\n");
}

TEST_F(LevelScriptTest, ALevelSavedDuringAWaitWritesTheRestAfterWaitForLoad) {
    Begin({"Script \"wait 10\"", "Script \"fade ff000000 1\""});
    Play();
    Frames(200);  // 4 s
    const std::string own = OwnLines(level);
    // Of the 10 s wait 4 have passed, so 6.00 is written. waitforload stands in front, so the
    // first run of the loaded level stops there and the wait begins in play.
    EXPECT_NE(own.find("Script \"waitforload\"\r\nScript \"wait 6.00\"\r\nScript \"fade ff000000 1\"\r\n"),
              std::string::npos)
        << own;
}

// A game saved while the queen's line waits or shows writes it to be said again: the resumed level
// says it once it plays. A line read whole is not written.
TEST_F(LevelScriptTest, ALineNotYetReadIsSaidAgainInTheResumedLevel) {
    Begin({"Script \"waitforload\"", "Script \"talk 3 HELLO\"", "Script \"wait 10\"",
           "Script \"fade ff000000 1\""});
    game->SetCurrentProfile(NEW cProfile());  // the interface steps its box with a player current
    Play();
    Frames(5);
    ASSERT_EQ(hud->GetLatestHintId(), "HELLO");
    const std::string saved = Written(level);
    // By now the level has gone on to the 10 s wait and lost at most 0.1 s of it, so the search
    // stops after "9." and leaves the decimals open.
    EXPECT_NE(saved.find("Script \"waitforload\"\r\nScript \"talk 3 HELLO\"\r\nScript \"wait 9."),
              std::string::npos)
        << saved;
    SaveAndResume(saved);
    // The world was set up anew by SaveAndResume, so the interface has to be fetched again before
    // it is used.
    hud = world->GetGameInterface();
    // The spoken line stands behind waitforload, so the first run has not reached it.
    EXPECT_TRUE(hud->UnreadLines().empty());
    Play();
    Frames(3);
    const std::vector<cGameInterface::cHintLine> unread = hud->UnreadLines();
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_EQ(unread[0].portrait, 3);
    EXPECT_EQ(unread[0].textId, "HELLO");

    // Steps the interface alone, so the level's wait stands still meanwhile. The bound of 400
    // steps, 8 s, keeps a box that never gets there from looping for ever, and the assertion after
    // the loop tells the two ends apart.
    for (int i = 0; i < 400 && hud->hintState != 5; ++i) {
        hud->Update(0.02f, 0.02f);
    }
    ASSERT_EQ(hud->hintState, 5);
    EXPECT_EQ(Written(level).find("talk"), std::string::npos);
}

TEST_F(LevelScriptTest, AWaitOfLessThanAHundredthIsNotWrittenAsTheEndlessWaitOfZero) {
    // The first run takes this wait, so the level is in a timed wait and its remaining time can be
    // set by hand in the loop.
    Begin({"Script \"wait 10\""});
    struct Row {
        float left;
        const char* line;
    };
    // With two decimals 0.003 would become 0.00, and a wait of 0 holds the queue without end, so
    // it is raised to 0.01. A true 0 stays 0.00, and 2.5 is written as it is.
    for (const Row& row : {Row{0.003f, "Script \"wait 0.01\""}, Row{0.0f, "Script \"wait 0.00\""},
                           Row{2.5f, "Script \"wait 2.50\""}}) {
        level->waitValue = row.left;
        EXPECT_NE(OwnLines(level).find(row.line), std::string::npos) << row.line;
    }
}

TEST_F(LevelScriptTest, AResumedLevelWritesWhatWasSaved) {
    struct Row {
        const char* name;
        std::vector<std::string> lines;
        // Frames played before the save. The resumed text is taken before any further frame, so
        // both texts describe the same moment.
        int frames;
    };
    // The timed rows stop partway. 100 frames leave 8 of the 10 s; 130 frames are 2.6 of 20 s, so
    // the blend is at 13 hundredths and its values (0.33, 1.30, 13.00, 935.00) fit in two
    // decimals, and nothing is lost by writing them.
    const Row rows[] = {
        {"orders",
         {"OrderSetup 0 1 2 -1 45 100 20 15", "OrderSetup 0 3 -1 -1 30 50 10 5",
          "OrderSetup 2 4 4 4 90 100 80 40", "setorder 0 25", "setorder 2 75", "setorderwait 20 40",
          "sp DayTime 300", "starttimer"},
         30},
        {"hints and prerequisites",
         {"addhint HINT_B", "addhint HINT_A", "removehint HINT_C", "sethintfreq 12.5",
          "UnlockLevel level_1_02", "UnlockLevel level_1_01"},
         1},
        {"queued lines",
         {"Script \"waitforload\"", "Script \"guitext 2 HELLO 64\"", "Script \"movie 1\""},
         0},
        {"time wait", {"Script \"wait 10\"", "Script \"sp MoneyGoal 3\""}, 100},
        {"money wait", {"Script \"waituntilmoney 400\"", "Script \"start\"", "sp LevelMoney 150"}, 3},
        {"interaction wait", {"Script \"waituntilinteraction\"", "Script \"shop\""}, 3},
        {"light blend and rain",
         {"setlight 0 0 0 0 0.2 60 0 30 0 1000", "Script \"setlight 20 0 0 0 1.2 60 10 30 100 500\"", "rain",
          "autopowerup 5 9 1 2 3 4 5 6", "autospawnpests 10 15 100 20 30", "autospawnweed 20 30 2",
          "sp Save_SeedAvailable2 1", "sp PowerUpType1 3", "sp PowerUpFound12 1", "sp Type challenge"},
         130},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Texts a level script sets (an empty text reads back as the command's default).
        std::vector<std::string> lines = {"sp World meadow",           "sp NameText LEVEL_NAME",
                                          "sp Description LEVEL_TEXT", "sp Type normal",
                                          "sp Music theme_01",         "sp OriginalName level_1_04"};
        // The row's lines come after the shared ones, so a row can replace a text: the last one
        // turns Type from normal into challenge.
        lines.insert(lines.end(), row.lines.begin(), row.lines.end());
        Begin(lines);
        Play();
        Frames(row.frames);
        const std::string saved = Written(level);
        // SaveAndResume also replaces level, so the two checks after this look at the resumed
        // level and not at the saved one.
        EXPECT_EQ(SaveAndResume(saved), saved);
        EXPECT_TRUE(level->IsFromSave());
        // The name comes from OriginalName and not from the file name slot_level.
        EXPECT_EQ(level->GetName(), "level_1_04");
        // The next row needs a game of its own, and clearing both pointers keeps it from touching
        // this row's objects.
        delete game;
        game = nullptr;
        level = nullptr;
    }
}

TEST_F(LevelScriptTest, QuotesAndLineBreaksInPropertiesAreLeftOutWithALine) {
    Start();
    cLevel quoted;
    // A quote inside the value would end it early and a line break would end the script line, so
    // both are dropped and nothing is put in their place: hi" and now run together as hinow.
    quoted.SetStringProperty("NameText", "say \"hi\"\nnow");
    const std::string all = Written(&quoted);
    EXPECT_NE(all.find("sp \"NameText\" \"say hinow\"\r\n"), std::string::npos);
    EXPECT_TRUE(Logged("Cannot write property 'NameText' as it is."));
}

}  // namespace
