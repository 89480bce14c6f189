#pragma once

// What the command API of a window run reaches: the start scene's camera, selection and fitting, the
// window (its start screen, workflow panel and size) and what the open package's start-up installed, each
// read when a command acts.

#include <memory>
#include <optional>
#include <string>

#include <QPointer>

#include "api/ApiInstaller.h"

namespace qzr::core {
class ExecutionController;
}

namespace qzr::app {

class MainWindow;
struct StartScene;
struct WindowServices;

// `window` points at the window once it exists; `initialQuery` is the request of the command line; `jobs`
// is the job executor of the run, which outlives the command API.
api::ApiCollaborators CommandApiCollaborators(const StartScene& scene, const WindowServices& services,
                                              std::shared_ptr<QPointer<MainWindow>> window,
                                              const std::optional<std::string>& initialQuery,
                                              core::ExecutionController& jobs);

}  // namespace qzr::app
