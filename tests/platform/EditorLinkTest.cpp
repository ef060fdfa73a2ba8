// Tests of the editor link's sending side: the frame layout, long names and large data, no editor,
// threads sending at once, a restarted editor, and sockets or peers of another user.
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

#include "platform/LinkTestHelpers.h"

namespace {

class EditorLinkTest : public RuntimeFolderFixture {
protected:
    std::string SocketPath() const { return PathOf("editor.sock"); }
};

std::string NameField(const std::string& name) {
    std::string field = name;
    field.resize(plat::EditorLink::NAME_FIELD_SIZE, '\0');
    return field;
}

TEST_F(EditorLinkTest, FramesCarryTheZeroPaddedNameFieldThenTheData) {
    TestEditor editor(SocketPath());
    ASSERT_TRUE(editor.IsListening());
    ASSERT_TRUE(plat::SendToEditor("start", nullptr, 0));
    ASSERT_TRUE(editor.Accept());
    std::string frame;
    ASSERT_TRUE(editor.ReadExact(frame, 4 + 64));
    EXPECT_EQ(frame, LengthPrefix(64) + NameField("start"));

    const char data[] = {'l', 'i', 'n', 'e', '\0', '\xff'};
    ASSERT_TRUE(plat::SendToEditor("consoleoutput", data, sizeof(data)));
    ASSERT_TRUE(editor.ReadExact(frame, 4 + 64 + sizeof(data)));
    EXPECT_EQ(frame,
              LengthPrefix(64 + sizeof(data)) + NameField("consoleoutput") + std::string(data, sizeof(data)));
    EXPECT_TRUE(plat::GetEditorLink().IsConnected()) << "one connection for both frames";
}

TEST_F(EditorLinkTest, LongNamesAreCutTo63Bytes) {
    TestEditor editor(SocketPath());
    std::string name63(63, 'n');
    for (const std::string& name : {std::string(64, 'n'), std::string(200, 'n'), name63}) {
        ASSERT_TRUE(plat::SendToEditor(name.c_str(), "x", 1));
        if (!plat::GetEditorLink().IsConnected() || name.size() == 64) {
            ASSERT_TRUE(editor.Accept());
        }
        std::string payload;
        ASSERT_TRUE(editor.ReadFrame(payload));
        EXPECT_EQ(payload, name63 + std::string(1, '\0') + "x") << name.size();
    }
}

TEST_F(EditorLinkTest, LargeDataArrivesWhole) {
    TestEditor editor(SocketPath());
    std::string data(300000, '\0');
    for (size_t i = 0; i < data.size(); i++) {
        data[i] = static_cast<char>(i * 7 + i / 251);
    }
    bool sent = false;
    std::thread sender([&]() { sent = plat::SendToEditor("image", data.data(), data.size()); });
    std::string payload;
    bool accepted = editor.Accept();
    bool read = accepted && editor.ReadFrame(payload);
    sender.join();
    ASSERT_TRUE(read);
    EXPECT_TRUE(sent);
    ASSERT_EQ(payload.size(), 64 + data.size());
    EXPECT_EQ(payload.substr(0, 64), NameField("image"));
    EXPECT_TRUE(payload.compare(64, std::string::npos, data) == 0);
}

TEST_F(EditorLinkTest, WithoutAnEditorNothingIsSentOrLogged) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::SendToEditor("start", nullptr, 0));
    EXPECT_FALSE(plat::IsEditorRunning());
    // A socket file left behind by an editor that is gone: refused connections, just as quiet.
    { TestEditor gone(SocketPath()); }
    struct stat status;
    ASSERT_EQ(::lstat(SocketPath().c_str(), &status), 0);
    EXPECT_FALSE(plat::SendToEditor("consoleoutput", "abc", 3));
    EXPECT_FALSE(plat::IsEditorRunning());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(plat::GetEditorLink().IsConnected());
}

TEST_F(EditorLinkTest, IsEditorRunningFollowsTheEditor) {
    auto editor = std::make_unique<TestEditor>(SocketPath());
    EXPECT_TRUE(plat::IsEditorRunning());
    ASSERT_TRUE(editor->Accept());
    EXPECT_TRUE(plat::IsEditorRunning());
    editor.reset();  // the editor quits: its connection and socket go
    ::unlink(SocketPath().c_str());
    EXPECT_FALSE(plat::IsEditorRunning());
    EXPECT_FALSE(plat::GetEditorLink().IsConnected());
}

TEST_F(EditorLinkTest, ARestartedEditorGetsTheNextFrame) {
    auto editor = std::make_unique<TestEditor>(SocketPath());
    ASSERT_TRUE(plat::SendToEditor("start", nullptr, 0));
    ASSERT_TRUE(editor->Accept());
    editor = std::make_unique<TestEditor>(SocketPath());  // the old connection is closed
    ASSERT_TRUE(plat::SendToEditor("again", nullptr, 0)) << "the dead connection is replaced at once";
    ASSERT_TRUE(editor->Accept());
    std::string payload;
    ASSERT_TRUE(editor->ReadFrame(payload));
    EXPECT_EQ(payload, NameField("again"));
}

TEST_F(EditorLinkTest, TwoThreadsSendingAtOnceNeverInterleaveFrames) {
    TestEditor editor(SocketPath());
    ASSERT_TRUE(plat::IsEditorRunning());
    ASSERT_TRUE(editor.Accept());
    constexpr int FRAMES = 300;
    auto sendMany = [](char mark) {
        for (int i = 0; i < FRAMES; i++) {
            // Sizes vary and some exceed what one write takes at once.
            std::string data(100 + (i * 997) % 70000, mark);
            plat::SendToEditor(std::string(1, mark).c_str(), data.data(), data.size());
        }
    };
    std::thread a(sendMany, 'a');
    std::thread b(sendMany, 'b');
    std::map<char, int> seen;
    bool allWhole = true;
    for (int i = 0; i < 2 * FRAMES && allWhole; i++) {
        std::string payload;
        if (!editor.ReadFrame(payload) || payload.size() < 64) {
            allWhole = false;
            break;
        }
        char mark = payload[0];
        size_t expectedSize = 100 + (seen[mark] * 997) % 70000;
        allWhole = payload == NameField(std::string(1, mark)) + std::string(expectedSize, mark);
        seen[mark]++;
    }
    a.join();
    b.join();
    EXPECT_TRUE(allWhole);
    EXPECT_EQ(seen['a'], FRAMES);
    EXPECT_EQ(seen['b'], FRAMES);
}

TEST_F(EditorLinkTest, SocketFileOfAnotherUserIsRefused) {
    SKIP_UNLESS_ROOT();
    TestEditor editor(SocketPath());
    ASSERT_EQ(::lchown(SocketPath().c_str(), OTHER_UID, OTHER_UID), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::SendToEditor("start", nullptr, 0));
    EXPECT_FALSE(plat::SendToEditor("start", nullptr, 0));
    EXPECT_FALSE(plat::IsEditorRunning());
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(editor.HasPendingConnection()) << "refused before connecting";
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "reported once: " << errors;
}

TEST_F(EditorLinkTest, ListenerOfAnotherUserIsRefused) {
    SKIP_UNLESS_ROOT();
    // The socket file is this user's, but the process listening on it is not.
    int ready[2];
    int quit[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(quit), 0);
    std::string socketPath = SocketPath();
    pid_t child = ForkAsOtherUser([&]() {
        ::close(ready[0]);
        ::close(quit[1]);  // else the read below never sees the parent's end close
        TestEditor editor(socketPath);
        char byte = editor.IsListening() ? 1 : 0;
        if (::write(ready[1], &byte, 1) != 1) {
            return 1;
        }
        WaitReadable(quit[0], WAIT_MS);  // until the parent is done (end of file), at most the wait
        return 0;
    });
    char listening = 0;
    ASSERT_EQ(::read(ready[0], &listening, 1), 1);
    ASSERT_EQ(listening, 1);
    struct stat status;
    ASSERT_EQ(::lstat(socketPath.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, ::geteuid());

    testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::SendToEditor("start", nullptr, 0));
    EXPECT_FALSE(plat::IsEditorRunning());
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(plat::GetEditorLink().IsConnected());
    ::close(quit[1]);
    EXPECT_EQ(WaitForChild(child), 0);
    for (int fd : {ready[0], ready[1], quit[0]}) {
        ::close(fd);
    }
}

}  // namespace
