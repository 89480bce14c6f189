#include "pid/controller/SorviPidColorFileTarget.h"

#include <exception>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"

namespace qzr::pid {

model::render::DrawingList SorviPidColorFileTarget::ApplyColorResult(
    const model::render::ColorResultMap& result, const std::vector<shared::ColorDefinition>& definitions) {
    const std::shared_ptr<SorviPidRepository> repository = _repository.lock();
    if (!repository) {
        return {};
    }
    for (auto& [sheet, states] : repository->States()) {
        for (const auto& state : states) {
            state->ClearColors();
        }
    }
    std::vector<ElementIdentifier> elements;
    elements.reserve(result.size());
    for (const auto& [key, index] : result) {
        elements.push_back(key.ElementIdentifier);
    }
    model::render::DrawingList related;
    for (const auto& [drawing, ids] : repository->GetRelatedDrawings(elements)) {
        related.push_back(drawing);
    }
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    for (const auto& [key, index] : result) {
        try {
            model::elements::IDrawingElementStorage::Drawing drawing;
            if (master != nullptr &&
                (key.ElementIdentifier.Source == model::elements::ElementSource::SorviPid ||
                 key.ElementIdentifier.Source == model::elements::ElementSource::SorviPidSketch)) {
                drawing = master->GetSorviPid(key.ElementIdentifier);
            }
            if (!drawing) {
                continue;
            }
            const auto states = repository->States().find(drawing);
            if (states == repository->States().end() || states->second.empty()) {
                continue;
            }
            const shared::ColorDefinition& definition = definitions.at(static_cast<std::size_t>(index));
            states->second.front()->SetStyle(
                key.ElementIdentifier,
                DisplayStyle(math::types::Color(definition.Color), definition.LineWidthFactor), true);
        } catch (const std::exception& error) {
            core::Logger().LogError(error.what());
        }
    }
    repository->UpdateStyles();
    return related;
}

void SorviPidColorFileTarget::OpenDrawings(const model::render::DrawingList& drawings) {
    // The viewer of the model open now: it may have changed since this target was made.
    if (SorviPidController* controller = SorviPidController::Instance()) {
        controller->ViewLoadManager()->Open(drawings, std::nullopt);
    }
}

}  // namespace qzr::pid
