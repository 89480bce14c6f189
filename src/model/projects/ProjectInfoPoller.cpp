/*
 * Reads the project info file again at intervals and on request, and shows a message when its
 * conversion date differs from the one taken in Awake. Update starts the scheduled checks and
 * CheckProjectInfo the extra ones; both run Check, which waits for GetProjectInfoRepository.
 * _isCheckRunning and _messageOpen hold the schedule back, and _lastPoll marks where the interval
 * starts anew. Callbacks that may outlive the poller reach it through the shared _alive, which
 * OnDestroy sets to null.
 */
#include "model/projects/ProjectInfoPoller.h"

#include <algorithm>
#include <string>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/time/Time.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/ProjectInfoRepository.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::model::projects {
namespace {

constexpr const char* kTitleTerm = "ControllerScripts/ProjectInfoPoller/TXT_ModelChanged";
constexpr const char* kMessageTerm = "ControllerScripts/ProjectInfoPoller/TXT_ModelHasBeenChangedRestartQZR";

float RealTime() {
    return static_cast<float>(core::Time::RealtimeSinceStartup());
}

// Runs the action when the routine ends, also with an error or when it is stopped.
struct Finally {
    std::function<void()> action;
    ~Finally() {
        if (action) {
            action();
        }
    }
};

}  // namespace

ProjectInfoPoller::ProjectInfoPoller(Services services) : _services(std::move(services)) {}

core::Routine ProjectInfoPoller::GetProjectInfoRepository(std::shared_ptr<ProjectInfoRepository> repository,
                                                          platform::IFileDownloaderFactory& downloaders,
                                                          const ModelFilePathProvider& paths) {
    const auto path = std::make_shared<platform::RequestPath>(paths.GetProjectInfoFilePath());
    auto downloader = downloaders.Create();
    downloader->Init(path);
    while (!downloader->IsDone()) {
        // The raw pointer stays valid while waiting, because the suspended routine itself owns the
        // downloader.
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    const std::string fileName = "The project info file " + downloader->Url();
    // An error text that is present but empty counts as no error.
    if (const auto error = downloader->ErrorMessage(); error && !error->empty()) {
        throw base::IOError(fileName + " cannot be read: " + *error);
    }
    shared::ChunkedData bytes = downloader->Buffer();
    if (!bytes) {
        throw base::FormatError(fileName + " is empty");
    }
    repository->Init(std::make_shared<shared::ChunkedStream>(bytes), fileName);
}

void ProjectInfoPoller::Awake() {
    core::InstanceLocator::RegisterInstance<ProjectInfoPoller>(this, true);
    if (_services.ProjectInfo) {
        _conversionDate = _services.ProjectInfo->ConversionDate();
    }
}

void ProjectInfoPoller::OnDestroy() {
    *_alive = nullptr;
    // _alive is already null here, so the closing action of a check that is stopped finds no
    // poller and changes nothing.
    core::ExecutionController::StopRoutine(_scheduled);
    for (const auto handle : _offSchedule) {
        core::ExecutionController::StopRoutine(handle);
    }
    _offSchedule.clear();
    core::InstanceLocator::UnregisterInstance<ProjectInfoPoller>(this);
}

void ProjectInfoPoller::Update() {
    // _lastPoll starts at 0 and is compared with the time since program start, so the first check
    // comes at 300 s; after a check that ended at 400 s the next is due at 700 s.
    if (_messageOpen || _isCheckRunning || RealTime() - _lastPoll < PollInterval) {
        return;
    }
    // Set before the start, so that even a check that ended at once would clear it afterwards and
    // not leave the schedule blocked.
    _isCheckRunning = true;
    _scheduled = core::ExecutionController::StartRoutine(Check(true));
}

void ProjectInfoPoller::CheckProjectInfo() {
    const core::ExecutionController* executor = _services.Executor;
    std::erase_if(_offSchedule, [executor](core::RoutineHandle handle) {
        return executor == nullptr || !executor->IsRunning(handle);
    });
    _offSchedule.push_back(core::ExecutionController::StartRoutine(Check(false)));
}

std::string ProjectInfoPoller::Localized(const char* key) const {
    const platform::ITermLocalizer* localizer = _services.Terms ? _services.Terms() : nullptr;
    return localizer != nullptr ? localizer->Localize(key) : std::string(key);
}

core::Routine ProjectInfoPoller::Check(bool scheduled) {
    // An extra check leaves the action empty and so touches neither _isCheckRunning nor _lastPoll.
    Finally finish;
    if (scheduled) {
        finish.action = [alive = _alive] {
            if (ProjectInfoPoller* poller = *alive) {
                poller->_isCheckRunning = false;
                poller->_lastPoll = RealTime();
            }
        };
    }
    // Thrown after the action is set, so a failed scheduled check also waits a full interval
    // instead of starting again in the next frame.
    if (!_services.Downloaders || !_services.Paths) {
        throw base::InvalidOperationError("The project info cannot be read before the package is opened");
    }
    auto repository = std::make_shared<ProjectInfoRepository>();
    co_yield GetProjectInfoRepository(repository, *_services.Downloaders, *_services.Paths);
    // Equal when their tick counts are.
    if (repository->ConversionDate().Ticks() == _conversionDate.Ticks()) {
        co_return;
    }
    // Set before the box is shown, since its callback is what clears it. _conversionDate stays as
    // it was, so the message returns at the next check after it is closed.
    _messageOpen = true;
    core::Logger().LogError("Model changed during worksession");
    if (platform::IMessageBoxService* boxes = _services.Boxes ? _services.Boxes() : nullptr) {
        boxes->ShowMessage(Localized(kMessageTerm), Localized(kTitleTerm), [alive = _alive] {
            if (ProjectInfoPoller* poller = *alive) {
                poller->_messageOpen = false;
                poller->_lastPoll = RealTime();
            }
        });
    } else {
        // Without a box nothing would ever close the message, and the schedule would stay blocked.
        _messageOpen = false;
    }
}

}  // namespace qzr::model::projects
