// libFuzzer target for the workflow server's answers: any text, read as each answer the client takes
// (ticket views, organisations, accounts, templates, code lists, folder lists, tickets, a ticket's feed,
// a document link, upload results, an accepted update, a rejected one, a container's version mapping),
// ends in records or a format error of ours, never a crash, and the records write back.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "remote/workflow/WorkflowDtos.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

using namespace qzr::remote::workflow;

template <class T>
void Read(std::string_view text) {
    try {
        qzr::remote::signalling::ToJsonText(ReadWorkflowAnswer<T>(text));
    } catch (const qzr::base::Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        TicketDto ticket;
        ticket.TicketId = 7;
        ticket.Name = "Leak at the pump";
        ticket.CreatedDate = DateTime(2026, 12, 31, 23, 59, 58, 123, qzr::core::DateTimeKind::Utc);
        ticket.AccountStakeholders = std::vector<AccountDto>{{5, "Ann", 0}};
        ticket.Properties["Status"] = std::int64_t{2};
        ticket.Properties["Due"] = ticket.CreatedDate;
        RevisionDto revision;
        revision.Account = AccountDto{5, "Ann", 0};
        revision.Properties.Set("Status", std::int64_t{3});
        revision.DocumentLinks = std::vector<DocumentLinkDto>{DocumentLinkDto(CreateLinkDto{4, 2})};
        FolderDto north;
        north.Name = "North";
        north.Children = std::vector<FolderDto>{FolderDto{}};
        UpdateTicketDto update;
        update.Ticket = ticket;
        update.ReferenceLinks = std::vector<ReferenceLinkDto>{ReferenceLinkDto{}};
        const auto seed = [&](const char* name, const auto& record) {
            qzr::testing::WriteSeed(*folder, name, qzr::remote::signalling::ToJsonText(record));
        };
        seed("tickets", std::vector<TicketDto>{ticket});
        seed("feed", std::vector<RevisionDto>{revision});
        seed("folder", north);
        seed("update", update);
        qzr::testing::WriteSeed(
            *folder, "validation",
            R"({"Properties":[{"IsValid":false,"Property":{"Name":"Status"},"ErrorType":0,)"
            R"("Message":"The field is required"}],"IsValid":false})");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Read<std::vector<TicketViewDto>>(text);
    Read<std::map<std::int32_t, OrganizationDto>>(text);
    Read<std::vector<AccountDto>>(text);
    Read<std::vector<TemplateDto>>(text);
    Read<std::vector<CodeListDto>>(text);
    Read<std::vector<std::int32_t>>(text);
    Read<std::vector<TicketDto>>(text);
    Read<TicketDto>(text);
    Read<std::vector<RevisionDto>>(text);
    Read<DocumentLinkDto>(text);
    Read<std::vector<UploadResultDto>>(text);
    Read<UpdateTicketDto>(text);
    Read<ValidationResult>(text);
    Read<DocumentVersionIdMappingDto>(text);
    Read<FolderDto>(text);
    return 0;
}
