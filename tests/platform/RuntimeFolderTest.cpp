// Tests of the runtime folder: which folder is chosen, that it is made private, and that a folder
// others could reach is refused.
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LinkTestHelpers.h"
#include "platform/RuntimeFolder.h"

namespace {

// Points the environment variables at folders inside a fresh TempFolder, calls
// plat::GetRuntimeFolder and checks the path it returns, the mode on disk and what went to stderr.
// An empty string means the folder was refused. ScopedEnv puts the variables back as each test or
// loop pass ends. ModeOf uses lstat, so a link would show its own mode, and gives 0 when the path
// cannot be examined.
mode_t ModeOf(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

TEST(RuntimeFolderTest, ModeDecidesWhetherAnExistingFolderIsUsed) {
    struct Case {
        mode_t mode;
        bool usable;
    };
    for (Case c : {Case{0700, true}, Case{0755, false}, Case{0750, false}, Case{0701, false}}) {
        // A new folder for each case: a refusal is reported once per folder, so a path used again
        // would leave stderr empty and fail the check on errors.
        TempFolder base;
        std::string folder = base / "run";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        // The umask can take bits away from mkdir's mode but not from chmod's, so the exact mode
        // is set here.
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        ScopedEnv env("QUILLIMET_RUNTIME_DIR", folder.c_str());
        testing::internal::CaptureStderr();
        std::string got = plat::GetRuntimeFolder();
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, c.usable ? folder : "") << std::oct << c.mode;
        EXPECT_EQ(plat::GetRuntimePath("editor.sock"), c.usable ? folder + "/editor.sock" : "");
        EXPECT_EQ(errors.empty(), c.usable) << errors;
        EXPECT_EQ(ModeOf(folder), c.mode) << "an existing folder is never changed";
    }
}

TEST(RuntimeFolderTest, RefusesWhatIsNoFolderOfItsOwn) {
    TempFolder base;
    WriteBytes(base / "file", "x");
    ASSERT_EQ(::symlink(base.Path().c_str(), (base / "link").c_str()), 0);  // to a good 0700 folder
    // The last name has no parent folder, and the refusal shows that missing parents are not made
    // along the way.
    for (const char* name : {"file", "link", "missing-parent/run"}) {
        ScopedEnv env("QUILLIMET_RUNTIME_DIR", (base / name).c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(plat::GetRuntimeFolder(), "") << name;
        EXPECT_NE(testing::internal::GetCapturedStderr(), "") << name;
    }
}

TEST(RuntimeFolderTest, RefusalIsReportedOncePerFolder) {
    TempFolder base;
    ASSERT_EQ(::chmod(base.Path().c_str(), 0755), 0);
    ScopedEnv env("QUILLIMET_RUNTIME_DIR", base.Path().c_str());
    testing::internal::CaptureStderr();
    plat::GetRuntimeFolder();
    plat::GetRuntimeFolder();
    plat::GetRuntimePath("instance.lock");
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(base.Path()), std::string::npos);
}

TEST(RuntimeFolderTest, MissingFolderIsMadePrivate) {
    TempFolder base;
    mode_t oldMask = ::umask(0);  // the mode must not depend on the umask being strict
    ScopedEnv env("QUILLIMET_RUNTIME_DIR", (base / "run/").c_str());
    std::string got = plat::GetRuntimeFolder();
    ::umask(oldMask);
    EXPECT_EQ(got, base / "run") << "no trailing slash";
    EXPECT_EQ(ModeOf(base / "run"), 0700u);
}

TEST(RuntimeFolderTest, FallsBackToASubfolderOfXdgRuntimeDir) {
    TempFolder base;
    // A value set in the tester's own environment would otherwise be used before the fallback is
    // reached.
    ScopedEnv own("QUILLIMET_RUNTIME_DIR", nullptr);
    ScopedEnv xdg("XDG_RUNTIME_DIR", base.Path().c_str());
    EXPECT_EQ(plat::GetRuntimeFolder(), base / "quillimet");
    EXPECT_EQ(ModeOf(base / "quillimet"), 0700u);
}

TEST(RuntimeFolderTest, RefusesAFolderOfAnotherUser) {
    SKIP_UNLESS_ROOT();
    TempFolder base;
    // The folder keeps the 0700 mode mkdtemp gave it, so its owner is the only ground for refusal.
    ASSERT_EQ(::chown(base.Path().c_str(), OTHER_UID, OTHER_UID), 0);
    ScopedEnv env("QUILLIMET_RUNTIME_DIR", base.Path().c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::GetRuntimeFolder(), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("another user"), std::string::npos);
}

}  // namespace
