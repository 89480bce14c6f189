#include "platform/PlatformInstaller.h"

#include <string>
#include <utility>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "platform/access/FileDownload.h"
#include "platform/access/IExternalHttpHost.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IRenderStreamingDownload.h"
#include "platform/access/IStatusBar.h"
#include "platform/access/RequestPath.h"
#include "platform/auth/AuthenticationManager.h"

namespace qzr::platform {

RequestHandlerFactory RegisteredRequestHandlers() {
    using core::InstanceLocator;
    auto services = std::make_shared<RequestServices>();
    services->Localizer = [] { return InstanceLocator::Resolve<ITermLocalizer>(); };
    services->StatusBar = [] { return InstanceLocator::Resolve<IStatusBar>(); };
    services->Boxes = [] { return InstanceLocator::Resolve<IMessageBoxService>(); };
    services->Host = [] { return InstanceLocator::Resolve<IExternalHttpHost>(); };
    services->Streaming = [] { return InstanceLocator::Resolve<IRenderStreamingDownload>(); };
    return RequestHandlerFactory(std::move(services));
}

PlatformInstallation InstallPlatform() {
    PlatformInstallation installation;
    installation.Requests = RegisteredRequestHandlers();
    core::InstanceLocator::MarkLongLived<IAuthenticationManager>();
    installation.Registered.Register<IAuthenticationManager>(AuthenticationManager::Instance(), true);
    return installation;
}

std::shared_ptr<IVrDisplay> CreateVrDisplay(SideBySideVrDisplay::PointerMotion pointer,
                                            SideBySideVrDisplay::HandInput hand) {
    return std::make_shared<SideBySideVrDisplay>(std::move(pointer), std::move(hand));
}

core::Routine Download(std::shared_ptr<RequestPath> path, shared::ChunkedData& data) {
    struct Received {
        std::string error;
        shared::ChunkedData data;
    };
    auto received = std::make_shared<Received>();
    auto job = std::make_shared<FileDownload>(
        path, FileDownload::DownloaderCallback([received](std::shared_ptr<IFileDownloader> downloader) {
            if (const auto message = downloader->ErrorMessage()) {
                received->error = downloader->Url() + ": " + *message;
            } else {
                received->data = downloader->Buffer();
            }
        }));
    struct AbortUnfinished {
        FileDownload& job;
        ~AbortUnfinished() {
            if (!job.IsFinished()) {
                job.SetAbort(true);
            }
        }
    } abort{*job};
    // A routine stepped by hand may run with no executor alive: then nothing can read the file.
    if (!core::ExecutionController::Post(job)) {
        throw base::IOError(path->ToString() + " could not be read: no job executor runs");
    }
    // A plain pointer (see WaitUntil): the local keeps it alive. The loop is for drivers that step the
    // routine by hand without honouring the wait.
    while (!job->IsFinished()) {
        co_yield core::WaitUntil{[w = job.get()] { return w->IsFinished(); }};
    }
    data = received->data;
    if (!data) {
        throw base::IOError(received->error.empty() ? path->ToString() + " could not be read"
                                                    : received->error);
    }
}

}  // namespace qzr::platform
