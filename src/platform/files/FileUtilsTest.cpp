/*
 * Saves content into a real temporary folder and checks what arrives there, or what arrives
 * instead. A save usually gets a callback that stores the finished downloader in a local, and
 * RunUntil then turns frames until that local is set. The last two tests run no transfer: one
 * looks at a request after its preparation, the other at a routine's first step. The downloader
 * factory and the tree attacher are held in static places that outlive a test, so the fixture
 * clears both after each one.
 */
#include "platform/files/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "platform/access/CustomIO.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/download/FileDownloader.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::platform {
namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // The random suffix keeps test processes that run at the same time out of each other's
        // folder.
        dir = std::filesystem::temp_directory_path() / ("qzr-save-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        core::InstanceLocator::RegisterInstance<IFileDownloaderFactory>(factory, false);
    }
    void TearDown() override {
        core::InstanceLocator::UnregisterInstance<IFileDownloaderFactory>(factory.get());
        // An attacher set by a test captures that test's locals by reference, so it must not stay
        // installed once they are gone.
        FileUtils::SetTreeAttacher(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::shared_ptr<RequestPath> PathOf(const std::string& name) {
        return std::make_shared<RequestPath>((dir / name).string());
    }
    // Runs a save to its end, frame by frame (the file write runs on a worker).
    void Run(core::Routine routine) { core::ExecutionController::StartRoutine(std::move(routine)); }

    testing::FakeRequestTestEnvironment env;
    // Built from env's handlers, so env has to be declared, and thus constructed, before it.
    std::shared_ptr<IFileDownloaderFactory> factory =
        std::make_shared<FileDownloaderFactory>(env.Handlers(), nullptr, nullptr);
    std::filesystem::path dir;
};

TEST_F(FileUtilsTest, TextIsSavedAsUtf8WithoutAMark) {
    std::shared_ptr<IFileDownloader> result;
    Run(FileUtils::Save(PathOf("notes.txt"), std::string("Grüße"), [&](auto d) { result = d; }));
    // The callback comes in some later frame. ASSERT rather than EXPECT, because after a time-out
    // the next line would dereference a null downloader.
    ASSERT_TRUE(env.RunUntil([&] { return result != nullptr; }, std::chrono::seconds(20)));
    EXPECT_TRUE(IsNullOrWhiteSpace(result->ErrorMessage())) << result->ErrorMessage().value_or("");
    auto bytes = CustomIO::FileReadAllBytes((dir / "notes.txt").string());
    // Comparing raw bytes makes a mark visible: the five letters take 7 bytes, since ü and ß need
    // two each, and a mark would make it 10.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Grüße");
}

TEST_F(FileUtilsTest, DecliningToOverwriteEndsWithSaveCanceledByUser) {
    CustomIO::FileWriteAllText((dir / "sheet.pdf").string(), "old");
    // A Save taking an std::ostream is all the template overload requires of a document.
    struct Pdf {
        void Save(std::ostream& out) { out << "%PDF-1.7 new"; }
    } pdf;
    std::shared_ptr<IFileDownloader> result;
    Run(FileUtils::Save(PathOf("sheet.pdf"), pdf, [&](auto d) { result = d; }));
    // The save stands still at the question, so the box must be open before an answer can be
    // given.
    ASSERT_TRUE(env.RunUntil([&] { return env.MessageBoxes.IsOpen(); }, std::chrono::seconds(20)));
    EXPECT_EQ(env.MessageBoxes.Questions.back(), "File already exists. Overwrite?");
    env.MessageBoxes.Answer(MessageBoxResult::No);
    ASSERT_TRUE(env.RunUntil([&] { return result != nullptr; }, std::chrono::seconds(20)));
    // Declining still reaches the callback; the refusal is told only by the downloader's error
    // text.
    EXPECT_EQ(result->ErrorMessage(), "Save canceled by user");
    EXPECT_EQ(CustomIO::FileReadAllText((dir / "sheet.pdf").string()), "old");
}

TEST_F(FileUtilsTest, AMemoryStreamAtItsEndStillSavesItsWholeContent) {
    std::stringstream memory;
    memory << "whole content";
    // Reading from this position would give 0 bytes instead of 13.
    memory.seekg(0, std::ios::end);
    std::shared_ptr<IFileDownloader> result;
    Run(FileUtils::Save(PathOf("s.bin"), static_cast<std::istream&>(memory), [&](auto d) { result = d; }));
    ASSERT_TRUE(env.RunUntil([&] { return result != nullptr; }, std::chrono::seconds(20)));
    EXPECT_EQ(CustomIO::FileReadAllText((dir / "s.bin").string()), "whole content");
    EXPECT_TRUE(memory.good());  // not closed, still usable
}

TEST_F(FileUtilsTest, AttachedContentGoesToTheTreeAndNowhereElse) {
    std::string name, type;
    ByteArray content;
    FileUtils::SetTreeAttacher([&](const std::string& n, const std::string& t, ByteArray c) {
        name = n;
        type = t;
        content = std::move(c);
    });
    bool called = false;
    auto path = PathOf("shot.png");
    path->AttachToTree = true;
    Run(FileUtils::Save(path, ByteArray{1, 2, 3}, [&](auto) { called = true; }));
    // The attacher overwrites what it captured, so the checks below see the attachment made last:
    // the single byte 'x' of this call, not {1, 2, 3}.
    FileUtils::SaveAsync(path, std::string("x"), [&](auto) { called = true; });
    // Gives a transfer started by mistake a few frames in which to call back.
    env.Frames.RunFrames(3);
    EXPECT_FALSE(called);
    EXPECT_EQ(name, "shot.png");
    EXPECT_EQ(type, "png");
    EXPECT_EQ(content, ByteArray{'x'});
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
}

TEST_F(FileUtilsTest, SaveAsyncWritesThroughADownloadJob) {
    std::shared_ptr<IFileDownloader> result;
    // No StartRoutine here: the job moves on with the frames that RunUntil turns.
    FileUtils::SaveAsync(PathOf("async.txt"), std::string("later"), [&](auto d) { result = d; });
    ASSERT_TRUE(env.RunUntil([&] { return result != nullptr; }, std::chrono::seconds(20)));
    EXPECT_EQ(CustomIO::FileReadAllText((dir / "async.txt").string()), "later");
}

TEST_F(FileUtilsTest, WorkflowUploadsFillTheirFormFilesAndKeepTheirRequest) {
    struct Ticket : WorkflowTarget {};
    RequestPath upload("https://flow.example/api/upload");
    upload.WorkflowTarget = std::make_shared<Ticket>();
    upload.HttpRequestOptions->Method = HttpMethod::Put;
    upload.HttpRequestOptions->Data = std::make_shared<ByteArray>(ByteArray{9});
    upload.HttpRequestOptions->FormData = std::make_shared<MultipartFormDataContent>();
    // One entry is empty and one already holds {7}; both must end as {1, 2}, which shows that old
    // content is replaced and not appended to.
    upload.HttpRequestOptions->FormData->Files = {{"a.pdf", {}}, {"b.pdf", {7}}};
    FileUtils::PrepareWorkflowRequest(upload, ByteArray{1, 2});
    EXPECT_EQ(upload.HttpRequestOptions->Method, HttpMethod::Put);
    EXPECT_EQ(*upload.HttpRequestOptions->Data, ByteArray{9});
    for (const auto& [name, bytes] : upload.HttpRequestOptions->FormData->Files) {
        EXPECT_EQ(bytes, (ByteArray{1, 2})) << name;
    }
    // Without a workflow target the content becomes the body and the method turns to POST.
    RequestPath plain("https://flow.example/file.txt");
    FileUtils::PrepareWorkflowRequest(plain, ByteArray{3});
    EXPECT_EQ(plain.HttpRequestOptions->Method, HttpMethod::Post);
    EXPECT_EQ(*plain.HttpRequestOptions->Data, ByteArray{3});
}

TEST_F(FileUtilsTest, WithoutADownloaderFactoryTheRoutineFails) {
    core::InstanceLocator::UnregisterInstance<IFileDownloaderFactory>(factory.get());
    // Creating the routine must not throw; the missing factory shows at its first step.
    auto routine = FileUtils::Save(PathOf("x.txt"), std::string("x"));
    EXPECT_THROW(routine.Step(), base::InvalidOperationError);
    // Restores what SetUp made, as TearDown unregisters the factory again.
    core::InstanceLocator::RegisterInstance<IFileDownloaderFactory>(factory, false);
}

}  // namespace
}  // namespace qzr::platform
