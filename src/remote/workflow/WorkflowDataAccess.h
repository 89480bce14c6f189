#pragma once

// The client of the workflow (ticket) server: the reference data it keeps for the panel (ticket views,
// organisations, accounts, templates, code lists, the ticket folders offered as locations) and every
// request of the workflow, each a download of the program's downloader whose callback runs on the main
// thread once it is done. Also the connection settings and the login that proves the server reachable.
//
// Requests go only to the configured server (`TavConnection`) and only over https, or plain http to this
// machine: the server's domain carries the user's tokens, which must not cross the network readable.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "platform/access/RequestHandlerFactory.h"
#include "remote/workflow/FeedChanges.h"
#include "remote/workflow/WorkflowDtos.h"
#include "trees/IBaseQZRObject.h"

namespace qzr::platform {
class AuthenticationManager;
class IFileDownloader;
class IFileDownloaderFactory;
class RequestPath;
}  // namespace qzr::platform

namespace qzr::remote::workflow {

// One folder of the server's folder list.
struct SimpleFolderDto {
    std::int32_t FolderId = 0;
    std::string Name;
};

// An entry of a searchable list: its id and its text.
struct DropdownItem {
    std::int32_t Id = 0;
    std::string Label;
};
struct AccountDropdownItem : DropdownItem {
    AccountDto Account;
};
struct OrganizationDropdownItem : DropdownItem {
    OrganizationDto Organization;
};
// The stakeholder list: organisations first, then accounts.
struct StakeholderItems {
    std::vector<OrganizationDropdownItem> Organizations;
    std::vector<AccountDropdownItem> Accounts;
};

// The workflow target of an upload: the ticket it goes to and the tree object it was made from.
class IWorkflowUploadTarget {
public:
    virtual ~IWorkflowUploadTarget() = default;
    virtual std::int32_t UploadFolderId() const = 0;
    virtual void OnUploadFinished(const platform::RequestPath& path,
                                  const std::vector<UploadResultDto>& results) = 0;
};

using DownloadCallback = std::function<void(const platform::IFileDownloader& download)>;

class WorkflowDataAccess final : public IFeedLookup {
public:
    // Settings shared by every client; trailing "/" removed.
    static const std::string& TavConnection();
    static const std::string& TavAuthority();
    static void SetTavConnection(std::string_view address);
    static void SetTavAuthority(std::string_view address);
    // TavConnection + "/api/".
    static std::string TavApiConnection();
    // Why `address` may not carry the user's tokens (it is no https address, nor http to this machine);
    // none when it may.
    static std::optional<std::string> RefuseAddress(std::string_view address);

    // Appends "key=value" to `url`, both escaped, after "?" or "&" as the URL needs.
    static void AddParameter(std::string& url, std::string_view key, std::string_view value);
    // Appends a ready query fragment unescaped by the same rule.
    static void AddQuery(std::string& url, std::string_view fragment);

    // `downloaders` answers the open model's downloader factory, which each request is made with (none:
    // requests fail).
    explicit WorkflowDataAccess(std::function<platform::IFileDownloaderFactory*()> downloaders);
    ~WorkflowDataAccess() override;
    WorkflowDataAccess(const WorkflowDataAccess&) = delete;
    WorkflowDataAccess& operator=(const WorkflowDataAccess&) = delete;

    // True once all six reference requests have answered; `LoadError` says when one failed.
    bool Initialized = false;
    std::optional<std::string> LoadError;
    std::vector<TicketViewDto> TicketViews;
    std::vector<OrganizationDto> Organizations;
    std::vector<AccountDto> Accounts;
    std::vector<TemplateDto> Templates;
    std::vector<CodeListDto> CodeLists;
    std::vector<SimpleFolderDto> Locations;
    const std::vector<std::int32_t>& RelatedFolders() const { return _relatedFolders; }

    void Init();
    // `modelPath`: the download location of the loaded model package.
    void PullData(const std::string& modelPath);

    void GetTickets(std::function<void(std::vector<TicketDto>)> result);
    // `failed`, when given, gets the cause of an answer that brings no ticket.
    void GetTicket(std::int32_t ticketId, std::function<void(TicketDto)> result,
                   std::function<void(const std::string&)> failed = {});
    void GetFeed(std::int32_t ticketId, std::function<void(std::vector<RevisionDto>)> result);
    void PutTicket(const UpdateTicketDto& update, DownloadCallback finished);
    void SetDefault(const TicketViewDto& view, std::function<void()> done);
    static std::shared_ptr<platform::RequestPath> GetUploadPath(std::int32_t folderId,
                                                                const std::string& fileName);
    // The same into the ticket's folder, naming the ticket: a save through platform::FileUtils hands it the
    // server's answer.
    static std::shared_ptr<platform::RequestPath> GetUploadPath(std::shared_ptr<IWorkflowUploadTarget> ticket,
                                                                const std::string& fileName);
    // `source`: the tree object the content was made from; the answer hands it back (`UploadSource`).
    void UploadDocument(std::shared_ptr<IWorkflowUploadTarget> ticket, const std::string& fileName,
                        std::vector<std::uint8_t> content, trees::ObjectPtr source = nullptr);
    // The tree object an upload's request was made from, or null.
    static trees::ObjectPtr UploadSource(const platform::RequestPath& path);
    void LoadFileContainer(std::int32_t folderId, DownloadCallback result);
    void GetDocument(std::int32_t documentVersionId,
                     std::function<void(const platform::IFileDownloader&, const DocumentLinkDto&)> result);
    void GetDocument(const LinkDto& link, int returnType, DownloadCallback result);
    void DownloadDocument(const std::string& url, DownloadCallback finished);
    static std::shared_ptr<platform::RequestPath> GetDocumentPath(const std::string& url);
    void SendGetRequest(const std::string& url, DownloadCallback finished);

    std::vector<DropdownItem> GetTemplates() const;
    std::vector<DropdownItem> GetLocations() const;
    // The entries of the code list; an id that is not cached is an ArgumentError.
    std::vector<DropdownItem> GetCodeList(std::int32_t codeListId) const;
    std::string GetCodeListValue(std::int32_t codeListId, std::int32_t entryId) const override;
    static std::vector<AccountDropdownItem> GetAccountNames(const std::vector<AccountDto>& accounts);
    static std::vector<OrganizationDropdownItem> GetOrganizationNames(
        const std::vector<OrganizationDto>& organizations);
    static StakeholderItems ToDropdownItems(const std::vector<AccountDto>& accounts,
                                            const std::vector<OrganizationDto>& organizations);
    StakeholderItems GetStakeholders() const;
    // The ticket's stakeholders become the selected items, each kind in selection order.
    static void UpdateStakeholders(TicketDto& ticket, const StakeholderItems& selected);
    std::string ResolveAccount(std::int32_t accountId) const override;
    const TemplateDto* FindTemplate(std::optional<std::int32_t> templateId) const;

    // The number of requests whose answers have not come yet (tests wait for it).
    std::size_t PendingRequests() const { return _pending; }

private:
    void Send(std::shared_ptr<platform::RequestPath> path, DownloadCallback finished);
    template <class T>
    void GetList(const std::string& relative, std::function<void(T)> result);
    void Complete(const std::optional<std::string>& error);

    std::function<platform::IFileDownloaderFactory*()> _downloaders;
    std::vector<std::int32_t> _relatedFolders;
    int _completions = 0;
    std::size_t _pending = 0;
    std::vector<core::RoutineHandle> _requests;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The outcome of the login probe.
struct WorkflowLoginResult {
    bool Done = false;
    bool ConnectionValid = false;
    // The address may not carry the sign-in; nothing was sent.
    bool Refused = false;
    std::int64_t ResponseCode = 0;
    std::string ErrorMessage;
};

struct WorkflowLoginSettings {
    std::string ClientId = "qzr";
    std::string Scope = "openid profile tav_api offline_access";
    // None: "loginRedirect.html" of the authority.
    std::optional<std::string> RedirectUri;
    // A setting without a built-in value; none leaves the sign-out without a return address.
    std::optional<std::string> PostLogoutRedirectUri;
};

// Registers the OpenID Connect login of `authority` for the server's domain and probes
// connection + "/api/identity", signing in when the server asks; `requests` carry out the requests. Runs
// one step per frame.
core::Routine WorkflowLogin(std::string authority, std::string connection, WorkflowLoginSettings settings,
                            platform::RequestHandlerFactory requests,
                            platform::AuthenticationManager& manager,
                            std::shared_ptr<WorkflowLoginResult> result);

// The message of a failed probe: the error when an answer came, else that the server might be down.
std::string WorkflowLoginErrorText(const WorkflowLoginResult& result, const std::string& connection);

}  // namespace qzr::remote::workflow
