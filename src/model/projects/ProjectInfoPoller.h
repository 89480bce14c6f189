#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/time/DateTime.h"
#include "engine/scene/Component.h"

namespace qzr::platform {
class IFileDownloaderFactory;
class IMessageBoxService;
class ITermLocalizer;
}  // namespace qzr::platform

namespace qzr::model {

class ModelFilePathProvider;
class ProjectInfoRepository;

namespace projects {

// Notices that the open package was replaced on its server: every 300 seconds of real time, and whenever
// the mesh repository could not download all the meshes it asked for, it reads the project info file
// again and compares its conversion date with the one read at start-up. A different date tells the user
// that the model changed and the viewer must be restarted.
class ProjectInfoPoller : public engine::Component {
public:
    static constexpr float PollInterval = 300.0F;

    // What the poller reads and whom it tells.
    struct Services {
        // The package's files and their paths.
        std::shared_ptr<platform::IFileDownloaderFactory> Downloaders;
        std::shared_ptr<const ModelFilePathProvider> Paths;
        // The project info read at start-up, whose conversion date the checks compare with (none: every
        // date read differs).
        std::shared_ptr<const ProjectInfoRepository> ProjectInfo;
        // Drops the checks that have ended (none: they are kept until the poller goes).
        const core::ExecutionController* Executor = nullptr;
        // The window's message boxes and the terms of the user's language, when asked (null: the change
        // is only logged, the message in its catalogue keys).
        std::function<platform::IMessageBoxService*()> Boxes;
        std::function<const platform::ITermLocalizer*()> Terms;
    };

    explicit ProjectInfoPoller(Services services);

    // Fills `repository` from the package's project info file, read through `downloaders` at the path
    // `paths` give. A file that cannot be read, or is not a project info, ends the routine with an error
    // that names the file.
    static core::Routine GetProjectInfoRepository(std::shared_ptr<ProjectInfoRepository> repository,
                                                  platform::IFileDownloaderFactory& downloaders,
                                                  const ModelFilePathProvider& paths);

    // One check now, beside the schedule: it neither waits for nor blocks the scheduled ones, and may show
    // a second message while one is open.
    void CheckProjectInfo();

    bool IsCheckRunning() const { return _isCheckRunning; }
    bool IsMessageOpen() const { return _messageOpen; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    core::Routine Check(bool scheduled);
    std::string Localized(const char* key) const;

    Services _services;
    core::DateTime _conversionDate;
    float _lastPoll = 0.0F;
    bool _isCheckRunning = false;
    bool _messageOpen = false;
    core::RoutineHandle _scheduled;
    std::vector<core::RoutineHandle> _offSchedule;
    // The message box calls back after the poller may have gone.
    std::shared_ptr<ProjectInfoPoller*> _alive = std::make_shared<ProjectInfoPoller*>(this);
};

}  // namespace projects
}  // namespace qzr::model
