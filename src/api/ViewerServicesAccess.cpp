// How ViewerServices manages the model's access for the model commands: the login that waits for its
// redirect, the domains' authentication configurations, and the offline cache through the program's
// model selection.

#include <stdexcept>

#include "api/ViewerServices.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/RequestPath.h"
#include "platform/auth/AuthenticationConfigurationModel.h"
#include "platform/auth/AuthenticationManager.h"

namespace qzr::api {

namespace {

platform::AuthenticationManager& Authentication() {
    auto* manager = platform::AuthenticationManager::Instance();
    if (manager == nullptr) {
        throw std::runtime_error("Authentication cannot be configured now");
    }
    return *manager;
}

}  // namespace

bool ViewerServices::FinishLogin(const std::string& query) {
    return platform::AuthenticationManager::FinishAuth(query);
}

core::Routine ViewerServices::SetAuthConfig(std::string domain, std::string address) {
    auto* factory = Current(_model.Downloaders);
    if (factory == nullptr) {
        throw std::runtime_error("Files cannot be downloaded before a model is loaded");
    }
    const std::shared_ptr<platform::IFileDownloader> downloader = factory->Create();
    downloader->Init(std::make_shared<platform::RequestPath>(address));
    co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    std::optional<std::string> error = downloader->ErrorMessage();
    if ((!error || error->empty()) && downloader->ResponseCode() > 399) {
        error = "the server answered " + std::to_string(downloader->ResponseCode());
    }
    if (error && !error->empty()) {
        const std::string message = "Loading auth config failed - [" + address + "]: " + *error;
        core::Logger().LogError(message);
        // The client learns of it too: nothing was configured.
        throw std::runtime_error(message);
    }
    platform::AuthenticationConfigurationModel configuration =
        platform::AuthenticationConfigurationModel::Parse(downloader->Text());
    platform::AuthenticationManager& manager = Authentication();
    manager.ResetDomain(domain);
    manager.SetConfig(domain, std::move(configuration));
}

std::vector<std::string> ViewerServices::ClearAuthConfig(const std::string& domain) {
    return Authentication().ClearDomainConfiguration(domain);
}

core::Routine ViewerServices::CacheModel(std::string model, bool forceOverride) {
    std::optional<core::Routine> caching;
    if (_cacheModel) {
        caching = _cacheModel(model, forceOverride);
    }
    if (!caching) {
        core::Logger().LogWarning("Caching model not possible in this state");
        if (auto* boxes = Current(_model.MessageBoxes)) {
            boxes->ShowMessage("Caching model not possible in this state", "Error", {});
        }
        co_return;
    }
    co_yield std::move(*caching);
}

void ViewerServices::SetSiteCameraView(const SiteCameraView& view) {
    if (!_siteCameraView) {
        IViewerCommands::SetSiteCameraView(view);
    }
    _siteCameraView(view);
}

core::Routine ViewerServices::OverlaySiteCameraImage(SiteCameraOverlay overlay) {
    if (!_siteCameraOverlay.Overlay) {
        return IViewerCommands::OverlaySiteCameraImage(std::move(overlay));
    }
    return _siteCameraOverlay.Overlay(std::move(overlay));
}

void ViewerServices::ReleaseSiteCameraImage() {
    if (!_siteCameraOverlay.Release) {
        IViewerCommands::ReleaseSiteCameraImage();
    }
    _siteCameraOverlay.Release();
}

void ViewerServices::SetSiteCameraImageOpacity(double opacity) {
    if (!_siteCameraOverlay.SetOpacity) {
        IViewerCommands::SetSiteCameraImageOpacity(opacity);
    }
    _siteCameraOverlay.SetOpacity(opacity);
}

std::optional<IViewerCommands::WorkflowConnection> ViewerServices::ConnectedWorkflow() const {
    return _workflow.Connected ? _workflow.Connected() : std::nullopt;
}

core::Routine ViewerServices::LoginToWorkflow(std::string authority, std::string connection) {
    if (!_workflow.Login) {
        return IViewerCommands::LoginToWorkflow(std::move(authority), std::move(connection));
    }
    return _workflow.Login(std::move(authority), std::move(connection));
}

core::Routine ViewerServices::OpenWorkflowTicket(std::int32_t ticketId,
                                                 std::optional<std::int32_t> folderId) {
    if (!_workflow.OpenTicket) {
        return IViewerCommands::OpenWorkflowTicket(ticketId, folderId);
    }
    return _workflow.OpenTicket(ticketId, folderId);
}

void ViewerServices::ShowErrorBox(const std::string& text, const std::string& title) {
    if (auto* boxes = Current(_model.MessageBoxes)) {
        boxes->ShowMessage(text, title, {});
    }
}

void ViewerServices::SetIsolationPlanAuth(const std::string& baseAddress, const std::string& token,
                                          const std::string& apiKey) {
    if (!_plansAndComments.SetIsolationPlanAuth) {
        IViewerCommands::SetIsolationPlanAuth(baseAddress, token, apiKey);
    }
    _plansAndComments.SetIsolationPlanAuth(baseAddress, token, apiKey);
}

void ViewerServices::CreateIsolationPlan(const std::string& id, const std::string& name) {
    if (!_plansAndComments.CreateIsolationPlan) {
        IViewerCommands::CreateIsolationPlan(id, name);
    }
    _plansAndComments.CreateIsolationPlan(id, name);
}

void ViewerServices::OpenIsolationPlan(const std::string& id) {
    if (!_plansAndComments.OpenIsolationPlan) {
        IViewerCommands::OpenIsolationPlan(id);
    }
    _plansAndComments.OpenIsolationPlan(id);
}

std::vector<IViewerCommands::CommentEntry> ViewerServices::Comments() const {
    if (!_plansAndComments.Comments) {
        return IViewerCommands::Comments();
    }
    return _plansAndComments.Comments();
}

void ViewerServices::FocusComment(const core::Guid& linkedId) {
    if (!_plansAndComments.FocusComment) {
        IViewerCommands::FocusComment(linkedId);
    }
    _plansAndComments.FocusComment(linkedId);
}

}  // namespace qzr::api
