#include "platform/access/FileDownload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "platform/access/FileDownloadExecutor.h"
#include "platform/access/FileLoader.h"
#include "platform/access/RequestPath.h"
#include "platform/files/FileUtils.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::platform {
namespace {

// A downloader whose end the test decides.
class ScriptedDownloader final : public IFileDownloader {
public:
    void Init(const std::string& path) override { Init(std::make_shared<RequestPath>(path)); }
    void Init(std::shared_ptr<RequestPath> path) override { _path = std::move(path); }
    shared::ChunkedData Buffer() const override { return BufferValue; }
    bool IsDone() const override { return Done; }
    std::string Text() const override { return {}; }
    std::optional<std::string> ErrorMessage() const override { return Error; }
    std::string Url() const override { return _path ? _path->Url : std::string(); }
    std::shared_ptr<RequestPath> Path() const override { return _path; }
    std::int64_t ResponseCode() const override { return Code; }

    bool Done = false;
    shared::ChunkedData BufferValue;
    std::optional<std::string> Error;
    std::int64_t Code = 0;

private:
    std::shared_ptr<RequestPath> _path;
};

class ScriptedFactory final : public IFileDownloaderFactory {
public:
    std::shared_ptr<IFileDownloader> Create() override {
        Last = std::make_shared<ScriptedDownloader>();
        return Last;
    }
    std::shared_ptr<ScriptedDownloader> Last;
};

shared::ChunkedData Bytes(std::vector<std::uint8_t> bytes) {
    shared::ChunkedStream stream;
    stream.AddChunk(std::move(bytes));
    return stream.GetData();
}

class FileDownloadTest : public ::testing::Test {
protected:
    FileDownloadTest() { core::InstanceLocator::RegisterInstance<IFileDownloaderFactory>(&factory, false); }
    ~FileDownloadTest() override {
        core::InstanceLocator::UnregisterInstance<IFileDownloaderFactory>(&factory);
    }

    testing::RequestTestEnvironment env;
    ScriptedFactory factory;
};

TEST_F(FileDownloadTest, ResultIsHandedOverOnlyAfterSuccess) {
    struct Case {
        std::optional<std::string> error;
        bool result;
    };
    for (const auto& c :
         {Case{std::nullopt, true}, Case{"", true}, Case{" ", false}, Case{"Not Found", false}}) {
        std::vector<shared::ChunkedData> received;
        auto job = std::make_shared<FileDownload>(
            std::make_shared<RequestPath>("https://host/a"),
            FileDownload::BytesCallback([&](shared::ChunkedData d) { received.push_back(d); }));
        env.Executor.EnqueueJob(job);
        env.Frames.RunFrames(3);
        ASSERT_NE(factory.Last, nullptr);
        EXPECT_TRUE(job->IsRunning());
        EXPECT_TRUE(received.empty());
        factory.Last->Error = c.error;
        factory.Last->BufferValue = Bytes({1});
        factory.Last->Done = true;
        ASSERT_TRUE(env.Frames.RunUntil([&] { return job->IsFinished(); }, 5));
        EXPECT_FALSE(job->IsRunning());
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0] != nullptr, c.result);
        EXPECT_EQ(job->Result() != nullptr, c.result);
    }
}

TEST_F(FileDownloadTest, AJobWaitingForItsDownloaderIsNoWorkForTheFramesUntilItIsDone) {
    bool called = false;
    auto job = std::make_shared<FileDownload>(
        std::make_shared<RequestPath>("https://host/a"),
        FileDownload::BytesCallback([&](shared::ChunkedData) { called = true; }));
    env.Executor.EnqueueJob(job);
    env.Frames.RunFrames(3);
    ASSERT_NE(factory.Last, nullptr);
    EXPECT_FALSE(env.Executor.HasWorkForNextFrame());
    factory.Last->BufferValue = Bytes({1});
    factory.Last->Done = true;
    EXPECT_TRUE(env.Executor.HasWorkForNextFrame());
    env.Frames.RunFrame();
    EXPECT_TRUE(called);
    EXPECT_TRUE(job->IsFinished());
}

// A text file read as a job or as a routine and a save wait for their downloader without making work for
// the frames, and go on in the frame after it is done.
TEST_F(FileDownloadTest, TextReadsAndSavesWaitingForTheirDownloaderAreNoWorkForTheFrames) {
    struct Case {
        const char* name;
        // Starts the wait and says how to tell that it has ended.
        std::function<std::function<bool()>()> start;
    };
    const RequestPath path("https://host/a.txt");
    const std::vector<Case> cases = {
        {"text file job",
         [&] {
             auto loader = std::make_shared<FileLoader>(
                 path, [](const std::optional<std::string>&) {}, true);
             env.Executor.EnqueueJob(loader);
             return [loader] { return loader->IsFinished(); };
         }},
        {"text file routine",
         [&] {
             auto loader = std::make_shared<TextFileLoader>(
                 std::shared_ptr<IFileDownloaderFactory>(&factory, [](IFileDownloaderFactory*) {}), path);
             const auto handle = core::ExecutionController::StartRoutine(loader->Execute());
             return [this, loader, handle] { return !env.Executor.IsRunning(handle); };
         }},
        {"save",
         [&] {
             auto saved = std::make_shared<bool>(false);
             const auto handle = core::ExecutionController::StartRoutine(
                 FileUtils::Save(std::make_shared<RequestPath>(path), std::string("text"),
                                 [saved](std::shared_ptr<IFileDownloader>) { *saved = true; }));
             return [this, saved, handle] { return *saved && !env.Executor.IsRunning(handle); };
         }},
    };
    for (const Case& c : cases) {
        const auto ended = c.start();
        env.Frames.RunFrames(3);
        ASSERT_NE(factory.Last, nullptr) << c.name;
        EXPECT_FALSE(env.Executor.HasWorkForNextFrame()) << c.name;
        EXPECT_FALSE(ended()) << c.name;
        factory.Last->Done = true;
        EXPECT_TRUE(env.Executor.HasWorkForNextFrame()) << c.name;
        env.Frames.RunFrame();
        EXPECT_TRUE(ended()) << c.name;
        factory.Last = nullptr;
    }
}

TEST_F(FileDownloadTest, DownloaderCallbackSeesFailures) {
    std::shared_ptr<IFileDownloader> seen;
    auto job = std::make_shared<FileDownload>(
        std::make_shared<RequestPath>("https://host/a"),
        FileDownload::DownloaderCallback([&](std::shared_ptr<IFileDownloader> d) { seen = std::move(d); }));
    env.Executor.EnqueueJob(job);
    env.Frames.RunFrame();
    factory.Last->Error = "Not Found";
    factory.Last->Code = 404;
    factory.Last->Done = true;
    ASSERT_TRUE(env.Frames.RunUntil([&] { return job->IsFinished(); }, 5));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->ResponseCode(), 404);
    EXPECT_EQ(seen->ErrorMessage(), "Not Found");
}

TEST_F(FileDownloadTest, AbortSilencesFileDownloadButNotTheExecutor) {
    int bytesCalls = 0;
    auto download = std::make_shared<FileDownload>(
        std::make_shared<RequestPath>("https://host/a"),
        FileDownload::BytesCallback([&](shared::ChunkedData) { ++bytesCalls; }));
    env.Executor.EnqueueJob(download);
    env.Frames.RunFrame();
    auto downloadDownloader = factory.Last;
    download->SetAbort(true);
    EXPECT_TRUE(download->Abort());
    env.Frames.RunFrames(2);
    EXPECT_FALSE(download->IsFinished());  // the transfer runs to its end
    downloadDownloader->Done = true;
    env.Frames.RunFrames(3);
    EXPECT_TRUE(download->IsFinished());
    EXPECT_EQ(bytesCalls, 0);

    auto downloader = std::make_shared<ScriptedDownloader>();
    int executorCalls = 0;
    auto executor =
        std::make_shared<FileDownloadExecutor>(downloader, [&](std::shared_ptr<IFileDownloader> d) {
            EXPECT_EQ(d, downloader);
            ++executorCalls;
        });
    env.Executor.EnqueueJob(executor);
    env.Frames.RunFrame();
    executor->SetAbort(true);
    env.Frames.RunFrames(2);
    EXPECT_EQ(executorCalls, 0);
    EXPECT_FALSE(executor->IsFinished());  // still waiting for its downloader
    EXPECT_EQ(env.Executor.RoutineCount(), 0u);
    downloader->Done = true;
    env.Frames.RunFrames(2);
    EXPECT_TRUE(executor->IsFinished());
    EXPECT_EQ(executorCalls, 1);
}

TEST_F(FileDownloadTest, MissingArgumentsAreRefused) {
    EXPECT_THROW(FileDownload(nullptr, FileDownload::BytesCallback{}), base::ArgumentNullError);
    EXPECT_THROW(FileDownloadExecutor(nullptr, {}), base::ArgumentNullError);
}

TEST(FileDownloadWithoutFactoryTest, ReadsALocalFileThroughTheRequestPath) {
    testing::RequestTestEnvironment env;
    const auto file = std::filesystem::temp_directory_path() / "qzr-filedownload-plain.txt";
    std::ofstream(file, std::ios::binary) << "content";
    shared::ChunkedData received;
    int calls = 0;
    auto job = std::make_shared<FileDownload>(std::make_shared<RequestPath>(file.string()),
                                              FileDownload::BytesCallback([&](shared::ChunkedData d) {
                                                  received = d;
                                                  ++calls;
                                              }));
    env.Executor.EnqueueJob(job);
    ASSERT_TRUE(env.RunUntil([&] { return job->IsFinished(); }));
    std::filesystem::remove(file);
    EXPECT_EQ(calls, 1);
    ASSERT_NE(received, nullptr);
    const auto bytes = received->ToArray();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "content");

    auto missing = std::make_shared<FileDownload>(std::make_shared<RequestPath>(file.string()),
                                                  FileDownload::BytesCallback([&](shared::ChunkedData d) {
                                                      received = d;
                                                      ++calls;
                                                  }));
    env.Executor.EnqueueJob(missing);
    ASSERT_TRUE(env.RunUntil([&] { return missing->IsFinished(); }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(received, nullptr);
}

}  // namespace
}  // namespace qzr::platform
