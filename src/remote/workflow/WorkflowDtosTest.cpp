#include <gtest/gtest.h>

#include "base/Errors.h"
#include "remote/workflow/WorkflowDtos.h"

namespace qzr::remote::workflow {
namespace {

using signalling::FromJson;
using signalling::FromJsonText;
using signalling::ToJson;

// The record writes exactly this text (member order included), and reading it back with its own member
// names in upper case gives the same text again.
template <class T>
void ExpectRoundTrip(const T& record, const char* json) {
    const Json written = ToJson(record);
    EXPECT_EQ(written.dump(), Json::parse(json).dump()) << typeid(T).name();
    Json shouted = Json::object();
    for (auto it = written.begin(); it != written.end(); ++it) {
        std::string key = it.key();
        for (char& c : key) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        shouted[key] = it.value();
    }
    EXPECT_EQ(ToJson(FromJsonText<T>(shouted.dump())).dump(), written.dump()) << typeid(T).name();
}

TEST(WorkflowDtosTest, RecordsWriteEveryMemberInOrderWithNullsAndReadBackInAnyCase) {
    TicketDto ticket;
    ticket.TicketId = 7;
    ticket.ParentFolderId = 3;
    ticket.Name = "Leak";
    ticket.CreatedDate = DateTime(2026, 12, 31, 23, 59, 58, 123, core::DateTimeKind::Utc);
    ticket.LastChangeDate = DateTime(2027, 1, 2, 8, 0, 0);
    ticket.TemplateId = 2;
    ticket.AccountStakeholders = std::vector<AccountDto>{{5, "Ann", 7}};
    ticket.ModelUrl = std::vector<std::string>{"qzr://plant"};
    ticket.Properties["Status"] = std::int64_t{2};
    ticket.Properties["Weight"] = 5.0;
    ticket.Properties["Price"] = Decimal{2};
    ExpectRoundTrip(ticket, R"({"TicketId":7,"ParentFolderId":3,"FolderId":0,"Name":"Leak","OwnerAccountId":0,
        "CreatedDate":"2026-12-31T23:59:58.123Z","LastChangeDate":"2027-01-02T08:00:00","Confidential":false,
        "TemplateId":2,"LastChangeAccountId":null,"CreatedAccountId":null,"LastPreviewId":null,
        "AccountStakeholders":[{"AccountId":5,"DisplayName":"Ann"}],"OrganizationStakeholders":null,
        "ModelUrl":["qzr://plant"],"Properties":{"Price":2.0,"Status":2,"Weight":5.0}})");

    UpdateTicketDto update;
    update.Ticket.TicketId = 1;
    update.DocumentLinks = std::vector<CreateLinkDto>{{4, std::nullopt}};
    ExpectRoundTrip(update, R"({"Description":null,"Ticket":{"TicketId":1,"ParentFolderId":0,"FolderId":0,
        "Name":null,"OwnerAccountId":0,"CreatedDate":"0001-01-01T00:00:00","LastChangeDate":"0001-01-01T00:00:00",
        "Confidential":false,"TemplateId":null,"LastChangeAccountId":null,"CreatedAccountId":null,
        "LastPreviewId":null,"AccountStakeholders":null,"OrganizationStakeholders":null,"ModelUrl":null,
        "Properties":{}},"DocumentLinks":[{"DocumentId":4,"Version":null}],"ReferenceLinks":null,
        "ChangeSetLinks":null})");

    FullAccountDto full;
    full.AccountId = 9;
    full.DisplayName = "Bo";
    full.Active = true;
    full.OrganizationSynchronize = {{12, true}, {3, false}};
    ExpectRoundTrip(full, R"({"Active":true,"Synchronize":null,"Organizations":null,
        "OrganizationSynchronize":{"3":false,"12":true},"AccountId":9,"DisplayName":"Bo"})");

    OrganizationDto organization;
    organization.OrganizationId = 4;
    organization.Guid = core::Guid::Parse("00112233-4455-6677-8899-AABBCCDDEEFF");
    organization.TicketId = 8;
    PermissionDto permission;
    permission.RightLevel = 200;
    permission.Organization = OrganizationDto{};
    permission.CreatedDate = DateTime(2027, 1, 1);
    organization.Permission = std::vector<PermissionDto>{permission};
    ExpectRoundTrip(organization, R"({"OrganizationId":4,"Guid":"00112233-4455-6677-8899-aabbccddeeff",
        "DisplayName":null,"ParentOrganizationId":null,"Permission":[{"PermissionId":0,"RightLevel":200,
        "OrganizationId":0,"Organization":{"OrganizationId":0,"Guid":null,"DisplayName":null,
        "ParentOrganizationId":null,"Permission":null},"FolderId":0,"Folder":null,"CreatedBy":null,
        "CreatedDate":"2027-01-01T00:00:00"}]})");

    DocumentLinkDto link(CreateLinkDto{6, 2});
    link.Name = "a.pdf";
    link.DownloadUrl = "api/doc/6";
    ExpectRoundTrip(link, R"({"Name":"a.pdf","DocumentId":6,"Version":2,"DocumentVersionId":0,"Type":null,
        "DownloadUrl":"api/doc/6","QzrUrl":null,"HasPreview":false})");

    DocumentVersionDto version;
    version.FileContent = Bytes{{'h', 'i', 0}};
    ExpectRoundTrip(version,
                    R"({"DocumentVersionId":0,"DocumentId":0,"Version":0,"Name":null,"Description":null,
        "AccountId":0,"FileContent":"aGkA","FileSize":0,"Thumbnail":null,"Link":null,"ContainerType":null})");

    TemplateProperty property;
    property.Type = PropertyType::CodeList;
    property.Name = "Status";
    property.Parameters = std::map<std::string, std::string>{{"Min", "1"}};
    ExpectRoundTrip(property,
                    R"({"Type":5,"Required":false,"Hidden":false,"DefaultValue":null,"Name":"Status",
        "GroupId":null,"CodeListId":null,"Parameters":{"Min":"1"}})");

    DocumentVersionIdMappingDto mapping;
    mapping.Files[17] = "f";
    ExpectRoundTrip(mapping, R"({"Files":{"17":"f"},"Containers":{}})");

    BoundingBoxDto box;
    box.MaxX = 5;
    ExpectRoundTrip(box, R"({"BoundingBoxId":0,"AreaId":0,"MinX":0.0,"MinY":0.0,"MinZ":0.0,"MaxX":5.0,
        "MaxY":0.0,"MaxZ":0.0})");
}

// Text members are null in a new record and keep null, the empty text and text apart when read and written
// again, so that an update carries back what the server sent.
TEST(WorkflowDtosTest, TextMembersAreNullInANewRecordAndWrittenBackAsRead) {
    EXPECT_EQ(ToJson(ReferenceLinkDto{}).dump(),
              R"({"ReferenceElements":null,"DownloadUrl":null,"QzrUrl":null,"HasPreview":false})");
    EXPECT_EQ(ToJson(AccountDto{}).dump(), R"({"AccountId":0,"DisplayName":null})");
    EXPECT_EQ(ToJson(CodeListEntryDto{}).dump(),
              R"({"CodeListEntryId":null,"CodeListId":0,"Value":null,"HexColor":null,)"
              R"("CodeListPermissionConstraints":null})");
    EXPECT_EQ(ToJson(FolderDto{})["ParentPath"], Json(nullptr));
    EXPECT_EQ(ToJson(MailDto{})["Bcc"], Json(nullptr));

    for (const char* read : {R"({"AccountId":3,"DisplayName":null})", R"({"AccountId":3,"DisplayName":""})",
                             R"({"AccountId":3,"DisplayName":"Ann"})"}) {
        EXPECT_EQ(ToJson(FromJsonText<AccountDto>(read)).dump(), Json::parse(read).dump());
    }
    const char* update = R"({"Description":null,"Ticket":{"TicketId":4,"ParentFolderId":0,"FolderId":0,
        "Name":null,"OwnerAccountId":0,"CreatedDate":"0001-01-01T00:00:00","LastChangeDate":"0001-01-01T00:00:00",
        "Confidential":false,"TemplateId":null,"LastChangeAccountId":null,"CreatedAccountId":null,
        "LastPreviewId":null,"AccountStakeholders":[{"AccountId":1,"DisplayName":null},
        {"AccountId":2,"DisplayName":""}],"OrganizationStakeholders":[{"OrganizationId":5,"Guid":null,
        "DisplayName":null,"ParentOrganizationId":null,"Permission":null}],"ModelUrl":null,"Properties":{}},
        "DocumentLinks":null,"ReferenceLinks":[{"ReferenceElements":null,"DownloadUrl":null,"QzrUrl":"",
        "HasPreview":false}],"ChangeSetLinks":[{"ChangeSetValues":[{"ChangeSetValueId":0,"LinkId":0,
        "CustomAttributeId":0,"SourceValue":null,"CustomValue":"x"}],"DownloadUrl":"d","QzrUrl":null,
        "HasPreview":true}]})";
    EXPECT_EQ(ToJson(FromJsonText<UpdateTicketDto>(update)).dump(), Json::parse(update).dump());

    // Read as text, null is the empty text; null and the empty text still differ.
    const AccountDto none;
    const std::string& shown = none.DisplayName;
    EXPECT_EQ(shown, "");
    EXPECT_TRUE(none.DisplayName.IsNull());
    EXPECT_FALSE(none.DisplayName == "");
    EXPECT_FALSE(none.DisplayName == NullableText(""));
    EXPECT_THROW(FromJsonText<AccountDto>(R"({"DisplayName":5})"), base::FormatError);
}

TEST(WorkflowDtosTest, DateTimesKeepTheirKindAndDropZeroFractionDigits) {
    using signalling::FormatIsoDateTime;
    using signalling::ParseIsoDateTime;
    const struct {
        const char* Text;
        core::DateTimeKind Kind;
    } cases[] = {
        {"2027-01-02T03:04:05", core::DateTimeKind::Unspecified},
        {"2027-01-02T03:04:05Z", core::DateTimeKind::Utc},
        {"2027-01-02T03:04:05.1234567Z", core::DateTimeKind::Utc},
        {"2024-02-29T00:00:00.5", core::DateTimeKind::Unspecified},
        {"0001-01-01T00:00:00", core::DateTimeKind::Unspecified},
        {"9999-12-31T23:59:59.9999999Z", core::DateTimeKind::Utc},
    };
    for (const auto& c : cases) {
        const auto value = ParseIsoDateTime(c.Text);
        ASSERT_TRUE(value) << c.Text;
        EXPECT_EQ(value->Kind(), c.Kind) << c.Text;
        EXPECT_EQ(FormatIsoDateTime(*value), c.Text);
    }
    EXPECT_EQ(FormatIsoDateTime(*ParseIsoDateTime("2027-01-02T03:04:05.5000Z")), "2027-01-02T03:04:05.5Z");

    // An offset gives local time of the same instant; written back it carries this machine's offset.
    const auto local = ParseIsoDateTime("2027-01-02T03:04:05.5-05:30");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->Kind(), core::DateTimeKind::Local);
    EXPECT_EQ(FormatIsoDateTime(local->ToUniversalTime()), "2027-01-02T08:34:05.5Z");
    const auto again = ParseIsoDateTime(FormatIsoDateTime(*local));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ToUniversalTime(), local->ToUniversalTime());

    for (const char* bad : {"2027-02-29T00:00:00", "2027-01-02 03:04:05", "2027-01-02T03:04:05.",
                            "2027-01-02T24:00:00", "2027-01-02T03:04:05.12345678Z",
                            "2027-01-02T03:04:05+0100", "2027-01-02", "42", "0001-01-01T00:00:00+01:00"}) {
        EXPECT_FALSE(ParseIsoDateTime(bad)) << bad;
    }
}

TEST(WorkflowDtosTest, PropertiesAreOneKeyWhateverTheCaseAndReadByTheirRunTimeKind) {
    const auto ticket = FromJsonText<TicketDto>(R"({"properties":{"Status":"2027-01-02T03:04:05Z","Count":42,
        "Weight":4.5,"Code":"42","Done":true,"Nothing":null,"Tree":{"a":[1]},"Big":18446744073709551615}})");
    const LooseValue& status = ticket.Properties.at("status");
    ASSERT_TRUE(status.Get<DateTime>());
    EXPECT_EQ(status.Get<DateTime>()->Kind(), core::DateTimeKind::Utc);
    EXPECT_EQ(*ticket.Properties.at("COUNT").Get<std::int64_t>(), 42);
    EXPECT_EQ(*ticket.Properties.at("weight").Get<double>(), 4.5);
    EXPECT_EQ(*ticket.Properties.at("code").Get<std::string>(), "42");
    EXPECT_EQ(*ticket.Properties.at("done").Get<bool>(), true);
    EXPECT_TRUE(ticket.Properties.at("nothing").IsNull());
    EXPECT_EQ(*ticket.Properties.at("tree").Get<Json>(), Json::parse(R"({"a":[1]})"));
    EXPECT_TRUE(ticket.Properties.at("big").Get<double>());

    TicketDto written;
    written.Properties["Status"] = "open";
    written.Properties["status"] = "closed";
    EXPECT_EQ(written.Properties.size(), 1u);
    EXPECT_EQ(ToJson(written)["Properties"].dump(), R"({"Status":"closed"})");
}

TEST(WorkflowDtosTest, ReadingIgnoresTicketIdsOfAccountsAndTheClaimedValidity) {
    EXPECT_EQ(FromJsonText<AccountDto>(R"({"AccountId":1,"TicketId":5,"Other":1})").TicketId, 0);
    EXPECT_EQ(FromJsonText<OrganizationDto>(R"({"ticketid":5})").TicketId, 0);

    const auto result = FromJsonText<ValidationResult>(
        R"({"Properties":[{"IsValid":true},{"IsValid":false,"ErrorType":1,"Message":"m"}],"IsValid":true})");
    EXPECT_FALSE(result.IsValid());
    EXPECT_EQ(result.Properties[1].ErrorType, ErrorType::InvalidType);
    const Json written = ToJson(result);
    EXPECT_EQ(written["IsValid"], false);
    EXPECT_EQ(written.begin().key(), "Properties");
    EXPECT_TRUE(ToJson(ValidationResult{})["IsValid"].get<bool>());
}

TEST(WorkflowDtosTest, TicketsAreEqualByKeyAndLocation) {
    TicketDto a;
    a.ParentFolderId = 4;
    TicketDto b = a;
    b.Name = "other";
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_FALSE(a.Equals(nullptr));
    b.ParentFolderId = 5;
    EXPECT_FALSE(a == b);
}

TEST(WorkflowDtosTest, ValuesOfTheWrongKindNameTheirMember) {
    for (const char* bad :
         {R"({"CreatedDate":"yesterday"})", R"({"TicketId":"7"})", R"({"Properties":[1]})"}) {
        EXPECT_THROW(FromJsonText<TicketDto>(bad), base::FormatError) << bad;
    }
    EXPECT_THROW(FromJsonText<DocumentVersionIdMappingDto>(R"({"Files":{"x":"f"}})"), base::FormatError);
    EXPECT_THROW(FromJsonText<EnabledUsergroupDto>(R"({"Guid":"nope"})"), base::FormatError);
    EXPECT_THROW(FromJsonText<DocumentVersionDto>(R"({"FileContent":"@@"})"), base::FormatError);
}

// Reading follows the records' nesting (folders in folders), so an answer nested beyond what the server
// sends is refused before it is read, however it nests; strings do not count.
TEST(WorkflowDtosTest, AnAnswerNestedDeeperThanTheRecordsGoIsRefusedBeforeItIsRead) {
    const auto folders = [](std::size_t levels) {
        std::string text;
        for (std::size_t i = 1; i < levels; ++i) {
            text += R"({"Name":"[{[","Children":[)";
        }
        text += "{}";
        for (std::size_t i = 1; i < levels; ++i) {
            text += "]}";
        }
        return text;
    };
    // Each folder level is an object and a list.
    const FolderDto read = ReadWorkflowAnswer<FolderDto>(folders(MaxAnswerNesting / 2));
    EXPECT_EQ(read.Name, "[{[");
    ASSERT_TRUE(read.Children);
    // 100 000 folders in each other took the reading's recursion beyond the stack.
    for (const std::string& deep :
         {folders(MaxAnswerNesting / 2 + 1), folders(100'000), std::string(100'000, '[')}) {
        try {
            ReadWorkflowAnswer<FolderDto>(deep);
            ADD_FAILURE() << "read " << deep.size() << " bytes";
        } catch (const base::FormatError& error) {
            EXPECT_STREQ(error.what(), "the answer nests deeper than 100 levels");
        }
    }
    EXPECT_THROW(ReadWorkflowAnswer<FolderDto>("{"), base::FormatError);
}

TEST(WorkflowDtosTest, AnUploadAnswerBecomesTheLinkOfItsStoredVersion) {
    const auto answer = FromJsonText<UploadResultDto>(
        R"({"DocumentVersion":{"DocumentId":3,"Version":2},"ResultType":1,"Skipped":true})");
    EXPECT_EQ(answer.ResultType, UploadResultTypes::ResultSameAsBefore);
    const CreateLinkDto link = answer.ToCreateLink();
    EXPECT_EQ(link.DocumentId, 3);
    EXPECT_EQ(link.Version, 2);
}

}  // namespace
}  // namespace qzr::remote::workflow
