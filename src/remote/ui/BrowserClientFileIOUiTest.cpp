/*
 * Drives a FileChooserManager over BrowserClientFileIO and a RenderStreamingManager, with a
 * recording channel standing in for the client's data channel. An open request is read from that
 * channel and the upload is fed back through the back link, while a save runs through the file
 * downloader and appears on the channel as a download. Remote control is granted and withdrawn
 * along the way, as it decides whether the client is asked at all.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "platform/PlatformInstaller.h"
#include "platform/access/RequestPath.h"
#include "platform/download/FileDownloader.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/streaming/DataChannels.h"
#include "remote/streaming/RecordingDataChannel.h"
#include "remote/streaming/RenderStreamingManager.h"
#include "remote/ui/BrowserClientFileIO.h"
#include "remote/ui/RemoteUiTestSupport.h"
#include "testing/core/FrameDriver.h"
#include "testing/core/TempFolder.h"

namespace qzr::remote::ui {
namespace {

using streaming::RecordingChannel;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(BrowserClientFileIOUiTest, TheFileChooserOpensAndSavesFilesWithTheDialogsOfTheClientInControl) {
    testing::App();
    core::ExecutionController executor;
    qzr::testing::FrameDriver frames(executor);
    qzr::testing::TempFolder cache("qzr-client-files-");
    signalling::SignalingLog log;
    auto manager = std::make_shared<streaming::RenderStreamingManager>(
        log, streaming::RenderStreamingManager::Collaborators{});
    auto io = std::make_shared<BrowserClientFileIO>(*manager, cache.Path());
    core::InstanceLocator::RegisterInstance<shell::IBrowserClientFileIO>(io, false);
    // The manager is also registered as the download service, since nothing below hands it to the
    // downloader directly.
    core::InstanceLocator::RegisterInstance<platform::IRenderStreamingDownload>(
        std::shared_ptr<platform::IRenderStreamingDownload>(manager), false);
    streaming::RenderStreamingConnectionInfo& connection = manager->GetConnection("client-1");
    auto channel = std::make_shared<RecordingChannel>("backlink");
    connection.BackLink = std::make_shared<streaming::RemoteBackLink>(channel, log);
    // The chooser's dialogs go to the client in control.
    shell::FileChooserManager chooser(nullptr, {.BrowserClient = [&io] { return io.get(); }, .Tickets = {}});
    std::vector<platform::RequestPath> chosen;
    int declined = 0;
    const auto take = shell::FileChooserManager::PathCallback(
        [&](platform::RequestPath p) { chosen.push_back(std::move(p)); });

    // A client that watches without control leaves the files to the window's own chooser.
    EXPECT_FALSE(io->UseBrowserClientIO());
    connection.SetRemoteInput(true);
    ASSERT_TRUE(io->UseBrowserClientIO());

    // Opening asks the client for a file of the kinds asked, and takes what it uploads.
    chooser.Show(shell::OpenSaveEnum::Open, "xlsx|json", take, [&] { ++declined; });
    const auto asked = channel->Messages<streaming::OpenFileRemoteMessage>(log);
    ASSERT_EQ(asked.size(), 1U);
    // The chooser's "xlsx|json" reaches the client as a list, each entry with its dot.
    EXPECT_EQ(asked[0].Extensions, (std::vector<std::string>{".xlsx", ".json"}));
    streaming::StreamingClientUploadMessage file;
    // A full Windows path, of which only the last part, tags.json, may remain in the chosen path,
    // whatever system the test runs on.
    file.FileName = "C:\\Users\\someone\\tags.json";
    file.Data = streaming::Base64Bytes{Bytes("[\"P-101\"]")};
    // The length of ["P-101"] in bytes: five characters, two quotes and two brackets.
    file.Length = 9;
    // The upload enters as the bytes of a serialised envelope, just as a channel would deliver it.
    // The chooser's callback runs within this call, so the result is checked right after it.
    streaming::DataChannelMessageFactory::SerializeMessage(
        file, [&](std::string envelope) { connection.BackLink->OnStreamingClientUpload(Bytes(envelope)); });
    ASSERT_EQ(chosen.size(), 1U);
    EXPECT_EQ(chosen[0].Url, "tags.json");
    EXPECT_TRUE(chosen[0].IsWebRtcRequest);
    ASSERT_TRUE(chosen[0].HttpRequestOptions && chosen[0].HttpRequestOptions->Data);
    EXPECT_EQ(*chosen[0].HttpRequestOptions->Data, Bytes("[\"P-101\"]"));

    // Saving: the chooser names the file, the program writes it as usual, and the client receives it.
    channel->Sent.clear();
    // Unlike opening, saving needs no reply from the client: the path is there when Show returns,
    // with the name "Report" and the kind "csv" joined to Report.csv.
    chooser.Show(shell::OpenSaveEnum::Save, "csv", take, {}, std::string("Report"));
    ASSERT_EQ(chosen.size(), 2U);
    auto saved = std::make_shared<platform::RequestPath>(chosen[1]);
    // The chosen path already carries request options, so only the content has to be added.
    saved->HttpRequestOptions->Data = std::make_shared<platform::ByteArray>(Bytes("tag;state\nP-101;open\n"));
    platform::FileDownloaderFactory downloaders(platform::RegisteredRequestHandlers(), nullptr, nullptr);
    auto writer = downloaders.Create();
    writer->Init(saved);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits for both the writer to finish and the message to go out, as neither implies the other.
    // The channel's record was emptied before the save, so the earlier open request cannot end the
    // loop.
    while ((!writer->IsDone() || channel->Sent.empty()) && std::chrono::steady_clock::now() < deadline) {
        frames.RunFrame();
        std::this_thread::yield();
    }
    EXPECT_EQ(writer->ErrorMessage(), std::nullopt);
    const auto downloads = channel->Messages<streaming::StreamingClientDownloadMessage>(log);
    ASSERT_EQ(downloads.size(), 1U);
    EXPECT_EQ(downloads[0].FileName, "Report.csv");
    EXPECT_EQ(downloads[0].MimeType, "text/csv");
    ASSERT_TRUE(downloads[0].Data.has_value());
    EXPECT_EQ(downloads[0].Data->Bytes, Bytes("tag;state\nP-101;open\n"));
    EXPECT_TRUE(std::filesystem::is_empty(cache.Path())) << "nothing is written on the instance";

    // Control taken back locally: the window's own chooser again, and an upload asked of nobody declines.
    manager->ForceLocalInput();
    EXPECT_FALSE(io->UseBrowserClientIO());
    std::string error;
    // Asked directly and not through the chooser. The answer comes before the call returns, so the
    // local it fills can be read at once.
    io->ProcessUploadFromClient(
        "csv", [&](const std::string&, const std::string&, const std::string& e) { error = e; });
    EXPECT_EQ(error, "No browser client holds remote control");
    // No chooser dialog was declined in the whole test; the refusal above went only to the
    // callback given there.
    EXPECT_EQ(declined, 0);
    // The leading space, the space after .Dwg and the final semicolon yield only empty pieces,
    // which are dropped; the letter case is kept.
    EXPECT_EQ(BrowserClientFileIO::ClientExtensions(" .pdf|png,.Dwg ;"),
              (std::vector<std::string>{".pdf", ".png", ".Dwg"}));

    // The locator is shared by the whole process, so later tests would otherwise still find these
    // two instances.
    core::InstanceLocator::UnregisterInstance<platform::IRenderStreamingDownload>(manager.get());
    core::InstanceLocator::UnregisterInstance<shell::IBrowserClientFileIO>(io.get());
}

}  // namespace
}  // namespace qzr::remote::ui
