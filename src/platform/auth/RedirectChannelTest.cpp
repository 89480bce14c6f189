#include "platform/auth/RedirectChannel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/Errors.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::platform {
namespace {

namespace fs = std::filesystem;

class RedirectChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("qzr-redirect-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        RedirectChannel::EnsurePrivateFolder(folder);
        socket = folder / "redirect";
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    fs::path socket;
    testing::ScopedLogCapture log;
};

TEST_F(RedirectChannelTest, ASecondInstanceHandsItsAddressToTheRunningOne) {
    RedirectChannel running(socket);
    std::string problem;
    ASSERT_TRUE(running.Listen(&problem)) << problem;
    EXPECT_EQ(fs::status(socket).permissions() & fs::perms::others_all, fs::perms::none);
    EXPECT_TRUE(running.Receive().empty());

    const std::string url = "qzrapi://auth?code=abc&state=" + std::string(5000, 's');
    EXPECT_EQ(RedirectChannel::Send(url, socket), std::nullopt);
    EXPECT_EQ(running.Receive(), std::vector<std::string>{url});

    // Only one program takes the redirects; the next one finds it listening.
    RedirectChannel second(socket);
    EXPECT_FALSE(second.Listen(&problem));
    EXPECT_EQ(problem, "another viewer takes the login redirects already");
}

// A sender that has connected and sent part of its message.
int ConnectAndSend(const fs::path& socket, const std::string& part) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::send(fd, part.data(), part.size(), MSG_NOSIGNAL), static_cast<ssize_t>(part.size()));
    return fd;
}

TEST_F(RedirectChannelTest, ASlowSenderNeverHoldsTheFrameAndIsDroppedAtItsDeadline) {
    // A local client that sent a byte every 0.9 s once held the frame's thread for minutes.
    RedirectChannel running(socket);
    ASSERT_TRUE(running.Listen(nullptr));
    const int slow = ConnectAndSend(socket, "qzrapi://auth?co");
    EXPECT_TRUE(running.Receive().empty());
    EXPECT_TRUE(running.HasPending());
    // Another sender is heard while the slow one is still writing.
    EXPECT_EQ(RedirectChannel::Send("qzrapi://auth?code=2", socket), std::nullopt);
    EXPECT_EQ(running.Receive(), std::vector<std::string>{"qzrapi://auth?code=2"});
    EXPECT_TRUE(running.HasPending());
    ASSERT_EQ(::send(slow, "de=1", 4, MSG_NOSIGNAL), 4);
    ::shutdown(slow, SHUT_WR);
    EXPECT_EQ(running.Receive(), std::vector<std::string>{"qzrapi://auth?code=1"});
    EXPECT_FALSE(running.HasPending());
    ::close(slow);

    // With no time at all for a message, one not finished at the first look is dropped.
    const fs::path other = folder / "strict";
    RedirectChannel strict(other, std::chrono::milliseconds(0));
    ASSERT_TRUE(strict.Listen(nullptr));
    const int late = ConnectAndSend(other, "qzrapi://auth?code=");
    EXPECT_TRUE(strict.Receive().empty());
    EXPECT_FALSE(strict.HasPending());
    EXPECT_TRUE(log->Contains("A login redirect that was not finished in time was ignored"));
    ::close(late);
}

TEST_F(RedirectChannelTest, ASocketLeftBehindIsReplacedAndNobodyListeningIsSaid) {
    {
        RedirectChannel ended(socket);
        ASSERT_TRUE(ended.Listen(nullptr));
    }
    EXPECT_EQ(RedirectChannel::Send("qzrapi://auth?code=1", socket),
              "no running viewer takes login redirects");
    // A file where the socket was: the next program still listens.
    std::ofstream(socket) << "stale";
    RedirectChannel next(socket);
    EXPECT_TRUE(next.Listen(nullptr));
}

TEST_F(RedirectChannelTest, AFolderOpenToOthersIsRefused) {
    const fs::path open = folder / "open";
    fs::create_directory(open);
    fs::permissions(open, fs::perms::all);
    EXPECT_THROW(RedirectChannel::EnsurePrivateFolder(open), base::IOError);
    fs::permissions(open, fs::perms::owner_all);
    EXPECT_NO_THROW(RedirectChannel::EnsurePrivateFolder(open));
}

TEST_F(RedirectChannelTest, AnotherUsersProcessIsNotHeard) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs to run a process as another user";
    }
    // Let the other user reach the socket at all, so that only the sender check stands in the way.
    fs::permissions(folder, fs::perms::all);
    RedirectChannel running(socket);
    ASSERT_TRUE(running.Listen(nullptr));
    fs::permissions(socket, fs::perms::all);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setuid(65534) != 0) {
            ::_exit(2);
        }
        ::_exit(RedirectChannel::Send("qzrapi://auth?code=stolen&state=x", socket) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user's process could connect";
    EXPECT_TRUE(running.Receive().empty());
    EXPECT_TRUE(log->Contains("A login redirect from a process of another user was refused"));
}

TEST_F(RedirectChannelTest, OnlyAnAnswerOfTheOwnSchemeReachesTheLogin) {
    EXPECT_TRUE(RedirectChannel::IsRedirect("QZRAPI://auth?code=1"));
    EXPECT_FALSE(RedirectChannel::IsRedirect("https://auth?code=1"));
    EXPECT_FALSE(RedirectChannel::Deliver("https://evil/?code=1&state=2"));
    EXPECT_FALSE(RedirectChannel::Deliver("qzrapi://auth"));
    // No login waits: nothing takes it.
    EXPECT_FALSE(RedirectChannel::Deliver("qzrapi://auth?code=1&state=2"));
}

}  // namespace
}  // namespace qzr::platform
