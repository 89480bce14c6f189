/*
 * Checks how DataChannelMessageFactory turns messages into envelopes and back, along with the
 * types and helpers it works with. The serializing tests cut a JSON text into pieces and collect
 * the envelopes through a callback, and the reading tests feed envelopes in and look at the
 * message that comes out. Failures are read in two places, the ErrorMessage of the returned
 * message and the last entry of the fixture's logger, so a test that looks at the logger depends
 * on the call just before it.
 */
#include <gtest/gtest.h>

#include "remote/signalling/SignalingLog.h"
#include "remote/streaming/DataChannelMessages.h"

namespace qzr::remote::streaming {
namespace {

// Warnings and errors land in one list in the order they were logged, so a test can read the
// newest with back() without caring which of the two levels was used. Debug lines are dropped and
// cannot push that entry aside.
class CollectingLogger final : public signalling::ISignalingLogger {
public:
    void Debug(const std::string&) override {}
    void Warning(const std::string& message) override { Errors.push_back(message); }
    void Error(const std::string& message) override { Errors.push_back(message); }
    std::vector<std::string> Errors;
};

class DataChannelMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { log.AddInstance(errors); }
    // Makes the full round trip for a JSON text: SerializeJson hands over one envelope text per
    // piece, and each is parsed again from its raw bytes as a received frame would be.
    std::vector<RemoteBackLinkMessageContainer> Envelopes(const std::string& type, const std::string& json) {
        std::vector<RemoteBackLinkMessageContainer> envelopes;
        DataChannelMessageFactory::SerializeJson(type, json, [&](std::string text) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
            auto container = DataChannelMessageFactory::DeserializeMessageContainer({bytes, text.size()}, log);
            EXPECT_TRUE(container) << text;
            envelopes.push_back(*container);
        });
        return envelopes;
    }
    std::shared_ptr<CollectingLogger> errors = std::make_shared<CollectingLogger>();
    signalling::SignalingLog log;
};

TEST_F(DataChannelMessagesTest, APieceHoldsAtMost32000UnitsAndNeverEndsInsideACharacter) {
    struct Case {
        std::string json;
        std::vector<std::size_t> pieceBytes;
    };
    const std::string euro = "\xE2\x82\xAC";      // one UTF-16 unit
    const std::string face = "\xF0\x9F\x98\x80";  // two UTF-16 units
    // The limit counts UTF-16 units while pieceBytes counts UTF-8 bytes. 31999 letters and the
    // euro sign are exactly 32000 units, so the first piece has 31999 + 3 = 32002 bytes and "b"
    // starts the second. With the two-unit face the sum would be 32001, so the whole character
    // moves on and the pieces are 31999 and 4 bytes.
    const Case cases[] = {
        {std::string(32000, 'a'), {32000}},           {std::string(32001, 'a'), {32000, 1}},
        {std::string(64000, 'a'), {32000, 32000}},    {std::string(31999, 'a') + euro + "b", {31999 + 3, 1}},
        {std::string(31999, 'a') + face, {31999, 4}},
    };
    for (const Case& c : cases) {
        const auto envelopes = Envelopes("RemoteApiResponseMessage", c.json);
        // Stops the test on a wrong count, because the loop below uses the same index for
        // pieceBytes.
        ASSERT_EQ(envelopes.size(), c.pieceBytes.size());
        std::string joined;
        for (std::size_t i = 0; i < envelopes.size(); ++i) {
            EXPECT_EQ(envelopes[i].Json.size(), c.pieceBytes[i]);
            EXPECT_EQ(envelopes[i].ChunkIndex, static_cast<int>(i));
            EXPECT_EQ(envelopes[i].TotalChunkCount, static_cast<int>(envelopes.size()));
            EXPECT_EQ(envelopes[i].TransferId, envelopes[0].TransferId);
            joined += envelopes[i].Json;
        }
        EXPECT_EQ(joined, c.json);
    }
    // An id has 36 characters in groups of 8, 4, 4, 4 and 12, lower-case hex with dashes between,
    // and two calls in a row must differ.
    const std::string id = NewTransferId();
    ASSERT_EQ(id.size(), 36U);
    for (std::size_t i : {8U, 13U, 18U, 23U}) {
        EXPECT_EQ(id[i], '-');
    }
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef-"), std::string::npos);
    EXPECT_NE(NewTransferId(), id);
}

TEST_F(DataChannelMessagesTest, AMessageCutIntoEnvelopesComesBackWhateverOrderTheyArriveIn) {
    RemoteApiResponseMessage response;
    response.Id = "r-1";
    response.ReferrerId = "cmd-7";
    // 70000 letters and the few other fields lie between 64000 and 96000 units, which makes three
    // pieces.
    response.Json = std::string(70000, 'x');
    std::vector<RemoteBackLinkMessageContainer> envelopes;
    DataChannelMessageFactory::SerializeMessage(response, [&](std::string text) {
        envelopes.push_back(signalling::FromJsonText<RemoteBackLinkMessageContainer>(text));
    });
    ASSERT_EQ(envelopes.size(), 3U);
    EXPECT_EQ(envelopes[0].MessageType, "RemoteApiResponseMessage");
    // DeserializeMessage has to order the pieces by ChunkIndex; joined as they arrive here, they
    // would not be valid JSON.
    std::swap(envelopes[0], envelopes[2]);  // 2, 1, 0
    std::swap(envelopes[1], envelopes[2]);  // 2, 0, 1
    const auto back = DataChannelMessageFactory::DeserializeMessage<RemoteApiResponseMessage>(envelopes, log);
    EXPECT_FALSE(back.ErrorMessage) << *back.ErrorMessage;
    EXPECT_EQ(back.ReferrerId, "cmd-7");
    EXPECT_EQ(back.Json, response.Json);
    EXPECT_EQ(back.TimeStamp, response.TimeStamp);
    // The value depends on the clock, so apart from the round trip only its length and first
    // separator are checked.
    EXPECT_EQ(back.TimeStamp.size(), 19U);
    EXPECT_EQ(back.TimeStamp[2], '/');

    // Keys must appear in exactly this order, the shared fields before the message's own, and an
    // unset field is written as null rather than left out.
    const Json written = signalling::ToJson(OpenMailToRemoteMessage{});
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it) {
        keys.push_back(it.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"TimeStamp", "Id", "ErrorMessage", "MailtoUrl", "Body"}));
    EXPECT_TRUE(written["Id"].is_null());
}

TEST_F(DataChannelMessagesTest, BadEnvelopesAndMessagesGiveAnEmptyMessageThatSaysWhy) {
    struct Case {
        std::vector<RemoteBackLinkMessageContainer> envelopes;
        std::string error;
    };
    // In order: pieces of two types under one transfer, one type where another was asked for, an
    // empty text, and JSON that breaks off. The last text, {"Command":, has the 11 bytes its error
    // names.
    const Case cases[] = {
        {{{"RemoteApiCommandMessage", "{", "t", 0, 2}, {"OpenFileRemoteMessage", "}", "t", 1, 2}},
         "Cannot deserialize inner message, types do not match: Got 'RemoteApiCommandMessage; "
         "OpenFileRemoteMessage' "
         "looking for 'RemoteApiCommandMessage'"},
        {{{"UiFocusInfoMessage", "{}", "t", 0, 1}},
         "Cannot deserialize inner message, types do not match: Got 'UiFocusInfoMessage' looking for "
         "'RemoteApiCommandMessage'"},
        {{{"RemoteApiCommandMessage", "", "t", 0, 1}},
         "Cannot deserialize inner message of type 'RemoteApiCommandMessage' because JSON is empty"},
        {{{"RemoteApiCommandMessage", "{\"Command\":", "t", 0, 1}},
         "Failed to deserialize 'RemoteApiCommandMessage' out of 11 bytes! Cannot deserialize inner message"},
    };
    for (const Case& c : cases) {
        const auto message = DataChannelMessageFactory::DeserializeMessage<RemoteApiCommandMessage>(c.envelopes, log);
        EXPECT_EQ(message.ErrorMessage, c.error);
        EXPECT_FALSE(message.Command);
        // The log entry may go on after the expected text, so only its beginning is compared,
        // while ErrorMessage above must match in full.
        EXPECT_EQ(errors->Errors.back().substr(0, c.error.size()), c.error);
    }
    const std::string junk = "not json";
    EXPECT_FALSE(
        DataChannelMessageFactory::DeserializeMessageContainer({reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()}, log));
    EXPECT_EQ(errors->Errors.back().substr(0, 85),
              "Failed to deserialize outer message as RemoteBackLinkMessageContainer out of 8 bytes!");
}

TEST_F(DataChannelMessagesTest, AnUploadKeepsItsDataButSaysWhenItsLengthDiffers) {
    struct Case {
        const char* json;
        std::size_t bytes;
        std::optional<std::string> error;
    };
    // "YWJj" is Base64 for the three bytes "abc". A Length of 5 therefore sets the error but
    // leaves the data in place, and with null data the error ends after "got " without a number.
    const Case cases[] = {
        {R"({"FileName":"a.txt","Length":3,"Data":"YWJj"})", 3, std::nullopt},
        {R"({"FileName":"a.txt","Length":5,"Data":"YWJj"})", 3,
         "Upload in chunks not yet supported. 5 bytes expected, got 3"},
        {R"({"FileName":"a.txt","Length":5,"Data":null})", 0,
         "Upload in chunks not yet supported. 5 bytes expected, got "},
    };
    for (const Case& c : cases) {
        const auto upload = DataChannelMessageFactory::DeserializeMessage<StreamingClientUploadMessage>(
            RemoteBackLinkMessageContainer{"StreamingClientUploadMessage", c.json, "t", 0, 1}, log);
        EXPECT_EQ(upload.ErrorMessage, c.error) << c.json;
        EXPECT_EQ(upload.Data ? upload.Data->Bytes.size() : 0U, c.bytes);
        EXPECT_EQ(upload.FileName, "a.txt");
    }
    StreamingClientDownloadMessage download;
    // The bytes 00 FF 0A split into the 6-bit values 0, 15, 60 and 10, which Base64 writes as A,
    // P, 8 and K.
    download.Data = Base64Bytes{{0, 255, 10}};
    download.Length = 3;
    EXPECT_EQ(signalling::ToJson(download)["Data"], "AP8K");
}

TEST_F(DataChannelMessagesTest, ContentTypesAreFoundByExtensionInAnyCase) {
    // The extension is looked up with its leading dot: "pdf" without one gets the fallback, just
    // as the unknown ".dgn" does.
    EXPECT_EQ(MimeTypeMapping::GuessMimeType(".PDF", "application/octet-stream"), "application/pdf");
    EXPECT_EQ(MimeTypeMapping::GuessMimeType(".Xlsx", "x"),
              "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    EXPECT_EQ(MimeTypeMapping::GuessMimeType(".jpeg", "x"), "image/jpeg");
    EXPECT_EQ(MimeTypeMapping::GuessMimeType(".dgn", "application/octet-stream"), "application/octet-stream");
    EXPECT_EQ(MimeTypeMapping::GuessMimeType("pdf", "fallback"), "fallback");
}

}  // namespace
}  // namespace qzr::remote::streaming
