// Tests of ".url" opening: which addresses are read and accepted, that nothing opens in a headless
// run, and that xdg-open gets the address as one argument without a shell.
#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/ScopedEnv.h"
#include "platform/TempFolder.h"
#include "platform/UrlFile.h"

namespace {

// A run with a display, with launches captured.
class UrlFileTest : public ::testing::Test {
protected:
    // The hook holds this fixture's address, so TearDown has to remove it before the fixture is
    // destroyed.
    void SetUp() override {
        plat::SetUrlLaunchHook([this](const std::string& url) { launched.push_back(url); });
    }
    void TearDown() override { plat::SetUrlLaunchHook(nullptr); }
    bool Open(const std::string& contents) {
        WriteBytes(folder / "postgame.url", contents);
        return plat::OpenUrlFile((folder / "postgame.url").c_str());
    }

    TempFolder folder;
    // As members, these settings are in force before SetUp runs and last until after TearDown.
    ScopedEnv headless{"QUILLIMET_HEADLESS", nullptr};
    ScopedEnv display{"DISPLAY", ":4242"};
    std::vector<std::string> launched;
};

TEST_F(UrlFileTest, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* contents;
        const char* url;  // null: nothing opened
    };
    // The accepted rows show that the key matches in either case, blanks around the address are
    // dropped while inner ones stay, the section line may be missing, and the first of two URL
    // lines wins. The refused rows cover other schemes, a scheme that merely begins with http, a
    // leading dash, an address with nothing after the slashes, a control character, and keys that
    // only contain URL.
    const Case cases[] = {
        {"[InternetShortcut]\r\nURL=https://www.example.org/more?x=1&y=2\r\n",
         "https://www.example.org/more?x=1&y=2"},
        {"[InternetShortcut]\nurl =  HTTP://example.org/a b\t\n", "HTTP://example.org/a b"},
        {"URL=http://example.org/$(touch x);`id`", "http://example.org/$(touch x);`id`"},
        {"[InternetShortcut]\r\nIconIndex=0\r\nURL=https://first.example\r\nURL=https://second.example\r\n",
         "https://first.example"},
        {"[InternetShortcut]\r\nURL=file:///etc/passwd\r\n", nullptr},
        {"URL=javascript:alert(1)", nullptr},
        {"URL=ftp://example.org/", nullptr},
        {"URL=httpx://example.org/", nullptr},
        {"URL= -http://example.org/", nullptr},
        {"URL=https://", nullptr},
        {"URL=https://example.org/\x1b[2J", nullptr},
        {"BaseURL=https://example.org/", nullptr},
        {"URLS=https://example.org/", nullptr},
        {"[InternetShortcut]\r\n", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        launched.clear();
        // Both the result and the launches are compared, so an address that is refused but
        // launched anyway fails too.
        EXPECT_EQ(Open(c.contents), c.url != nullptr) << c.contents;
        EXPECT_EQ(launched, c.url != nullptr ? std::vector<std::string>{c.url} : std::vector<std::string>{})
            << c.contents;
    }
}

TEST_F(UrlFileTest, EmbeddedNulRefusesTheAddress) {
    // The length is given because a plain literal would end at the embedded null and leave a valid
    // address. The 32 bytes are 24 up to the slash, the null, four of tail, the line end and the
    // literal's own terminator.
    EXPECT_FALSE(Open(std::string("URL=https://example.org/\0tail\r\n", 32)));
    EXPECT_TRUE(launched.empty());
}

TEST_F(UrlFileTest, MissingFileOpensNothing) {
    EXPECT_FALSE(plat::OpenUrlFile((folder / "postgame.url").c_str()));
    EXPECT_FALSE(plat::OpenUrlFile(nullptr));
    EXPECT_TRUE(launched.empty());
}

TEST_F(UrlFileTest, HeadlessRunsOpenNothing) {
    ScopedEnv quiet("QUILLIMET_HEADLESS", "1");
    EXPECT_FALSE(Open("[InternetShortcut]\r\nURL=https://example.org/\r\n"));
    EXPECT_TRUE(launched.empty());
}

// A stand-in xdg-open on PATH writes the arguments it got, one per line.
TEST_F(UrlFileTest, XdgOpenGetsTheAddressAsItsOneArgument) {
    // Without the hook the real launch runs and looks for xdg-open on PATH.
    plat::SetUrlLaunchHook(nullptr);
    std::string bin = folder / "bin";
    std::string out = folder / "arguments";
    // The argument count is written first, then the arguments. The result is renamed into place
    // when complete, so the wait below can't see a half-written file.
    WriteBytes(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + out + ".tmp' && mv '" +
                                      out + ".tmp' '" + out + "'\n");
    ASSERT_EQ(::chmod((bin + "/xdg-open").c_str(), 0755), 0);
    ScopedEnv path("PATH", (bin + ":/usr/bin:/bin").c_str());

    // Word splitting would raise the count above 1, and a shell would run the touch and leave the
    // file pwned.
    const std::string url = "https://example.org/a b;$(touch " + folder.Path() + "/pwned)";
    ASSERT_TRUE(Open("[InternetShortcut]\r\nURL=" + url + "\r\n"));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    struct stat status;
    while (::stat(out.c_str(), &status) != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ReadBytes(out), "1\n" + url + "\n");
    EXPECT_NE(::stat((folder / "pwned").c_str(), &status), 0) << "no shell saw the address";
}

TEST_F(UrlFileTest, LaunchFailureIsReportedAsNothingOpened) {
    plat::SetUrlLaunchHook(nullptr);
    ScopedEnv path("PATH", folder.Path().c_str());  // no xdg-open anywhere
    // Holds back what the failed launch prints; the text is dropped unchecked.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Open("URL=https://example.org/"));
    testing::internal::GetCapturedStderr();
}

}  // namespace
