// Tests of the editor link's sending side: the frame layout, long names and large data, no editor,
// threads sending at once, a slow editor, a restarted editor, and sockets or peers of another user.
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

#include "platform/LinkTestHelpers.h"

namespace {

class EditorLinkTest : public RuntimeFolderFixture {
protected:
    std::string SocketPath() const { return PathOf("editor.sock"); }
};

// The cases where another thread reads as the editor or sends at the same time.
class EditorLinkThreads : public EditorLinkTest {};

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

TEST_F(EditorLinkThreads, LargeDataArrivesWhole) {
    TestEditor editor(SocketPath());
    std::string data(300000, '\0');
    for (size_t i = 0; i < data.size(); i++) {
        data[i] = static_cast<char>(i * 7 + i / 251);
    }
    // Taken at once although the socket holds less: the pump writes out the rest.
    ASSERT_TRUE(plat::SendToEditor("image", data.data(), data.size()));
    std::string payload;
    std::atomic<bool> read{false};
    std::atomic<bool> done{false};
    std::thread reader([&]() {
        read = editor.Accept() && editor.ReadFrame(payload);
        done = true;
    });
    PumpUntil(done);
    reader.join();
    ASSERT_TRUE(read);
    ASSERT_EQ(payload.size(), 64 + data.size());
    EXPECT_EQ(payload.substr(0, 64), NameField("image"));
    EXPECT_TRUE(payload.compare(64, std::string::npos, data) == 0);
    EXPECT_EQ(plat::GetEditorLink().GetQueuedSize(), 0u);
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

TEST_F(EditorLinkTest, WithoutAnEditorSendsTryToConnectAtMostOnceASecond) {
    // Every log line is sent: without an editor each must not look for the socket again.
    EXPECT_FALSE(plat::SendToEditor("consoleoutput", "first", 5));
    const auto failed = std::chrono::steady_clock::now();
    TestEditor editor(SocketPath());
    while (std::chrono::steady_clock::now() - failed < std::chrono::milliseconds(500)) {
        EXPECT_FALSE(plat::SendToEditor("consoleoutput", "soon", 4));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(editor.HasPendingConnection());
    std::this_thread::sleep_until(failed + std::chrono::milliseconds(1100));
    ASSERT_TRUE(plat::SendToEditor("consoleoutput", "later", 5));
    ASSERT_TRUE(editor.Accept());
    std::string payload;
    ASSERT_TRUE(editor.ReadFrame(payload));
    EXPECT_EQ(payload, NameField("consoleoutput") + "later");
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

// Frames whose data starts with their 32-bit sequence number, so that a reader sees which arrived.
std::string Numbered(uint32_t number, size_t size, char fill) {
    std::string data(size, fill);
    std::memcpy(data.data(), &number, sizeof(number));
    return data;
}

uint32_t NumberOf(const std::string& payload) {
    uint32_t number = 0;
    std::memcpy(&number, payload.data() + 64, sizeof(number));
    return number;
}

// Reads frames to the end of the stream; each must be one of the senders' whole frames, and each
// sender's frames must come in the order sent. Returns how many of each mark arrived.
std::map<char, int> ReadAllFrames(TestEditor& editor, const std::function<size_t(char, uint32_t)>& sizeOf,
                                  bool& allWhole) {
    std::map<char, int> seen;
    std::map<char, int64_t> last;
    allWhole = true;
    std::string payload;
    while (editor.ReadFrame(payload)) {
        if (payload.size() < 64 + 4) {
            allWhole = false;
            break;
        }
        const char mark = payload[0];
        const uint32_t number = NumberOf(payload);
        const std::string expected =
            NameField(std::string(1, mark)) + Numbered(number, sizeOf(mark, number), mark);
        if (payload != expected || (last.count(mark) != 0 && number <= last[mark])) {
            allWhole = false;
            break;
        }
        last[mark] = number;
        seen[mark]++;
    }
    return seen;
}

TEST_F(EditorLinkThreads, TwoThreadsSendingAtOnceNeverInterleaveFrames) {
    TestEditor editor(SocketPath());
    ASSERT_TRUE(plat::IsEditorRunning());
    ASSERT_TRUE(editor.Accept());
    constexpr int FRAMES = 300;
    // Sizes vary and some exceed what one write takes at once.
    auto sizeOf = [](char, uint32_t i) { return static_cast<size_t>(100 + (i * 997) % 70000); };
    std::atomic<int> taken{0};
    auto sendMany = [&](char mark) {
        for (uint32_t i = 0; i < FRAMES; i++) {
            std::string data = Numbered(i, sizeOf(mark, i), mark);
            taken += plat::SendToEditor(std::string(1, mark).c_str(), data.data(), data.size()) ? 1 : 0;
        }
    };
    bool allWhole = false;
    std::map<char, int> seen;
    std::thread reader([&]() { seen = ReadAllFrames(editor, sizeOf, allWhole); });
    std::thread a(sendMany, 'a');
    std::thread b(sendMany, 'b');
    a.join();
    b.join();
    plat::DisconnectEditor();  // writes out what is still queued, then closes: the reader sees the end
    reader.join();
    EXPECT_TRUE(allWhole);
    EXPECT_EQ(seen['a'] + seen['b'], taken.load()) << "every frame taken arrives";
    EXPECT_EQ(taken.load() + static_cast<int>(plat::GetEditorLink().GetDroppedCount()), 2 * FRAMES);
}

TEST_F(EditorLinkThreads, ASlowEditorNeverHoldsUpTheMainThread) {
    TestEditor editor(SocketPath());
    ASSERT_TRUE(plat::IsEditorRunning());
    ASSERT_TRUE(editor.Accept());
    const uint64_t droppedBefore = plat::GetEditorLink().GetDroppedCount();
    constexpr size_t JOB_SIZE = 1 << 20;  // a full-screen picture, say
    constexpr size_t MAIN_SIZE = 40;      // a log line
    auto sizeOf = [](char mark, uint32_t) { return mark == 'j' ? JOB_SIZE : MAIN_SIZE; };

    // The editor reads nothing for 3 s while another thread sends large frames and the main thread
    // logs: the main thread's sends return at once, and frames beyond the queue's bound are dropped.
    testing::internal::CaptureStderr();
    std::atomic<bool> stop{false};
    std::atomic<int> jobTaken{0};
    std::thread job([&]() {
        for (uint32_t i = 0; !stop; i++) {
            std::string data = Numbered(i, JOB_SIZE, 'j');
            jobTaken += plat::SendToEditor("j", data.data(), data.size()) ? 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    int mainTaken = 0;
    auto slowest = std::chrono::steady_clock::duration::zero();
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; std::chrono::steady_clock::now() - start < std::chrono::seconds(3); i++) {
        std::string data = Numbered(i, MAIN_SIZE, 'm');
        const auto before = std::chrono::steady_clock::now();
        mainTaken += plat::SendToEditor("m", data.data(), data.size()) ? 1 : 0;
        slowest = std::max(slowest, std::chrono::steady_clock::now() - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    job.join();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_LT(slowest, std::chrono::milliseconds(500)) << "a send waited behind the other thread's write";
    EXPECT_GT(plat::GetEditorLink().GetDroppedCount(), droppedBefore);
    EXPECT_LE(plat::GetEditorLink().GetQueuedSize(), plat::EditorLink::MAX_QUEUED_SIZE + JOB_SIZE + 64 + 4);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "said once: " << errors;

    // The editor reads again: the pump writes out the queue, and every frame taken arrives whole.
    bool allWhole = false;
    std::map<char, int> seen;
    std::atomic<bool> done{false};
    std::thread reader([&]() {
        seen = ReadAllFrames(editor, sizeOf, allWhole);
        done = true;
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    while (plat::GetEditorLink().GetQueuedSize() > 0 && std::chrono::steady_clock::now() < deadline) {
        plat::Message message;
        plat::PeekMessage(message);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(plat::GetEditorLink().GetQueuedSize(), 0u);
    plat::DisconnectEditor();
    reader.join();
    EXPECT_TRUE(allWhole);
    EXPECT_EQ(seen['j'], jobTaken.load());
    EXPECT_EQ(seen['m'], mainTaken);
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
