// Tests of the platform file services: case-insensitive paths, the user data root, file
// searches, read-only files and the atomic whole-file writer.
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/ScopedEnv.h"
#include "platform/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Runs the file services on real files in temporary folders and uses std::filesystem as an
// independent witness of what they did. Fixtures that work with relative paths build their
// TempFolder with true and fill it in SetUp; the other tests spell out full paths below the
// folder. The writer tests open, write and close, then compare the target's bytes and the whole
// folder listing, which also shows a temporary file left behind. Listings are sorted because
// directory iteration has no fixed order.
std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Cuts the mode to the permission bits, set-id and sticky included, so that the result compares
// directly with a combination of fs::perms constants.
fs::perms PermissionsOf(const std::string& path) {
    return fs::status(path).permissions() & fs::perms::mask;
}

// A working folder laid out like the game's, spelled differently from the code's names.
class ResolvePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes("Data/Scripts/lang0.oln", "x");
        WriteBytes("Data/Scripts/Levels/Level1.osc", "x");
        // These pairs differ only in case and supply the ties of the table below. They need a file
        // system that tells case apart; elsewhere each pair would be a single entry.
        fs::create_directories("Data/Both/FOO");
        fs::create_directories("Data/Both/foo");
        WriteBytes("Data/Both/README", "x");
        WriteBytes("Data/Both/readme", "x");
    }
    // Members are built before SetUp runs, so the relative paths written there already land in
    // this folder.
    TempFolder folder{true};
};

TEST_F(ResolvePathTest, MatchesComponentsIgnoringCase) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // Backslashes count as separators, runs of slashes shrink to one and a trailing slash goes.
    // Each component is looked up on its own, so a missing tail does not stop the part before it
    // from being corrected: data/Missing/Sub/x.osc still gains its capital D. For Foo both FOO and
    // foo fit, and FOO wins because 'F' (70) comes before 'f' (102).
    const Case cases[] = {
        {"Data/Scripts/lang0.oln", "Data/Scripts/lang0.oln"},
        {"data/scripts/LANG0.OLN", "Data/Scripts/lang0.oln"},
        {"DATA/scripts/levels/level1.OSC", "Data/Scripts/Levels/Level1.osc"},
        {"Data\\scripts\\Lang0.oln", "Data/Scripts/lang0.oln"},
        {"Data//Scripts///lang0.oln", "Data/Scripts/lang0.oln"},
        {"data/scripts/", "Data/Scripts"},
        // Missing components are kept as written so that new files can be created.
        {"data/scripts/New.osc", "Data/Scripts/New.osc"},
        {"data/Missing/Sub/x.osc", "Data/Missing/Sub/x.osc"},
        // ".." is never matched, only what follows it.
        {"data/scripts/../SCRIPTS/lang0.oln", "Data/Scripts/../Scripts/lang0.oln"},
        {"./data/Scripts", "./Data/Scripts"},
        // An exact spelling wins; between case variants the first in byte order does.
        {"Data/Both/readme", "Data/Both/readme"},
        {"Data/Both/README", "Data/Both/README"},
        {"Data/Both/ReadMe", "Data/Both/README"},
        {"data/both/Foo", "Data/Both/FOO"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::ResolvePath(c.path), c.expected) << c.path;
    }
}

TEST_F(ResolvePathTest, AbsolutePathsResolveBelowTheirExactPrefix) {
    EXPECT_EQ(plat::ResolvePath((folder.Path() + "/DATA/Scripts/LANG0.oln").c_str()),
              folder.Path() + "/Data/Scripts/lang0.oln");
    // Mixes the slashes of the folder's own path with backslashes after it. x.osc does not exist,
    // so only the folders above it take their spelling from the disk.
    std::string backslashed = folder.Path() + "\\data\\scripts\\levels\\x.osc";
    EXPECT_EQ(plat::ResolvePath(backslashed.c_str()), folder.Path() + "/Data/Scripts/Levels/x.osc");
    // The root is all separator: dropping its trailing slash as for other paths would leave an
    // empty path.
    EXPECT_EQ(plat::ResolvePath("/"), "/");
}

TEST(UserDataRootTest, UsesXdgDataHomeAndCreatesIt) {
    TempFolder folder;
    // Bytes pass through untouched, including ones that are not UTF-8.
    std::string xdg = folder / "x\xe4\xff/data/";
    ScopedEnv setXdg("XDG_DATA_HOME", xdg.c_str());
    // HOME points to a folder that does not exist, so the last check can tell that the fallback
    // was not even created while XDG_DATA_HOME is set.
    ScopedEnv setHome("HOME", (folder / "home").c_str());

    std::string root = plat::GetUserDataRoot();
    // The trailing slash of the variable is gone from the result, so callers can append "/name"
    // without doubling it.
    EXPECT_EQ(root, folder / "x\xe4\xff/data");
    EXPECT_TRUE(fs::is_directory(root));
    // Both levels were missing, and both must be created with mode 0700, not just the last one.
    EXPECT_EQ(PermissionsOf(root), fs::perms::owner_all);
    EXPECT_EQ(PermissionsOf(folder / "x\xe4\xff"), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(folder / "home"));
}

TEST(UserDataRootTest, FallsBackToHomeWhenXdgDataHomeIsUnsetOrEmpty) {
    // The cast gives both list elements the type const char*; a bare nullptr beside "" would leave
    // the loop's list without a common type to deduce.
    for (const char* xdg : {static_cast<const char*>(nullptr), ""}) {
        TempFolder folder;
        ScopedEnv setXdg("XDG_DATA_HOME", xdg);
        ScopedEnv setHome("HOME", folder.Path().c_str());
        std::string root = plat::GetUserDataRoot();
        // Neither .local nor share exists in the fresh folder, so the fallback has to create more
        // than one level.
        EXPECT_EQ(root, folder / ".local/share");
        EXPECT_TRUE(fs::is_directory(root));
    }
}

TEST(UserDataRootTest, KeepsExistingFolderPermissions) {
    TempFolder folder;
    fs::create_directories(folder / "shared");
    // Mode 0750 differs from the 0700 given to new folders, so tightening an existing folder would
    // show.
    fs::permissions(folder / "shared", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ScopedEnv setXdg("XDG_DATA_HOME", (folder / "shared").c_str());
    EXPECT_EQ(plat::GetUserDataRoot(), folder / "shared");
    EXPECT_EQ(PermissionsOf(folder / "shared"),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

class FindFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The set holds near misses as well as matches: a.osc.bak goes on after the extension,
        // x.os stops short of it, and level10.OSC differs in case.
        for (const char* name : {"alpha.osc", "Beta.osc", "B.osc", "b.osc", "Level2.osc", "level10.OSC",
                                 "_under.osc", "a.osc.bak", "notes.txt", "x.os"}) {
            WriteBytes(std::string("Data/Scripts/Levels/") + name, "x");
        }
        // A folder whose name fits *.osc: searches must return files only, even when the pattern
        // spells this name exactly.
        fs::create_directories("Data/Scripts/Levels/dir.osc");
    }
    TempFolder folder{true};
};

TEST_F(FindFilesTest, MatchesWildcardsAndSortsIgnoringCase) {
    using Names = std::vector<std::string>;
    struct Case {
        // Owns its text, because one row joins the pattern from the folder's path; a plain pointer
        // to that temporary string would dangle once the table is built.
        std::string pattern;
        Names expected;
    };
    // The order compares letters as capitals: '_' (95) lies above 'Z' (90) but below 'a' (97), so
    // _under.osc comes last only when folding upwards. Digits compare as characters, which puts
    // level10 before Level2, and B.osc precedes b.osc, its equal but for case.
    const Names allOsc = {"alpha.osc",   "B.osc",      "b.osc",     "Beta.osc",
                          "level10.OSC", "Level2.osc", "_under.osc"};
    // Results are bare file names, whatever folder the pattern names. A pattern must cover the
    // whole name, so *.osc leaves out a.osc.bak, and ? takes exactly one character, so Level?.osc
    // leaves out level10.OSC. A missing folder or an empty name part gives an empty list.
    const Case cases[] = {
        {"Data\\Scripts\\Levels\\*.osc", allOsc},
        {"data/scripts/levels/*.OSC", allOsc},
        {folder.Path() + "/Data/Scripts/Levels/*.osc", allOsc},
        {"Data/Scripts/Levels/?.osc", {"B.osc", "b.osc"}},
        {"Data/Scripts/Levels/level*", {"level10.OSC", "Level2.osc"}},
        {"Data/Scripts/Levels/Level?.osc", {"Level2.osc"}},
        {"Data/Scripts/Levels/*.os", {"x.os"}},
        {"Data/Scripts/Levels/*.*.*", {"a.osc.bak"}},
        {"Data/Scripts/Levels/a*b*", {"a.osc.bak"}},
        {"Data/Scripts/Levels/*",
         {"a.osc.bak", "alpha.osc", "B.osc", "b.osc", "Beta.osc", "level10.OSC", "Level2.osc", "notes.txt",
          "x.os", "_under.osc"}},
        {"Data/Scripts/Levels/NOTES.TXT", {"notes.txt"}},
        {"Data/Scripts/Levels/dir.osc", {}},
        {"Data/Scripts/Levels/nothing*", {}},
        {"Data/Scripts/Levels/", {}},
        {"Data/Missing/*.osc", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::FindFiles(c.pattern.c_str()), c.expected) << c.pattern;
    }
}

TEST_F(FindFilesTest, PatternWithoutFolderSearchesTheWorkingFolder) {
    WriteBytes("top.osc", "x");
    EXPECT_EQ(plat::FindFiles("*.OSC"), std::vector<std::string>{"top.osc"});
}

TEST(FileAttributesTest, ReadOnlyFilesAreNeverDeleted) {
    TempFolder folder;
    WriteBytes(folder / "ro.txt", "keep");
    WriteBytes(folder / "owner-read.txt", "keep");
    WriteBytes(folder / "write-only.txt", "x");
    WriteBytes(folder / "rw.txt", "x");
    fs::permissions(folder / "ro.txt",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder / "owner-read.txt", fs::perms::owner_read);
    fs::permissions(folder / "write-only.txt", fs::perms::owner_write);
    fs::create_directories(folder / "sub");

    // Attribute checks, so they hold for root as well.
    EXPECT_TRUE(plat::IsReadOnly((folder / "ro.txt").c_str()));
    // The attribute check finds its file ignoring case like the other calls; a miss would return
    // false, as for missing.txt.
    EXPECT_TRUE(plat::IsReadOnly((folder / "OWNER-READ.TXT").c_str()));
    // What counts is the missing write permission: this file cannot be read by its owner, yet it
    // is not read-only.
    EXPECT_FALSE(plat::IsReadOnly((folder / "write-only.txt").c_str()));
    EXPECT_FALSE(plat::IsReadOnly((folder / "rw.txt").c_str()));
    EXPECT_FALSE(plat::IsReadOnly((folder / "missing.txt").c_str()));

    // The refusal has to come from the attribute check. POSIX lets a file be unlinked when its
    // folder is writable, whatever the mode of the file itself.
    EXPECT_FALSE(plat::DeleteFile((folder / "ro.txt").c_str()));
    EXPECT_FALSE(plat::DeleteFile((folder / "owner-read.txt").c_str()));
    EXPECT_EQ(ReadBytes(folder / "ro.txt"), "keep");
    EXPECT_EQ(ReadBytes(folder / "owner-read.txt"), "keep");
    EXPECT_FALSE(plat::DeleteFile((folder / "missing.txt").c_str()));
    // The folder is empty, so a removal that also accepts empty folders would succeed here.
    EXPECT_FALSE(plat::DeleteFile((folder / "sub").c_str()));
    EXPECT_TRUE(fs::is_directory(folder / "sub"));

    EXPECT_TRUE(plat::DeleteFile((folder / "RW.TXT").c_str()));
    EXPECT_FALSE(fs::exists(folder / "rw.txt"));
    EXPECT_TRUE(plat::DeleteFile((folder / "write-only.txt").c_str()));
}

TEST(FileAttributesTest, ExistsOnlyForRegularFiles) {
    TempFolder folder;
    WriteBytes(folder / "Data/file.osc", "x");
    EXPECT_TRUE(plat::FileExists((folder / "Data/file.osc").c_str()));
    // Backslash and wrong case together: the existence check goes by the resolved path, not by the
    // text as given.
    EXPECT_TRUE(plat::FileExists((folder / "data\\FILE.osc").c_str()));
    EXPECT_FALSE(plat::FileExists((folder / "Data").c_str()));
    EXPECT_FALSE(plat::FileExists((folder / "Data/missing.osc").c_str()));
    EXPECT_FALSE(plat::FileExists(nullptr));
}

TEST(FileAttributesTest, CreateFolderMakesOneLevel) {
    TempFolder folder;
    EXPECT_TRUE(plat::CreateFolder((folder / "TrevinorGames").c_str()));
    EXPECT_TRUE(fs::is_directory(folder / "TrevinorGames"));
    // An existing folder gives false, so false alone does not mean that the folder is absent. The
    // other spelling must fail too, or a second folder differing only in case would appear beside
    // the first.
    EXPECT_FALSE(plat::CreateFolder((folder / "TrevinorGames").c_str()));
    EXPECT_FALSE(plat::CreateFolder((folder / "trevinorgames").c_str()));
    // The parent is matched ignoring case and only the new last component is taken as written.
    EXPECT_TRUE(plat::CreateFolder((folder / "trevinorgames\\Quillimet").c_str()));
    EXPECT_TRUE(fs::is_directory(folder / "TrevinorGames/Quillimet"));
    // The parent a/b does not exist, and missing parents are not created.
    EXPECT_FALSE(plat::CreateFolder((folder / "a/b/c").c_str()));
}

TEST(FileReadTest, ReadsWholeFileAndStopsAtTheEnd) {
    TempFolder folder;
    // The length is explicit because the text holds a zero byte: 6 + 6 for the two lines, then \0
    // and \xff, make 14. Line ends must come through untranslated.
    const std::string bytes("line\r\nnext\r\n\0\xff", 14);
    WriteBytes(folder / "Data/x.osc", bytes);
    plat::FileHandle file = plat::OpenFileForReading((folder / "DATA/X.OSC").c_str());
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(plat::GetFileSize(file), 14);
    std::string buffer(20, '-');
    // Asking for 20 bytes yields the 14 there are. A short count is no error, the next read's 0
    // marks the end, and -1 is kept for failures.
    EXPECT_EQ(plat::ReadFile(file, buffer.data(), 20), 14);
    EXPECT_EQ(buffer.substr(0, 14), bytes);
    EXPECT_EQ(plat::ReadFile(file, buffer.data(), 20), 0);
    EXPECT_EQ(plat::WriteFile(file, "x", 1), -1);  // readers cannot write
    EXPECT_TRUE(plat::CloseFile(file));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadBytes(folder / "Data/x.osc"), bytes);

    // The handle was closed above: later calls on it must report failure, not act on a descriptor
    // number that may since belong to another file.
    EXPECT_EQ(plat::ReadFile(file, buffer.data(), 1), -1);
    EXPECT_EQ(plat::GetFileSize(file), -1);
    // POSIX allows a folder to be opened for reading, so the open call alone would not refuse this
    // one.
    EXPECT_FALSE(plat::OpenFileForReading((folder / "Data").c_str()).IsOpen());
}

class AtomicWriteTest : public ::testing::Test {
protected:
    // The failure switch outlives a test, so it is cleared here, where it is reached even if an
    // ASSERT ends the test early. One test below relies on this and never clears it itself.
    void TearDown() override { plat::SetWriteFailureForTesting(false); }

    std::string Target() const { return folder / "save.osc"; }
    TempFolder folder;
    // 5 bytes for the first line, 10 for the second and the two control bytes make 17. The
    // embedded zero shows up any comparison or copy that stops at a terminator.
    const std::string oldBytes{"old\r\ncontents\r\n\0\x01", 17};
};

TEST_F(AtomicWriteTest, ReplacesTheFileOnlyWhenClosed) {
    WriteBytes(Target(), oldBytes);
    fs::permissions(Target(), fs::perms::owner_read | fs::perms::owner_write);

    // Opened under another spelling: the commit must replace save.osc, not add a SAVE.OSC beside
    // it. The listing at the end checks this along with the removal of the temporary file.
    plat::FileHandle file = plat::CreateFileForWriting((folder / "SAVE.OSC").c_str());
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(plat::WriteFile(file, "new ", 4), 4);
    EXPECT_EQ(plat::WriteFile(file, "bytes\r\n", 7), 7);
    EXPECT_EQ(ReadBytes(Target()), oldBytes);  // nothing visible before the commit
    EXPECT_TRUE(plat::CloseFile(file));

    EXPECT_EQ(ReadBytes(Target()), "new bytes\r\n");
    // The new contents arrive in a different file, so the old file's mode has to be carried over
    // to it.
    EXPECT_EQ(PermissionsOf(Target()), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ListFolder(folder.Path()), std::vector<std::string>{"save.osc"});
}

TEST_F(AtomicWriteTest, CreatesMissingAndEmptyFiles) {
    plat::FileHandle file = plat::CreateFileForWriting((folder / "new.osc").c_str());
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(plat::WriteFile(file, "abc", 3), 3);
    EXPECT_TRUE(plat::CloseFile(file));
    EXPECT_EQ(ReadBytes(folder / "new.osc"), "abc");

    // Closing without writing replaces the old contents with nothing.
    WriteBytes(Target(), oldBytes);
    // The handle is closed by now and can take a new writer.
    file = plat::CreateFileForWriting(Target().c_str());
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(plat::CloseFile(file));
    EXPECT_TRUE(fs::exists(Target()));
    EXPECT_EQ(fs::file_size(Target()), 0u);
    EXPECT_EQ(ListFolder(folder.Path()), (std::vector<std::string>{"new.osc", "save.osc"}));
}

TEST_F(AtomicWriteTest, FailedWriteLeavesTheOldFileWhole) {
    WriteBytes(Target(), oldBytes);
    plat::FileHandle file = plat::CreateFileForWriting(Target().c_str());
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(plat::WriteFile(file, "partial", 7), 7);
    // The failure is placed between two good writes, so a writer that remembers only its last
    // result would wrongly commit "partialmore".
    plat::SetWriteFailureForTesting(true);
    EXPECT_EQ(plat::WriteFile(file, "rest", 4), -1);
    plat::SetWriteFailureForTesting(false);
    EXPECT_EQ(plat::WriteFile(file, "more", 4), 4);  // later writes cannot revive the commit
    // The write just before reported success, so the result of closing is where a caller learns
    // whether the file was replaced.
    EXPECT_FALSE(plat::CloseFile(file));
    EXPECT_FALSE(file.IsOpen());

    EXPECT_EQ(ReadBytes(Target()), oldBytes);
    EXPECT_EQ(ListFolder(folder.Path()), std::vector<std::string>{"save.osc"});
}

TEST_F(AtomicWriteTest, FailedWriteOfANewFileCreatesNothing) {
    plat::SetWriteFailureForTesting(true);
    plat::FileHandle file = plat::CreateFileForWriting(Target().c_str());
    // Opening succeeds with the switch on: it makes writes fail, not the creation of the writer.
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(plat::WriteFile(file, "x", 1), -1);
    EXPECT_FALSE(plat::CloseFile(file));
    EXPECT_TRUE(ListFolder(folder.Path()).empty());
}

TEST_F(AtomicWriteTest, NeverReplacesAReadOnlyFile) {
    WriteBytes(Target(), oldBytes);
    fs::permissions(Target(), fs::perms::owner_read);
    // Refused at opening already, before a caller spends work on data that could not be committed.
    EXPECT_FALSE(plat::CreateFileForWriting(Target().c_str()).IsOpen());

    // Made read-only while a writer was open: the commit is refused.
    fs::permissions(Target(), fs::perms::owner_read | fs::perms::owner_write);
    plat::FileHandle file = plat::CreateFileForWriting(Target().c_str());
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(plat::WriteFile(file, "new", 3), 3);
    fs::permissions(Target(), fs::perms::owner_read);
    // Replacing a file by renaming needs permission on the folder, not on the file, so the mode
    // must be checked again at commit time.
    EXPECT_FALSE(plat::CloseFile(file));

    EXPECT_EQ(ReadBytes(Target()), oldBytes);
    EXPECT_EQ(ListFolder(folder.Path()), std::vector<std::string>{"save.osc"});
}

TEST_F(AtomicWriteTest, FailsWithoutAFolderOrOnAFolder) {
    EXPECT_FALSE(plat::CreateFileForWriting((folder / "missing/save.osc").c_str()).IsOpen());
    fs::create_directories(folder / "sub");
    EXPECT_FALSE(plat::CreateFileForWriting((folder / "sub").c_str()).IsOpen());
    // Refused openings leave no temporary file behind either.
    EXPECT_EQ(ListFolder(folder.Path()), std::vector<std::string>{"sub"});
}

TEST_F(AtomicWriteTest, WritersOfTheSameFileDoNotShareATemporaryFile) {
    WriteBytes(Target(), oldBytes);
    plat::FileHandle first = plat::CreateFileForWriting(Target().c_str());
    plat::FileHandle second = plat::CreateFileForWriting(Target().c_str());
    ASSERT_TRUE(first.IsOpen());
    ASSERT_TRUE(second.IsOpen());
    EXPECT_EQ(plat::WriteFile(first, "first", 5), 5);
    EXPECT_EQ(plat::WriteFile(second, "second", 6), 6);
    // Each commit puts one writer's bytes in place whole, and the last to close wins: "first" is
    // visible until the second writer closes.
    EXPECT_TRUE(plat::CloseFile(first));
    EXPECT_EQ(ReadBytes(Target()), "first");
    EXPECT_TRUE(plat::CloseFile(second));
    EXPECT_EQ(ReadBytes(Target()), "second");
    EXPECT_EQ(ListFolder(folder.Path()), std::vector<std::string>{"save.osc"});
}

// A writer killed half way through (here: it ends without closing) leaves its temporary file; the
// next write of the same file removes it, but never a temporary whose writer still runs.
TEST_F(AtomicWriteTest, TheNextWriteRemovesTemporariesOfWritersThatAreGone) {
    WriteBytes(Target(), oldBytes);
    std::vector<std::string> leftovers;
    for (int i = 0; i < 3; i++) {
        const pid_t child = ::fork();
        if (child == 0) {
            plat::FileHandle file = plat::CreateFileForWriting(Target().c_str());
            // _exit runs no destructors, so neither the handle nor the child's copy of the
            // TempFolder cleans up. The exit code tells the parent whether the write got as far as
            // planned.
            _exit(file.IsOpen() && plat::WriteFile(file, "half", 4) == 4 ? 0 : 1);
        }
        int status = 0;
        // Waiting also reaps the child. Until then its process id would still exist, and the next
        // writer could take the dead one for running.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Each killed writer removed the temporary of the one before; the last one's is left.
    ASSERT_EQ(ListFolder(folder.Path()).size(), 2u);
    // A live writer of this process, one of a running process (pid 1), another file's and a stray name.
    plat::FileHandle open = plat::CreateFileForWriting(Target().c_str());
    ASSERT_TRUE(open.IsOpen());
    // Temporary names carry the target's name, ".tmp.", the writer's process id and a number.
    // Process 1 exists on a running system, so this file must count as in use.
    WriteBytes(folder / "save.osc.tmp.1.0", "running");
    // 999999999 is beyond the largest process id Linux hands out, so the writer counts as gone;
    // the file survives because it belongs to another target.
    WriteBytes(folder / "other.osc.tmp.999999999.0", "another file's");
    WriteBytes(folder / "save.osc.tmp.x.0", "not ours");
    // The five are save.osc, the open writer's temporary and the three files just planted. A sixth
    // would be the last child's leftover.
    EXPECT_EQ(ListFolder(folder.Path()).size(), 5u) << "the gone writer's temporary went with this writer";

    plat::FileHandle next = plat::CreateFileForWriting(Target().c_str());
    ASSERT_TRUE(next.IsOpen());
    EXPECT_EQ(plat::WriteFile(next, "next", 4), 4);
    EXPECT_TRUE(plat::CloseFile(next));
    // The older writer closes after the newer one has committed, so its bytes are the final
    // contents.
    EXPECT_EQ(plat::WriteFile(open, "open", 4), 4);
    EXPECT_TRUE(plat::CloseFile(open)) << "the live writer's temporary was left alone";
    EXPECT_EQ(ReadBytes(Target()), "open");
    EXPECT_EQ(ListFolder(folder.Path()), (std::vector<std::string>{"other.osc.tmp.999999999.0", "save.osc",
                                                                   "save.osc.tmp.1.0", "save.osc.tmp.x.0"}));
}

// Files written once under a fresh name (backups) are never written again: their orphans are
// removed by name prefix, and only those of writers that are gone.
TEST_F(AtomicWriteTest, OrphansOfFilesWrittenOnceAreRemovedByTheirNamePrefix) {
    WriteBytes(folder / "#w1.osc.tmp.999999999.0", "gone");
    // The prefix covers more than one target name, and the trailing number need not be 0.
    WriteBytes(folder / "#w1-2.osc.tmp.999999999.3", "gone too");
    WriteBytes(folder / "#w1.osc.tmp.1.0", "running");
    // This process is running, so its own temporaries are kept even though no handle here is
    // writing them.
    WriteBytes(folder / ("#w1.osc.tmp." + std::to_string(::getpid()) + ".0"), "ours");
    WriteBytes(folder / "#v.osc.tmp.999999999.0", "another prefix");
    // Fits the prefix but has no temporary suffix: finished files must survive the clean-up.
    WriteBytes(folder / "#w1.osc", "a backup");
    plat::RemoveOrphanedWrites(folder.Path().c_str(), "#w");
    // The order holds for any longer process id of this test: '.' (46) sorts below the digits, so
    // "1.0" comes before an id such as 1234.
    EXPECT_EQ(ListFolder(folder.Path()),
              (std::vector<std::string>{"#v.osc.tmp.999999999.0", "#w1.osc", "#w1.osc.tmp.1.0",
                                        "#w1.osc.tmp." + std::to_string(::getpid()) + ".0"}));
}

}  // namespace
