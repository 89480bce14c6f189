#pragma once

// Creates the routing system manager of the run, with the log it warns through, and the piping
// specification repository (the built-in specification until a package's workbooks replace it), and
// registers them in the instance locator, where the sketch routing systems find them.

#include <memory>

namespace qzr::core {
class IDebugLogger;
}

namespace qzr::sketches {

namespace routing {
class RoutingSystemManager;
}
namespace piping {
class PipingSpecificationRepository;
}

struct SketchesInstallation {
    std::shared_ptr<routing::RoutingSystemManager> RoutingSystems;
    std::shared_ptr<piping::PipingSpecificationRepository> PipingSpecifications;

    SketchesInstallation();
    SketchesInstallation(SketchesInstallation&&) noexcept;
    SketchesInstallation& operator=(SketchesInstallation&&) noexcept;
    ~SketchesInstallation();
    void Uninstall();
};

SketchesInstallation InstallSketches(core::IDebugLogger& log);

}  // namespace qzr::sketches
