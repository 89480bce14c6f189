/*
 * Holds the data records of the ticket client and, in its second half, the table of JSON members
 * for each one. A record is plain data; its `Schema` specialization lists the members that are
 * written and read, so a new member takes effect on the wire only once it is listed there too.
 * `ValidationResult` has no such table but its own pair of functions, because one of its JSON
 * members is computed. The only checking logic is in `TemplateDto`, whose `Validate` turns a
 * ticket into a `ValidationResult`.
 */
#pragma once

// The records the workflow (ticket) server and this client exchange, under their JSON names. Members are
// written in the order listed here; a derived record writes its own members first, then its base's. Reading
// matches names without regard to case, ignores unknown members and leaves missing ones at their defaults.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "remote/workflow/WorkflowValues.h"

namespace qzr::remote::workflow {

// Decides which kind of value `TemplateDto::Validate` accepts for a property. The underlying type
// is fixed, so a number beyond 5 can be held as well and does not fail validation.
enum class PropertyType : std::int32_t {
    Unknown = 0,
    Text = 1,
    Integer = 2,
    Decimal = 3,
    Date = 4,
    CodeList = 5
};
enum class UploadResultTypes : std::int32_t {
    Created = 0,
    ResultSameAsBefore = 1,
    AttachToExistingCreated = 2,
    VerionGuidMatched = 3
};
// `Required` stands for a missing, null or, for the base fields, empty or zero value;
// `InvalidType` for a value of another kind than the template asks for.
enum class ErrorType : std::int32_t { Required = 0, InvalidType = 1 };

// Permissions refer to organizations and folders, and both of these hold lists of permissions. The
// declarations break that circle.
struct OrganizationDto;
struct FolderDto;

// Tests fill this record by position, as in {1, "Ann"}, so a new member belongs after these two.
struct AccountDto {
    std::int32_t AccountId = 0;
    NullableText DisplayName;
    std::int32_t TicketId = 0;  // not written, ignored when read
};

struct PermissionDto {
    std::int32_t PermissionId = 0;
    std::uint8_t RightLevel = 0;
    std::int32_t OrganizationId = 0;
    // Not a `std::optional`, which would need the complete type; `OrganizationDto` is defined only
    // further down. The same holds for `Folder`.
    Nullable<OrganizationDto> Organization;
    std::int32_t FolderId = 0;
    Nullable<FolderDto> Folder;
    NullableText CreatedBy;
    std::optional<DateTime> CreatedDate;
};

struct OrganizationDto {
    std::int32_t OrganizationId = 0;
    // The member has the name of its type, so the type has to be written with its namespace.
    std::optional<core::Guid> Guid;
    NullableText DisplayName;
    std::optional<std::int32_t> ParentOrganizationId;
    std::int32_t TicketId = 0;  // not written, ignored when read
    std::optional<std::vector<PermissionDto>> Permission;
};

// Inherits `TicketId` from `AccountDto` as well, and its schema leaves that member out too.
struct FullAccountDto : AccountDto {
    std::optional<bool> Active;
    std::optional<bool> Synchronize;
    std::optional<std::vector<OrganizationDto>> Organizations;
    std::map<std::int32_t, bool> OrganizationSynchronize;
};

struct EnabledUsergroupDto {
    std::optional<core::Guid> Guid;
    NullableText DisplayName;
};

struct LinkDto {
    NullableText DownloadUrl;  // relative to the server address
    NullableText QzrUrl;
    bool HasPreview = false;
};

// Names a document by id and, if set, by version. This is the short form sent with a ticket
// update; `DocumentLinkDto` is the full one found in revisions.
struct CreateLinkDto {
    std::int32_t DocumentId = 0;
    std::optional<std::int32_t> Version;
};

struct DocumentLinkDto : LinkDto {
    NullableText Name;
    std::int32_t DocumentId = 0;
    std::optional<std::int32_t> Version;
    std::int32_t DocumentVersionId = 0;
    std::optional<std::int32_t> Type;

    // Has to be declared, because the constructor below suppresses the implicit one.
    DocumentLinkDto() = default;
    // Fills in the two members a `CreateLinkDto` has; name, addresses and `DocumentVersionId` keep
    // their defaults. It is explicit, so a short link does not turn into a full one unnoticed.
    explicit DocumentLinkDto(const CreateLinkDto& link)
        : DocumentId(link.DocumentId), Version(link.Version) {}
};

struct ChangeSetValueDto {
    std::int32_t ChangeSetValueId = 0;
    std::int32_t LinkId = 0;
    std::int32_t CustomAttributeId = 0;
    NullableText SourceValue;
    NullableText CustomValue;
};

struct ChangeSetLinkDto : LinkDto {
    std::optional<std::vector<ChangeSetValueDto>> ChangeSetValues;
};

struct ReferenceElementDto {
    std::int32_t ReferenceElementId = 0;
    core::Guid ElementUid;
};

struct ReferenceLinkDto : LinkDto {
    std::optional<std::vector<ReferenceElementDto>> ReferenceElements;
};

struct FolderDto {
    std::int32_t FolderId = 0;
    NullableText Name;
    NullableText Path;
    NullableText ParentPath;
    std::optional<std::int32_t> LastChangeAccountId;
    std::optional<std::int32_t> CreatedAccountId;
    // Folders nest to any depth. A vector may name the record inside its own definition, which a
    // plain member could not. No value means that no list was given, which differs from an empty
    // list.
    std::optional<std::vector<FolderDto>> Children;
    std::optional<std::vector<PermissionDto>> Permission;
    std::optional<std::vector<DocumentLinkDto>> Links;
    // Unlike the `TicketId` of accounts and organizations, this one is written and read.
    std::optional<std::int32_t> TicketId;
};

struct TicketDto {
    // Also chooses the address of a ticket when it is sent: 0 goes to the list, any other number
    // to the ticket's own address.
    std::int32_t TicketId = 0;  // 0: not yet stored
    // `Validate` reports 0 here, and in `OwnerAccountId`, as a missing required field.
    std::int32_t ParentFolderId = 0;
    std::int32_t FolderId = 0;
    // No value and an empty text both fail the template's check for a name.
    std::optional<std::string> Name;
    std::int32_t OwnerAccountId = 0;
    DateTime CreatedDate;
    DateTime LastChangeDate;
    bool Confidential = false;
    std::optional<std::int32_t> TemplateId;
    std::optional<std::int32_t> LastChangeAccountId;
    std::optional<std::int32_t> CreatedAccountId;
    std::optional<std::int32_t> LastPreviewId;
    std::optional<std::vector<AccountDto>> AccountStakeholders;
    std::optional<std::vector<OrganizationDto>> OrganizationStakeholders;
    std::optional<std::vector<std::string>> ModelUrl;
    // Keyed by the property name; `Validate` looks up each template property here by its `Name`.
    PropertyMap Properties;

    // Tickets are one ticket when their key and their location agree.
    friend bool operator==(const TicketDto& a, const TicketDto& b) {
        // An edited copy equals its original, so this cannot show whether a ticket was changed.
        // Two new tickets with id 0 in folder 7 are equal too, whatever their names.
        return a.TicketId == b.TicketId && a.ParentFolderId == b.ParentFolderId;
    }
    // For a pointer that may be null; null equals no ticket.
    bool Equals(const TicketDto* other) const { return other && *this == *other; }
};

// One entry of a ticket's feed. The members named as changed are optional, so a revision can leave
// them without a value.
struct RevisionDto {
    std::int32_t RevisionId = 0;
    std::optional<std::string> ChangedName;
    std::optional<std::int32_t> ChangedOwnerAccountId;
    std::optional<std::string> Description;
    DateTime CreatedDate;
    std::optional<AccountDto> Account;
    std::optional<std::vector<AccountDto>> RevisionAccountStakeholder;
    std::optional<std::vector<OrganizationDto>> RevisionOrganizationStakeholder;
    OrderedPropertyMap Properties;  // in the order received
    std::optional<std::vector<DocumentLinkDto>> DocumentLinks;
    std::optional<std::vector<ReferenceLinkDto>> ReferenceLinks;
    std::optional<std::vector<ChangeSetLinkDto>> ChangeSetLinks;
};

// The body of a ticket request, for new and stored tickets alike. `Ticket` is the whole record,
// not just the members that differ, and `Description` belongs to the update, not to the ticket.
struct UpdateTicketDto {
    std::optional<std::string> Description;
    TicketDto Ticket;
    std::optional<std::vector<CreateLinkDto>> DocumentLinks;
    std::optional<std::vector<ReferenceLinkDto>> ReferenceLinks;
    std::optional<std::vector<ChangeSetLinkDto>> ChangeSetLinks;
};

struct UpdateTicketResult {
    RevisionDto Revision;
    TicketDto Ticket;
};

struct UpdateFolderDto {
    RevisionDto NewRevision;
    TicketDto Ticket;
    FolderDto Folder;
};

struct TicketViewDto {
    std::int32_t TicketViewId = 0;
    NullableText Name;
    // A piece of query text such as "State=7" that is joined to the ticket address without
    // escaping, so it has to be in query form already.
    NullableText Expression;
    std::optional<std::vector<AccountDto>> AssignedAccounts;
    std::optional<std::vector<OrganizationDto>> AssignedOrganizations;
    // The expression of the default view is added to the ticket list request.
    bool IsDefault = false;
};

struct TemplateProperty {
    PropertyType Type = PropertyType::Unknown;
    // `Validate` goes by this flag alone: a property that is required and also `Hidden` or given a
    // `DefaultValue` still fails when the ticket has no value for it.
    bool Required = false;
    bool Hidden = false;
    // Text whatever the `Type` is, unlike the values on a ticket, which are held in their own
    // kind.
    std::optional<std::string> DefaultValue;
    NullableText Name;
    // The part before the slash in a validation message; without a value that part is empty.
    std::optional<std::string> GroupId;
    std::optional<std::int32_t> CodeListId;
    std::optional<std::map<std::string, std::string>> Parameters;
};

struct PropertyDto {
    std::int32_t PropertyId = 0;
    std::int32_t TicketId = 0;
    NullableText Name;
    // Can hold values of different kinds; which one fits is a matter of the template property's
    // `Type`.
    LooseValue Value;
};

struct PropertyFilterDto {
    enum class Operators : std::int32_t { Equal = 0, Smaller = 1, Bigger = 2 };
    TemplateProperty Property;
    LooseValue Value;
    Operators Operator = Operators::Equal;
};

struct Group {
    // Validation messages do not use this id but the `GroupId` of the property itself, so the two
    // should be kept alike.
    NullableText Id;
    std::vector<TemplateProperty> Properties;
};

// Enough for the declaration of `Validate`, which returns the record by value; its definition
// below needs `TemplateProperty` through its entries.
struct ValidationResult;

struct TemplateDto {
    static constexpr const char* Message_Required = "The field is required";
    static constexpr const char* Message_InvalidType = "The values data type does not match";
    std::int32_t TemplateId = 0;
    NullableText Name;
    // Without a value, `Validate` checks the base fields only and `GetProperty` finds nothing.
    std::optional<std::vector<Group>> Groups;

    // The ticket checked against the template before it is sent: the base fields, then each property in
    // group order, at most one entry each. Changes neither.
    ValidationResult Validate(const TicketDto& ticket) const;
    // The first property of that name in group order, letter case aside; null when none.
    const TemplateProperty* GetProperty(std::string_view propertyName) const;
};

struct CodeListPermissionConstraintDto {
    std::int32_t CodeListPermissionConstraintId = 0;
    std::int32_t CodeListEntryId = 0;
    std::int32_t OrganizationId = 0;
    std::uint8_t RightLevel = 0;
};

// Filled by position in tests, as in {3, 11, "Open", "", std::nullopt}, so the member order counts
// beyond the JSON.
struct CodeListEntryDto {
    // An entry without an id has no value here, where most records use 0.
    std::optional<std::int32_t> CodeListEntryId;
    std::int32_t CodeListId = 0;
    NullableText Value;
    NullableText HexColor;
    std::optional<std::vector<CodeListPermissionConstraintDto>> CodeListPermissionConstraints;
};

struct CodeListDto {
    std::int32_t CodeListId = 0;
    NullableText Name;
    std::optional<std::vector<CodeListEntryDto>> CodeListEntries;
};

struct DocumentVersionDto {
    std::int32_t DocumentVersionId = 0;
    std::int32_t DocumentId = 0;
    std::int32_t Version = 0;
    NullableText Name;
    NullableText Description;
    std::int32_t AccountId = 0;
    std::optional<Bytes> FileContent;
    // A signed 32-bit number, so the largest size it can state is 2147483647.
    std::int32_t FileSize = 0;
    std::optional<Bytes> Thumbnail;
    std::optional<DocumentLinkDto> Link;
    std::optional<std::int32_t> ContainerType;
};

struct DocumentDto {
    std::int32_t DocumentId = 0;
    NullableText Name;
    NullableText Description;
    std::int32_t AccountId = 0;
    std::optional<std::vector<DocumentVersionDto>> DocumentVersions;
    std::optional<DocumentLinkDto> Link;
};

struct DocumentVersionIdMappingDto {
    std::map<std::int32_t, std::string> Files;
    std::map<std::int32_t, std::string> Containers;
};

struct UploadResultDto {
    DocumentVersionDto DocumentVersion;
    UploadResultTypes ResultType = UploadResultTypes::Created;
    bool Skipped = false;

    // Keeps the id and the version: document 12 in version 3 becomes {12, 3}. The version is set
    // in every case, even when it is 0, so the link is always bound to one version.
    CreateLinkDto ToCreateLink() const { return {DocumentVersion.DocumentId, DocumentVersion.Version}; }
};

struct PropertyValidationResult {
    // Starts as false, so an entry counts as a failure unless it is marked otherwise.
    bool IsValid = false;
    TemplateProperty Property;
    // The member hides the enum of the same name inside this record, hence the namespace in front
    // of both uses.
    workflow::ErrorType ErrorType = workflow::ErrorType::Required;
    NullableText Message;

    // "group/name: message".
    std::string ToString() const;
};

// `IsValid` is written but never read: it always follows from the entries.
struct ValidationResult {
    std::vector<PropertyValidationResult> Properties;
    // Worked out on each call and true for an empty list, so adding an entry is enough to change
    // it.
    bool IsValid() const;
    // "OK" when valid, else each entry's text after a line break.
    std::string ToString() const;
};
// The unnamed pointer carries no data; its type helps to pick the overload. Both functions stand
// in the record's own namespace, where lookup by argument type finds them.
Json WriteValue(const ValidationResult& value, ValidationResult*);
void ReadValue(const Json& json, std::string_view key, ValidationResult& value, ValidationResult*);

// Records of the shared vocabulary this client neither sends nor reads.
struct BoundingBoxDto {
    std::int32_t BoundingBoxId = 0;
    std::int32_t AreaId = 0;
    // Each number needs its own "= 0": an initializer covers only the name it follows.
    double MinX = 0, MinY = 0, MinZ = 0, MaxX = 0, MaxY = 0, MaxZ = 0;
};
struct AreaDto {
    std::int32_t AreaId = 0;
    std::optional<std::int32_t> LinkId;
    std::vector<BoundingBoxDto> AreaBoundingBoxes;
};
struct GridStateDto {
    std::int32_t GridStateId = 0;
    NullableText Name;
    NullableText State;
};
struct MailDto {
    std::int32_t MailId = 0;
    NullableText From, To, Cc, Bcc, Subject, Body;
    std::optional<DateTime> Sent;
};
struct MarkupDto {
    std::int32_t MarkupId = 0;
    std::int32_t DocumentVersionId = 0;
};
struct ModelDto {
    std::int32_t TicketId = 0;
    NullableText ModelUrl;
};
struct ProjectDto {
    std::int32_t ProjectId = 0;
    NullableText Name;
    std::int32_t PlantId = 0;
    NullableText ModelUrl;
};
struct PlantDto {
    std::int32_t PlantId = 0;
    NullableText Name;
    std::int32_t FolderId = 0;
    NullableText ModelUrl;
    std::vector<ProjectDto> Projects;
};
struct SketchDto {
    std::int32_t SketchId = 0;
    std::int32_t DocumentVersionId = 0;
};

}  // namespace qzr::remote::workflow

namespace qzr::remote::signalling {

// Specializes `Schema` for one record. `R` is the name through which `QZR_F` reaches the record,
// so that macro works only inside this one. The closing semicolon is left to each use.
#define QZR_WORKFLOW_SCHEMA(Record, ...)                             \
    template <>                                                      \
    struct Schema<workflow::Record> {                                \
        using R = workflow::Record;                                  \
        static constexpr auto Fields = std::make_tuple(__VA_ARGS__); \
    }
// `QZR_F(TicketId)` becomes `MakeField("TicketId", &R::TicketId)`. The JSON name is the C++ name,
// so renaming a member changes what is sent and read.
#define QZR_F(Member) MakeField(#Member, &R::Member)
// For inherited members, with the owning base named. A pointer to a member of `LinkDto` also works
// on the records derived from it.
#define QZR_B(Base, Member) MakeField(#Member, &workflow::Base::Member)

// `TicketId` is missing on purpose: being left out of this list is what keeps it from being
// written or read. The same goes for `OrganizationDto`.
QZR_WORKFLOW_SCHEMA(AccountDto, QZR_F(AccountId), QZR_F(DisplayName));
QZR_WORKFLOW_SCHEMA(PermissionDto, QZR_F(PermissionId), QZR_F(RightLevel), QZR_F(OrganizationId),
                    QZR_F(Organization), QZR_F(FolderId), QZR_F(Folder), QZR_F(CreatedBy),
                    QZR_F(CreatedDate));
QZR_WORKFLOW_SCHEMA(OrganizationDto, QZR_F(OrganizationId), QZR_F(Guid), QZR_F(DisplayName),
                    QZR_F(ParentOrganizationId), QZR_F(Permission));
// Schemas do not inherit from each other, so the base's members are listed again, after the
// record's own.
QZR_WORKFLOW_SCHEMA(FullAccountDto, QZR_F(Active), QZR_F(Synchronize), QZR_F(Organizations),
                    QZR_F(OrganizationSynchronize), QZR_B(AccountDto, AccountId),
                    QZR_B(AccountDto, DisplayName));
QZR_WORKFLOW_SCHEMA(EnabledUsergroupDto, QZR_F(Guid), QZR_F(DisplayName));
// A member added here has to be added to the schemas of `DocumentLinkDto`, `ChangeSetLinkDto` and
// `ReferenceLinkDto` as well, or those records lose it on the wire.
QZR_WORKFLOW_SCHEMA(LinkDto, QZR_F(DownloadUrl), QZR_F(QzrUrl), QZR_F(HasPreview));
QZR_WORKFLOW_SCHEMA(CreateLinkDto, QZR_F(DocumentId), QZR_F(Version));
QZR_WORKFLOW_SCHEMA(DocumentLinkDto, QZR_F(Name), QZR_F(DocumentId), QZR_F(Version), QZR_F(DocumentVersionId),
                    QZR_F(Type), QZR_B(LinkDto, DownloadUrl), QZR_B(LinkDto, QzrUrl),
                    QZR_B(LinkDto, HasPreview));
QZR_WORKFLOW_SCHEMA(ChangeSetValueDto, QZR_F(ChangeSetValueId), QZR_F(LinkId), QZR_F(CustomAttributeId),
                    QZR_F(SourceValue), QZR_F(CustomValue));
QZR_WORKFLOW_SCHEMA(ChangeSetLinkDto, QZR_F(ChangeSetValues), QZR_B(LinkDto, DownloadUrl),
                    QZR_B(LinkDto, QzrUrl), QZR_B(LinkDto, HasPreview));
QZR_WORKFLOW_SCHEMA(ReferenceElementDto, QZR_F(ReferenceElementId), QZR_F(ElementUid));
QZR_WORKFLOW_SCHEMA(ReferenceLinkDto, QZR_F(ReferenceElements), QZR_B(LinkDto, DownloadUrl),
                    QZR_B(LinkDto, QzrUrl), QZR_B(LinkDto, HasPreview));
QZR_WORKFLOW_SCHEMA(FolderDto, QZR_F(FolderId), QZR_F(Name), QZR_F(Path), QZR_F(ParentPath),
                    QZR_F(LastChangeAccountId), QZR_F(CreatedAccountId), QZR_F(Children), QZR_F(Permission),
                    QZR_F(Links), QZR_F(TicketId));
// The order here sets the order in the JSON text, whatever the order in the struct, so the two
// lists have to be kept in step by hand.
QZR_WORKFLOW_SCHEMA(TicketDto, QZR_F(TicketId), QZR_F(ParentFolderId), QZR_F(FolderId), QZR_F(Name),
                    QZR_F(OwnerAccountId), QZR_F(CreatedDate), QZR_F(LastChangeDate), QZR_F(Confidential),
                    QZR_F(TemplateId), QZR_F(LastChangeAccountId), QZR_F(CreatedAccountId),
                    QZR_F(LastPreviewId), QZR_F(AccountStakeholders), QZR_F(OrganizationStakeholders),
                    QZR_F(ModelUrl), QZR_F(Properties));
QZR_WORKFLOW_SCHEMA(RevisionDto, QZR_F(RevisionId), QZR_F(ChangedName), QZR_F(ChangedOwnerAccountId),
                    QZR_F(Description), QZR_F(CreatedDate), QZR_F(Account), QZR_F(RevisionAccountStakeholder),
                    QZR_F(RevisionOrganizationStakeholder), QZR_F(Properties), QZR_F(DocumentLinks),
                    QZR_F(ReferenceLinks), QZR_F(ChangeSetLinks));
// The nested ticket is written as an object under "Ticket", beside the description and the links.
QZR_WORKFLOW_SCHEMA(UpdateTicketDto, QZR_F(Description), QZR_F(Ticket), QZR_F(DocumentLinks),
                    QZR_F(ReferenceLinks), QZR_F(ChangeSetLinks));
QZR_WORKFLOW_SCHEMA(UpdateTicketResult, QZR_F(Revision), QZR_F(Ticket));
QZR_WORKFLOW_SCHEMA(UpdateFolderDto, QZR_F(NewRevision), QZR_F(Ticket), QZR_F(Folder));
QZR_WORKFLOW_SCHEMA(TicketViewDto, QZR_F(TicketViewId), QZR_F(Name), QZR_F(Expression),
                    QZR_F(AssignedAccounts), QZR_F(AssignedOrganizations), QZR_F(IsDefault));
// Also part of each validation entry, so a failure written as JSON carries the full property it is
// about.
QZR_WORKFLOW_SCHEMA(TemplateProperty, QZR_F(Type), QZR_F(Required), QZR_F(Hidden), QZR_F(DefaultValue),
                    QZR_F(Name), QZR_F(GroupId), QZR_F(CodeListId), QZR_F(Parameters));
QZR_WORKFLOW_SCHEMA(PropertyDto, QZR_F(PropertyId), QZR_F(TicketId), QZR_F(Name), QZR_F(Value));
QZR_WORKFLOW_SCHEMA(PropertyFilterDto, QZR_F(Property), QZR_F(Value), QZR_F(Operator));
QZR_WORKFLOW_SCHEMA(Group, QZR_F(Id), QZR_F(Properties));
QZR_WORKFLOW_SCHEMA(TemplateDto, QZR_F(TemplateId), QZR_F(Name), QZR_F(Groups));
QZR_WORKFLOW_SCHEMA(CodeListPermissionConstraintDto, QZR_F(CodeListPermissionConstraintId),
                    QZR_F(CodeListEntryId), QZR_F(OrganizationId), QZR_F(RightLevel));
QZR_WORKFLOW_SCHEMA(CodeListEntryDto, QZR_F(CodeListEntryId), QZR_F(CodeListId), QZR_F(Value),
                    QZR_F(HexColor), QZR_F(CodeListPermissionConstraints));
QZR_WORKFLOW_SCHEMA(CodeListDto, QZR_F(CodeListId), QZR_F(Name), QZR_F(CodeListEntries));
QZR_WORKFLOW_SCHEMA(DocumentVersionDto, QZR_F(DocumentVersionId), QZR_F(DocumentId), QZR_F(Version),
                    QZR_F(Name), QZR_F(Description), QZR_F(AccountId), QZR_F(FileContent), QZR_F(FileSize),
                    QZR_F(Thumbnail), QZR_F(Link), QZR_F(ContainerType));
QZR_WORKFLOW_SCHEMA(DocumentDto, QZR_F(DocumentId), QZR_F(Name), QZR_F(Description), QZR_F(AccountId),
                    QZR_F(DocumentVersions), QZR_F(Link));
QZR_WORKFLOW_SCHEMA(DocumentVersionIdMappingDto, QZR_F(Files), QZR_F(Containers));
QZR_WORKFLOW_SCHEMA(UploadResultDto, QZR_F(DocumentVersion), QZR_F(ResultType), QZR_F(Skipped));
// The entries have a schema, while the `ValidationResult` around them goes through its own
// functions, which add the computed `IsValid`.
QZR_WORKFLOW_SCHEMA(PropertyValidationResult, QZR_F(IsValid), QZR_F(Property), QZR_F(ErrorType),
                    QZR_F(Message));
QZR_WORKFLOW_SCHEMA(BoundingBoxDto, QZR_F(BoundingBoxId), QZR_F(AreaId), QZR_F(MinX), QZR_F(MinY),
                    QZR_F(MinZ), QZR_F(MaxX), QZR_F(MaxY), QZR_F(MaxZ));
QZR_WORKFLOW_SCHEMA(AreaDto, QZR_F(AreaId), QZR_F(LinkId), QZR_F(AreaBoundingBoxes));
QZR_WORKFLOW_SCHEMA(GridStateDto, QZR_F(GridStateId), QZR_F(Name), QZR_F(State));
QZR_WORKFLOW_SCHEMA(MailDto, QZR_F(MailId), QZR_F(From), QZR_F(To), QZR_F(Cc), QZR_F(Bcc), QZR_F(Subject),
                    QZR_F(Body), QZR_F(Sent));
QZR_WORKFLOW_SCHEMA(MarkupDto, QZR_F(MarkupId), QZR_F(DocumentVersionId));
QZR_WORKFLOW_SCHEMA(ModelDto, QZR_F(TicketId), QZR_F(ModelUrl));
QZR_WORKFLOW_SCHEMA(ProjectDto, QZR_F(ProjectId), QZR_F(Name), QZR_F(PlantId), QZR_F(ModelUrl));
QZR_WORKFLOW_SCHEMA(PlantDto, QZR_F(PlantId), QZR_F(Name), QZR_F(FolderId), QZR_F(ModelUrl), QZR_F(Projects));
QZR_WORKFLOW_SCHEMA(SketchDto, QZR_F(SketchId), QZR_F(DocumentVersionId));

#undef QZR_B
#undef QZR_F
#undef QZR_WORKFLOW_SCHEMA

}  // namespace qzr::remote::signalling
