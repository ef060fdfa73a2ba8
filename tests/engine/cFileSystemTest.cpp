// Tests of cFileSystem and cFS_File: root mapping, line reading, in-memory reads and writes at and
// past the end, write-back at Close with its failure boxes, and the shared open list.
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "engine/LogCapture.h"
#include "engine/cFS_File.h"
#include "engine/cFileSystem.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/ScopedEnv.h"
#include "platform/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Takes the length from GetSize, so zero bytes inside the data are kept. Call it for a loaded
// file: one that is not loaded may have no data pointer.
std::string Contents(const cFS_File* file) {
    return std::string(reinterpret_cast<const char*>(file->GetData()), static_cast<size_t>(file->GetSize()));
}

class cFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Replaces the real message boxes, so a failure is collected in `boxes` as "caption: text"
        // and the test does not stop to wait for a click.
        plat::SetMessageBoxHook([this](const char* text, const char* caption) {
            boxes.push_back(std::string(caption) + ": " + text);
        });
        // Created here, after the members, so the folders and XDG_DATA_HOME are already in place.
        fileSystem = NEW cFileSystem();
    }
    void TearDown() override {
        // A test may delete the file system itself if it sets the pointer to null, which delete
        // ignores.
        delete fileSystem;
        plat::SetMessageBoxHook(nullptr);
        // The switch is global. It is turned off here too, because a failing ASSERT can leave a
        // test before it does so itself.
        plat::SetWriteFailureForTesting(false);
    }

    TempFolder work{true};  // working folder: holds "Data" and "User"
    TempFolder userData;    // the user data root
    // Must stay below `userData`: members are initialized in the order of their declaration, and
    // this one uses the path of that folder.
    ScopedEnv xdg{"XDG_DATA_HOME", userData.Path().c_str()};
    cFileSystem* fileSystem = nullptr;
    std::vector<std::string> boxes;  // "<caption>: <text>"
};

TEST_F(cFileSystemTest, NameChoosesTheRoot) {
    // The files differ in their contents, so the text read back proves which root was chosen, even
    // where the name is the same.
    WriteBytes(userData / "config.osc", "user data root");
    WriteBytes(userData / "TrevinorGames/Quillimet/config.osc", "game folder");
    WriteBytes("User/Levels/a.osc", "user folder");
    WriteBytes("Data/Scripts/x.osc", "data folder");

    struct Case {
        const char* name;
        // Empty `contents` means that no such file is expected to exist.
        std::string root, fileName, fullPath, contents;
    };
    // "@" chooses the user data root, "#" chooses "User", and a name without a mark chooses
    // "Data"; the mark is cut from the name. GetName keeps backslashes while the full path turns
    // them into slashes. Plain "config.osc" is reported as not there although the user data root
    // has one: a root is not searched in place of another. A null name acts as an empty one.
    const Case cases[] = {
        {"@config.osc", userData.Path(), "config.osc", userData / "config.osc", "user data root"},
        {"@TrevinorGames\\Quillimet\\config.osc", userData.Path(), "TrevinorGames\\Quillimet\\config.osc",
         userData / "TrevinorGames/Quillimet/config.osc", "game folder"},  // shown with slashes
        {"#Levels/a.osc", "User", "Levels/a.osc", "User/Levels/a.osc", "user folder"},
        {"Scripts/x.osc", "Data", "Scripts/x.osc", "Data/Scripts/x.osc", "data folder"},
        {"config.osc", "Data", "config.osc", "Data/config.osc", ""},
        {nullptr, "Data", "", "Data/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        cFS_File* file = fileSystem->Open(c.name);
        // Open returns an object even if there is no file on disk, so callers have to ask Exists
        // or IsLoaded.
        ASSERT_NE(file, nullptr);
        EXPECT_STREQ(file->GetRoot().GetText(), c.root.c_str());
        EXPECT_STREQ(file->GetName().GetText(), c.fileName.c_str());
        EXPECT_STREQ(file->GetFullPath().GetText(), c.fullPath.c_str());
        EXPECT_EQ(file->Exists(), !c.contents.empty());
        EXPECT_EQ(file->IsLoaded(), !c.contents.empty());
        if (file->IsLoaded()) {
            EXPECT_EQ(Contents(file), c.contents);
        }
        fileSystem->Close(file);
    }
}

TEST_F(cFileSystemTest, FindsDifferentlyCasedFile) {
    // Both the folders and the file differ in case from the name opened below, so on a
    // case-sensitive file system the exact path would not be found.
    WriteBytes("data/scripts/X.OSC", "found");
    cFS_File* file = fileSystem->Open("Scripts/x.osc");
    EXPECT_TRUE(file->Exists());
    EXPECT_TRUE(file->IsWritable());
    EXPECT_EQ(Contents(file), "found");
    EXPECT_EQ(file->GetPosition(), 0);
    fileSystem->Close(file);
}

TEST_F(cFileSystemTest, MissingFileReadsNothing) {
    cFS_File* file = fileSystem->Open("Scripts/none.osc");
    EXPECT_FALSE(file->Exists());
    EXPECT_TRUE(file->IsWritable());
    EXPECT_FALSE(file->IsLoaded());
    // The known fill values show whether a failed read touched its target; ReadInt must leave the
    // 7 alone.
    char buffer[4] = {'-', '-', '-', '-'};
    int32_t value = 7;
    EXPECT_FALSE(file->Read(4, buffer));
    EXPECT_FALSE(file->ReadAt(0, 4, buffer));
    EXPECT_FALSE(file->ReadInt(&value));
    EXPECT_EQ(value, 7);
    EXPECT_STREQ(file->ReadLine().GetText(), "");
    // A file without data is at its end from the start, so a loop that reads lines until IsEnd
    // stops before its first round.
    EXPECT_TRUE(file->IsEnd());
    fileSystem->Close(file);
    EXPECT_FALSE(fs::exists("Data/Scripts/none.osc"));  // never written: nothing is created
    EXPECT_TRUE(boxes.empty());
}

// Within a world build a data file found missing is not looked for again until the program makes
// a file or folder (a new name, not one saved over), whoever then made the file; outside one, and
// outside the data, every open looks.
TEST_F(cFileSystemTest, DataFileFoundMissingInABuildIsFoundOnceSomethingIsMade) {
    // The folder has to be there, because Close does not create folders for the files it writes.
    fs::create_directories("Data/Models");
    // Opens and closes the file on every call, so each call is a lookup of its own and not a
    // second look at an object already loaded.
    auto exists = [this](const char* name) {
        cFS_File* file = fileSystem->Open(name);
        const bool there = file->Exists() && file->IsLoaded();
        fileSystem->Close(file);
        return there;
    };
    fileSystem->BeginMissingMemo();
    fileSystem->BeginMissingMemo();  // nested: the memo holds until the outer end
    fileSystem->EndMissingMemo();
    // This lookup is what puts the name into the memo. The blocks below repeat the pattern: look
    // once in vain, create the file, look again.
    ASSERT_FALSE(exists("Models/a.o3d"));
    cFS_File* written = fileSystem->Open("Models/a.o3d");
    ASSERT_TRUE(written->WriteLine(cString("a")));
    // Close writes the file to disk. That makes a new name, so the memo is dropped and the next
    // lookup finds it.
    fileSystem->Close(written);
    EXPECT_TRUE(exists("Models/a.o3d"));  // written by the file system itself

    ASSERT_FALSE(exists("Models/b.o3d"));
    WriteBytes("Data/Models/b.o3d", "b\r\n");  // made behind the program's back: the memo holds
    EXPECT_FALSE(exists("Models/b.o3d"));
    // The new file lies in another root and has another name, yet b.o3d is found afterwards: one
    // new name anywhere makes the memo forget.
    plat::FileHandle other = plat::CreateFileForWriting((userData / "other.osc").c_str());
    ASSERT_TRUE(plat::CloseFile(other));  // any file the program makes, anywhere
    EXPECT_TRUE(exists("Models/b.o3d"));

    // A file saved or moved over one that is there brings no new name: the memo holds.
    ASSERT_FALSE(exists("Models/f.o3d"));
    WriteBytes("Data/Models/f.o3d", "f\r\n");
    // other.osc exists since the step above, so this saves over it and adds no name.
    other = plat::CreateFileForWriting((userData / "other.osc").c_str());
    ASSERT_TRUE(plat::CloseFile(other));
    WriteBytes(userData / "moved.osc", "m\r\n");
    // Both names are known already, so f.o3d is still taken as absent although it is on disk by
    // now.
    ASSERT_TRUE(plat::ReplaceFile((userData / "moved.osc").c_str(), (userData / "other.osc").c_str()));
    EXPECT_FALSE(exists("Models/f.o3d"));
    WriteBytes(userData / "moved.osc", "m\r\n");
    // The same move, but new.osc did not exist before, and that ends the memo.
    ASSERT_TRUE(plat::ReplaceFile((userData / "moved.osc").c_str(), (userData / "new.osc").c_str()));
    EXPECT_TRUE(exists("Models/f.o3d"));  // moved onto a new name

    ASSERT_FALSE(exists("Models/c.o3d"));
    WriteBytes("Data/Models/c.o3d", "c\r\n");
    ASSERT_TRUE(plat::CreateFolder((userData / "made").c_str()));  // a folder counts too
    EXPECT_TRUE(exists("Models/c.o3d"));

    ASSERT_FALSE(exists("#Levels/u.osc"));  // outside the data nothing is remembered
    WriteBytes("User/Levels/u.osc", "u\r\n");
    EXPECT_TRUE(exists("#Levels/u.osc"));

    ASSERT_FALSE(exists("Models/d.o3d"));
    WriteBytes("Data/Models/d.o3d", "d\r\n");
    // The second End matches the first Begin; the one near the top only closed the nested pair.
    fileSystem->EndMissingMemo();  // the build is over: every open looks again
    EXPECT_TRUE(exists("Models/d.o3d"));
    ASSERT_FALSE(exists("Models/e.o3d"));
    WriteBytes("Data/Models/e.o3d", "e\r\n");
    EXPECT_TRUE(exists("Models/e.o3d"));
}

struct LineCase {
    // Also becomes part of the test's name, so it may hold only letters and digits.
    const char* label;
    std::string bytes;
    std::vector<std::string> lines;
};

// Joins the file system fixture with a LineCase parameter, so each case runs with fresh folders
// and a new file system.
class ReadLineTest : public cFileSystemTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ReadLineTest, LinesEndAtCrLfOrLf) {
    WriteBytes("Data/lines.txt", GetParam().bytes);
    cFS_File* file = fileSystem->Open("lines.txt");
    std::vector<std::string> lines;
    // The limit of 10 ends the loop if IsEnd should never become true; the comparison below then
    // fails and the test does not hang.
    while (!file->IsEnd() && lines.size() < 10) {
        lines.emplace_back(file->ReadLine().GetText());
    }
    EXPECT_EQ(lines, GetParam().lines);
    // Reading on at the end gives an empty line and does not move the position past the size.
    EXPECT_STREQ(file->ReadLine().GetText(), "");
    EXPECT_EQ(file->GetPosition(), file->GetSize());
    fileSystem->Close(file);
}

// A line ends at LF, and a CR is dropped only if it stands directly before that LF. So
// "a\rb\r\n\rc" gives "a\rb" and "\rc". An end after the last line adds no empty line: three ended
// lines give three entries, not four.
INSTANTIATE_TEST_SUITE_P(Files, ReadLineTest,
                         ::testing::Values(LineCase{"CrLf", "a\r\nb\r\nc\r\n", {"a", "b", "c"}},
                                           LineCase{"LfOnly", "a\nb\nc\n", {"a", "b", "c"}},
                                           LineCase{"Mixed", "a\r\nb\n\nc\r\n", {"a", "b", "", "c"}},
                                           LineCase{"LeadingLf", "\na", {"", "a"}},
                                           LineCase{"EmptyLines", "\r\na\r\n\r\n", {"", "a", ""}},
                                           LineCase{"LoneCrStays", "a\rb\r\n\rc", {"a\rb", "\rc"}},
                                           LineCase{"LastLineWithoutEnd", "a\r\nlast", {"a", "last"}},
                                           LineCase{"CrAtTheVeryEnd", "a\r", {"a\r"}}),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.label; });

// The damage check of text files: one warning naming the file, none for a sound or missing one.
TEST_F(cFileSystemTest, DamagedTextFilesAreNamedOnce) {
    struct Case {
        const char* label;
        std::string bytes;
        cFS_File::eDamage damage;
        const char* warning;  // after "File '<path>' ", null for none
    };
    // A file counts as cut short if its last byte is not LF, so "a\r" is damaged while a lone
    // "\r\n" is sound. A zero byte outranks an open last line, as the last row shows. Texts with a
    // zero byte need their length given, since a string made from a plain literal would stop at
    // the zero.
    const Case cases[] = {
        {"sound", "a\r\nb\r\n", cFS_File::DAMAGE_NONE, nullptr},
        {"empty", "", cFS_File::DAMAGE_EMPTY, "is empty."},
        {"only a line end", "\r\n", cFS_File::DAMAGE_NONE, nullptr},
        {"last line open", "a\r\nb", cFS_File::DAMAGE_CUT_SHORT, "is damaged: cut short."},
        {"one byte", "a", cFS_File::DAMAGE_CUT_SHORT, "is damaged: cut short."},
        {"LF line ends", "a\nb\n", cFS_File::DAMAGE_NONE, nullptr},
        {"LF line ends, last open", "a\nb", cFS_File::DAMAGE_CUT_SHORT, "is damaged: cut short."},
        {"ends in CR", "a\r", cFS_File::DAMAGE_CUT_SHORT, "is damaged: cut short."},
        {"zero byte", std::string("a\0b\r\n", 5), cFS_File::DAMAGE_ZERO_BYTE,
         "is damaged: holds a zero byte."},
        {"zero byte and open", std::string("a\0b", 3), cFS_File::DAMAGE_ZERO_BYTE,
         "is damaged: holds a zero byte."},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteBytes("Data/text.osc", c.bytes);
        // Forgets the warnings of the row before, so the comparison proves that this row logs one
        // line or none.
        log.Clear();
        cFS_File* file = fileSystem->Open("text.osc");
        EXPECT_EQ(file->FindDamage(), c.damage);
        // FindDamage only tells the kind of damage; ReportDamage logs it and returns true if it
        // had something to report. The expected single line shows that the FindDamage call before
        // it logged nothing.
        EXPECT_EQ(fileSystem->ReportDamage(file), c.warning != nullptr);
        const std::vector<std::string> expected =
            c.warning ? std::vector<std::string>{"FileSystem[FILESYSTEM]: Warning: File 'Data/text.osc' " +
                                                 std::string(c.warning)}
                      : std::vector<std::string>{};
        EXPECT_EQ(log.Lines(), expected);
        fileSystem->Close(file);
        // The check must leave the bytes on disk alone, damaged or not.
        EXPECT_EQ(ReadBytes("Data/text.osc"), c.bytes);
    }
    // Missing: nothing to name. A folder in the file's place: named as unreadable.
    fs::remove("Data/text.osc");
    log.Clear();
    cFS_File* missing = fileSystem->Open("text.osc");
    EXPECT_FALSE(missing->IsUnreadable());
    EXPECT_FALSE(fileSystem->ReportDamage(missing));
    fileSystem->Close(missing);
    fs::create_directory("Data/text.osc");
    cFS_File* folder = fileSystem->Open("text.osc");
    // A folder in the file's place gives Exists false, just like an absent file. IsUnreadable is
    // what tells the two apart.
    EXPECT_FALSE(folder->Exists());
    EXPECT_TRUE(folder->IsUnreadable());
    EXPECT_TRUE(fileSystem->ReportDamage(folder));
    fileSystem->Close(folder);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{
                               "FileSystem[FILESYSTEM]: Warning: File 'Data/text.osc' cannot be read."});
}

TEST_F(cFileSystemTest, ReadIntNearTheEndCopiesWhatIsLeft) {
    WriteBytes("Data/ints.bin", std::string("\x01\x02\x03\x04\x05\x06", 6));
    cFS_File* file = fileSystem->Open("ints.bin");
    int32_t value = 0;
    ASSERT_TRUE(file->ReadInt(&value));
    EXPECT_EQ(value, 0x04030201);  // little-endian
    // Has to be reset: the second read finds only the bytes 05 and 06 and fills just the low half,
    // so the upper half keeps what was there before.
    value = 0;
    EXPECT_TRUE(file->ReadInt(&value));
    EXPECT_EQ(value, 0x0605);
    // The position moves by the full 4 bytes even if fewer were copied: 4 + 4 = 8, two past the
    // size of 6.
    EXPECT_EQ(file->GetPosition(), 8);
    EXPECT_TRUE(file->IsEnd());
    fileSystem->Close(file);
}

TEST_F(cFileSystemTest, ReadsBeyondEitherEndCopyNothing) {
    WriteBytes("Data/five.bin", "abcde");
    cFS_File* file = fileSystem->Open("five.bin");
    char buffer[8];

    std::memset(buffer, '-', sizeof buffer);
    // The position after a read is start plus the length asked for, 3 + 8 = 11, not the 5 where
    // the data ends. Running short is no failure; the return value stays true.
    EXPECT_TRUE(file->ReadAt(3, 8, buffer));  // only two bytes are left
    EXPECT_EQ(std::string(buffer, 8), "de------");
    EXPECT_EQ(file->GetPosition(), 11);

    std::memset(buffer, '-', sizeof buffer);
    EXPECT_TRUE(file->Read(4, buffer));  // already past the end
    EXPECT_EQ(std::string(buffer, 4), "----");
    EXPECT_EQ(file->GetPosition(), 15);

    int32_t value = 9;
    file->Seek(-3);
    EXPECT_TRUE(file->ReadInt(&value));
    EXPECT_EQ(value, 9);
    // From -3 a read of 8 bytes would reach over the whole data, up to position 5. Still nothing
    // is copied: a negative start is not clipped to the part that overlaps.
    file->Seek(-3);
    EXPECT_TRUE(file->Read(8, buffer));
    EXPECT_EQ(std::string(buffer, 4), "----");
    file->Seek(-3);
    EXPECT_STREQ(file->ReadLine().GetText(), "");

    // A negative length, unlike a position outside the data, makes the read fail.
    EXPECT_FALSE(file->Read(-1, buffer));
    // INT_MAX - 1 plus 8 does not fit into an int. The read must get by without a wrapped sum,
    // which would come out negative and put the file before its end.
    file->Seek(INT_MAX - 1);
    EXPECT_TRUE(file->Read(8, buffer));
    EXPECT_TRUE(file->IsEnd());
    fileSystem->Close(file);
}

TEST_F(cFileSystemTest, WritesPastTheEndGrowTheDataWithZeros) {
    WriteBytes("Data/w.bin", "abc");
    cFS_File* file = fileSystem->Open("w.bin");
    file->Seek(1);
    ASSERT_TRUE(file->Write(1, "Z"));
    EXPECT_EQ(Contents(file), "aZc");  // inside: bytes behind stay
    EXPECT_EQ(file->GetPosition(), 2);

    // The size is 3 and the write starts at 6, so the bytes 3 to 5 are filled with zeros and the
    // size becomes 6 + 2 = 8.
    file->Seek(6);
    ASSERT_TRUE(file->Write(2, "XY"));
    EXPECT_EQ(Contents(file), std::string("aZc\0\0\0XY", 8));
    EXPECT_EQ(file->GetPosition(), 8);

    // After a discard the position stays where it was.
    file->Discard();
    // Discard leaves an empty file that is still loaded, which is not the same as a file without
    // data.
    EXPECT_EQ(file->GetSize(), 0);
    EXPECT_TRUE(file->IsLoaded());
    file->Seek(2);
    // WriteInt stores the lowest byte first, so 0x64636261 becomes 61 62 63 64, the text "abcd".
    // With the two zeros before it that makes 6 bytes.
    ASSERT_TRUE(file->WriteInt(0x64636261));
    EXPECT_EQ(Contents(file), std::string("\0\0abcd", 6));

    // A file may append itself.
    ASSERT_TRUE(file->Append(file));
    EXPECT_EQ(Contents(file), std::string("\0\0abcd\0\0abcd", 12));

    // Writes are stricter than reads: a negative position, an end beyond INT_MAX (INT_MAX - 1 + 2)
    // and a negative length are all refused, and the 12 bytes stay as they are.
    file->Seek(-1);
    EXPECT_FALSE(file->Write(1, "x"));
    file->Seek(INT_MAX - 1);
    EXPECT_FALSE(file->Write(2, "xy"));
    EXPECT_FALSE(file->Write(-1, "x"));
    EXPECT_EQ(file->GetSize(), 12);

    fileSystem->Close(file);
    EXPECT_EQ(ReadBytes("Data/w.bin"), std::string("\0\0abcd\0\0abcd", 12));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(cFileSystemTest, WriteToMissingFileCreatesItAtClose) {
    // Only the file may be absent, not its folder.
    fs::create_directories("User/Profiles");
    cFS_File* file = fileSystem->Open("#Profiles/p1.osc");
    ASSERT_FALSE(file->Exists());
    ASSERT_TRUE(file->WriteLine(cString("first")));
    ASSERT_TRUE(file->WriteLine(cString("second")));
    EXPECT_TRUE(file->IsDirty());
    // WriteLine adds CR and LF: "first" takes 7 bytes and "second" 8, together 15.
    EXPECT_EQ(file->GetPosition(), 15);
    EXPECT_FALSE(fs::exists("User/Profiles/p1.osc"));  // nothing reaches the disk before Close

    cFS_File* other = fileSystem->Open("#Profiles/p2.osc");
    // Append takes the data from memory. p1.osc is not on disk yet, and p2.osc gets its full
    // contents all the same.
    ASSERT_TRUE(other->Append(file));
    fileSystem->Close(other);
    fileSystem->Close(file);
    EXPECT_EQ(ReadBytes("User/Profiles/p1.osc"), "first\r\nsecond\r\n");
    EXPECT_EQ(ReadBytes("User/Profiles/p2.osc"), "first\r\nsecond\r\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(cFileSystemTest, ReadOnlyFileIsNeitherWrittenNorDeleted) {
    WriteBytes("Data/locked.osc", "keep\r\n");
    // Takes the write permission from everyone, the owner included.
    fs::permissions("Data/locked.osc",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    cFS_File* file = fileSystem->Open("locked.osc");
    EXPECT_TRUE(file->Exists());
    EXPECT_FALSE(file->IsWritable());
    // Even after a Discard the refused write leaves the file not dirty, so Close does not replace
    // the contents on disk with nothing.
    file->Discard();
    EXPECT_FALSE(file->WriteLine(cString("new")));
    EXPECT_FALSE(file->IsDirty());
    fileSystem->Close(file);

    EXPECT_EQ(ReadBytes("Data/locked.osc"), "keep\r\n");
    // On POSIX systems the permissions of the folder, not those of the file, decide whether a file
    // can be deleted. So the refusal has to come from plat::DeleteFile itself.
    EXPECT_FALSE(plat::DeleteFile("Data/locked.osc"));
    EXPECT_TRUE(fs::exists("Data/locked.osc"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(cFileSystemTest, DiscardThenOneLineLeavesExactlyThatLine) {
    WriteBytes("User/save.osc", "a much longer old text\r\nwith two lines\r\n");
    cFS_File* file = fileSystem->Open("#save.osc");
    file->Discard();
    ASSERT_TRUE(file->WriteLine(cString("sp \"Money\" 5")));
    fileSystem->Close(file);
    // The new text is much shorter than the old one; writing over the start of the old file would
    // leave the rest of it behind.
    EXPECT_EQ(ReadBytes("User/save.osc"), "sp \"Money\" 5\r\n");
}

TEST_F(cFileSystemTest, DirtyEmptyFileIsCreatedEmptyAndReported) {
    fs::create_directories("Data");
    cFS_File* file = fileSystem->Open("empty.osc");
    // A write of no bytes succeeds and still marks the file as dirty, which is why Close creates
    // it.
    ASSERT_TRUE(file->Write(0, nullptr));
    EXPECT_TRUE(file->IsDirty());
    fileSystem->Close(file);
    ASSERT_TRUE(fs::exists("Data/empty.osc"));
    EXPECT_EQ(fs::file_size("Data/empty.osc"), 0u);
    // Writing zero bytes counts as failed. Only this one box comes, without the "WriteFile
    // failed!" box that precedes it when the write itself goes wrong.
    EXPECT_EQ(boxes, std::vector<std::string>{"Fatal Error!: Write failed!"});
}

TEST_F(cFileSystemTest, FailedWriteKeepsTheOldFileWhole) {
    WriteBytes("User/profile.osc", "old contents\r\n");
    cFS_File* file = fileSystem->Open("#profile.osc");
    file->Discard();
    ASSERT_TRUE(file->WriteLine(cString("new contents")));

    plat::SetWriteFailureForTesting(true);
    // Flush writes at once and keeps the file open, so its state after the failure can be looked
    // at.
    file->Flush();
    EXPECT_EQ(boxes,
              (std::vector<std::string>{"Fatal Error!: WriteFile failed!", "Fatal Error!: Write failed!"}));
    // The mark is cleared although the write failed. The new text then exists in memory only, and
    // Close does not try again or show the boxes a second time.
    EXPECT_FALSE(file->IsDirty());
    EXPECT_EQ(Contents(file), "new contents\r\n");  // still loaded
    plat::SetWriteFailureForTesting(false);

    boxes.clear();
    fileSystem->Close(file);  // no longer dirty: nothing is written
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadBytes("User/profile.osc"), "old contents\r\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("User")) {
        entries++;  // no temporary file is left behind
    }
    // The one entry is profile.osc itself.
    EXPECT_EQ(entries, 1);
}

TEST_F(cFileSystemTest, WriteIntoMissingFolderIsReported) {
    cFS_File* file = fileSystem->Open("#NoFolder/a.osc");
    ASSERT_TRUE(file->WriteLine(cString("x")));
    // The write fails because the folder is not there, and it is not created on the way; the two
    // boxes are the same as for any failed write.
    fileSystem->Close(file);
    EXPECT_FALSE(fs::exists("User/NoFolder/a.osc"));
    EXPECT_EQ(boxes,
              (std::vector<std::string>{"Fatal Error!: WriteFile failed!", "Fatal Error!: Write failed!"}));
}

TEST_F(cFileSystemTest, FileLargerThan2GiBIsRefused) {
    LogCapture log;
    fs::create_directories("Data");
    { std::ofstream create("Data/huge.bin"); }
    std::error_code error;
    // 2^31 bytes is one more than the largest signed 32-bit value, so the size would not fit into
    // an int.
    fs::resize_file("Data/huge.bin", uint64_t{1} << 31, error);  // sparse: takes no space
    if (error) {
        GTEST_SKIP() << "cannot make a sparse file here: " << error.message();
    }
    cFS_File* file = fileSystem->Open("huge.bin");
    // The file is there but has no data, and it is also not writable. That keeps a later write
    // from replacing the huge file with a few bytes, as the size check after Close confirms.
    EXPECT_TRUE(file->Exists());
    EXPECT_FALSE(file->IsLoaded());
    EXPECT_FALSE(file->IsWritable());
    EXPECT_EQ(file->GetSize(), 0);
    EXPECT_EQ(file->GetData(), nullptr);
    EXPECT_FALSE(file->WriteLine(cString("x")));
    fileSystem->Close(file);
    EXPECT_EQ(fs::file_size("Data/huge.bin"), uint64_t{1} << 31);
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{
                  "FileSystem[FILESYSTEM]: Error: Cannot load file 'Data/huge.bin'. File too large."});
}

TEST_F(cFileSystemTest, CloseDeletesOnlyListedFiles) {
    WriteBytes("Data/a.osc", "a");
    // Made directly and not by Open, so it never enters the open list, and the test stays its
    // owner.
    cFS_File* stranger = NEW cFS_File();
    stranger->Load(cString("a.osc"), cString("Data"));
    stranger->Discard();
    ASSERT_TRUE(stranger->WriteLine(cString("changed")));
    fileSystem->Close(stranger);  // not in the list: not flushed, not deleted
    // Reading the object here is valid only because Close did not delete it; the mark still set
    // shows that nothing was written.
    EXPECT_TRUE(stranger->IsDirty());
    EXPECT_EQ(ReadBytes("Data/a.osc"), "a");
    delete stranger;
    // Null is in no list either and is simply ignored.
    fileSystem->Close(nullptr);
}

TEST_F(cFileSystemTest, InitLogsOnceAndGlobalFollowsTheObject) {
    // Creating the object in SetUp was enough to set the global; Init has not run yet.
    EXPECT_EQ(gFileSystem, fileSystem);
    EXPECT_STREQ(fileSystem->GetType().GetText(), "FILESYSTEM");
    EXPECT_STREQ(fileSystem->GetName().GetText(), "FileSystem");
    LogCapture log;
    fileSystem->Init();
    // The second Init must log nothing.
    fileSystem->Init();
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"FileSystem[FILESYSTEM]: Initialized."});

    delete fileSystem;
    // Keeps TearDown from deleting the object a second time.
    fileSystem = nullptr;
    EXPECT_EQ(gFileSystem, nullptr);
}

TEST_F(cFileSystemTest, BothThreadsOpenAndCloseFiles) {
    WriteBytes("Data/shared.osc", "line\r\n");
    // Each thread counts into its own int, so what the two share is the file system and its open
    // list, not data of the test.
    auto worker = [this](int* good) {
        for (int i = 0; i < 300; i++) {
            cFS_File* file = fileSystem->Open("shared.osc");
            if (std::string(file->ReadLine().GetText()) == "line") {
                (*good)++;
            }
            fileSystem->Close(file);
        }
    };
    int goodMain = 0, goodJob = 0;
    // Both threads run the same 300 rounds on the same file name, so their Open and Close calls
    // overlap.
    std::thread job(worker, &goodJob);
    worker(&goodMain);
    // goodJob may be read only after the join.
    job.join();
    EXPECT_EQ(goodMain, 300);
    EXPECT_EQ(goodJob, 300);
}

}  // namespace
