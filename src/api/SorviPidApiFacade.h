#pragma once

// The P&ID viewer behind the commands of batches on P&ID drawings: the viewer's controller, looked up
// when a command runs (it comes and goes with the model), with its repository of drawings and its view
// load manager.

#include "api/controller/ISorviPidApiFacade.h"

namespace qzr::pid {
class SorviPidController;
}

namespace qzr::api {

class SorviPidApiFacade final : public ISorviPidApiFacade {
public:
    // The priority of the fit that waits for a drawing to load: after the loader's own callbacks.
    static constexpr float FitPriority = 12.0F;

    std::vector<model::elements::ElementIdentifier> Filter(
        const std::vector<model::elements::ElementIdentifier>& elements,
        std::optional<DrawingFilter>& filter) override;
    void ClearSelection(const std::optional<DrawingFilter>& paths) override;
    void SetColor(const std::vector<model::elements::ElementIdentifier>& elements,
                  const std::optional<math::types::Color>& color) override;
    void SetSelection(const std::vector<model::elements::ElementIdentifier>& elements,
                      bool addToSelection) override;
    void FitObjects(const std::vector<model::elements::ElementIdentifier>& elements) override;
    std::vector<Drawing> GetSorvipidDrawings(
        const std::vector<model::elements::ElementIdentifier>& elements) override;
    void OpenDrawings(const std::vector<model::elements::ElementIdentifier>& elements) override;
};

}  // namespace qzr::api
