#pragma once

// The P&ID viewer behind the commands of batches on P&ID drawings: the viewer's controller, read when a
// command runs (it comes and goes with the model), with its repository of drawings and its view load
// manager.

#include <functional>

#include "api/controller/ISorviPidApiFacade.h"

namespace qzr::pid {
class SorviPidController;
class SorviPidRepository;
class ViewLoadManager;
}  // namespace qzr::pid

namespace qzr::api {

class SorviPidApiFacade final : public ISorviPidApiFacade {
public:
    // `controller` and `repository` answer the open model's P&ID viewer and its repository of drawings
    // (null while there is none).
    SorviPidApiFacade(std::function<pid::SorviPidController*()> controller,
                      std::function<pid::SorviPidRepository*()> repository);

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

private:
    pid::SorviPidController& Controller() const;
    pid::ViewLoadManager& Loader() const;
    pid::SorviPidRepository& Repository() const;

    std::function<pid::SorviPidController*()> _controller;
    std::function<pid::SorviPidRepository*()> _repository;
};

}  // namespace qzr::api
