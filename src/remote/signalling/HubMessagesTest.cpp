/*
 * These tests feed HubRecordReader text cut at chosen places and pass single messages to
 * ReadHubMessage. Text goes in through Append, whole messages come out through Next, and Pending
 * tells how much of an unfinished one is held back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remote/signalling/HubMessages.h"

namespace qzr::remote::signalling {
namespace {

// Takes messages until Next has none left, so a second call without a new Append yields nothing.
std::vector<std::string> ReadAll(HubRecordReader& reader) {
    std::vector<std::string> messages;
    while (const auto message = reader.Next()) {
        messages.emplace_back(*message);
    }
    return messages;
}

TEST(HubMessagesTest, EveryMessageIsReadOnceHoweverTheTextIsCut) {
    // The text holds an empty message between two separators and ends in "{}" without one, which
    // must stay pending.
    const std::string text =
        std::string("{\"type\":6}\x1e") + "\x1e" + "{\"type\":1,\"target\":\"a\"}\x1e" + "{}";
    // Whole, character by character, in threes, and in elevens: the first message is ten
    // characters plus its separator, so the first piece of eleven ends exactly on a boundary.
    for (std::size_t piece : {text.size(), std::size_t{1}, std::size_t{3}, std::size_t{11}}) {
        HubRecordReader reader(64);
        std::vector<std::string> seen;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            ASSERT_TRUE(reader.Append(std::string_view(text).substr(at, piece)));
            for (std::string& message : ReadAll(reader)) {
                seen.push_back(std::move(message));
            }
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"{\"type\":6}", "", "{\"type\":1,\"target\":\"a\"}"}))
            << "pieces of " << piece;
        EXPECT_EQ(reader.Pending(), 2U);
    }
}

TEST(HubMessagesTest, OnlyTheUnfinishedMessageIsBoundedAndBeyondItNothingIsKept) {
    HubRecordReader reader(8);
    // Many whole messages together may be longer than the limit.
    std::string whole;
    for (int i = 0; i < 100; ++i) {
        whole += std::string("{}") + HubRecordSeparator;
    }
    ASSERT_TRUE(reader.Append(whole + "12345678"));
    EXPECT_EQ(ReadAll(reader).size(), 100U);
    EXPECT_EQ(reader.Pending(), 8U);
    // Eight pending characters are just within the limit of 8. The ninth breaks it, and the eight
    // held before are dropped along with it.
    EXPECT_FALSE(reader.Append("9"));
    EXPECT_EQ(reader.Pending(), 0U);
    EXPECT_TRUE(ReadAll(reader).empty());
}

// What a message says, whatever kinds its members have: a type that is no whole number is no type, and
// nothing a peer sends makes the reading throw.
TEST(HubMessagesTest, AMessageSaysItsTypeTargetArgumentsResultAndError) {
    const auto call = ReadHubMessage(R"({"type":1,"target":"ClientStart","arguments":[1,"x"]})");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->Type, 1);
    EXPECT_EQ(call->Target, "ClientStart");
    EXPECT_EQ(call->Arguments, Json::parse(R"([1,"x"])"));
    const auto done = ReadHubMessage(R"({"type":3,"invocationId":"4","result":{"a":1},"error":""})");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->InvocationId, "4");
    EXPECT_EQ(done->Result, Json::parse(R"({"a":1})"));
    // An empty error text counts as no error.
    EXPECT_FALSE(done->Error);
    EXPECT_EQ(ReadHubMessage(R"({"type":7,"error":"bye"})")->Error, "bye");

    const struct {
        const char* Text;
        int Type;
    } odd[] = {
        {R"({"type":"1","target":5,"arguments":{"a":1},"invocationId":3,"error":false})", 0},
        {R"({"type":1.5})", 0},
        {R"({"type":1e30})", 0},
        {R"({"type":-7})", -7},
        {R"({"type":99999999999})", 0},
        {R"({"type":null,"arguments":null})", 0},
    };
    // Members of the wrong kind fall back to empty values while the message itself is still read.
    // Negative whole numbers such as -7 pass, but 99999999999 does not fit the type and gives 0.
    for (const auto& c : odd) {
        const auto message = ReadHubMessage(c.Text);
        ASSERT_TRUE(message) << c.Text;
        EXPECT_EQ(message->Type, c.Type) << c.Text;
        EXPECT_TRUE(message->Target.empty()) << c.Text;
        EXPECT_EQ(message->Arguments, Json::array()) << c.Text;
        EXPECT_FALSE(message->Error) << c.Text;
    }
    // Only a text that is one complete JSON object is a message.
    for (const char* none : {"", "[]", "1", "{", "{}x", "\"text\""}) {
        EXPECT_FALSE(ReadHubMessage(none)) << none;
    }
}

}  // namespace
}  // namespace qzr::remote::signalling
