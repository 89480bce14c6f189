#include <gtest/gtest.h>

#include "core/json/OrderedJson.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/streaming/DataChannels.h"
#include "remote/streaming/RecordingDataChannel.h"

namespace qzr::remote::streaming {
namespace {

class CollectingLogger final : public signalling::ISignalingLogger {
public:
    void Debug(const std::string&) override {}
    void Warning(const std::string& message) override { Lines.push_back(message); }
    void Error(const std::string& message) override { Lines.push_back(message); }
    std::vector<std::string> Lines;
};

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

template <class T>
std::vector<std::string> EnvelopesOf(const T& message) {
    std::vector<std::string> envelopes;
    DataChannelMessageFactory::SerializeMessage(message, [&](std::string text) { envelopes.push_back(std::move(text)); });
    return envelopes;
}

class DataChannelsTest : public ::testing::Test {
protected:
    void SetUp() override { log.AddInstance(lines); }
    std::shared_ptr<CollectingLogger> lines = std::make_shared<CollectingLogger>();
    signalling::SignalingLog log;
};

struct Upload {
    int Calls = 0;
    std::optional<std::string> FileName;
    std::optional<std::vector<std::uint8_t>> Data;
    std::optional<std::string> Error;
    RemoteBackLink::FileUploadListener Listener() {
        return [this](auto name, auto data, auto error) {
            ++Calls;
            FileName = std::move(name);
            Data = std::move(data);
            Error = std::move(error);
        };
    }
};

TEST_F(DataChannelsTest, AnUploadInPiecesReachesTheListenerOnceAfterItsLastPieceWithTheDataInOrder) {
    auto channel = std::make_shared<RecordingChannel>("backlink");
    RemoteBackLink backLink(channel, log);
    StreamingClientUploadMessage file;
    file.FileName = "C:\\Users\\someone\\plan.pdf";
    std::vector<std::uint8_t> data(50000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7);
    file.Data = Base64Bytes{data};
    file.Length = static_cast<std::int32_t>(data.size());
    const auto envelopes = EnvelopesOf(file);
    ASSERT_EQ(envelopes.size(), 3U);

    // Nothing awaited: the pieces change nothing.
    for (const auto& envelope : envelopes)
        backLink.OnStreamingClientUpload(Bytes(envelope));

    Upload upload;
    backLink.SendUploadRequestMessage({".pdf", ".png"}, upload.Listener());
    const auto requests = channel->Messages<OpenFileRemoteMessage>(log);
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].Extensions, (std::vector<std::string>{".pdf", ".png"}));
    EXPECT_EQ(requests[0].MaxFileSize, 4000000);

    for (const int index : {1, 2, 1}) {
        backLink.OnStreamingClientUpload(Bytes(envelopes[index]));
        EXPECT_EQ(upload.Calls, 0);
    }
    backLink.OnStreamingClientUpload(Bytes(envelopes[0]));
    ASSERT_EQ(upload.Calls, 1);
    EXPECT_EQ(upload.FileName, "plan.pdf");  // the client's folders stay with the client
    EXPECT_EQ(upload.Data, data);
    EXPECT_EQ(upload.Error, std::nullopt);
    EXPECT_FALSE(backLink.IsUploadAwaited());
    backLink.OnStreamingClientUpload(Bytes(envelopes[0]));
    EXPECT_EQ(upload.Calls, 1);
}

TEST_F(DataChannelsTest, AnUploadEndsWithItsErrorWhenTheChannelClosesOrThePiecesCannotBeAFile) {
    struct Case {
        const char* name;
        std::function<void(RemoteBackLink&)> act;
        std::string error;
    };
    const auto envelope = [](RemoteBackLinkMessageContainer container) {
        return Bytes(signalling::ToJsonText(container));
    };
    const Case cases[] = {
        {"closed", [](RemoteBackLink& link) { link.OnChannelClose(); }, "Data channel was closed"},
        {"more pieces than the largest file",
         [&](RemoteBackLink& link) {
             link.OnStreamingClientUpload(envelope({"StreamingClientUploadMessage", "{", "t", 0, 100000}));
         },
         "The uploaded file is refused: its pieces do not fit a file of at most 4000000 bytes"},
        {"a piece outside its count",
         [&](RemoteBackLink& link) {
             link.OnStreamingClientUpload(envelope({"StreamingClientUploadMessage", "{", "t", 3, 2}));
         },
         "The uploaded file is refused: its pieces do not fit a file of at most 4000000 bytes"},
        {"length and data differ",
         [&](RemoteBackLink& link) {
             link.OnStreamingClientUpload(envelope(
                 {"StreamingClientUploadMessage", R"({"FileName":"a.txt","Length":9,"Data":"AAEC"})", "t", 0, 1}));
         },
         "Upload in chunks not yet supported. 9 bytes expected, got 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto channel = std::make_shared<RecordingChannel>("backlink");
        RemoteBackLink backLink(channel, log);
        Upload upload;
        backLink.SendUploadRequestMessage({".txt"}, upload.Listener());
        c.act(backLink);
        ASSERT_EQ(upload.Calls, 1);
        EXPECT_EQ(upload.FileName, std::nullopt);
        EXPECT_EQ(upload.Data, std::nullopt);
        EXPECT_EQ(upload.Error, c.error);
        backLink.OnChannelClose();
        EXPECT_EQ(upload.Calls, 1);
    }
}

TEST_F(DataChannelsTest, TheBackLinkAsksTheClientToOpenWebAndMailLinksOnlyAndSendsFilesWithTheirType) {
    auto channel = std::make_shared<RecordingChannel>("backlink");
    RemoteBackLink backLink(channel, log);
    EXPECT_TRUE(backLink.TrySendOpenUrlMessage("https://example.org/a?b=1"));
    EXPECT_TRUE(backLink.TrySendOpenUrlMessage("HTTP://example.org/"));
    EXPECT_FALSE(backLink.TrySendOpenUrlMessage("file:///etc/passwd"));
    EXPECT_FALSE(backLink.TrySendOpenUrlMessage("javascript:alert(1)"));
    const auto opened = channel->Messages<OpenBrowserWindowRemoteMessage>(log);
    ASSERT_EQ(opened.size(), 2U);
    EXPECT_EQ(opened[0].Url, "https://example.org/a?b=1");

    channel->Sent.clear();
    backLink.SendDownloadMessage({{1, 2, 3}, "report.XLSX"});
    const auto files = channel->Messages<StreamingClientDownloadMessage>(log);
    ASSERT_EQ(files.size(), 1U);
    EXPECT_EQ(files[0].FileName, "report.XLSX");
    EXPECT_EQ(files[0].Length, 3);
    EXPECT_EQ(files[0].Data->Bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(files[0].MimeType, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}

TEST_F(DataChannelsTest, ACommandRunsWhenAllowedAndFromTheControllingClientAndItsAnswerReturnsToIt) {
    struct Case {
        const char* name;
        bool allowed;
        bool controlling;
        bool runs;
        std::string refusal;
    };
    const Case cases[] = {
        {"allowed", true, true, true, ""},
        {"not allowed", false, true, false, std::string(RemoteCommandChannel::NotAllowedText)},
        {"not in control", true, false, false, std::string(RemoteCommandChannel::NotControllingText)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto transport = std::make_shared<RecordingChannel>("command");
        std::vector<std::string> run;
        std::shared_ptr<RemoteCommandCallbackHandler> answer;
        auto channel = std::make_shared<RemoteCommandChannel>(
            transport, log, c.allowed,
            [&](const std::string& command, std::shared_ptr<RemoteCommandCallbackHandler> handler) {
                run.push_back(command);
                answer = std::move(handler);
            },
            [&] { return c.controlling; });
        RemoteApiCommandMessage command;
        command.Id = "request-7";
        command.Command = R"({"Commands":[{"CommandType":1}]})" + std::string(40000, ' ');
        for (const auto& envelope : EnvelopesOf(command))
            channel->OnMessage(Bytes(envelope));
        if (!c.runs) {
            EXPECT_TRUE(run.empty());
            const auto answers = transport->Messages<RemoteApiResponseMessage>(log);
            ASSERT_EQ(answers.size(), 1U);
            EXPECT_EQ(answers[0].ReferrerId, "request-7");
            EXPECT_EQ(answers[0].ErrorMessage, c.refusal);
            EXPECT_EQ(core::OrderedJson::parse(*answers[0].Json)["ErrorCode"], 1);
            continue;
        }
        ASSERT_EQ(run, std::vector<std::string>{*command.Command});
        // An error result: its code in the JSON, its text repeated in the message.
        EXPECT_TRUE(answer->ResultCallback(R"({"ErrorCode":5,"ErrorMessage":"Invalid command","RequestId":3})",
                                           std::string("Invalid command")));
        const auto answers = transport->Messages<RemoteApiResponseMessage>(log);
        ASSERT_EQ(answers.size(), 1U);
        EXPECT_EQ(answers[0].ReferrerId, "request-7");
        EXPECT_EQ(core::OrderedJson::parse(*answers[0].Json)["ErrorCode"], 5);
        EXPECT_EQ(answers[0].ErrorMessage, "Invalid command");
        // A result after the channel has gone is dropped.
        channel.reset();
        EXPECT_FALSE(answer->ResultCallback("{}", std::nullopt));
    }
}

TEST_F(DataChannelsTest, UnfinishedCommandsAreBoundedAndTheOldestGoesFirst) {
    auto transport = std::make_shared<RecordingChannel>("command");
    int runs = 0;
    auto channel = std::make_shared<RemoteCommandChannel>(
        transport, log, true, [&](const std::string&, auto) { ++runs; }, nullptr);
    RemoteApiCommandMessage command;
    command.Command = std::string(40000, 'x');
    std::vector<std::vector<std::string>> transfers;
    for (std::size_t i = 0; i <= EnvelopeCollector::MaxPendingTransfers; ++i) {
        transfers.push_back(EnvelopesOf(command));
        channel->OnMessage(Bytes(transfers.back()[0]));
    }
    // The first transfer's first piece was dropped; its second starts it anew, which drops the next oldest.
    channel->OnMessage(Bytes(transfers[0][1]));
    channel->OnMessage(Bytes(transfers[1][1]));
    EXPECT_EQ(runs, 0);
    channel->OnMessage(Bytes(transfers.back()[1]));
    EXPECT_EQ(runs, 1);
    // A claim of more pieces than a command may have is refused at once.
    channel->OnMessage(Bytes(signalling::ToJsonText(
        RemoteBackLinkMessageContainer{"RemoteApiCommandMessage", "{", "big", 0, 1 << 30})));
    EXPECT_EQ(lines->Lines.back(),
              "A remote API command is refused: it claims more than 64 pieces or a piece outside its count");
}

TEST_F(DataChannelsTest, TheConnectionMakesItsEndpointsAsTheChannelsOpenAndRunsTheirEventsThroughItsDispatch) {
    std::vector<std::function<void()>> queued;
    std::vector<std::string> commands;
    auto connection = ConnectionDataChannels::Create(
        [&](std::function<void()> call) { queued.push_back(std::move(call)); }, log,
        {.AllowRemoteApiCommands = true,
         .RunCommand = [&](const std::string& command, auto) { commands.push_back(command); },
         .MayCommand = nullptr});
    const auto run = [&] {
        auto calls = std::move(queued);
        queued.clear();
        for (auto& call : calls)
            call();
    };
    std::shared_ptr<RemoteInputChannel> input;
    connection->InputChannelOpened.Subscribe([&](std::shared_ptr<RemoteInputChannel> opened) { input = opened; });
    std::map<std::string, std::shared_ptr<RecordingChannel>> channels;
    for (const auto label : {"backlink", "command", "input", "other"}) {
        channels[label] = std::make_shared<RecordingChannel>(label);
        connection->Attach(channels[label]);
    }
    EXPECT_TRUE(channels["other"]->Closed);
    for (const auto label : {"backlink", "command", "input"})
        channels[label]->Events.OnOpen();
    EXPECT_EQ(connection->Commands(), nullptr);  // not before the main thread has run the events
    run();
    ASSERT_NE(connection->BackLink(), nullptr);
    ASSERT_NE(connection->Commands(), nullptr);
    ASSERT_EQ(input, connection->Input());

    std::vector<std::uint8_t> frames;
    input->MessageReceived.Subscribe([&](std::span<const std::uint8_t> frame) {
        frames.insert(frames.end(), frame.begin(), frame.end());
    });
    RemoteApiCommandMessage command;
    command.Command = "{}";
    channels["command"]->Events.OnFrame(Bytes(EnvelopesOf(command)[0]));
    channels["input"]->Events.OnFrame({1, 2, 3});
    Upload upload;
    connection->BackLink()->SendUploadRequestMessage({}, upload.Listener());
    channels["backlink"]->Events.OnClose();
    run();
    EXPECT_EQ(commands, std::vector<std::string>{"{}"});
    EXPECT_EQ(frames, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(upload.Error, "Data channel was closed");
    EXPECT_EQ(connection->BackLink(), nullptr);

    // Events of a connection that has gone are dropped.
    channels["input"]->Events.OnFrame({4});
    connection.reset();
    run();
    EXPECT_EQ(frames.size(), 3U);
}

}  // namespace
}  // namespace qzr::remote::streaming
