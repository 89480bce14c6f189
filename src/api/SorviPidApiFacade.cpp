/*
 * Carries out batch commands on P&ID drawings by asking the repository which drawings hold the
 * given elements and then acting on each of those drawings. Selections and colours go to a
 * drawing's first display state, fits and openings to the view load manager. The controller and
 * the repository are fetched anew in each call, and a missing one ends the command with a runtime
 * error. Filter replaces pseudo names by paths in the caller's own filter; ClearSelection looks
 * names up as paths, so it needs a filter already resolved that way.
 */
#include "api/SorviPidApiFacade.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "core/logging/IDebugLogger.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/DrawingState.h"
#include "pid/repositories/SorviPidRepository.h"

namespace qzr::api {

namespace {

using model::elements::ElementIdentifier;

// The first display state of the drawing, or null when the repository keeps none.
pid::DrawingState* FirstState(pid::SorviPidRepository& repository,
                              const std::shared_ptr<pid::DrawingElement>& drawing) {
    // A null drawing is passed over without a log entry, unlike a drawing that has no state.
    if (!drawing) {
        return nullptr;
    }
    const auto found = repository.States().find(drawing);
    // The order matters: the entry must exist before its list is read, and the list must hold
    // something before front() is called.
    if (found == repository.States().end() || found->second.empty() || !found->second.front()) {
        core::Logger().LogError("Problem loading the drawing state for" + drawing->Path());
        return nullptr;
    }
    return found->second.front().get();
}

bool Contains(const std::vector<std::shared_ptr<pid::DrawingElement>>& drawings,
              const std::shared_ptr<pid::DrawingElement>& drawing) {
    // Compared with Equals and not by pointer, so two objects for the same drawing can match.
    return std::any_of(drawings.begin(), drawings.end(), [&](const auto& open) {
        return pid::DrawingElement::Equals(open.get(), drawing.get());
    });
}

// Takes a pseudo name out of the filter; true when it was there (in any case).
bool Take(DrawingFilter& filter, const char* pseudoName) {
    return filter.erase(pseudoName) > 0;
}

}  // namespace

SorviPidApiFacade::SorviPidApiFacade(std::function<pid::SorviPidController*()> controller,
                                     std::function<pid::SorviPidRepository*()> repository)
    : _controller(std::move(controller)), _repository(std::move(repository)) {}

pid::SorviPidController& SorviPidApiFacade::Controller() const {
    // An empty function is tested first, as calling it would throw std::bad_function_call in place
    // of the message below.
    auto* controller = _controller ? _controller() : nullptr;
    if (controller == nullptr) {
        throw std::runtime_error("The P&ID viewer is not running");
    }
    return *controller;
}

pid::ViewLoadManager& SorviPidApiFacade::Loader() const {
    pid::ViewLoadManager* loader = Controller().ViewLoadManager();
    if (loader == nullptr) {
        throw std::runtime_error("The P&ID viewer opens no drawings");
    }
    return *loader;
}

// The repository of the package now open.
pid::SorviPidRepository& SorviPidApiFacade::Repository() const {
    auto* repository = _repository ? _repository() : nullptr;
    if (repository == nullptr) {
        throw std::runtime_error("The model has no P&ID drawings");
    }
    return *repository;
}

std::vector<ElementIdentifier> SorviPidApiFacade::Filter(const std::vector<ElementIdentifier>& elements,
                                                         std::optional<DrawingFilter>& filter) {
    // No filter and an empty one both mean no restriction. This has to be decided before the
    // pseudo names are taken out: with no drawing open, a filter of just the current-drawing name
    // becomes empty below and then keeps no element.
    if (!filter || filter->empty()) {
        return elements;
    }
    // The loader is asked for only when a pseudo name is present, so a filter of plain paths works
    // without it.
    if (Take(*filter, CurrentDrawing)) {
        if (const auto current = Loader().GetCurrentOpenPid()) {
            filter->insert(current->Path());
        }
    }
    if (Take(*filter, AllOpenDrawings)) {
        for (const auto& open : Loader().GetAllOpenPids()) {
            if (open) {
                filter->insert(open->Path());
            }
        }
    }
    // Comes after the pseudo names, so that the caller gets a resolved filter even when there are
    // no elements.
    if (elements.empty()) {
        return {};
    }
    // An element may lie on several drawings; the set holds it once if at least one of them passes
    // the filter.
    std::unordered_set<ElementIdentifier> kept;
    for (const auto& [drawing, members] : Repository().GetRelatedDrawings(elements)) {
        if (drawing && filter->contains(drawing->Path())) {
            kept.insert(members.begin(), members.end());
        }
    }
    std::vector<ElementIdentifier> result;
    for (const ElementIdentifier& id : elements) {
        // Erasing both tests and uses up the entry, so the result follows the input's order
        // without repeats: A, B, A with just A kept gives a single A.
        if (kept.erase(id) > 0) {
            result.push_back(id);
        }
    }
    return result;
}

void SorviPidApiFacade::ClearSelection(const std::optional<DrawingFilter>& paths) {
    pid::SorviPidRepository& repository = Repository();
    std::vector<std::shared_ptr<pid::DrawingElement>> drawings;
    if (paths && !paths->empty()) {
        for (const std::string& path : *paths) {
            // A path the repository does not know gives null and is skipped; the other paths are
            // still cleared.
            if (auto drawing = repository.GetDrawing(path)) {
                drawings.push_back(std::move(drawing));
            }
        }
    } else {
        drawings = repository.GetAllDrawings();
    }
    for (const auto& drawing : drawings) {
        if (pid::DrawingState* state = FirstState(repository, drawing)) {
            state->ClearSelection(true);
        }
    }
}

void SorviPidApiFacade::SetColor(const std::vector<ElementIdentifier>& elements,
                                 const std::optional<math::types::Color>& color) {
    pid::SorviPidRepository& repository = Repository();
    for (const auto& [drawing, members] : repository.GetRelatedDrawings(elements)) {
        if (pid::DrawingState* state = FirstState(repository, drawing)) {
            for (const ElementIdentifier& id : members) {
                // Without a colour the element loses the one it was given. An element on two
                // drawings changes on both.
                state->SetColor(id, color, false);
            }
        }
    }
}

// Only drawings that hold some of the elements are visited. Even without addToSelection the others
// keep their selection, so a selection that replaces everything needs ClearSelection first.
void SorviPidApiFacade::SetSelection(const std::vector<ElementIdentifier>& elements, bool addToSelection) {
    pid::SorviPidRepository& repository = Repository();
    for (const auto& [drawing, members] : repository.GetRelatedDrawings(elements)) {
        if (pid::DrawingState* state = FirstState(repository, drawing)) {
            if (addToSelection) {
                state->AppendSelection(members, true);
            } else {
                state->UpdateSelection(members, true);
            }
        }
    }
}

// Zooms at once on the drawing in front and leaves a callback for the others, which this call does
// not open. The callback has its own copies of the drawing pointer and the elements, because the
// loop's variables are gone when it runs.
void SorviPidApiFacade::FitObjects(const std::vector<ElementIdentifier>& elements) {
    pid::ViewLoadManager& loader = Loader();
    for (const auto& [drawing, members] : Repository().GetRelatedDrawings(elements)) {
        if (!drawing) {
            continue;
        }
        if (pid::DrawingElement::Equals(loader.Current().get(), drawing.get())) {
            loader.JumpToElements(drawing, members);
        } else {
            // The loader keeps the callback until the drawing opens; it is forgotten with the loader.
            loader.RegisterCallback(
                drawing, [manager = &loader, drawing, members] { manager->JumpToElements(drawing, members); },
                FitPriority);
        }
    }
}

std::vector<ISorviPidApiFacade::Drawing> SorviPidApiFacade::GetSorvipidDrawings(
    const std::vector<ElementIdentifier>& elements) {
    pid::ViewLoadManager& loader = Loader();
    // The open drawings and the current one are read once, so that the flags of all entries
    // describe the same moment.
    const auto open = loader.GetAllOpenPids();
    const auto current = loader.GetCurrentOpenPid();
    std::vector<Drawing> drawings;
    for (const auto& [drawing, members] : Repository().GetRelatedDrawings(elements)) {
        if (drawing) {
            drawings.push_back({drawing->Path(), Contains(open, drawing),
                                pid::DrawingElement::Equals(current.get(), drawing.get())});
        }
    }
    return drawings;
}

void SorviPidApiFacade::OpenDrawings(const std::vector<ElementIdentifier>& elements) {
    // Called for its exception alone: a model without drawings is reported as such before the
    // loader is asked for.
    Repository();
    Loader().OpenAllPids(elements);
}

}  // namespace qzr::api
