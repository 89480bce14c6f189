#pragma once

// A viewer that does nothing of its own: a loaded model with its configuration in force, searches that
// find `Found`, no camera. Tests and benchmarks derive their viewers from it and override what they watch.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/controller/IViewerCommands.h"

namespace qzr::api {

class ViewerStub : public IViewerCommands {
public:
    bool DefaultConfigLoaded() const override { return true; }
    std::string LoadedModelPath() const override { return "/models/plant"; }
    bool OpenModel(const std::string&, bool) override { return false; }
    core::Routine FindElements(std::string, model::AttributeSource, bool,
                               std::function<void(std::vector<ElementIdentifier>)> onFound) override {
        onFound(Found);
        co_return;
    }
    void Select(const std::vector<ElementIdentifier>&, bool) override {}
    void ClearSelection() override {}
    void Fit(const std::vector<ElementIdentifier>&, bool) override {}
    std::optional<CameraPose> Camera() const override { return std::nullopt; }
    void SetCamera(const CameraPose&) override {}
    const ViewerModelServices& ModelServices() const override { return Services; }

    std::vector<ElementIdentifier> Found;
    // The open model's services the commands read; none unless the test hands them.
    ViewerModelServices Services;
};

}  // namespace qzr::api
