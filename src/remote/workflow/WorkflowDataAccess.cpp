/*
 * Talks to the workflow server: builds addresses below the configured connection, sends each
 * request through Send as a routine that waits for the download, and passes the answer to a
 * callback, mostly as records parsed by ReadAnswer. PullData fills the shared lists that the
 * lookups and drop-down builders read, so these find only what has been loaded so far. Uploads
 * carry an UploadTarget in their request path, through which the results find their ticket again.
 * The connection address is shared by all instances and must be set before requests are built.
 * WorkflowLogin stands apart: it checks the addresses, signs in and probes the connection.
 */
#include "remote/workflow/WorkflowDataAccess.h"

#include <algorithm>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Extensions.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/download/FileDownloader.h"
#include "platform/files/FileUtils.h"
#include "shared/uri/Uri.h"

namespace qzr::remote::signalling {
// The field table by which the JSON reader fills a SimpleFolderDto. It has to stand ahead of the
// first ReadAnswer for such records, because a specialization must be declared before a use that
// would instantiate it.
template <>
struct Schema<workflow::SimpleFolderDto> {
    using R = workflow::SimpleFolderDto;
    static constexpr auto Fields =
        std::make_tuple(MakeField("FolderId", &R::FolderId), MakeField("Name", &R::Name));
};
}  // namespace qzr::remote::signalling

namespace qzr::remote::workflow {
namespace {

// A local static exists from the first call on, whatever the order in which static objects of
// other files are built. The setter assigns through the returned reference.
std::string& ConnectionSetting() {
    static std::string value;
    return value;
}
std::string& AuthoritySetting() {
    static std::string value;
    return value;
}

std::string WithoutTrailingSlashes(std::string_view address) {
    while (!address.empty() && address.back() == '/') {
        address.remove_suffix(1);
    }
    return std::string(address);
}

// The upload's ticket and the tree object it was made from, named in the request so that its answer
// finds them.
// The ticket an upload goes to. A file saved into it through platform::FileUtils hands the server's answer
// back here, and the ticket links what the server made.
class UploadTarget final : public platform::WorkflowTarget, public platform::IWorkflowUploadReceiver {
public:
    UploadTarget(std::weak_ptr<IWorkflowUploadTarget> ticket, std::weak_ptr<trees::IBaseQZRObject> source)
        : Ticket(std::move(ticket)), ReferenceObject(std::move(source)) {}
    // Both are weak, so a running upload keeps neither the ticket nor the tree object alive; an
    // answer for a ticket that is gone is dropped.
    std::weak_ptr<IWorkflowUploadTarget> Ticket;
    std::weak_ptr<trees::IBaseQZRObject> ReferenceObject;

    // Results that cannot be read are logged and handed on as an empty list, so the ticket still
    // learns that the upload has ended.
    void OnUploadFinished(const platform::RequestPath& path, const std::string& uploadResults) override {
        std::vector<UploadResultDto> results;
        try {
            results = ReadWorkflowAnswer<std::vector<UploadResultDto>>(uploadResults);
        } catch (const std::exception& error) {
            core::Logger().LogError("The upload results of " + path.Url + " cannot be read: " + error.what());
        }
        if (auto owner = Ticket.lock()) {
            owner->OnUploadFinished(path, results);
        }
    }
};

// Reads the answer as T, or returns the parsed JSON itself when T is Json. It throws on a reported
// error and on unreadable text, so callers that must react to a failure have to catch; otherwise
// Send logs it.
template <class T>
T ReadAnswer(const platform::IFileDownloader& download) {
    // Looked at before the text, so that the body of a failed request is not taken for records. An
    // empty message counts as no error.
    if (const auto error = download.ErrorMessage(); error && !error->empty()) {
        throw base::IOError(*error);
    }
    const Json json = ParseWorkflowAnswer(download.Text());
    if constexpr (std::is_same_v<T, Json>) {
        return json;
    } else {
        T value{};
        signalling::ReadValue(json, "answer", value);
        return value;
    }
}

}  // namespace

const std::string& WorkflowDataAccess::TavConnection() {
    return ConnectionSetting();
}
const std::string& WorkflowDataAccess::TavAuthority() {
    return AuthoritySetting();
}
void WorkflowDataAccess::SetTavConnection(std::string_view address) {
    ConnectionSetting() = WithoutTrailingSlashes(address);
}
void WorkflowDataAccess::SetTavAuthority(std::string_view address) {
    AuthoritySetting() = WithoutTrailingSlashes(address);
}
std::string WorkflowDataAccess::TavApiConnection() {
    return TavConnection() + "/api/";
}

std::optional<std::string> WorkflowDataAccess::RefuseAddress(std::string_view address) {
    const auto uri = shared::Uri::TryParse(address);
    if (!uri || uri->Host().empty()) {
        return "\"" + std::string(address) + "\" is no server address";
    }
    if (uri->Scheme() == "https") {
        return std::nullopt;
    }
    const std::string& host = uri->Host();
    // A name that merely begins like a loopback address ("127.0.0.1.example") is somewhere else.
    const bool loopbackNumber = host.rfind("127.", 0) == 0 &&
                                host.find_first_not_of("0123456789.") == std::string::npos &&
                                std::ranges::count(host, '.') == 3;
    const bool loopback = host == "localhost" || host == "[::1]" || host == "::1" || loopbackNumber;
    if (uri->Scheme() == "http" && loopback) {
        return std::nullopt;
    }
    return "\"" + std::string(address) + "\" is no https address: the sign-in is not sent there";
}

// Key and value are escaped so that an "&" or "=" inside a value cannot start another parameter.
// Adding the same key again appends a further value and replaces nothing.
void WorkflowDataAccess::AddParameter(std::string& url, std::string_view key, std::string_view value) {
    AddQuery(url, core::Extensions::EscapeDataString(key) + "=" + core::Extensions::EscapeDataString(value));
}

// Appends the fragment as it is, so it must already be escaped. "tickets" with "a=1" gives
// "tickets?a=1", and "b=2" after that gives "tickets?a=1&b=2". An address already ending in "?" or
// "&" gets no second separator.
void WorkflowDataAccess::AddQuery(std::string& url, std::string_view fragment) {
    if (url.find('?') == std::string::npos) {
        url += '?';
    } else if (!url.empty() && url.back() != '?' && url.back() != '&') {
        url += '&';
    }
    url += fragment;
}

// The getter is asked again for every request, so the factory may be registered after this object
// is made.
WorkflowDataAccess::WorkflowDataAccess(std::function<platform::IFileDownloaderFactory*()> downloaders)
    : _downloaders(std::move(downloaders)) {}

// Lowers the flag before stopping the routines: one that is resumed all the same then leaves
// before it uses its raw pointer to this object.
WorkflowDataAccess::~WorkflowDataAccess() {
    *_alive = false;
    for (const auto handle : _requests) {
        core::ExecutionController::StopRoutine(handle);
    }
}

// Every request goes through here. A missing factory throws to the caller at once, whereas an
// exception from the callback can only be logged, since the caller has long returned. A callback
// is not started once this object is destroyed, which is why callbacks may capture `this`.
void WorkflowDataAccess::Send(std::shared_ptr<platform::RequestPath> path, DownloadCallback finished) {
    platform::IFileDownloaderFactory* factory = _downloaders ? _downloaders() : nullptr;
    if (factory == nullptr) {
        throw base::InvalidOperationError("No downloader is registered for the workflow server's requests");
    }
    auto downloader = factory->Create();
    downloader->Init(path);
    ++_pending;
    // Each request takes its handle off the list once its answer has come (the handle is set before the
    // routine's first wait ends).
    auto handle = std::make_shared<core::RoutineHandle>();
    // The lambda captures nothing and takes everything as parameters: parameters are copied into
    // the coroutine's frame, while captures would live in the lambda object, which is gone when
    // Send returns.
    auto run = [](std::shared_ptr<platform::IFileDownloader> download, DownloadCallback callback,
                  std::weak_ptr<bool> alive, WorkflowDataAccess* self,
                  std::shared_ptr<const core::RoutineHandle> own) -> core::Routine {
        co_yield core::WaitUntil{[d = download.get()] { return d->IsDone(); }};
        // Comes before any use of `self`, which may have been destroyed during the wait.
        auto living = alive.lock();
        if (!living || !*living) {
            co_return;
        }
        // The request is taken off the books before the callback runs, so the callback sees it as
        // finished and can send further requests.
        --self->_pending;
        std::erase(self->_requests, *own);
        try {
            callback(*download);
        } catch (const std::exception& error) {
            core::Logger().LogError("The workflow server's answer to " + download->Url() +
                                    " cannot be used: " + error.what());
        }
    };
    *handle = core::ExecutionController::StartRoutine(
        run(std::move(downloader), std::move(finished), _alive, this, handle));
    if (*handle) {
        _requests.push_back(*handle);
    }
}

void WorkflowDataAccess::SendGetRequest(const std::string& url, DownloadCallback finished) {
    Send(std::make_shared<platform::RequestPath>(url), std::move(finished));
}

// T may also be a single record, as in GetTicket. When the answer cannot be read, `result` is not
// called and Send logs the reason.
template <class T>
void WorkflowDataAccess::GetList(const std::string& relative, std::function<void(T)> result) {
    SendGetRequest(
        TavApiConnection() + relative,
        [result = std::move(result)](const platform::IFileDownloader& d) { result(ReadAnswer<T>(d)); });
}

// Skips the pull once Initialized is set, which Complete does when the sixth part has reported.
void WorkflowDataAccess::Init() {
    if (!Initialized) {
        PullData({});
    }
}

// Each of the six parts of PullData reports here once, whether it succeeded or failed: five
// through `pull`, the sixth through the folder requests. Only the first error is kept. Initialized
// is set even if a part failed, so LoadError has to be checked as well. A further part would need
// the number raised.
void WorkflowDataAccess::Complete(const std::optional<std::string>& error) {
    if (error && !LoadError) {
        LoadError = *error;
    }
    if (++_completions == 6) {
        Initialized = true;
    }
}

// Sends its requests side by side, so the answers may come in any order. Each list is assigned
// only after its answer was read in full; a part that fails leaves the earlier list in place.
void WorkflowDataAccess::PullData(const std::string& modelPath) {
    _completions = 0;
    // A request that fails still counts, so that the panel hears of it instead of waiting for ever.
    auto pull = [this](const std::string& relative, auto apply) {
        SendGetRequest(
            TavApiConnection() + relative, [this, relative, apply](const platform::IFileDownloader& d) {
                try {
                    apply(d);
                    Complete(std::nullopt);
                } catch (const std::exception& error) {
                    core::Logger().LogError("The workflow data \"" + relative +
                                            "\" could not be loaded from " + d.Url() + ": " + error.what());
                    Complete("The workflow data could not be loaded (" + relative + "): " + error.what());
                }
            });
    };
    pull("ticketviews", [this](const auto& d) { TicketViews = ReadAnswer<std::vector<TicketViewDto>>(d); });
    // This answer is an object rather than an array: its values become the list, and each key
    // serves only as the name passed to the reader. The list is built aside so that one bad entry
    // does not leave Organizations half filled.
    pull("organizations", [this](const auto& d) {
        const auto map = ReadAnswer<Json>(d);
        if (!map.is_object()) {
            throw base::FormatError("the organisations are no object");
        }
        std::vector<OrganizationDto> organizations;
        for (auto it = map.begin(); it != map.end(); ++it) {
            OrganizationDto organization;
            signalling::ReadValue(it.value(), it.key(), organization);
            organizations.push_back(std::move(organization));
        }
        Organizations = std::move(organizations);
    });
    pull("accounts", [this](const auto& d) { Accounts = ReadAnswer<std::vector<AccountDto>>(d); });
    pull("templates", [this](const auto& d) { Templates = ReadAnswer<std::vector<TemplateDto>>(d); });
    pull("codelists", [this](const auto& d) { CodeLists = ReadAnswer<std::vector<CodeListDto>>(d); });
    // The folders are requested only after the related ids have come, because the filter needs
    // them. The two requests count as one part: either the first one's failure or the outcome of
    // the second calls Complete.
    std::string related = TavApiConnection() + "folders/related";
    AddParameter(related, "modelPath", modelPath);
    SendGetRequest(related, [this](const platform::IFileDownloader& d) {
        try {
            _relatedFolders = ReadAnswer<std::vector<std::int32_t>>(d);
        } catch (const std::exception& error) {
            Complete(std::string("The workflow data could not be loaded (folders/related): ") + error.what());
            return;
        }
        std::string folders = TavApiConnection() + "folders";
        AddParameter(folders, "tree", "false");
        AddParameter(folders, "ticketStructureOnly", "true");
        SendGetRequest(folders, [this](const platform::IFileDownloader& answer) {
            try {
                auto all = ReadAnswer<std::vector<SimpleFolderDto>>(answer);
                // A list holding just folder 1 switches the filter off and keeps every folder.
                // Otherwise ids 3 and 5 keep only those two, and an empty list keeps none.
                if (!(_relatedFolders.size() == 1 && _relatedFolders[0] == 1)) {
                    std::erase_if(all, [this](const SimpleFolderDto& folder) {
                        return std::ranges::find(_relatedFolders, folder.FolderId) == _relatedFolders.end();
                    });
                }
                Locations = std::move(all);
                Complete(std::nullopt);
            } catch (const std::exception& error) {
                Complete(std::string("The workflow data could not be loaded (folders): ") + error.what());
            }
        });
    });
}

// Filters by the related folders and the default view as last loaded; before PullData's answers
// are in, neither is sent. Folders 3 and 5 give
// "tickets?details=false&allowedFolder=3&allowedFolder=5".
void WorkflowDataAccess::GetTickets(std::function<void(std::vector<TicketDto>)> result) {
    std::string url = TavApiConnection() + "tickets";
    AddParameter(url, "details", "false");
    for (const auto folder : _relatedFolders) {
        AddParameter(url, "allowedFolder", std::to_string(folder));
    }
    const auto view = std::ranges::find_if(TicketViews, [](const TicketViewDto& v) { return v.IsDefault; });
    if (view != TicketViews.end() && !view->Expression.empty()) {
        // The expression is a ready query fragment that may hold several parameters, so it is
        // added without escaping.
        AddQuery(url, view->Expression);
    }
    SendGetRequest(url, [result = std::move(result)](const platform::IFileDownloader& d) {
        result(ReadAnswer<std::vector<TicketDto>>(d));
    });
}

// Without `failed`, an unreadable answer is only logged and the caller hears nothing. With it,
// either `failed` or `result` is called.
void WorkflowDataAccess::GetTicket(std::int32_t ticketId, std::function<void(TicketDto)> result,
                                   std::function<void(const std::string&)> failed) {
    if (!failed) {
        GetList<TicketDto>("tickets/" + std::to_string(ticketId), std::move(result));
        return;
    }
    SendGetRequest(
        TavApiConnection() + "tickets/" + std::to_string(ticketId),
        [result = std::move(result), failed = std::move(failed)](const platform::IFileDownloader& d) {
            // Only the reading stands inside the try: an exception thrown by `result` itself must
            // not be reported as a ticket that could not be read.
            std::optional<TicketDto> ticket;
            try {
                ticket = ReadAnswer<TicketDto>(d);
            } catch (const std::exception& error) {
                core::Logger().LogError("The ticket from " + d.Url() + " cannot be read: " + error.what());
                failed(error.what());
                return;
            }
            result(std::move(*ticket));
        });
}

void WorkflowDataAccess::GetFeed(std::int32_t ticketId,
                                 std::function<void(std::vector<RevisionDto>)> result) {
    GetList<std::vector<RevisionDto>>("tickets/" + std::to_string(ticketId) + "/feed", std::move(result));
}

// Id 0 sends the update to "tickets", any other id to its own address, such as "tickets/7".
// `finished` gets the raw download and has to look at its error itself.
void WorkflowDataAccess::PutTicket(const UpdateTicketDto& update, DownloadCallback finished) {
    std::string url = TavApiConnection() + "tickets";
    if (update.Ticket.TicketId != 0) {
        url += "/" + std::to_string(update.Ticket.TicketId);
    }
    auto options = std::make_shared<platform::HttpRequestOptions>();
    options->Method = platform::HttpMethod::Put;
    const std::string body = signalling::WriteValue(update).dump();
    options->Data = std::make_shared<platform::ByteArray>(body.begin(), body.end());
    options->ContentType = "application/json";
    Send(std::make_shared<platform::RequestPath>(url, options), std::move(finished));
}

// Posts an empty body and then reloads the views, so that the default flags held here are the
// server's. `done` may be empty; it runs after the new list is in place, and not when the reload
// fails.
void WorkflowDataAccess::SetDefault(const TicketViewDto& view, std::function<void()> done) {
    auto options = std::make_shared<platform::HttpRequestOptions>();
    options->Method = platform::HttpMethod::Post;
    options->ContentType = "application/json";
    options->Data = std::make_shared<platform::ByteArray>();
    const std::string url =
        TavApiConnection() + "ticketviews/setdefault/" + std::to_string(view.TicketViewId);
    Send(std::make_shared<platform::RequestPath>(url, options), [this, done = std::move(done)](const auto&) {
        GetList<std::vector<TicketViewDto>>("ticketviews", [this, done](std::vector<TicketViewDto> views) {
            TicketViews = std::move(views);
            if (done) {
                done();
            }
        });
    });
}

// Prepares a form with one named file whose bytes are still empty; UploadDocument puts the content
// in before sending.
std::shared_ptr<platform::RequestPath> WorkflowDataAccess::GetUploadPath(std::int32_t folderId,
                                                                         const std::string& fileName) {
    auto options = std::make_shared<platform::HttpRequestOptions>();
    options->Method = platform::HttpMethod::Post;
    options->FormData = std::make_shared<platform::MultipartFormDataContent>();
    options->FormData->Files.emplace_back(fileName, platform::ByteArray{});
    options->FormData->Fields.emplace_back("description", "todo");
    return std::make_shared<platform::RequestPath>(
        TavApiConnection() + "documents/" + std::to_string(folderId), options);
}

// Ties the ticket to the request but no tree object, so UploadSource gives null for this path.
std::shared_ptr<platform::RequestPath> WorkflowDataAccess::GetUploadPath(
    std::shared_ptr<IWorkflowUploadTarget> ticket, const std::string& fileName) {
    auto path = GetUploadPath(ticket->UploadFolderId(), fileName);
    path->WorkflowTarget = std::make_shared<UploadTarget>(ticket, std::weak_ptr<trees::IBaseQZRObject>());
    return path;
}

// Gives null for a path that is no upload, for an upload without a source, and when the source
// object no longer exists.
trees::ObjectPtr WorkflowDataAccess::UploadSource(const platform::RequestPath& path) {
    const auto* target = dynamic_cast<const UploadTarget*>(path.WorkflowTarget.get());
    return target != nullptr ? target->ReferenceObject.lock() : nullptr;
}

void WorkflowDataAccess::UploadDocument(std::shared_ptr<IWorkflowUploadTarget> ticket,
                                        const std::string& fileName, std::vector<std::uint8_t> content,
                                        trees::ObjectPtr source) {
    core::Logger().Log("Uploading: " + fileName);
    // Takes the overload without a ticket and sets the target itself, because the tree object has
    // to be named too: UploadSource later finds it from the path.
    auto path = GetUploadPath(ticket->UploadFolderId(), fileName);
    path->WorkflowTarget = std::make_shared<UploadTarget>(ticket, source);
    for (auto& file : path->HttpRequestOptions->FormData->Files) {
        file.second = content;
    }
    // Every end of the request reaches the ticket: a failed upload reports no results, so nobody waits for
    // ever.
    Send(path, [path, fileName](const platform::IFileDownloader& d) {
        std::vector<UploadResultDto> results;
        try {
            results = ReadAnswer<std::vector<UploadResultDto>>(d);
        } catch (const std::exception& error) {
            core::Logger().LogError("The upload of " + fileName + " to " + d.Url() +
                                    " failed: " + error.what());
        }
        // The callback holds its own copy of the path, which keeps the target alive until the
        // answer comes. The ticket behind it may be gone by then.
        const auto* target = dynamic_cast<const UploadTarget*>(path->WorkflowTarget.get());
        if (auto owner = target ? target->Ticket.lock() : nullptr) {
            owner->OnUploadFinished(*path, results);
        }
    });
}

void WorkflowDataAccess::LoadFileContainer(std::int32_t folderId, DownloadCallback result) {
    SendGetRequest(TavApiConnection() + "folders/" + std::to_string(folderId) + "/qzrf", std::move(result));
}

// Needs two requests: the first fetches the link record, the second the file it points to. If the
// first one fails, `result` is not called.
void WorkflowDataAccess::GetDocument(
    std::int32_t documentVersionId,
    std::function<void(const platform::IFileDownloader&, const DocumentLinkDto&)> result) {
    SendGetRequest(TavApiConnection() + "documents/link/" + std::to_string(documentVersionId),
                   [this, result = std::move(result)](const platform::IFileDownloader& d) {
                       if (const auto error = d.ErrorMessage(); error && !error->empty()) {
                           return;
                       }
                       const auto link = ReadAnswer<DocumentLinkDto>(d);
                       // The link is copied into the callback because it has to outlast this one
                       // and reach `result` together with the file.
                       GetDocument(link, 0, [result, link](const platform::IFileDownloader& file) {
                           result(file, link);
                       });
                   });
}

void WorkflowDataAccess::GetDocument(const LinkDto& link, int returnType, DownloadCallback result) {
    std::string url = TavConnection() + "/" + link.DownloadUrl;
    AddParameter(url, "returnType", std::to_string(returnType));
    SendGetRequest(url, std::move(result));
}

void WorkflowDataAccess::DownloadDocument(const std::string& url, DownloadCallback finished) {
    Send(GetDocumentPath(url), std::move(finished));
}

std::shared_ptr<platform::RequestPath> WorkflowDataAccess::GetDocumentPath(const std::string& url) {
    return std::make_shared<platform::RequestPath>(TavConnection() + "/" + url);
}

std::vector<DropdownItem> WorkflowDataAccess::GetTemplates() const {
    std::vector<DropdownItem> items;
    for (const auto& t : Templates) {
        items.push_back({t.TemplateId, t.Name});
    }
    return items;
}

std::vector<DropdownItem> WorkflowDataAccess::GetLocations() const {
    std::vector<DropdownItem> items;
    for (const auto& folder : Locations) {
        items.push_back({folder.FolderId, folder.Name});
    }
    return items;
}

// An unknown list throws, while a known list without entries gives no items. An entry without an
// id is listed under id 0.
std::vector<DropdownItem> WorkflowDataAccess::GetCodeList(std::int32_t codeListId) const {
    const auto list =
        std::ranges::find_if(CodeLists, [&](const CodeListDto& c) { return c.CodeListId == codeListId; });
    if (list == CodeLists.end()) {
        throw base::ArgumentError("The code list " + std::to_string(codeListId) + " is not known");
    }
    std::vector<DropdownItem> items;
    for (const auto& entry : list->CodeListEntries.value_or(std::vector<CodeListEntryDto>{})) {
        items.push_back({entry.CodeListEntryId.value_or(0), entry.Value});
    }
    return items;
}

// Unlike GetCodeList it does not throw: an unknown list or entry gives an empty text. An entry
// without an id matches no number, not even 0.
std::string WorkflowDataAccess::GetCodeListValue(std::int32_t codeListId, std::int32_t entryId) const {
    for (const auto& list : CodeLists) {
        if (list.CodeListId != codeListId || !list.CodeListEntries) {
            continue;
        }
        for (const auto& entry : *list.CodeListEntries) {
            if (entry.CodeListEntryId == entryId) {
                return entry.Value;
            }
        }
    }
    return {};
}

// Each item carries the whole account besides its label, so that UpdateStakeholders can turn a
// selection back into records without a lookup.
std::vector<AccountDropdownItem> WorkflowDataAccess::GetAccountNames(
    const std::vector<AccountDto>& accounts) {
    std::vector<AccountDropdownItem> items;
    for (const auto& account : accounts) {
        AccountDropdownItem item;
        item.Id = account.AccountId;
        item.Label = account.DisplayName;
        item.Account = account;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<OrganizationDropdownItem> WorkflowDataAccess::GetOrganizationNames(
    const std::vector<OrganizationDto>& organizations) {
    std::vector<OrganizationDropdownItem> items;
    for (const auto& organization : organizations) {
        OrganizationDropdownItem item;
        item.Id = organization.OrganizationId;
        item.Label = organization.DisplayName;
        item.Organization = organization;
        items.push_back(std::move(item));
    }
    return items;
}

StakeholderItems WorkflowDataAccess::ToDropdownItems(const std::vector<AccountDto>& accounts,
                                                     const std::vector<OrganizationDto>& organizations) {
    // Filled by position: organisations first, then accounts, in the member order of
    // StakeholderItems.
    return {GetOrganizationNames(organizations), GetAccountNames(accounts)};
}

StakeholderItems WorkflowDataAccess::GetStakeholders() const {
    return ToDropdownItems(Accounts, Organizations);
}

// Replaces both lists of the ticket rather than adding to them, so an empty selection removes all
// stakeholders.
void WorkflowDataAccess::UpdateStakeholders(TicketDto& ticket, const StakeholderItems& selected) {
    std::vector<AccountDto> accounts;
    for (const auto& item : selected.Accounts) {
        accounts.push_back(item.Account);
    }
    std::vector<OrganizationDto> organizations;
    for (const auto& item : selected.Organizations) {
        organizations.push_back(item.Organization);
    }
    ticket.AccountStakeholders = std::move(accounts);
    ticket.OrganizationStakeholders = std::move(organizations);
}

// The placeholder text also comes back while the accounts are not loaded yet.
std::string WorkflowDataAccess::ResolveAccount(std::int32_t accountId) const {
    const auto found =
        std::ranges::find_if(Accounts, [&](const AccountDto& a) { return a.AccountId == accountId; });
    return found == Accounts.end() ? std::string("Unknown account") : found->DisplayName.str();
}

// The pointer leads into Templates and is valid only until that list is next replaced, as PullData
// does; use it at once and do not store it. Null stands for no id as well as for an unknown one.
const TemplateDto* WorkflowDataAccess::FindTemplate(std::optional<std::int32_t> templateId) const {
    if (!templateId) {
        return nullptr;
    }
    const auto found =
        std::ranges::find_if(Templates, [&](const TemplateDto& t) { return t.TemplateId == *templateId; });
    return found == Templates.end() ? nullptr : &*found;
}

// Runs across several waits, so the texts are taken by value and the outcome goes into the shared
// `result`; `manager` is a reference and must outlive the routine. Every way out sets Done last,
// when the other fields are final.
core::Routine WorkflowLogin(std::string authority, std::string connection, WorkflowLoginSettings settings,
                            platform::RequestHandlerFactory requests,
                            platform::AuthenticationManager& manager,
                            std::shared_ptr<WorkflowLoginResult> result) {
    // Both addresses are checked before anything is configured or sent; the first refusal ends the
    // sign-in.
    for (const auto& address : {connection, authority}) {
        if (auto refusal = WorkflowDataAccess::RefuseAddress(address)) {
            result->ErrorMessage = *refusal;
            result->Refused = true;
            result->Done = true;
            co_return;
        }
    }
    platform::AuthenticationConfigurationModel config;
    platform::OpenIdConnectModel oidc;
    oidc.Authority = authority;
    oidc.ClientId = settings.ClientId;
    oidc.Scope = settings.Scope;
    oidc.RedirectUri = settings.RedirectUri.value_or(authority + "/loginRedirect.html");
    oidc.PostLogoutRedirectUri = settings.PostLogoutRedirectUri;
    config.Oidc = oidc;
    // The configuration is registered under this exact text, and LoginDomain below is given the
    // same one, final slash included.
    const std::string domain = connection + "/";
    manager.SetConfig(domain, config);

    const std::string probe = connection + "/api/identity";
    auto login = std::make_shared<platform::FileDownloader>(requests, nullptr, nullptr, &manager);
    // The callback has nothing to do, because the routine itself waits for the end and then reads
    // code and message.
    login->LoginDomain(domain, probe, [](const std::string&, bool) {});
    co_yield core::WaitUntil{[l = login.get()] { return l->IsDone(); }};
    result->ResponseCode = login->ResponseCode();
    result->ErrorMessage = login->ErrorMessage().value_or("");
    if (login->ResponseCode() != 200) {
        result->Done = true;
        co_return;
    }
    // Signing in is not taken as proof: a new downloader requests the probe address in the
    // ordinary way, with the same manager, and only its 200 makes the connection valid. Its code
    // and message replace those of the sign-in.
    auto check = std::make_shared<platform::FileDownloader>(requests, nullptr, nullptr, &manager);
    auto path = std::make_shared<platform::RequestPath>(probe);
    // A failure of this check is reported through `result`, so the request is marked not to show
    // one of its own.
    path->IsOptionalFile = true;
    path->ShowErrorInStatus = false;
    check->Init(path);
    co_yield core::WaitUntil{[c = check.get()] { return c->IsDone(); }};
    result->ResponseCode = check->ResponseCode();
    result->ErrorMessage = check->ErrorMessage().value_or("");
    result->ConnectionValid = check->ResponseCode() == 200;
    result->Done = true;
}

// Code 0 means that no answer came. A refused address never got as far as a response code either,
// so Refused keeps its own reason from being replaced by the text about the server.
std::string WorkflowLoginErrorText(const WorkflowLoginResult& result, const std::string& connection) {
    if (result.ResponseCode == 0 && !result.Refused) {
        return "Server might not be available [" + connection + "]";
    }
    return result.ErrorMessage;
}

}  // namespace qzr::remote::workflow
