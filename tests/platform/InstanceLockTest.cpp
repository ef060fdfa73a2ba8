// Tests of the single-instance lock: one holder at a time, a second start's activation request
// reaching the first instance's pump, stale sockets, and requests from other users.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/LinkTestHelpers.h"

namespace {

using plat::InstanceLock;
using plat::InstanceStatus;

class InstanceLockTest : public RuntimeFolderFixture {
protected:
    // Pumps until a message comes out; all that came is counted by type.
    int CountQueryOpens() {
        int count = 0;
        plat::Message message;
        while (plat::PeekMessage(message)) {
            count += message.type == plat::MessageType::QUERYOPEN ? 1 : 0;
        }
        return count;
    }
    bool WaitForActivation(InstanceLock& lock) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        while (std::chrono::steady_clock::now() < deadline) {
            if (lock.PollActivation()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

TEST_F(InstanceLockTest, SecondStartFindsTheLockTakenAndActivatesTheFirst) {
    ASSERT_EQ(plat::AcquireSingleInstance(), InstanceStatus::FIRST);
    EXPECT_EQ(plat::AcquireSingleInstance(), InstanceStatus::FIRST) << "the holder asking again";
    struct stat status;
    ASSERT_EQ(::lstat(PathOf("instance.sock").c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));

    // A separate open of the lock file conflicts with the holder's, as another process's would.
    InstanceLock second;
    EXPECT_EQ(second.Acquire(), InstanceStatus::ANOTHER_RUNS);
    EXPECT_FALSE(second.IsHeld());

    plat::Message message;
    ASSERT_TRUE(WaitForMessage(message));
    EXPECT_EQ(message.type, plat::MessageType::QUERYOPEN);
    EXPECT_EQ(CountQueryOpens(), 0) << "one request, one message";

    // Two more starts: two more messages, handed out one per call.
    InstanceLock third;
    InstanceLock fourth;
    EXPECT_EQ(third.Acquire(), InstanceStatus::ANOTHER_RUNS);
    EXPECT_EQ(fourth.Acquire(), InstanceStatus::ANOTHER_RUNS);
    ASSERT_TRUE(WaitForMessage(message));
    ASSERT_TRUE(WaitForMessage(message));
    EXPECT_EQ(message.type, plat::MessageType::QUERYOPEN);
    EXPECT_EQ(CountQueryOpens(), 0);
}

TEST_F(InstanceLockTest, ReleaseLetsTheNextStartHoldIt) {
    {
        InstanceLock first;
        ASSERT_EQ(first.Acquire(), InstanceStatus::FIRST);
    }
    struct stat status;
    EXPECT_NE(::lstat(PathOf("instance.sock").c_str(), &status), 0) << "the socket goes with the lock";
    EXPECT_EQ(::lstat(PathOf("instance.lock").c_str(), &status), 0) << "the lock file stays";

    InstanceLock next;
    EXPECT_EQ(next.Acquire(), InstanceStatus::FIRST);
    InstanceLock later;
    EXPECT_EQ(later.Acquire(), InstanceStatus::ANOTHER_RUNS);
    EXPECT_TRUE(WaitForActivation(next));
}

TEST_F(InstanceLockTest, StaleSocketOfAGoneInstanceIsReplaced) {
    // What a crashed instance leaves: a socket file nobody listens on.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = AddressOf(PathOf("instance.sock"));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);

    InstanceLock first;
    ASSERT_EQ(first.Acquire(), InstanceStatus::FIRST);
    InstanceLock second;
    EXPECT_EQ(second.Acquire(), InstanceStatus::ANOTHER_RUNS);
    EXPECT_TRUE(WaitForActivation(first));
}

TEST_F(InstanceLockTest, AnythingButAnActivateRequestIsIgnored) {
    InstanceLock first;
    ASSERT_EQ(first.Acquire(), InstanceStatus::FIRST);
    for (const char* request : {"activatX", "hello", "act"}) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = AddressOf(PathOf("instance.sock"));
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::write(fd, request, std::strlen(request)), static_cast<ssize_t>(std::strlen(request)));
        ::close(fd);
    }
    // A real request after them is still seen, and only it.
    InstanceLock second;
    EXPECT_EQ(second.Acquire(), InstanceStatus::ANOTHER_RUNS);
    EXPECT_TRUE(WaitForActivation(first));
    EXPECT_FALSE(first.PollActivation());
}

TEST_F(InstanceLockTest, UnavailableWithoutAUsableRuntimeFolder) {
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    testing::internal::CaptureStderr();
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire(), InstanceStatus::UNAVAILABLE);
    EXPECT_FALSE(lock.IsHeld());
    testing::internal::GetCapturedStderr();
}

TEST_F(InstanceLockTest, RequestsOfAnotherUserAreIgnored) {
    SKIP_UNLESS_ROOT();
    InstanceLock first;
    ASSERT_EQ(first.Acquire(), InstanceStatus::FIRST);
    std::string socketPath = PathOf("instance.sock");
    pid_t child = ForkAsOtherUser([&socketPath]() {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = AddressOf(socketPath);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            return 1;
        }
        return ::write(fd, "activate", 8) == 8 ? 0 : 2;
    });
    ASSERT_EQ(WaitForChild(child), 0) << "the other user's request was sent";
    // Its connection is pending now; then this user's request follows. Only the latter counts.
    InstanceLock second;
    EXPECT_EQ(second.Acquire(), InstanceStatus::ANOTHER_RUNS);
    EXPECT_TRUE(WaitForActivation(first));
    EXPECT_FALSE(first.PollActivation());
}

}  // namespace
