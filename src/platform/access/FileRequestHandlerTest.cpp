/*
 * Runs requests for local files from start to end against a temporary directory, and checks the
 * response code, error text, buffer, log and status bar that each leaves behind. A test prepares a
 * path, hands it to the factory through Start, and then turns frames until the handler is done.
 * Overwriting needs one step more: the test waits for the message box and answers it before the
 * request can end. The last tests mark the path as a data channel request, which makes the same
 * factory choose another handler that works on the bytes in the options.
 */
#include "platform/access/FileRequestHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/services/InstanceLocator.h"
#include "platform/access/IRenderStreamingDownload.h"
#include "platform/access/RequestHandlerFactory.h"
#include "platform/access/WebRtcRequestHandler.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::platform {
namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so compare with a text that is not empty.
std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FileRequestHandlerTest : public ::testing::Test {
protected:
    // The directory carries the name of the running test, so tests that run at the same time in
    // separate processes do not meet in one directory. GoogleTest has already set the current test
    // when it constructs the fixture.
    FileRequestHandlerTest() {
        dir = std::filesystem::temp_directory_path() /
              ("qzr-files-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
    }
    ~FileRequestHandlerTest() override { std::filesystem::remove_all(dir); }

    std::shared_ptr<RequestPath> PathTo(const std::string& name) {
        return std::make_shared<RequestPath>((dir / name).string());
    }

    // The factory picks the handler class from the path. The callback notes each answer about
    // basic authentication in order, so authCalls shows both how often it was called and with
    // what.
    std::shared_ptr<RequestHandlerBase> Start(std::shared_ptr<RequestPath> path) {
        return env.Handlers().Create(std::move(path), [this](bool basic) { authCalls.push_back(basic); });
    }

    bool RunToEnd(const std::shared_ptr<RequestHandlerBase>& handler) {
        return env.RunUntil([&] { return handler->IsDone(); });
    }

    testing::RequestTestEnvironment env;
    std::filesystem::path dir;
    std::vector<bool> authCalls;
};

TEST_F(FileRequestHandlerTest, ReadsFilesWholeAndEmptyFilesAsEmptyBuffers) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the request starts.
    std::ofstream(dir / "a.txt", std::ios::binary) << "hello";
    // Opening for output is enough to create the file with no bytes in it.
    std::ofstream(dir / "empty.txt", std::ios::binary);
    auto handler = Start(PathTo("a.txt"));
    ASSERT_NE(dynamic_cast<FileRequestHandler*>(handler.get()), nullptr);
    ASSERT_TRUE(RunToEnd(handler));
    EXPECT_EQ(handler->ResponseCode(), 200);
    EXPECT_FALSE(handler->ErrorMessage().has_value());
    ASSERT_EQ(handler->Buffer()->Chunks.size(), 1u);
    EXPECT_EQ(handler->Buffer()->Length, 5);
    // The callback also gets its answer for a file: one call, saying that no basic authentication
    // is needed.
    EXPECT_EQ(authCalls, std::vector<bool>{false});

    auto empty = Start(PathTo("empty.txt"));
    ASSERT_TRUE(RunToEnd(empty));
    EXPECT_EQ(empty->ResponseCode(), 200);
    // An empty file gives a buffer of length 0, whereas a missing one gives no buffer at all.
    // Callers can tell the two apart by the pointer.
    ASSERT_NE(empty->Buffer(), nullptr);
    EXPECT_EQ(empty->Buffer()->Length, 0);
}

TEST_F(FileRequestHandlerTest, AFileWhoseSizeIsNotKnownUpFrontIsReadToItsEnd) {
    // The system reports no size for this file, as for one that a writer is still filling.
    auto handler = Start(std::make_shared<RequestPath>("/proc/self/status"));
    ASSERT_TRUE(RunToEnd(handler));
    EXPECT_EQ(handler->ResponseCode(), 200);
    ASSERT_NE(handler->Buffer(), nullptr);
    const auto bytes = handler->Buffer()->ToArray();
    // The content differs from process to process, so only the field name is looked for. The path
    // needs the proc file system of Linux.
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("Name:"), std::string::npos);
}

TEST_F(FileRequestHandlerTest, MissingFilesAre404WithLogLinesOnlyForRequiredOnes) {
    auto required = Start(PathTo("none.bytes"));
    ASSERT_TRUE(RunToEnd(required));
    EXPECT_EQ(required->ResponseCode(), 404);
    EXPECT_EQ(required->ErrorMessage(), "File not found");
    EXPECT_EQ(required->Buffer(), nullptr);
    EXPECT_EQ(env.Log->Count(core::LogLevel::Error, "]: File not found"), 1);
    EXPECT_EQ(env.StatusBar.Calls, 1);

    // The log starts afresh for the second request, but the status bar does not: its count of 1
    // below still comes from the first request.
    env.Log->Clear();
    auto optionalPath = PathTo("none.bytes");
    // Two separate switches are set, for a file that may be missing and for the status bar. With
    // both set, the failure shows only in the response code.
    optionalPath->IsOptionalFile = true;
    optionalPath->ShowErrorInStatus = false;
    auto optional = Start(optionalPath);
    ASSERT_TRUE(RunToEnd(optional));
    EXPECT_EQ(optional->ResponseCode(), 404);
    EXPECT_EQ(env.StatusBar.Calls, 1);
    EXPECT_EQ(env.Log->Count(core::LogLevel::Error, "File not found"), 0);
}

TEST_F(FileRequestHandlerTest, WritingANewFileAsksNothing) {
    auto path = PathTo("out.txt");
    path->HttpRequestOptions->Method = HttpMethod::Post;
    path->HttpRequestOptions->Data = std::make_shared<ByteArray>(ByteArray{'n', 'e', 'w'});
    auto handler = Start(path);
    ASSERT_TRUE(RunToEnd(handler));
    EXPECT_EQ(handler->ResponseCode(), 200);
    EXPECT_TRUE(env.MessageBoxes.Questions.empty());
    EXPECT_EQ(Read(dir / "out.txt"), "new");
}

TEST_F(FileRequestHandlerTest, OverwritingAsksAndOnlyYesWrites) {
    // Each round writes "old" again, so the Yes round does not depend on what the No round left.
    for (const auto answer : {MessageBoxResult::No, MessageBoxResult::Yes}) {
        std::ofstream(dir / "old.txt", std::ios::binary) << "old";
        auto path = PathTo("old.txt");
        path->HttpRequestOptions->Method = HttpMethod::Post;
        path->HttpRequestOptions->Data = std::make_shared<ByteArray>(ByteArray{'n', 'e', 'w'});
        auto handler = Start(path);
        // The question comes only after some frames, so the test waits for the box before it
        // answers.
        ASSERT_TRUE(env.RunUntil([&] { return env.MessageBoxes.IsOpen(); }));
        env.Frames.RunFrames(3);
        EXPECT_FALSE(handler->IsDone());
        // Waiting for the answer is no work for the frames.
        EXPECT_FALSE(env.Executor.HasWorkForNextFrame());
        env.MessageBoxes.Answer(answer);
        ASSERT_TRUE(RunToEnd(handler));
        if (answer == MessageBoxResult::No) {
            EXPECT_EQ(handler->ErrorMessage(), "Save canceled by user");
            // A refused overwrite ends the request with an error text and code 0, and the file
            // keeps its content.
            EXPECT_EQ(handler->ResponseCode(), 0);
            EXPECT_EQ(Read(dir / "old.txt"), "old");
        } else {
            EXPECT_FALSE(handler->ErrorMessage().has_value());
            EXPECT_EQ(handler->ResponseCode(), 200);
            EXPECT_EQ(Read(dir / "old.txt"), "new");
        }
    }
    EXPECT_EQ(env.MessageBoxes.Questions, (std::vector<std::string>(2, "File already exists. Overwrite?")));
}

// No a.txt is created here, yet the error is about the method and not about a missing file.
TEST_F(FileRequestHandlerTest, OtherMethodsFailButTheRequestCompletes) {
    auto path = PathTo("a.txt");
    path->HttpRequestOptions->Method = HttpMethod::Put;
    auto handler = Start(path);
    ASSERT_TRUE(RunToEnd(handler));
    EXPECT_EQ(handler->ErrorMessage(), "[" + (dir / "a.txt").string() + "]: Only GET/POST for file access");
    EXPECT_EQ(handler->ResponseCode(), 0);
    EXPECT_EQ(authCalls, std::vector<bool>{false});
    EXPECT_EQ(env.StatusBar.Calls, 1);
}

TEST_F(FileRequestHandlerTest, FileSystemFailuresAreCaptured) {
    // A directory takes the place of the file, so opening it for writing fails. No question is
    // answered in this test, and the request still comes to its end.
    std::filesystem::create_directories(dir / "folder.txt");
    auto path = PathTo("folder.txt");
    path->HttpRequestOptions->Method = HttpMethod::Post;
    auto handler = Start(path);
    ASSERT_TRUE(RunToEnd(handler));
    ASSERT_TRUE(handler->ErrorMessage().has_value());
    EXPECT_NE(handler->ErrorMessage()->find("Could not open file"), std::string::npos);
    EXPECT_EQ(handler->ResponseCode(), 0);
}

// Notes the address of each download, which is enough to see that a write was passed on and how
// often.
class RecordingStreaming final : public IRenderStreamingDownload {
public:
    void DownloadToClient(const RequestPath& path) override { Sent.push_back(path.Url); }
    std::vector<std::string> Sent;
};

TEST_F(FileRequestHandlerTest, DataChannelReadsTheCarriedBytesAndSendsWrites) {
    // No remote.txt exists in the directory: the three bytes can only come from the options.
    auto get = PathTo("remote.txt");
    get->IsWebRtcRequest = true;
    get->HttpRequestOptions->Data = std::make_shared<ByteArray>(ByteArray{1, 2, 3});
    auto read = Start(get);
    ASSERT_NE(dynamic_cast<WebRtcRequestHandler*>(read.get()), nullptr);
    ASSERT_TRUE(RunToEnd(read));
    EXPECT_EQ(read->ResponseCode(), 200);
    EXPECT_EQ(read->Buffer()->ToArray(), (ByteArray{1, 2, 3}));

    auto post = PathTo("export.pdf");
    post->IsWebRtcRequest = true;
    post->HttpRequestOptions->Method = HttpMethod::Post;
    post->HttpRequestOptions->Data = std::make_shared<ByteArray>(ByteArray{9});
    // No streaming service is set at this point, and the write still ends with 200.
    auto unconnected = Start(post);
    ASSERT_TRUE(RunToEnd(unconnected));
    EXPECT_EQ(unconnected->ResponseCode(), 200);

    RecordingStreaming streaming;
    // The environment outlives this local object and holds only its address, so the pointer is set
    // back to null before the object goes.
    env.Streaming = &streaming;
    auto sent = Start(post);
    ASSERT_TRUE(RunToEnd(sent));
    env.Streaming = nullptr;
    EXPECT_EQ(sent->ResponseCode(), 200);
    EXPECT_EQ(streaming.Sent, std::vector<std::string>{post->Url});
}

// A null pointer and an array without bytes both end with 404 but have different texts. Since the
// texts differ, each can be counted once in the log without clearing it between the rounds.
TEST_F(FileRequestHandlerTest, DataChannelWithoutDataIs404) {
    struct Case {
        std::shared_ptr<ByteArray> data;
        std::string message;
    };
    for (const auto& c :
         {Case{nullptr, "No data buffer"}, Case{std::make_shared<ByteArray>(), "Data buffer is empty (0)"}}) {
        auto path = PathTo("remote.txt");
        path->IsWebRtcRequest = true;
        path->HttpRequestOptions->Data = c.data;
        auto handler = Start(path);
        ASSERT_TRUE(RunToEnd(handler));
        EXPECT_EQ(handler->ErrorMessage(), c.message);
        EXPECT_EQ(handler->ResponseCode(), 404);
        EXPECT_EQ(env.Log->Count(core::LogLevel::Error, "]: " + c.message), 1);
    }
}

}  // namespace
}  // namespace qzr::platform
