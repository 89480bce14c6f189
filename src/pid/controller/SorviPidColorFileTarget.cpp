/*
 * Paints the result of a colour file onto the P&ID sheets and reports which drawings it concerns.
 * A run first wipes the colours from the sheet states, then writes each element's style into its
 * sheet's state, and only then asks the repository to update the styles, so that the update works
 * on the complete result. On the way it notes which rules hit which drawing and finally hands that
 * to the legend. The repository, the element registry and the legend are held weakly and locked
 * per call, so a call made after they are gone skips the part that needs them.
 */
#include "pid/controller/SorviPidColorFileTarget.h"

#include <exception>
#include <set>

#include "core/logging/IDebugLogger.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/annotate/LegendHandlers.h"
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
    // Sheets that the new result does not name are cleared too, so colours from an earlier colour
    // file do not linger on them.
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
    // Built from the ids of the whole result before any is resolved, so a drawing can be returned
    // although none of its elements gets a style below.
    model::render::DrawingList related;
    for (const auto& [drawing, ids] : repository->GetRelatedDrawings(elements)) {
        related.push_back(drawing);
    }
    const auto master = _elements.lock();
    // Per drawing, the rules that coloured at least one of its elements (for the display-style legend).
    std::vector<std::pair<std::shared_ptr<const DrawingElement>, std::set<std::int32_t>>> affected;
    for (const auto& [key, index] : result) {
        // The try sits inside the loop so that one bad entry is logged and the rest still get
        // their style. An index of -1, for example, becomes a huge size_t, which at() answers with
        // an exception.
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
            auto entry = std::find_if(affected.begin(), affected.end(),
                                      [&](const auto& e) { return e.first->Equals(*drawing); });
            if (entry == affected.end()) {
                entry = affected.insert(affected.end(), {drawing, {}});
            }
            // Reached only after SetStyle, so a rule whose elements were all skipped does not show
            // up in the legend.
            entry->second.insert(index);
        } catch (const std::exception& error) {
            core::Logger().LogError(error.what());
        }
    }
    repository->UpdateStyles();
    if (const auto legends = _legends.lock()) {
        // Rules in the colour file's order.
        std::vector<std::pair<std::shared_ptr<const DrawingElement>, std::vector<annotate::AffectedStyle>>>
            styles;
        for (const auto& [drawing, indices] : affected) {
            auto& list = styles.emplace_back(drawing, std::vector<annotate::AffectedStyle>{}).second;
            // The set yields its indices ascending and without repeats: elements coloured by rules
            // 2, 0 and 2 list rule 0, then rule 2. Each index has already passed at() in the loop
            // above, so the lookup here stays in range.
            for (const std::int32_t index : indices) {
                const shared::ColorDefinition& definition = definitions.at(static_cast<std::size_t>(index));
                list.push_back({definition.ConditionQuery, math::types::Color(definition.Color)});
            }
        }
        legends->SetAffectedStyles(std::move(styles));
    }
    return related;
}

void SorviPidColorFileTarget::OpenDrawings(const model::render::DrawingList& drawings) {
    if (SorviPidController* controller = _viewer.Get()) {
        controller->ViewLoadManager()->Open(drawings, std::nullopt);
    }
}

}  // namespace qzr::pid
