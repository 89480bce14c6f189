#pragma once

// Creates the routing system manager of the run, with the log it warns through, and registers it in the
// instance locator, where the sketch routing systems find it.

#include <memory>

namespace qzr::core {
class IDebugLogger;
}

namespace qzr::sketches {

namespace routing {
class RoutingSystemManager;
}

struct SketchesInstallation {
    std::shared_ptr<routing::RoutingSystemManager> RoutingSystems;

    SketchesInstallation();
    SketchesInstallation(SketchesInstallation&&) noexcept;
    SketchesInstallation& operator=(SketchesInstallation&&) noexcept;
    ~SketchesInstallation();
    void Uninstall();
};

SketchesInstallation InstallSketches(core::IDebugLogger& log);

}  // namespace qzr::sketches
