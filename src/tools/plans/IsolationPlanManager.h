#pragma once

// The client of the isolation-plan server. A plan is opened by locking it on the server and fetching its
// saved-file container into the user object tree, or created locally; a changed plan is uploaded again,
// and every plan opened is unlocked before the program quits. Requests go to the base address the
// external command API gives (https, or plain http to this machine only) and carry its "Token" and
// "X-Api-Key" headers, to that origin only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/jobs/Routine.h"
#include "platform/access/HttpRequestOptions.h"
#include "platform/access/RequestHandlerFactory.h"
#include "trees/IsolationPlanObject.h"
#include "trees/IsolationPlans.h"

namespace qzr::platform {
class IMessageBoxService;
class RequestHandlerBase;
}  // namespace qzr::platform
namespace qzr::trees {
class SaveLoadManager;
class TreeManager;
}  // namespace qzr::trees

namespace qzr::tools {

class IsolationPlanManager final : public trees::IIsolationPlanManager {
public:
    // The PUT that uploads a plan waits this long for its connection.
    static constexpr int UploadConnectionTimeoutSeconds = 100;

    // What the client works with, each none while it is not there: the message boxes of its errors, the
    // project files that read and write a plan's container, and the user object tree plans are put in.
    struct Services {
        std::function<platform::IMessageBoxService*()> MessageBoxes;
        std::function<trees::SaveLoadManager*()> Files;
        std::function<trees::TreeManager*()> Tree;
        // Carry out the requests to the server and report their failures.
        platform::RequestHandlerFactory Requests{nullptr};
    };

    explicit IsolationPlanManager(Services services) : _services(std::move(services)) {}
    IsolationPlanManager(const IsolationPlanManager&) = delete;
    IsolationPlanManager& operator=(const IsolationPlanManager&) = delete;

    // Where the server is and the headers every request to it carries. An address that is neither https
    // nor plain http to this machine is refused (logged): the token would travel in clear text.
    bool SetApiCredentials(const std::string& baseAddress, const std::string& token,
                           const std::string& apiKey);
    const std::optional<std::string>& BaseUrl() const { return _baseUrl; }

    // A new plan of that name under the server's identifier `id`, put into the tree; nothing is sent.
    std::shared_ptr<trees::ZidIraduIsolationPlanObject> CreatePlan(const std::string& id,
                                                                   const std::string& name);
    // Locks the plan on the server, fetches its container and puts it into the tree, one step a frame;
    // `done` hears whether the plan arrived.
    core::Routine OpenPlan(std::string id, std::function<void(bool)> done = {});
    // Loads the container at the root of the tree and registers the plan under `id` (replacing an earlier
    // entry of that id, ignoring case); a container that makes no plan is logged and not registered.
    std::shared_ptr<trees::ZidIraduIsolationPlanObject> HandleIsolationPlanContainer(
        const std::string& id, const shared::SerializationContainer& container);
    // The plan registered under `id` (ignoring case), or null.
    std::shared_ptr<trees::ZidIraduIsolationPlanObject> Plan(const std::string& id) const;

    void StartSaveOnServer(const std::shared_ptr<trees::ZidIraduIsolationPlanObject>& plan,
                           std::function<void()> done, std::function<void()> error) override;
    // Writes the plan with all its children into one container and PUTs it as the multipart file "Qzrf"
    // to "<base>/api/QZR/Container/<id>". On success the status bar says so and the plan's subtree is
    // marked saved; a failure (also a plan that gives no container: nothing is sent then) is an error on
    // the status bar, `error` is called and the plan keeps its changes. `done` is called in every case.
    core::Routine SaveOnServer(std::shared_ptr<trees::ZidIraduIsolationPlanObject> plan,
                               std::function<void()> done, std::function<void()> error);
    // Pending changes anywhere in the object's subtree.
    static bool IsChanged(const trees::IBaseQZRObject& object);
    core::Routine SaveAllOutstanding(std::function<void(const trees::UploadReport&)> finished) override;
    // Unlocks every registered plan, one step a frame, showing how many replies came; ends when all did.
    core::Routine OnBeforeApplicationQuit();

    // Server identifiers are letters, digits, ".", "_" and "-": they become a segment of the address.
    static bool IsValidPlanId(std::string_view id);

private:
    struct Reply {
        bool Ok = false;
        std::int64_t ResponseCode = 0;
        std::string Error;
        std::vector<std::uint8_t> Body;
    };
    // Sends one request and waits for its end, one step a frame; `reply` holds the outcome.
    core::Routine Request(platform::HttpMethod method, std::string path,
                          std::optional<std::vector<std::uint8_t>> upload, std::shared_ptr<Reply> reply);
    core::Routine GetRequest(std::string path, std::shared_ptr<Reply> reply);
    void ShowError(const std::string& message) const;

    struct IdLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::map<std::string, std::shared_ptr<trees::ZidIraduIsolationPlanObject>, IdLess> _plans;
    Services _services;
    std::optional<std::string> _baseUrl;
    std::string _token;
    std::string _apiKey;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qzr::tools
