#include "model/schema/ExternalFrameworkMessages.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "model/schema/DocumentTestBytes.h"

namespace qzr::model {
namespace {

namespace EF = SerializationModel::ExternalFramework;
using testbytes::FromHex;
using testbytes::Hex;

std::string Block(const EF::MessageBase& message) {
    return Hex(MeshSerializer::SerializeToBytes(message));
}

std::shared_ptr<EF::MessageBase> Reply(std::string_view hex) {
    return MeshSerializer::DeserializeAbstract<EF::MessageBase>(FromHex(hex));
}

TEST(ExternalFrameworkMessages, BlocksAreTheSubtypeFieldAlone) {
    EXPECT_EQ(Block(EF::AvailabilityTest::TestMessage{}), "a2 02 00");
    EF::AvailabilityTest::TestResult result;
    result.Available = true;
    EXPECT_EQ(Block(result), "aa 02 02 08 01");
    EF::QzrcExport::QzrcExportStatistics statistics;
    statistics.Errors = 2;
    EXPECT_EQ(Block(statistics), "92 02 02 08 02");

    const auto read = Reply("aa 02 02 08 01");
    const auto* typed = dynamic_cast<EF::AvailabilityTest::TestResult*>(read.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_TRUE(typed->Available);
}

TEST(ExternalFrameworkMessages, RequestsWithoutCredentialsCarryNeitherField) {
    EF::HttpRequestMessage request;
    request.Method = "Get";
    request.Uri = "https://h/p";
    request.ChunkSize = 65536;
    request.AdditionalHeaders.insert({"", "v"});
    request.AdditionalHeaders.insert({"X-A", ""});
    const auto hex = Block(request);
    EXPECT_EQ(hex,
              "f2 01 22 0a 03 47 65 74 12 0b 68 74 74 70 73 3a 2f 2f 68 2f 70 28 80 80 04 4a 03 12 01 76 4a "
              "05 0a 03 "
              "58 2d 41");

    const auto read = std::dynamic_pointer_cast<EF::HttpRequestMessage>(Reply(hex));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->UserName);
    EXPECT_FALSE(read->Password);
    EXPECT_EQ(read->AdditionalHeaders.at(""), "v");
    EXPECT_EQ(read->AdditionalHeaders.at("X-A"), "");
}

TEST(ExternalFrameworkMessages, FormsAndCredentialsRoundTrip) {
    EF::HttpRequestMessage request;
    request.UserName = "u";
    request.Password = "";
    request.FormData = std::make_shared<EF::MultipartFormDataContent>();
    request.FormData->Files.insert({"file", std::vector<std::uint8_t>{}});
    request.FormData->Fields.insert({"k", "v"});
    const auto read = std::dynamic_pointer_cast<EF::HttpRequestMessage>(
        MeshSerializer::DeserializeAbstract<EF::MessageBase>(
            MeshSerializer::SerializeToBytes<EF::MessageBase>(request)));
    ASSERT_TRUE(read && read->FormData);
    EXPECT_EQ(read->UserName, "u");
    EXPECT_EQ(read->Password, "");
    EXPECT_EQ(read->FormData->Files.at("file"), std::vector<std::uint8_t>{});
    EXPECT_EQ(read->FormData->Fields.at("k"), "v");
}

TEST(ExternalFrameworkMessages, SummaryHeadersIgnoreCaseAndMustBeNamedOnce) {
    EF::DownloadSummary summary;
    summary.ResponseCode = 200;
    summary.Headers.insert({"", {"a"}});
    EXPECT_EQ(Block(summary), "fa 01 0a 08 c8 01 1a 05 0a 00 12 01 61");

    const auto read =
        std::dynamic_pointer_cast<EF::DownloadSummary>(Reply("fa 01 0a 08 c8 01 1a 05 0a 00 12 01 61"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Headers.at("").front(), "a");

    // Content-Type and content-type
    EXPECT_THROW(Reply("fa 01 0c 1a 04 0a 02 43 54 1a 04 0a 02 63 74"), base::FormatError);
    EXPECT_THROW(Reply("fa 01 05 1a 03 12 01 61"), base::FormatError) << "a header without a name";
}

TEST(ExternalFrameworkMessages, ChunksConcatenateAndBadBlocksFail) {
    const auto chunk = std::dynamic_pointer_cast<EF::DownloadChunk>(Reply("82 02 06 0a 01 01 0a 01 02"));
    ASSERT_TRUE(chunk && chunk->Data);
    EXPECT_EQ(*chunk->Data, (std::vector<std::uint8_t>{1, 2}));

    EXPECT_THROW(Reply(""), base::FormatError);
    EXPECT_THROW(Reply("08 01"), base::FormatError) << "not a subtype field first";
    EXPECT_THROW(Reply("9a 02 00"), base::FormatError) << "field 35 names no message";
    EXPECT_THROW(Reply("82 02 05 0a 09 01"), base::FormatError) << "truncated";
}

TEST(ExternalFrameworkMessages, ShapeExportKeepsLineOrder) {
    EF::QzrcExport::QzrcShapeDefintionExport request({"s1", "s2"}, {"p"}, std::string("out.txt"),
                                                     std::nullopt);
    const auto read = std::dynamic_pointer_cast<EF::QzrcExport::QzrcShapeDefintionExport>(
        MeshSerializer::DeserializeAbstract<EF::MessageBase>(
            MeshSerializer::SerializeToBytes<EF::MessageBase>(request)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Shapes, (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ(read->Properties, (std::vector<std::string>{"p"}));
    EXPECT_EQ(read->OutputFile, "out.txt");
    EXPECT_FALSE(read->AspectName);
}

}  // namespace
}  // namespace qzr::model
