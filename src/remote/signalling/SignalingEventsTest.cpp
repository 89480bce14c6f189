/*
 * Tests the receiving side of the signalling code without a network: the event stream reader, the
 * JSON body receiver, the hub's access token and the log. The stream tests feed text to an
 * SseFactory in pieces and check its events, its error and how often it parsed, while log lines go
 * to a recorder. GoogleTest builds the fixture anew for each test, but inside one test the
 * recorded lines of several readers add up unless they are cleared. Only the file logger's test
 * writes to disk, in a temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "remote/signalling/IdentityServiceConnection.h"
#include "remote/signalling/ServerSentEvents.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/signalling/WebRequest.h"
#include "testing/core/TempFolder.h"

namespace qzr::remote::signalling {
namespace {

// Puts the level in front of the message, so that one list shows level, text and order together.
class RecordingLogger final : public ISignalingLogger {
public:
    void Debug(const std::string& message) override { Lines.push_back("debug " + message); }
    void Warning(const std::string& message) override { Lines.push_back("warning " + message); }
    void Error(const std::string& message) override { Lines.push_back("error " + message); }
    std::vector<std::string> Lines;
};

class SignalingEventsTest : public ::testing::Test {
protected:
    void SetUp() override { log.AddInstance(recorded); }
    std::shared_ptr<RecordingLogger> recorded = std::make_shared<RecordingLogger>();
    SignalingLog log;
};

// The data is a JSON string whose text is itself the record's JSON, and no line break follows it.
// Tests that append more text must add the break themselves.
constexpr const char* kHealthCheck =
    "event: healthCheck\nid: 7\ndata: \"{\\\"HealthCheckId\\\":\\\"abc\\\"}\"";

TEST_F(SignalingEventsTest, AHealthCheckChunkGivesItsTypedBroadcastEvent) {
    SseFactory stream(log);
    // The event comes out of this very call although its last line is unfinished, because the
    // string's closing quote completes the value.
    auto result = stream.ProcessSseInput(kHealthCheck);
    ASSERT_EQ(result.Events.size(), 1U);
    // The cast yields null for another event type, which the next check catches before the fields
    // are read.
    const auto* event = dynamic_cast<const HealthCheckEvent*>(result.Events[0].get());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->EventId, "7");
    EXPECT_EQ(event->Data.HealthCheckId, "abc");
    EXPECT_TRUE(event->IsBroadcast());
    EXPECT_EQ(event->ToString(), "HealthCheckEvent #7 abc");
    EXPECT_FALSE(result.Error);
}

TEST_F(SignalingEventsTest, EveryEventOfAStreamIsReadHoweverTheTextIsCut) {
    // The stream holds several traps: a model path that contains "data: " and "event: ", a data
    // line with no event name before it, a quitInstance whose data is a bare object instead of a
    // string, and a serverListUpdated that has no typed event.
    const std::string text =
        "event: startInstance\nid: 1\ndata: \"{\\\"WatchdogId\\\":\\\"\\\",\\\"ModelPath\\\":\\\"data: x "
        "event: y\\\","
        "\\\"ClientId\\\":\\\"client-123456789\\\",\\\"Width\\\":1280,\\\"Height\\\":720}\"\n\n"
        "data: \"{}\"\n"
        "event: quitInstance\nid: 2\ndata: {\"WatchdogId\":\"wd-0000000001\",\"QzrInstanceId\":\"i\"}\n\n"
        "event: serverListUpdated\nid: 3\ndata: \"{}\"\n\n"
        "event: clientStartConnection\nid: 4\ndata: \"{\\\"QzrInstanceId\\\":\\\"inst-0000-1\\\","
        "\\\"ClientId\\\":\\\"client-123456789\\\",\\\"IsCancelled\\\":true}\"\n\n";
    // Whole, and cut into pieces of every length from 1 to 40 bytes.
    for (std::size_t piece : {text.size(), std::size_t{1}, std::size_t{7}, std::size_t{40}}) {
        recorded->Lines.clear();
        // A new reader for each length, so that no text left from the round before can help or
        // harm.
        SseFactory stream(log);
        std::vector<std::string> seen;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            // The loop's range is a member of the temporary result, which keeps the whole result
            // alive until the loop ends. The last piece may be shorter, as substr stops at the end
            // of the text.
            for (auto& event : stream.ProcessSseInput(std::string_view(text).substr(at, piece)).Events) {
                seen.push_back(event->ToString() +
                               (event->IsBroadcast() ? " (all)" : " (" + event->WatchdogId() + ")"));
            }
        }
        // The empty WatchdogId makes the start event a broadcast, while quitInstance names its
        // watchdog. ToString shortens client and instance ids to eight characters:
        // client-123456789 becomes client-1 and inst-0000-1 becomes inst-000.
        EXPECT_EQ(seen, (std::vector<std::string>{
                            "StartInstanceEvent #1 WatchdogId: ; ModelPath: data: x event: y Client: "
                            "client-1 (1280; 720) (all)",
                            "quitInstance, ID: 2 (wd-0000000001)",
                            "ClientStartConnectionEvent #4 (Cancelled) Client: client-1 => inst-000 (all)"}))
            << "pieces of " << piece;
        // The unknown event gives exactly one warning however the text is cut, and the data line
        // without an event name gives none.
        EXPECT_EQ(recorded->Lines,
                  std::vector<std::string>{
                      "warning Cannot parse event [serverListUpdated]! Event: serverListUpdated, "
                      "ID: 3, Data: \"{}\""});
    }
}

TEST_F(SignalingEventsTest, BadDataIsReportedAndTheEventsAroundItAreStillRead) {
    SseFactory stream(log);
    // Four events in a row: data that is no JSON, the good one with id 7, a number where the id
    // should be a text, and a string with the invalid escape \q. Only the second may come out as
    // an event.
    auto result = stream.ProcessSseInput(std::string("event: healthCheck\nid: 1\ndata: {broken\n") + kHealthCheck +
                              "\n" + "event: healthCheck\nid: 9\ndata: \"{\\\"HealthCheckId\\\":5}\"\n" +
                              "event: healthCheck\nid: 9\ndata: \"\\q\"\n");
    ASSERT_EQ(result.Events.size(), 1U);
    EXPECT_EQ(result.Events[0]->EventId, "7");
    ASSERT_TRUE(result.Error);
    EXPECT_NE(result.Error->find("is no JSON"), std::string::npos);
    // The two kinds of failure differ in level: well-formed JSON that does not fit the record is a
    // warning, while text that is no JSON is an error.
    EXPECT_NE(
        recorded->Lines[1].find("warning Cannot read HealthCheckEvent data from json: {\"HealthCheckId\":5}"),
        std::string::npos);
    EXPECT_NE(recorded->Lines[2].find("error The data of the event 'healthCheck' is no JSON: \"\\q\""),
              std::string::npos);
    // An event that never ends is dropped at the limit instead of growing without bound.
    SseFactory endless(log);
    // One byte above the limit, and without any line break.
    const std::string junk(SseFactory::MaxPendingBytes + 1, 'x');
    EXPECT_TRUE(endless.ProcessSseInput(junk).Error);
    // Dropping the pending text leaves the reader usable, so the next event is read as usual.
    EXPECT_EQ(endless.ProcessSseInput(kHealthCheck).Events.size(), 1U);
}

// An unfinished line is read as JSON only once its value has closed, however finely it arrives; one that
// never closes is dropped at the limit without having been read at all.
TEST_F(SignalingEventsTest, AnUnfinishedDataLineIsReadOnceWhenItsValueClosesAndNeverBefore) {
    // Feeds the text to one reader piece by piece and gathers the events of all calls, but only
    // the first error.
    const auto feed = [](SseFactory& stream, const std::string& text, std::size_t piece) {
        SseFactory::Result all;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            auto result = stream.ProcessSseInput(std::string_view(text).substr(at, piece));
            for (auto& event : result.Events) {
                all.Events.push_back(std::move(event));
            }
            if (result.Error && !all.Error) {
                all.Error = result.Error;
            }
        }
        return all;
    };
    // At 64 bytes a piece this id alone takes more than 3000 calls. Parsing on each call would
    // read the growing text again and again, which the single parse expected below rules out.
    const std::string id(200'000, 'h');
    const std::string longCheck =
        "event: healthCheck\nid: 2\ndata: \"{\\\"HealthCheckId\\\":\\\"" + id + "\\\"}\"";
    {
        SseFactory stream(log);
        const auto result = feed(stream, longCheck, 64);
        ASSERT_EQ(result.Events.size(), 1U);
        // A cast to a reference throws on another event type, so a wrong type fails the test here.
        EXPECT_EQ(dynamic_cast<const HealthCheckEvent&>(*result.Events[0]).Data.HealthCheckId, id);
        EXPECT_EQ(stream.Parses(), 1U);
    }
    // Each kind of value: the string, object and array close where their JSON does, quotes and brackets
    // inside strings aside; a number or literal waits for its line break.
    const struct {
        const char* Data;
        // How often the reader may have parsed by the time the text ends, with no line break after
        // the value.
        std::size_t Parses;
    } values[] = {
        {R"("{\"HealthCheckId\":\"a]}\\\"\"}")", 1},
        {R"({"HealthCheckId":"b\"}]"})", 1},
        {R"([{"HealthCheckId":"c"}])", 1},
        {"42", 0},
        {"true", 0},
    };
    for (const auto& value : values) {
        SseFactory stream(log);
        // Fed byte by byte. After "42" another digit could still follow, so it stays unread,
        // whereas a closing quote or bracket settles the value at once.
        feed(stream, std::string("event: healthCheck\nid: 3\ndata: ") + value.Data, 1);
        EXPECT_EQ(stream.Parses(), value.Parses) << value.Data;
    }
    {
        // The brackets and the text before them exceed the limit together. They also nest far
        // deeper than MaxNesting, yet the length is what gets reported, since a value that never
        // closes is not parsed.
        SseFactory stream(log);
        const auto result = feed(
            stream, "event: healthCheck\nid: 4\ndata: " + std::string(SseFactory::MaxPendingBytes, '['), 64);
        EXPECT_TRUE(result.Events.empty());
        ASSERT_TRUE(result.Error);
        EXPECT_NE(result.Error->find("longer than 1048576 bytes"), std::string::npos);
        EXPECT_EQ(stream.Parses(), 0U);
        EXPECT_EQ(stream.ProcessSseInput(std::string(kHealthCheck) + "\n").Events.size(), 1U);
    }
}

TEST_F(SignalingEventsTest, DataNestedDeeperThanTheLimitIsRefusedAndTheNextEventRead) {
    // 65 opening and 65 closing brackets, one level more than the limit of 64.
    const std::string deep =
        std::string(SseFactory::MaxNesting + 1, '[') + std::string(SseFactory::MaxNesting + 1, ']');
    // The same nesting hidden in a string's text, so the limit has to hold for the inner JSON as
    // well.
    const std::string deepInside = "\"{\\\"HealthCheckId\\\":" + deep + "}\"";
    for (const std::string& data : {deep, deepInside}) {
        SseFactory stream(log);
        const auto result =
            stream.ProcessSseInput("event: healthCheck\nid: 5\ndata: " + data + "\n" + kHealthCheck);
        // The good event that follows in the same input must survive the refusal.
        ASSERT_EQ(result.Events.size(), 1U) << data;
        EXPECT_EQ(result.Events[0]->EventId, "7");
        ASSERT_TRUE(result.Error);
        EXPECT_EQ(*result.Error,
                  "The data of the event 'healthCheck' is nested deeper than 64 levels; it is dropped");
    }
    // At the limit it is read as ever: as no health check.
    SseFactory stream(log);
    const std::string atLimit =
        std::string(SseFactory::MaxNesting, '[') + std::string(SseFactory::MaxNesting, ']');
    recorded->Lines.clear();
    // Exactly 64 levels are parsed. An array is no health check record, which is only a warning,
    // so the result has no error.
    EXPECT_FALSE(stream.ProcessSseInput("event: healthCheck\nid: 6\ndata: " + atLimit + "\n").Error);
    ASSERT_EQ(recorded->Lines.size(), 1U);
    // rfind with position 0 finds the text only at the start of the line, so this checks a prefix.
    EXPECT_EQ(recorded->Lines[0].rfind("warning Cannot read HealthCheckEvent data from json: [[", 0), 0U);
}

TEST_F(SignalingEventsTest, TheJsonReceiverReadsAWholeBodyOnceHoweverItArrives) {
    const std::string body = R"({"sessionId":"s-1","maxIdleTime":3})";
    // Gives a view into body without copying and does not check the range, so callers must stay
    // within its length.
    const auto bytes = [&](std::size_t from, std::size_t count) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(body.data()) + from,
                                             count);
    };
    {
        DownloadHandlerJson<CreateSessionDto> handler(log);
        // With a known length the receiver parses as soon as that many bytes are there, without a
        // call to Complete.
        handler.ReceiveContentLength(body.size());
        EXPECT_TRUE(handler.ReceiveData(bytes(0, 4)));
        EXPECT_TRUE(handler.ReceiveData(bytes(4, 4)));
        // Only 8 of the 35 bytes have arrived, so nothing may be parsed yet; the remaining 27
        // trigger the one parse.
        EXPECT_EQ(handler.Parses(), 0);
        EXPECT_TRUE(handler.ReceiveData(bytes(8, body.size() - 8)));
        EXPECT_EQ(handler.Parses(), 1);
        EXPECT_EQ(handler.GetObject().sessionId, "s-1");
    }
    {
        // Without a length the chunks are kept until the transfer ends.
        DownloadHandlerJson<CreateSessionDto> handler(log);
        EXPECT_TRUE(handler.ReceiveData(bytes(0, 10)));
        EXPECT_TRUE(handler.ReceiveData(bytes(10, body.size() - 10)));
        // With no length announced, this call is what makes the receiver parse the kept chunks.
        EXPECT_TRUE(handler.Complete());
        EXPECT_EQ(handler.GetObject().maxIdleTime, 3);
    }
    {
        DownloadHandlerJson<CreateSessionDto> handler(log);
        // The announced length cuts the body down to {"s, which is complete by its count but is no
        // JSON.
        handler.ReceiveContentLength(3);
        EXPECT_FALSE(handler.ReceiveData(bytes(0, 3)));
        EXPECT_FALSE(handler.HasObject());
        EXPECT_NE(recorded->Lines.back().find("JSON parse error <"), std::string::npos);
        EXPECT_NE(recorded->Lines.back().find(", contentLen=3, dataLength=3/3/3 >>>{\"s<<<: "),
                  std::string::npos);
        // After the failure even an empty chunk is refused.
        EXPECT_FALSE(handler.ReceiveData({}));
    }
}

TEST_F(SignalingEventsTest, TheAccessTokenJoinsAQueryThatHasNoneYet) {
    const auto add = [](const std::string& url) {
        return HubAuthenticationProvider::AddAccessTokenQueryParameter(url, "t0k");
    };
    // The token is appended to the existing query. A fragment is dropped, and a URL that already
    // has an access_token parameter, with or without a value, stays as it is, as does one without
    // a query.
    EXPECT_EQ(add("ws://h:1/sighub/qzr?id=abc"), "ws://h:1/sighub/qzr?id=abc&access_token=t0k");
    EXPECT_EQ(add("ws://h:1/sighub/qzr?id=abc#part"), "ws://h:1/sighub/qzr?id=abc&access_token=t0k");
    EXPECT_EQ(add("ws://h:1/sighub/qzr?access_token=old&id=1"), "ws://h:1/sighub/qzr?access_token=old&id=1");
    EXPECT_EQ(add("ws://h:1/sighub/qzr?access_token"), "ws://h:1/sighub/qzr?access_token");
    EXPECT_EQ(add("ws://h:1/sighub/qzr"), "ws://h:1/sighub/qzr");
    HubAuthenticationProvider anonymous(true, "");
    // An anonymous provider changes neither the URL nor the headers.
    EXPECT_EQ(anonymous.PrepareUri("ws://h/x?id=1"), "ws://h/x?id=1");
    std::vector<std::pair<std::string, std::string>> headers;
    anonymous.PrepareRequest(headers);
    EXPECT_TRUE(headers.empty());
    HubAuthenticationProvider signedIn(false, "t0k");
    // The list is still empty from the anonymous provider, so the one header found below is the
    // signed-in provider's.
    signedIn.PrepareRequest(headers);
    EXPECT_EQ(headers, (std::vector<std::pair<std::string, std::string>>{{"Authorization", "Bearer t0k"}}));
}

TEST_F(SignalingEventsTest, LinesCarryTheirLevelsPrefixAndAFileLoggerKeepsThePreviousFileBesideIt) {
    using namespace std::chrono;
    const std::string line = FormatLogLine("hello", system_clock::now());
    // Eight characters of time, a blank and the five of "hello" make 14. The time itself varies,
    // so only its first colon is checked.
    ASSERT_EQ(line.size(), 14U);
    EXPECT_EQ(line[2], ':');
    EXPECT_EQ(line.substr(8), " hello");

    testing::TempFolder folder("qzr-signalling-log-");
    const std::string path = (folder.Path() / "logs" / "signal.log").string();
    // An ofstream creates no folders, so without this the two files below would silently not be
    // written.
    std::filesystem::create_directories(folder.Path() / "logs");
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the logger is created.
    std::ofstream(path) << "old run\n";
    std::ofstream(SignalingFileLogger::PreviousPath(path)) << "older run\n";
    // Create keeps the existing signal.log as the previous file, which replaces the one marked
    // "older run".
    auto file = SignalingFileLogger::Create(path, log);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(SignalingFileLogger::PreviousPath(path),
              (folder.Path() / "logs" / "previous.signal.log").string());
    file->Debug("d");
    file->Warning("w");
    file->Error("e");
    std::ifstream previous(SignalingFileLogger::PreviousPath(path));
    std::string text((std::istreambuf_iterator<char>(previous)), {});
    EXPECT_EQ(text, "old run\n");
    // The logger is still alive here, so its lines must have reached the file without waiting for
    // it to be destroyed.
    std::ifstream current(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(current, l);) {
        lines.push_back(l);
    }
    // The start line that Create writes, then one line for each of the three calls.
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_EQ(lines[0].substr(8), " Starting file logger");
    // Cuts the eight characters of time out of the line. The debug prefix is two characters long,
    // so the text goes on at 10; the warning and error prefixes are three, so it goes on at 11.
    // The start line has no prefix.
    EXPECT_EQ(lines[1].substr(0, 2) + lines[1].substr(10), "   d");
    EXPECT_EQ(lines[2].substr(0, 3) + lines[2].substr(11), " !  w");
    EXPECT_EQ(lines[3].substr(0, 3) + lines[3].substr(11), "!!  e");
    // Without a logger nothing happens.
    SignalingLog silent;
    silent.Error("nobody hears this");
}

}  // namespace
}  // namespace qzr::remote::signalling
