/*
 * Runs the traffic with the plan server as step routines that yield once a frame until a reply is
 * in. Request sends and waits, GetRequest adds message boxes for failed GETs, and opening, saving
 * and quitting are built on these two. Plans, created or fetched, enter the tree and the _plans
 * map through HandleIsolationPlanContainer, and the map decides what is saved and unlocked later.
 * SetApiCredentials has to succeed before any request can go out. Routines can outlive the
 * manager, so they hold a weak pointer to _alive and test it after a yield before touching
 * members.
 */
#include "tools/plans/IsolationPlanManager.h"

#include <algorithm>

#include "base/Ascii.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/RequestHandlerFactory.h"
#include "platform/access/RequestPath.h"
#include "platform/auth/UrlScope.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::tools {

using trees::ZidIraduIsolationPlanObject;

namespace {

std::string Term(const char* name) {
    return shell::Localize(std::string("App/IsolationPlans/") + name);
}

}  // namespace

// Comparing lower-cased copies makes "PLAN-42" and "plan-42" the same key of _plans.
bool IsolationPlanManager::IdLess::operator()(const std::string& a, const std::string& b) const {
    return base::Ascii::Lower(a) < base::Ascii::Lower(b);
}

// The identifier is pasted into the request path, so "/", "?" and "%" must not get through. Empty
// needs its own test because all_of is true for an empty range, and "." and ".." need theirs
// because they pass the character test but mean a directory in a path.
bool IsolationPlanManager::IsValidPlanId(std::string_view id) {
    return !id.empty() &&
           std::all_of(id.begin(), id.end(),
                       [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
                       }) &&
           id != "." && id != "..";
}

bool IsolationPlanManager::SetApiCredentials(const std::string& baseAddress, const std::string& token,
                                             const std::string& apiKey) {
    // Tested before anything is assigned: a refused address leaves the earlier server, token and
    // key in force.
    if (!platform::UrlScope::MayCarryBasicCredentials(baseAddress)) {
        core::Logger().LogError("The isolation-plan server " + baseAddress +
                                " is refused: its token would travel in clear text (use https)");
        return false;
    }
    _baseUrl = baseAddress;
    _token = token;
    _apiKey = apiKey;
    return true;
}

void IsolationPlanManager::ShowError(const std::string& message) const {
    // With no message box service the text is dropped.
    if (platform::IMessageBoxService* boxes = _services.MessageBoxes ? _services.MessageBoxes() : nullptr) {
        boxes->ShowError("[" + _baseUrl.value_or(std::string()) + "]: " + message);
    }
}

// The path must begin with "/", as it is appended directly to the base address. The parameters are
// taken by value because the routine runs on after the caller's arguments are gone.
core::Routine IsolationPlanManager::Request(platform::HttpMethod method, std::string path,
                                            std::optional<std::vector<std::uint8_t>> upload,
                                            std::shared_ptr<Reply> reply) {
    if (!_baseUrl) {
        reply->Error = "No isolation-plan server is set";
        core::Logger().LogError(reply->Error + "; " + path + " is not requested");
        co_return;
    }
    auto options = std::make_shared<platform::HttpRequestOptions>();
    options->Method = method;
    if (upload) {
        options->FormData = std::make_shared<platform::MultipartFormDataContent>();
        options->FormData->Files.emplace_back("Qzrf", std::move(*upload));
        options->ConnectionTimeout = UploadConnectionTimeoutSeconds;
    }
    (*options->AdditionalHeaders)["Token"] = _token;
    (*options->AdditionalHeaders)["X-Api-Key"] = _apiKey;
    options->OriginHeaders = {"Token", "X-Api-Key"};
    auto request = std::make_shared<platform::RequestPath>(*_baseUrl + path, options);
    // A failed PUT is reported by SaveOnServer on the status bar; showing it here as well would
    // report it twice.
    request->ShowErrorInStatus = method != platform::HttpMethod::Put;
    std::shared_ptr<platform::RequestHandlerBase> handler = _services.Requests.Create(request, {});
    // The manager holds the only shared pointer to this flag, so the weak copy expires when the
    // manager is destroyed.
    const std::weak_ptr<bool> alive = _alive;
    while (handler && !handler->IsDone()) {
        co_yield nullptr;
        if (alive.expired()) {
            co_return;
        }
    }
    if (!handler) {
        reply->Error = "The request could not be started";
        co_return;
    }
    reply->ResponseCode = handler->ResponseCode();
    // The handler's own error text takes precedence over the status code. Without one, 404 becomes
    // "Code 404", and any code below 400 counts as success.
    if (handler->ErrorMessage() && !platform::IsNullOrWhiteSpace(handler->ErrorMessage())) {
        reply->Error = *handler->ErrorMessage();
    } else if (reply->ResponseCode >= 400) {
        reply->Error = "Code " + std::to_string(reply->ResponseCode);
    } else {
        reply->Ok = true;
        if (const shared::ChunkedData& data = handler->Buffer()) {
            reply->Body = data->ToArray();
        }
    }
}

// Takes the path without its leading slash and adds it. The outcome stays in `reply` for the
// caller; a message box appears only for no connection and for 401.
core::Routine IsolationPlanManager::GetRequest(std::string path, std::shared_ptr<Reply> reply) {
    const std::weak_ptr<bool> alive = _alive;
    // Built before the yield: g++ 12 destroys temporaries of a co_yield operand twice.
    core::Routine request = Request(platform::HttpMethod::Get, "/" + path, std::nullopt, reply);
    co_yield std::move(request);
    if (alive.expired()) {
        co_return;
    }
    // Code 0 without success means that no HTTP answer came. The _baseUrl test leaves out the case
    // where no server is set, which Request has already logged.
    if (_baseUrl && reply->ResponseCode == 0 && !reply->Ok) {
        ShowError(Term("TXT_NoConnection"));
    } else if (reply->ResponseCode == 401) {
        ShowError(Term("TXT_Unauthorized"));
    }
}

// Packs an empty plan into a container and loads it back, so a new plan is registered by the same
// path as a fetched one. The result is null when that loading fails.
std::shared_ptr<ZidIraduIsolationPlanObject> IsolationPlanManager::CreatePlan(const std::string& id,
                                                                              const std::string& name) {
    const trees::IsolationPlan plan(name);
    const auto container = plan.ToPersistence().ToContainer();
    return HandleIsolationPlanContainer(id, *container);
}

core::Routine IsolationPlanManager::OpenPlan(std::string id, std::function<void(bool)> done) {
    const auto finish = [&](bool ok) {
        if (done) {
            done(ok);
        }
    };
    if (!IsValidPlanId(id)) {
        core::Logger().LogError("Not an isolation plan identifier: " + id);
        finish(false);
        co_return;
    }
    const std::weak_ptr<bool> alive = _alive;
    auto lock = std::make_shared<Reply>();
    core::Routine lockRequest = GetRequest("api/QZR/Lock/" + id, lock);
    co_yield std::move(lockRequest);
    // A refused lock ends here, before the container is asked for.
    if (alive.expired() || !lock->Ok) {
        finish(false);
        co_return;
    }
    auto fetch = std::make_shared<Reply>();
    core::Routine fetchRequest = GetRequest("api/QZR/Container/" + id, fetch);
    co_yield std::move(fetchRequest);
    if (alive.expired()) {
        finish(false);
        co_return;
    }
    std::shared_ptr<ZidIraduIsolationPlanObject> plan;
    if (fetch->Ok) {
        // Parsing throws on bad data. Catching it here lets the routine go on to unlock the plan
        // and call `done`.
        try {
            const auto container = shared::SerializationContainer::Parse(fetch->Body);
            plan = HandleIsolationPlanContainer(id, container);
        } catch (const std::exception& e) {
            core::Logger().LogError("Could not parse container: " + id + " (" + e.what() + ")");
        }
    }
    if (!plan) {
        // Locked but not in the tree: nothing would unlock it at quit.
        auto unlock = std::make_shared<Reply>();
        core::Routine unlockRequest = GetRequest("api/QZR/Unlock/" + id, unlock);
        co_yield std::move(unlockRequest);
    }
    // Reports the plan's arrival only; the outcome of the unlock doesn't change it.
    finish(plan != nullptr);
}

std::shared_ptr<ZidIraduIsolationPlanObject> IsolationPlanManager::HandleIsolationPlanContainer(
    const std::string& id, const shared::SerializationContainer& container) {
    trees::SaveLoadManager* files = _services.Files ? _services.Files() : nullptr;
    trees::TreeManager* tree = _services.Tree ? _services.Tree() : nullptr;
    if (files == nullptr || tree == nullptr) {
        core::Logger().LogError("Could not parse container: " + id + " (no object tree)");
        return nullptr;
    }
    const trees::ObjectPtr loaded = files->Load(container, tree->DocumentRoot(), false);
    auto plan = std::dynamic_pointer_cast<ZidIraduIsolationPlanObject>(loaded);
    // Loading may hand back an object directly below the plan, so the parent is tried before
    // giving up.
    if (!plan && loaded) {
        plan = std::dynamic_pointer_cast<ZidIraduIsolationPlanObject>(loaded->Parent());
    }
    if (!plan) {
        core::Logger().LogError("Could not parse container: " + id);
        return nullptr;
    }
    // If the id is already known in another case, the map keeps the old key's spelling and only
    // the plan is replaced. The plan itself carries the new spelling.
    _plans[id] = plan;
    plan->ZidIraduId = id;
    return plan;
}

std::shared_ptr<ZidIraduIsolationPlanObject> IsolationPlanManager::Plan(const std::string& id) const {
    const auto it = _plans.find(id);
    return it == _plans.end() ? nullptr : it->second;
}

void IsolationPlanManager::StartSaveOnServer(const std::shared_ptr<ZidIraduIsolationPlanObject>& plan,
                                             std::function<void()> done, std::function<void()> error) {
    core::ExecutionController::StartStepRoutine(SaveOnServer(plan, std::move(done), std::move(error)));
}

core::Routine IsolationPlanManager::SaveOnServer(std::shared_ptr<ZidIraduIsolationPlanObject> plan,
                                                 std::function<void()> done, std::function<void()> error) {
    const std::string name = plan ? plan->Name() : std::string();
    // `error` runs before `done`, so SaveAllOutstanding has HasError set by the time it counts the
    // upload as finished.
    const auto fail = [&](const std::string& why) {
        shell::Statusbar::Register(Term("TXT_SaveError") + name + Term("TXT_SaveFailed") + why, std::nullopt,
                                   5.0, true, true);
        if (error) {
            error();
        }
        if (done) {
            done();
        }
    };
    trees::SaveLoadManager* files = _services.Files ? _services.Files() : nullptr;
    if (!plan || files == nullptr || !IsValidPlanId(plan->ZidIraduId)) {
        fail(plan && !IsValidPlanId(plan->ZidIraduId)
                 ? "Not an isolation plan identifier: " + plan->ZidIraduId
                 : std::string("No object tree"));
        co_return;
    }
    std::vector<std::uint8_t> bytes;
    std::vector<trees::ObjectPtr> written;
    // Serialising happens before the first yield, so the upload holds the plan as it was when
    // saving began. A null container leaves `bytes` empty and is caught below.
    try {
        if (auto container = files->SaveDependenciesRecursive(plan, nullptr, true, &written)) {
            container->Serialize(bytes);
        }
    } catch (const std::exception& e) {
        fail(e.what());
        co_return;
    }
    if (bytes.empty()) {
        // An empty upload would replace the plan on the server with nothing.
        fail("The plan gave no container");
        co_return;
    }
    const std::weak_ptr<bool> alive = _alive;
    auto reply = std::make_shared<Reply>();
    core::Routine upload =
        Request(platform::HttpMethod::Put, "/api/QZR/Container/" + plan->ZidIraduId, std::move(bytes), reply);
    co_yield std::move(upload);
    if (alive.expired()) {
        co_return;
    }
    if (!reply->Ok) {
        fail(reply->Error);
        co_return;
    }
    shell::Statusbar::Register(Term("TXT_Saved") + name, std::nullopt, 5.0, false, true);
    // Only reached after a successful reply. After a failure IsChanged stays true, and the next
    // SaveAllOutstanding tries the plan again.
    plan->MarkSaved();
    if (done) {
        done();
    }
}

// Searches depth first and stops at the first change; null children are skipped. An object counts
// as changed by its own pending flag or, if it is editable, by HasChanges.
bool IsolationPlanManager::IsChanged(const trees::IBaseQZRObject& object) {
    if (object.PendingChanges()) {
        return true;
    }
    if (const auto* editable = dynamic_cast<const trees::IEditable*>(&object);
        editable != nullptr && editable->HasChanges()) {
        return true;
    }
    return std::any_of(object.Children().begin(), object.Children().end(),
                       [](const trees::ObjectPtr& child) { return child && IsChanged(*child); });
}

core::Routine IsolationPlanManager::SaveAllOutstanding(
    std::function<void(const trees::UploadReport&)> finished) {
    // Shared with the callbacks of the uploads, which may still run after this routine has ended.
    auto report = std::make_shared<trees::UploadReport>();
    for (const auto& [id, plan] : _plans) {
        if (plan && IsChanged(*plan)) {
            // Counted before the upload starts, so Done can't overtake Started. With two changed
            // plans out of three, Started is 2 and the loop below waits for Done to reach 2.
            ++report->Started;
            StartSaveOnServer(
                plan, [report] { ++report->Done; }, [report] { report->HasError = true; });
        }
    }
    const std::weak_ptr<bool> alive = _alive;
    while (report->Done < report->Started) {
        co_yield nullptr;
        if (alive.expired()) {
            co_return;
        }
    }
    // With nothing to upload the wait is skipped and the report arrives with Started at 0.
    if (finished) {
        finished(*report);
    }
}

core::Routine IsolationPlanManager::OnBeforeApplicationQuit() {
    const int total = static_cast<int>(_plans.size());
    auto received = std::make_shared<int>(0);
    for (const auto& [id, plan] : _plans) {
        // The plan's own identifier is preferred to the map key, which may keep an older spelling.
        const std::string planId = plan ? plan->ZidIraduId : id;
        auto reply = std::make_shared<Reply>();
        // The lambda captures nothing and takes everything as parameters, which are copied into
        // the coroutine's frame. Captures would live in the temporary closure, gone at the end of
        // this statement while the routine still runs.
        core::ExecutionController::StartStepRoutine([](IsolationPlanManager* self, std::string planId,
                                                       std::shared_ptr<Reply> reply,
                                                       std::shared_ptr<int> received) -> core::Routine {
            core::Routine unlock = self->GetRequest("api/QZR/Unlock/" + planId, reply);
            co_yield std::move(unlock);
            // Counts every reply, successful or not, so a refused unlock can't hold up quitting.
            ++*received;
            if (reply->Ok) {
                core::Logger().Log(planId + ": unlocked");
            }
        }(this, planId, reply, received));
    }
    const std::weak_ptr<bool> alive = _alive;
    std::shared_ptr<shell::StatusMessage> shown;
    while (*received < total) {
        co_yield nullptr;
        if (alive.expired()) {
            co_return;
        }
        // The previous count is removed first, so that one progress message shows at a time.
        if (shown) {
            shown->Dispose();
        }
        shown = shell::Statusbar::Register(core::Format(Term("TXT_Unlocking"), *received, total),
                                           std::nullopt, false, true);
    }
    if (shown) {
        shown->Dispose();
    }
}

}  // namespace qzr::tools
