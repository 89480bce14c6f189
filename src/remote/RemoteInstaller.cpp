#include "RemoteInstaller.h"

#include <unistd.h>

#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/IBrowserClientServices.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IRenderStreamingDownload.h"
#include "platform/auth/BackchannelHandler.h"
#include "remote/signalling/RenderStreamingConfig.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/streaming/RenderStreamingFactory.h"
#include "remote/streaming/RenderStreamingManager.h"
#include "shared/uri/Uri.h"
#include "shell/Statusbar.h"

namespace qzr::remote {

RemoteServices InstallRemote() {
    RemoteServices services;
    services.SignalingLog = std::make_shared<signalling::SignalingLog>();
    services.SignalingLog->AddInstance(std::make_shared<signalling::ApplicationSignalingLogger>());
    services.Backchannel = std::make_shared<platform::BackchannelHandler>(false);
    streaming::RenderStreamingManager::Collaborators collaborators;
    collaborators.ShowStatus = [](const std::string& message, bool isError, double seconds) {
        shell::Statusbar::Register(message, std::nullopt, seconds, isError, true);
    };
    collaborators.ShowError = [](const std::string& text, const std::string& title) {
        if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
            boxes->ShowMessage(text, title, {});
        }
    };
    collaborators.MakeDownloader = []() -> std::shared_ptr<platform::IFileDownloader> {
        auto* factory = core::InstanceLocator::Resolve<platform::IFileDownloaderFactory>();
        return factory != nullptr ? factory->Create() : nullptr;
    };
    collaborators.LinkedFilesFolder = []() -> std::optional<std::filesystem::path> {
        const auto* paths = core::InstanceLocator::Resolve<model::ModelFilePathProvider>();
        if (paths == nullptr) {
            return std::nullopt;
        }
        const std::string data = paths->GetDataPath();
        if (const auto uri = shared::Uri::TryParse(data); uri && uri->IsFile()) {
            return std::filesystem::path(uri->LocalPath());
        }
        if (data.find("://") != std::string::npos) {
            return std::nullopt;  // a package on a server has no files here
        }
        return std::filesystem::path(data);
    };
    services.Manager =
        std::make_shared<streaming::RenderStreamingManager>(*services.SignalingLog, std::move(collaborators));
    if (core::InstanceLocator::Resolve<streaming::RenderStreamingManager>() == nullptr) {
        core::InstanceLocator::MarkLongLived<streaming::RenderStreamingManager>();
        core::InstanceLocator::RegisterInstance<streaming::RenderStreamingManager>(services.Manager, true);
    }
    // Links, mails and files of the rest of the program go to the controlling browser client through this.
    if (core::InstanceLocator::Resolve<platform::IBrowserClientServices>() == nullptr) {
        core::InstanceLocator::MarkLongLived<platform::IBrowserClientServices>();
        core::InstanceLocator::RegisterInstance<platform::IBrowserClientServices>(
            std::shared_ptr<platform::IBrowserClientServices>(services.Manager), true);
    }
    // Files the program saves for the client (written browser-client requests) go to it through this.
    if (core::InstanceLocator::Resolve<platform::IRenderStreamingDownload>() == nullptr) {
        core::InstanceLocator::MarkLongLived<platform::IRenderStreamingDownload>();
        core::InstanceLocator::RegisterInstance<platform::IRenderStreamingDownload>(
            std::shared_ptr<platform::IRenderStreamingDownload>(services.Manager), true);
    }
    return services;
}

void RemoteServices::Uninstall() {
    Factory.reset();
    if (Manager) {
        Manager->Stop();
        if (core::InstanceLocator::Resolve<streaming::RenderStreamingManager>() == Manager.get()) {
            core::InstanceLocator::UnregisterInstance<streaming::RenderStreamingManager>(Manager.get());
        }
        if (core::InstanceLocator::Resolve<platform::IBrowserClientServices>() == Manager.get()) {
            core::InstanceLocator::UnregisterInstance<platform::IBrowserClientServices>(Manager.get());
        }
        if (core::InstanceLocator::Resolve<platform::IRenderStreamingDownload>() == Manager.get()) {
            core::InstanceLocator::UnregisterInstance<platform::IRenderStreamingDownload>(Manager.get());
        }
        Manager.reset();
    }
}

namespace {

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return "localhost";
    }
    return name;
}

}  // namespace

void StartRenderStreaming(RemoteServices& services, const std::optional<core::OrderedJson>& setting,
                          streaming::RemoteApiCommandEntry runApiCommand) {
    if (!setting || !services.SignalingLog || !services.Manager) {
        return;
    }
    std::optional<signalling::RenderStreamingConfig> config;
    try {
        config = signalling::RenderStreamingConfig::FromDict(*setting);
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("The RenderStreaming setting cannot be read: ") + error.what());
        return;
    }
    if (!config || !config->UrlSignaling || config->UrlSignaling->empty()) {
        return;
    }
    core::Logger().Log("Render streaming instance: signalling at " + config->GetUriWithoutUserInfo());
    if (!services.Factory) {
        streaming::StreamingCollaborators collaborators;
        collaborators.Manager = services.Manager.get();
        collaborators.Backchannel = services.Backchannel;
        collaborators.Log = services.SignalingLog.get();
        collaborators.RunApiCommand = std::move(runApiCommand);
        services.Factory = std::make_shared<streaming::RenderStreamingFactory>(std::move(collaborators));
    }
    signalling::InstanceDescription instance;
    instance.HostName = HostName();
    if (const auto* paths = core::InstanceLocator::Resolve<model::ModelFilePathProvider>()) {
        instance.ModelPath = paths->GetDataPath();
    }
    services.Factory->SetInstance(core::Globals::QzrInstanceId.value_or(""), std::move(instance));
    services.Manager->SetConfig(std::make_shared<const signalling::RenderStreamingConfig>(std::move(*config)));
}

}  // namespace qzr::remote
