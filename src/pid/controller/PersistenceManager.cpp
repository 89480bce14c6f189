/*
 * Collects the state of open sheets into a container and merges a container back into the sheets.
 * Bytes are parsed by `LoadStream`, which then runs `Load`; a ready container goes to `Load`
 * directly. `Load` first merges every drawing into the state kept in the repository and notes
 * which sketch items vanish, and only then brings the open views into line and opens further
 * sheets. The order matters, because the views are rebuilt from the merged state. Failures in
 * reading a container or refreshing a sheet are logged and not thrown on to the caller.
 */
#include "pid/controller/PersistenceManager.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidTabController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SketchRestore.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidView.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::pid {

namespace {

// The view loader's repository, else the package's `held`.
SorviPidRepository* Repository(const SheetsInMemory& sheets,
                               const std::shared_ptr<SorviPidRepository>& held) {
    SorviPidController* controller = sheets.Viewer.Get();
    if (controller != nullptr && controller->ViewLoadManager() != nullptr &&
        controller->ViewLoadManager()->Repository() != nullptr) {
        return controller->ViewLoadManager()->Repository();
    }
    // The result is a plain pointer, so the caller has to keep `held` for as long as it uses the
    // repository.
    return held.get();
}

std::vector<SorviPidView*> LoadedViews(const SheetsInMemory& sheets) {
    SorviPidController* controller = sheets.Viewer.Get();
    // Without a viewer the list is empty, so callers can loop over it unchecked; the entries
    // themselves are still tested for null.
    return controller != nullptr ? controller->GetLoadedViews() : std::vector<SorviPidView*>{};
}

bool SameDrawing(const std::shared_ptr<DrawingElement>& a, const std::shared_ptr<DrawingElement>& b) {
    // Two missing drawings do not count as the same. `Equals` lets two separate objects for one
    // sheet match.
    return a && b && a->Equals(*b);
}

}  // namespace

PersistenceManager::PersistenceManager(SheetsInMemory sheets) : _sheets(std::move(sheets)) {}

std::shared_ptr<shared::SerializationContainer> PersistenceManager::GetState(SorviPidView* view) const {
    std::vector<const DrawingState*> states;
    for (SorviPidView* v : view != nullptr ? std::vector<SorviPidView*>{view} : LoadedViews(_sheets)) {
        // A view without a state adds nothing; with no such view at all, the container is made
        // from an empty list.
        if (v != nullptr && v->SharedState()) {
            states.push_back(v->SharedState().get());
        }
    }
    // Qualified because the bare name would find this member function.
    return sketch::GetState(states);
}

core::Routine PersistenceManager::LoadConfiguration(std::optional<std::vector<std::uint8_t>> containerStream,
                                                    std::function<void()> callback) const {
    return LoadStream(_sheets, std::move(containerStream), std::move(callback));
}

core::Routine PersistenceManager::LoadConfiguration(
    std::shared_ptr<const shared::SerializationContainer> container, std::function<void()> deleteCallback,
    bool openDrawings, SerializationCallback serializationCallback) const {
    return Load(_sheets, std::move(container), std::move(deleteCallback), openDrawings,
                std::move(serializationCallback));
}

// The parameters are taken by value because a coroutine keeps them in its frame between steps;
// references could point to things long gone.
core::Routine PersistenceManager::LoadStream(SheetsInMemory sheets,
                                             std::optional<std::vector<std::uint8_t>> containerStream,
                                             std::function<void()> callback) {
    // Only missing bytes end here; an empty vector is a value and goes on to the parser.
    if (!containerStream) {
        core::Logger().LogError("stream is null");
        co_return;
    }
    std::shared_ptr<const shared::SerializationContainer> container;
    try {
        container = std::make_shared<shared::SerializationContainer>(
            shared::SerializationContainer::Parse(std::span<const std::uint8_t>(*containerStream)));
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("A sketch container could not be read: ") + error.what());
        co_return;
    }
    // Named before the step: temporaries in a yielded expression are destroyed twice by the compiler.
    core::Routine loading = Load(std::move(sheets), container, std::move(callback), false, nullptr);
    // `callback` travels as the inner routine's `deleteCallback`, so it runs only if that load
    // gets to its end. Sheets that are not open take the loaded state but stay closed.
    co_yield std::move(loading);
}

core::Routine PersistenceManager::Load(SheetsInMemory sheets,
                                       std::shared_ptr<const shared::SerializationContainer> container,
                                       std::function<void()> deleteCallback, bool openDrawings,
                                       SerializationCallback serializationCallback) {
    co_yield nullptr;
    std::vector<sketch::DrawingSerializationModel> models;
    // A missing container is thrown and caught right here, so it ends the same way as unreadable
    // content: one log entry, and neither callback runs. A container without content is read as
    // "{}".
    try {
        if (!container) {
            throw base::ArgumentNullError("container");
        }
        models = sketch::ReadContent(container->Content.value_or("{}"));
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("The sketch container could not be loaded: ") + error.what());
        co_return;
    }
    // Holds the package's repository while the plain pointer below is in use. It is let go before
    // the views are refreshed, so `repository` must not be used after that.
    std::shared_ptr<SorviPidRepository> package = sheets.Sheets.lock();
    SorviPidRepository* repository = Repository(sheets, package);
    sketch::SorviPidSketchController* configs = sheets.Sketches ? sheets.Sketches() : nullptr;
    // Noted before anything is merged; it decides later which drawings still have to be opened.
    std::vector<std::shared_ptr<DrawingElement>> loaded;
    for (SorviPidView* view : LoadedViews(sheets)) {
        if (view != nullptr && view->Drawing()) {
            loaded.push_back(view->Drawing());
        }
    }
    std::vector<std::shared_ptr<DrawingElement>> toOpen;
    // Items a loaded drawing no longer holds, by sheet: they leave the open sheets.
    std::vector<std::pair<std::shared_ptr<DrawingElement>, std::unordered_set<core::Guid>>> dropped;
    for (const sketch::DrawingSerializationModel& model : models) {
        const std::shared_ptr<DrawingElement> drawing =
            repository != nullptr
                ? repository->GetDrawing(DrawingSerializationModel{model.Folder, model.DrawingName})
                : nullptr;
        if (serializationCallback) {
            serializationCallback(drawing, model);
        }
        if (!drawing) {
            core::Logger().LogWarning("No corresponding drawing found for: " + model.DrawingName +
                                      " (folder - \"" + model.Folder + "\")");
            continue;
        }
        const auto states = repository->States().find(drawing);
        // A sheet without a state has nothing to merge into. It is passed over and not opened
        // either, and this check is what makes `front()` below valid.
        if (states == repository->States().end() || states->second.empty()) {
            continue;
        }
        // Ends up with the ids that the sketch of the same identifier loses. If it holds p, q and
        // r and the model brings q and s, then p and r remain. It has to be filled before
        // `Include`, which puts the model's items in place of the old ones.
        std::unordered_set<core::Guid> before;
        if (configs != nullptr) {
            for (const auto& config : configs->GetSketchConfigs(drawing)) {
                if (config->Identifier == model.Identifier) {
                    for (const auto& d : config->Descriptors) {
                        before.insert(sketch::DescriptorObjectId(d));
                    }
                }
            }
        }
        // A model without an item list counts as an empty one, so all former items of that sketch
        // are dropped.
        for (const auto& d : model.Items.value_or(std::vector<sketch::ItemDescriptor>{})) {
            before.erase(sketch::DescriptorObjectId(d));
        }
        dropped.emplace_back(drawing, std::move(before));
        sketch::Include(*states->second.front(), configs, model, true);
        // Several models may name one drawing, so the queue is searched as well as the loaded
        // sheets; each sheet is opened once at most.
        if (std::none_of(loaded.begin(), loaded.end(),
                         [&](const auto& d) { return SameDrawing(d, drawing); }) &&
            std::none_of(toOpen.begin(), toOpen.end(),
                         [&](const auto& d) { return SameDrawing(d, drawing); })) {
            toOpen.push_back(drawing);
        }
    }
    package.reset();
    // The sheets in memory show the loaded state: each is brought to the front while its sketches are
    // made (items go on the sheet in front), then the sheet that was in front comes back.
    SorviPidController* controller = sheets.Viewer.Get();
    SorviPidTabController* tabs = sheets.Tabs.Get();
    SorviPidView* wasCurrent = controller != nullptr ? controller->CurrentView() : nullptr;
    // The drawing is remembered because the way back goes through `HandleTabChange`, which takes a
    // drawing.
    const std::shared_ptr<DrawingElement> currentDrawing =
        wasCurrent != nullptr ? wasCurrent->Drawing() : nullptr;
    for (SorviPidView* view : LoadedViews(sheets)) {
        if (view == nullptr || !view->Drawing()) {
            continue;
        }
        // Caught for each sheet on its own, so one that fails does not keep the rest from being
        // refreshed.
        try {
            if (tabs != nullptr && controller != nullptr && controller->CurrentView() != view) {
                tabs->HandleTabChange(view->Drawing(), true);
            }
            for (const auto& [drawing, gone] : dropped) {
                if (!SameDrawing(drawing, view->Drawing()) || gone.empty()) {
                    continue;
                }
                // Gathered first and deleted afterwards, since deleting could change the list that
                // is being walked.
                std::vector<sketch::BaseSketchItem*> stale;
                for (sketch::BaseSketchItem* item : sketch::SorviPidSketchItems::Of(*view).Items()) {
                    if (!item->isDestroyed() && gone.contains(item->ObjectId())) {
                        stale.push_back(item);
                    }
                }
                for (sketch::BaseSketchItem* item : stale) {
                    sketch::SorviPidLayerManager::GetLayerManager(view)->DeleteSketchItem(*item);
                }
            }
            // The stale items are gone by now, so the sketches are applied to a sheet that holds
            // none of the dropped ones.
            view->ApplyState();
            (void)sketch::ApplySketchConfigs(*view);
        } catch (const std::exception& error) {
            core::Logger().LogError("The loaded sketches could not be shown on " + view->Drawing()->Path() +
                                    ": " + error.what());
        }
    }
    // If no sheet was in front at the start there is nothing to return to, and the last one
    // visited stays.
    if (tabs != nullptr && controller != nullptr && currentDrawing && controller->CurrentView() != nullptr &&
        !SameDrawing(controller->CurrentView()->Drawing(), currentDrawing)) {
        tabs->HandleTabChange(currentDrawing, true);
    }
    if (openDrawings && !toOpen.empty() && controller != nullptr &&
        controller->ViewLoadManager() != nullptr) {
        controller->ViewLoadManager()->Open(toOpen, false);
        // A sheet restores its sketches as it opens; a sheet that never opens does not hold the load up
        // for ever.
        const auto allOpen = [&] {
            // Read anew at each check, because sheets join the list while the load waits. It goes
            // through `sheets` and not `controller`, as the viewer may be gone after a yield.
            const auto views = LoadedViews(sheets);
            return std::all_of(toOpen.begin(), toOpen.end(), [&](const auto& drawing) {
                return std::any_of(views.begin(), views.end(), [&](const SorviPidView* v) {
                    return v != nullptr && SameDrawing(v->Drawing(), drawing) && v->IsInitiated();
                });
            });
        };
        int waited = 0;
        // The limit is 60 x 60 = 3600 frames, a minute at 60 frames a second. If the viewer goes
        // away, the list stays empty and the wait runs to that limit.
        while (!allOpen() && waited < OpenWaitFrames) {
            co_yield nullptr;
            ++waited;
        }
        if (!allOpen()) {
            core::Logger().LogWarning("Not every sheet of the loaded sketches opened; they show when opened");
        }
    }
    // Reached even when no drawing matched or some sheets did not open in time.
    if (deleteCallback) {
        deleteCallback();
    }
}

}  // namespace qzr::pid
