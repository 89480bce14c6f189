#include "platform/cache/FileCacheManager.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/jobs/ExecutionController.h"
#include "platform/cache/Unzipper.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::platform {
namespace {

struct Decoded {
    std::string text;
};

// A downloader the test answers by hand.
class HandDownloader : public IFileDownloader {
public:
    void Init(const std::string& path) override { Init(std::make_shared<RequestPath>(path)); }
    void Init(std::shared_ptr<RequestPath> path) override { _path = std::move(path); }
    shared::ChunkedData Buffer() const override { return buffer; }
    bool IsDone() const override { return done; }
    std::string Text() const override { return {}; }
    std::optional<std::string> ErrorMessage() const override { return error; }
    std::string Url() const override { return _path ? _path->Url : std::string(); }
    std::shared_ptr<RequestPath> Path() const override { return _path; }
    std::int64_t ResponseCode() const override { return done ? 200 : 0; }

    void Answer(const std::string& body) {
        auto data = std::make_shared<shared::ChunkedStream::Data>();
        data->Chunks.push_back(std::vector<std::uint8_t>(body.begin(), body.end()));
        data->Length = static_cast<std::int64_t>(body.size());
        buffer = data;
        done = true;
    }

    shared::ChunkedData buffer;
    bool done = false;
    std::optional<std::string> error;

private:
    std::shared_ptr<RequestPath> _path;
};

class HandFactory : public IFileDownloaderFactory {
public:
    std::shared_ptr<IFileDownloader> Create() override {
        if (fail)
            throw base::InvalidOperationError("no factory today");
        created.push_back(std::make_shared<HandDownloader>());
        return created.back();
    }
    std::vector<std::shared_ptr<HandDownloader>> created;
    bool fail = false;
};

std::shared_ptr<Decoded> DecodeText(const shared::ChunkedData& data) {
    auto bytes = data->ToArray();
    return std::make_shared<Decoded>(Decoded{std::string(bytes.begin(), bytes.end())});
}

class FileCacheManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileCacheManager::Reset();
        FileCacheManager::RegisterFileCache<Decoded>(std::make_shared<FileCache<Decoded>>(30), &DecodeText);
    }
    void TearDown() override { FileCacheManager::Reset(); }

    // Decoding runs on a worker, so frames go on until it is done (bounded by time, not frame count).
    bool RunUntil(const std::function<bool()>& condition) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() && std::chrono::steady_clock::now() < limit)
            executor.Step();
        return condition();
    }

    core::ExecutionController executor;
    std::shared_ptr<HandFactory> factory = std::make_shared<HandFactory>();
    std::shared_ptr<RequestPath> path = std::make_shared<RequestPath>("https://h/p/Data/a.bytes");
};

TEST_F(FileCacheManagerTest, WaitersOfARunningUrlShareOneTransferAndOneObject) {
    std::vector<std::shared_ptr<Decoded>> results;
    int calls = 0;
    auto collect = [&](std::shared_ptr<Decoded> d) {
        ++calls;
        results.push_back(std::move(d));
    };
    for (int i = 0; i < 3; ++i) {
        core::ExecutionController::StartRoutine(
            FileCacheManager::DownloadAndCacheFile<Decoded>(factory, path, collect));
    }
    executor.Step();
    ASSERT_EQ(factory->created.size(), 1u);
    EXPECT_TRUE(FileCacheManager::IsAnyJobRunning(path->Url));
    factory->created[0]->Answer("payload");
    ASSERT_TRUE(RunUntil([&] { return calls == 3; }));
    EXPECT_EQ(factory->created.size(), 1u);
    ASSERT_TRUE(results[0]);
    EXPECT_EQ(results[0]->text, "payload");
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[2], results[0]);
    EXPECT_FALSE(FileCacheManager::IsAnyJobRunning(path->Url));
    EXPECT_EQ(FileCacheManager::GetFileCache<Decoded>()->GetValue(path->Url), results[0]);
}

TEST_F(FileCacheManagerTest, AFailedTransferAnswersNothingAndTheNextWaiterTriesAgain) {
    std::vector<std::shared_ptr<Decoded>> results;
    auto collect = [&](std::shared_ptr<Decoded> d) { results.push_back(std::move(d)); };
    for (int i = 0; i < 2; ++i) {
        core::ExecutionController::StartRoutine(
            FileCacheManager::DownloadAndCacheFile<Decoded>(factory, path, collect));
    }
    executor.Step();
    factory->created[0]->error = "[404] Not Found";
    factory->created[0]->done = true;
    ASSERT_TRUE(RunUntil([&] { return factory->created.size() == 2; }));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], nullptr);
    factory->created[1]->Answer("second");
    ASSERT_TRUE(RunUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results[1]->text, "second");
}

TEST_F(FileCacheManagerTest, DecoderYieldingOnlyNullsAnswersNothingAndCachesNothing) {
    int calls = 0;
    std::shared_ptr<Decoded> result = std::make_shared<Decoded>();
    FileCacheManager::Decoder<Decoded> nulls =
        [](shared::ChunkedData) -> base::Generator<std::shared_ptr<Decoded>> {
        for (int i = 0; i < 3; ++i)
            co_yield std::shared_ptr<Decoded>();
    };
    core::ExecutionController::StartRoutine(FileCacheManager::DownloadAndCacheFile<Decoded>(
        factory, path, nulls, [&](std::shared_ptr<Decoded> d) {
            ++calls;
            result = std::move(d);
        }));
    factory->created[0]->Answer("x");
    ASSERT_TRUE(RunUntil([&] { return calls == 1; }));
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(FileCacheManager::GetFileCache<Decoded>()->Count(), 0u);
    EXPECT_FALSE(FileCacheManager::IsAnyJobRunning(path->Url));
}

TEST_F(FileCacheManagerTest, FactoryAndDecoderErrorsAnswerNothingOnceAndReachTheJob) {
    testing::ScopedLogCapture log;
    int calls = 0;
    auto count = [&](std::shared_ptr<Decoded> d) {
        ++calls;
        EXPECT_EQ(d, nullptr);
    };
    factory->fail = true;
    auto routine = FileCacheManager::DownloadAndCacheFile<Decoded>(factory, path, count);
    EXPECT_THROW(core::RunToCompletion(routine), base::InvalidOperationError);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(FileCacheManager::IsAnyJobRunning(path->Url));

    factory->fail = false;
    FileCacheManager::Decoder<Decoded> broken =
        [](shared::ChunkedData) -> base::Generator<std::shared_ptr<Decoded>> {
        co_yield std::shared_ptr<Decoded>();
        throw base::FormatError("bad file");
    };
    core::ExecutionController::StartRoutine(
        FileCacheManager::DownloadAndCacheFile<Decoded>(factory, path, broken, count));
    factory->created[0]->Answer("x");
    ASSERT_TRUE(RunUntil([&] { return calls == 2; }));
    EXPECT_FALSE(FileCacheManager::IsAnyJobRunning(path->Url));
    EXPECT_TRUE(log->Contains("bad file"));
}

TEST_F(FileCacheManagerTest, RunningSetWarnsOnADoubleEntry) {
    testing::ScopedLogCapture log;
    FileCacheManager::AddRunningJob("https://u:pw@h/x?token=abc");
    FileCacheManager::AddRunningJob("https://u:pw@h/x?token=abc");
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Job is already running"), 1);
    EXPECT_FALSE(log->Contains("pw@"));
    EXPECT_FALSE(log->Contains("abc"));
    FileCacheManager::RemoveRunningJob("https://u:pw@h/x?token=abc");
    EXPECT_FALSE(FileCacheManager::IsAnyJobRunning("https://u:pw@h/x?token=abc"));
    EXPECT_EQ(FileCacheManager::GetFileCache<int>(), nullptr);
}

TEST(UnzipperTest, DecodesOnAWorkerAndSkipsTheCallbackWhenAborted) {
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'h', 'i'});
    auto decode = [](const std::vector<std::uint8_t>& b) {
        return std::make_shared<Decoded>(Decoded{std::string(b.begin(), b.end())});
    };
    std::shared_ptr<Decoded> got;
    Unzipper<Decoded> job(
        bytes, [&](std::shared_ptr<Decoded> d) { got = std::move(d); }, decode);
    core::RunToCompletion(job.Execute());
    EXPECT_TRUE(job.IsFinished());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->text, "hi");

    got.reset();
    Unzipper<Decoded> aborted(
        bytes, [&](std::shared_ptr<Decoded> d) { got = std::move(d); }, decode);
    aborted.SetAbort(true);
    core::RunToCompletion(aborted.Execute());
    EXPECT_TRUE(aborted.IsFinished());
    EXPECT_EQ(got, nullptr);

    auto noop = [](std::shared_ptr<Decoded>) {};
    EXPECT_THROW(Unzipper<Decoded>(nullptr, noop, decode), base::ArgumentNullError);
    EXPECT_THROW(Unzipper<Decoded>(std::make_shared<const std::vector<std::uint8_t>>(), noop, decode),
                 base::ArgumentOutOfRangeError);
    EXPECT_THROW(Unzipper<Decoded>(bytes, nullptr, decode), base::ArgumentNullError);
}

}  // namespace
}  // namespace qzr::platform
