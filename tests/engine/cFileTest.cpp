// Tests of cFile: byte-exact whole-file reads, atomic writes through it, and its name checks.
#include <filesystem>
#include <gtest/gtest.h>

#include "engine/cFile.h"
#include "platform/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own cFile and temporary working folder. TearDown runs before the members are
// destroyed, so the cFile is deleted while the folder still exists. It also turns the simulated
// write failure off, because that switch is set through a free function and would otherwise carry
// over into the next test.
class cFileTest : public ::testing::Test {
protected:
    void SetUp() override { file = NEW cFile(); }
    void TearDown() override {
        delete file;
        plat::SetWriteFailureForTesting(false);
    }

    TempFolder folder{true};  // working folder, so relative names behave like the game's
    cFile* file = nullptr;
};

TEST_F(cFileTest, ReadsBytesUntranslated) {
    // The explicit length 16 is needed because the text holds a NUL as its 15th byte, where a
    // plain C string would end.
    const std::string bytes("a\r\nb\r\n\r\nlast\n\r\0\xff", 16);
    WriteBytes("Data/Scripts/x.osc", bytes);

    EXPECT_STREQ(file->GetName(), "/*Noname*/");
    // The name differs in case from the file on disk, so Open has to match without regard to case,
    // while GetName returns the spelling that was passed in.
    ASSERT_TRUE(file->Open("Data/scripts/X.osc", cFile::ACCESS_READ, cFile::OPEN_EXISTING));
    EXPECT_STREQ(file->GetName(), "Data/scripts/X.osc");
    EXPECT_EQ(file->GetSize(), 16);
    std::string buffer(16, '-');
    EXPECT_EQ(file->Read(buffer.data(), 16), 16);
    EXPECT_EQ(buffer, bytes);
    // At the end of the file Read gives 0, which callers can tell from the -1 it gives when no
    // file is open.
    EXPECT_EQ(file->Read(buffer.data(), 16), 0);
    EXPECT_TRUE(file->Close());
    EXPECT_FALSE(file->IsOpen());
    EXPECT_STREQ(file->GetName(), "/*Noname*/");
}

TEST_F(cFileTest, ClosedOrFailedOpenGivesNothing) {
    char buffer[4];
    EXPECT_FALSE(file->Open("Data/missing.osc", cFile::ACCESS_READ, cFile::OPEN_EXISTING));
    EXPECT_FALSE(file->Open(nullptr, cFile::ACCESS_READ, cFile::OPEN_EXISTING));
    EXPECT_STREQ(file->GetName(), "/*Noname*/");
    EXPECT_EQ(file->Read(buffer, 4), -1);
    EXPECT_EQ(file->Write("x", 1), 0);
    EXPECT_EQ(file->GetSize(), -1);
    // Closing when nothing is open counts as success; false is kept for a writer whose data could
    // not be committed.
    EXPECT_TRUE(file->Close());

    // Reading a file for creation, or writing one that must exist, is not offered.
    WriteBytes("Data/a.osc", "keep");
    EXPECT_FALSE(file->Open("Data/a.osc", cFile::ACCESS_READ, cFile::CREATE_ALWAYS));
    EXPECT_FALSE(file->Open("Data/a.osc", cFile::ACCESS_WRITE, cFile::OPEN_EXISTING));
    EXPECT_EQ(ReadBytes("Data/a.osc"), "keep");
}

TEST_F(cFileTest, WriterReplacesTheFileAtClose) {
    WriteBytes("User/Levels/a.osc", "old contents\r\n");
    // An absolute path in another case must still replace the existing a.osc, not create a second
    // file beside it.
    std::string name = folder.Path() + "/user/levels/A.osc";
    ASSERT_TRUE(file->Open(name.c_str(), cFile::ACCESS_WRITE, cFile::CREATE_ALWAYS));
    EXPECT_EQ(file->Write("new\r\n", 5), 5);
    // Written bytes stay invisible under the real name until Close, so a reader sees either the
    // whole old file or the whole new one.
    EXPECT_EQ(ReadBytes("User/Levels/a.osc"), "old contents\r\n");
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(ReadBytes("User/Levels/a.osc"), "new\r\n");

    // Reopening a file closes (and commits) the previous one.
    ASSERT_TRUE(file->Open("User/Levels/b.osc", cFile::ACCESS_WRITE, cFile::CREATE_ALWAYS));
    EXPECT_EQ(file->Write("b", 1), 1);
    ASSERT_TRUE(file->Open("User/Levels/a.osc", cFile::ACCESS_READ, cFile::OPEN_EXISTING));
    EXPECT_EQ(ReadBytes("User/Levels/b.osc"), "b");
}

TEST_F(cFileTest, FailedWriteReportsZeroAndKeepsTheOldFile) {
    const std::string oldBytes("line\r\n\0end", 10);
    WriteBytes("User/save.osc", oldBytes);
    ASSERT_TRUE(file->Open("User/save.osc", cFile::ACCESS_WRITE, cFile::CREATE_ALWAYS));
    // The failure is switched on after Open has succeeded, so it strikes the Write itself; Close
    // must then remember it and refuse to commit.
    plat::SetWriteFailureForTesting(true);
    EXPECT_EQ(file->Write("new", 3), 0);
    EXPECT_FALSE(file->Close());
    EXPECT_EQ(ReadBytes("User/save.osc"), oldBytes);
    EXPECT_EQ(fs::directory_iterator("User")->path().filename(), "save.osc");
    // Exactly one entry in the folder shows that the aborted write left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator("User"), fs::directory_iterator()), 1);
}

TEST_F(cFileTest, ExistsAndIsReadOnlyCheckFilesByName) {
    WriteBytes("Data/Scripts/lang0.oln", "x");
    WriteBytes("User/locked.osc", "x");
    fs::permissions("User/locked.osc", fs::perms::owner_read | fs::perms::group_read);

    EXPECT_TRUE(cFile::Exists("Data/Scripts/lang0.oln"));
    EXPECT_TRUE(cFile::Exists("data\\scripts\\Lang0.oln"));
    // A folder with that name is there, but Exists answers for files only.
    EXPECT_FALSE(cFile::Exists("Data/Scripts"));
    EXPECT_FALSE(cFile::Exists("Data/Scripts/lang1.oln"));

    EXPECT_TRUE(cFile::IsReadOnly("user/LOCKED.osc"));
    EXPECT_FALSE(cFile::IsReadOnly("Data/Scripts/lang0.oln"));
    EXPECT_FALSE(cFile::IsReadOnly("User/missing.osc"));
    // Replacing a file by renaming needs write permission on its folder, not on the file, so a
    // read-only target has to be refused at Open.
    EXPECT_FALSE(file->Open("User/locked.osc", cFile::ACCESS_WRITE, cFile::CREATE_ALWAYS));
}

}  // namespace
