/*
 * Rebuilds sketch items on an open view from saved configurations. ApplySketchConfigs runs
 * ApplySketch over a copy of the drawing's list and sums the results. ApplySketch works from
 * clones of the descriptors: it deletes items already on the sheet under the same Guids, then
 * creates new ones in several passes, each picking its own types out of the same work list. The
 * passes share one result and one set of recorded Guids, through the create and guarded lambdas.
 * Colours can only follow once the items exist, and the undo history is cleared last.
 */
#include "pid/sketch/SketchRestore.h"

#include "base/Errors.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/CustomSymbolItem.h"
#include "pid/sketch/RoutingItem.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::sketch {

namespace {

using DescriptorPtr = std::shared_ptr<BaseDescriptor>;

// True for the types that need no pass of their own. The default branch puts a type that isn't
// listed into the plain pass; listing one here without giving it a pass in ApplySketch would leave
// it unrestored.
bool IsPlain(SketchItemType type) {
    switch (type) {
        case SketchItemType::SorviPidLayer:
        case SketchItemType::Routing:
        case SketchItemType::Comment:
        case SketchItemType::CustomSymbol:
        case SketchItemType::Legend:
            return false;
        default:
            return true;
    }
}

}  // namespace

// A null configuration returns zero counts before anything is touched: the edit configuration, the
// sheet and the undo history stay as they were.
RestoreResult ApplySketch(SorviPidView& view, const SketchConfigPtr& config) {
    RestoreResult result;
    if (!config) {
        return result;
    }
    auto* sketches = SketchItemFactory::Services().Sketches;
    // Set before items are made. Without a sketch controller the restore still goes on, just with
    // no configuration put in edit mode.
    if (sketches != nullptr) {
        sketches->SetCurrentEditSketchConfig(config);
    }
    std::vector<DescriptorPtr> work;
    // For an inactive configuration `work` stays empty, so the deletion, all creation passes and
    // the sketch colour find nothing to do.
    if (config->IsActive()) {
        work.reserve(config->Descriptors.size());
        for (const ItemDescriptor& held : config->Descriptors) {
            try {
                // Thrown inside the try on purpose: a null entry is counted and logged the same
                // way as a failing Clone, and the remaining descriptors are still read.
                if (!held) {
                    throw base::ArgumentNullError("descriptor");
                }
                // The passes walk these clones and not config->Descriptors, because create may
                // append to that list while a pass is running.
                work.push_back(held->Clone());
            } catch (const std::exception& error) {
                ++result.Skipped;
                core::Logger().LogError(std::string("A sketch item of the sheet could not be read: ") +
                                        error.what());
            }
        }
    }
    SorviPidLayerManager* layers = SorviPidLayerManager::GetLayerManager(&view);
    // Items already on the sheet under a restored Guid go first.
    if (!work.empty()) {
        std::vector<BaseSketchItem*> stale;
        const auto& items = SorviPidSketchItems::Of(view).Items();
        for (const DescriptorPtr& d : work) {
            // An empty Guid identifies nothing; comparing it could pick an unrelated item that has
            // no Guid either.
            if (d->ObjectId.IsEmpty()) {
                continue;
            }
            for (BaseSketchItem* item : items) {
                if (!item->isDestroyed() && item->ObjectId() == d->ObjectId) {
                    // Only collected here: `items` is a reference to the sheet's own list, so
                    // deleting inside this loop could change the list being walked.
                    stale.push_back(item);
                    break;
                }
            }
        }
        for (BaseSketchItem* item : stale) {
            layers->DeleteSketchItem(*item);
        }
    }
    // Every item made is recorded in this configuration, whichever is in edit mode meanwhile (those it
    // still holds are there already).
    std::unordered_set<core::Guid> recorded;
    for (const ItemDescriptor& json : config->Descriptors) {
        recorded.insert(DescriptorObjectId(json));
    }
    // The restore records its items itself: the factory's own recording waits until it ends.
    ScopedSketchItemServices quiet;
    // Lasts as long as `quiet`, which is to the end of this function. With the callback left in
    // place, items could be recorded by it and by create as well.
    quiet->DescriptorCreated = nullptr;
    const auto create = [&](const DescriptorPtr& d) {
        // A line converted from a sheet line finds that line again and takes it over.
        auto routing = std::dynamic_pointer_cast<RoutingDescriptor>(d);
        // Both values are needed to find the sheet line again. If the Guid is empty or the
        // midpoint is (0, 0), the item is made by the ordinary factory call.
        const bool converted = routing && !routing->ConvertedLinePathObjectId.IsEmpty() &&
                               routing->ConvertedLinePathMidpoint != Vector2();
        BaseSketchItem* item =
            converted ? RoutingFactory::CreateFromExistingLinePath(nullptr, std::nullopt, routing)
                      : SketchItemFactory::CreateSketchItem(*d);
        if (item != nullptr) {
            ++result.Created;
            // A symbol's saved custom values come back with it.
            auto* symbol = dynamic_cast<CustomSymbolItem*>(item);
            if (const auto* saved = dynamic_cast<const CustomSymbolDescriptor*>(d.get());
                symbol != nullptr && saved != nullptr) {
                symbol->UpdateCustomAttributes(*saved);
            }
            // insert().second is true only for a Guid not seen before, so a descriptor the
            // configuration already lists is not added a second time.
            if (recorded.insert(d->ObjectId).second) {
                config->Descriptors.push_back(d);
            }
        }
        return item;
    };
    // Keeps one failing descriptor from ending the restore: the error is counted and logged with
    // the item's Guid and type, and the pass goes on with the next. Only std::exception and its
    // subclasses are caught.
    const auto guarded = [&](const DescriptorPtr& d) {
        try {
            (void)create(d);
        } catch (const std::exception& error) {
            ++result.Skipped;
            core::Logger().LogError("The sketch item " + d->ObjectId.ToString() + " (" +
                                    SketchItemTypeName(d->Type) + ") could not be restored: " + error.what());
        }
    };
    for (const DescriptorPtr& d : work) {
        if (d->Type == SketchItemType::SorviPidLayer) {
            guarded(d);
        }
    }
    for (const DescriptorPtr& d : work) {
        if (IsPlain(d->Type)) {
            guarded(d);
        }
    }
    // Routing lines: those converted from sheet lines first, top-level lines before their branches.
    const auto routing = [](const BaseDescriptor& d, bool branch, bool converted) {
        const auto* r = dynamic_cast<const RoutingDescriptor*>(&d);
        // Rejects a line whose parent doesn't fit the pass. With branch = false, a line with a
        // ParentUid gives IsEmpty() = false, which equals branch, so it is refused; with branch =
        // true the same line goes on.
        if (r == nullptr || r->ParentUid.IsEmpty() == branch) {
            return false;
        }
        const bool hasLine = !r->ConvertedLinePathObjectId.IsEmpty();
        const bool hasMidpoint = r->ConvertedLinePathMidpoint != Vector2();
        return converted ? hasLine && hasMidpoint : !hasLine && !hasMidpoint;
    };
    // Each pair is {branch, converted}. A branch therefore comes after the top-level lines of its
    // own kind, and an unconverted line after all converted ones.
    for (const auto& [branch, converted] :
         {std::pair{false, true}, {true, true}, {false, false}, {true, false}}) {
        for (const DescriptorPtr& d : work) {
            if (routing(*d, branch, converted)) {
                guarded(d);
            }
        }
    }
    // One full walk over `work` for each type, so all symbols exist before the first comment and
    // all comments before the first legend, whatever their order in the configuration.
    for (SketchItemType type :
         {SketchItemType::CustomSymbol, SketchItemType::Comment, SketchItemType::Legend}) {
        for (const DescriptorPtr& d : work) {
            if (d->Type == type) {
                guarded(d);
            }
        }
    }
    if (config->SketchColor) {
        for (BaseSketchItem* item : SorviPidSketchItems::Of(view).Items()) {
            if (item->Type != SketchItemType::SorviPidLayer && !item->isDestroyed()) {
                // Limits the colour to items whose Guid is in `work`. Items of other
                // configurations on the same view keep theirs.
                const bool ours = std::any_of(work.begin(), work.end(), [&](const DescriptorPtr& d) {
                    return d->ObjectId == item->ObjectId();
                });
                if (ours) {
                    SorviPidLayerManager::SetColor(*item, config->SketchColor, 1.0F);
                }
            }
        }
    }
    // The sheet comments' configuration gives the sheet's elements no colours of its own.
    if (config->IsActive() && !config->HoldsSheetComments && view.SharedState()) {
        view.State().ApplyCustomPidItemColors(view.Drawing(), &config->CustomPidObjectColors);
    }
    // Reached for an inactive configuration too. The callback is optional.
    if (const auto& clear = SketchItemFactory::Services().ClearUndoHistory) {
        clear(view);
    }
    return result;
}

// Adds up the counts of all configurations: {3, 1} and {2, 0} give 5 created and 1 skipped.
// Returns zeros when there is no sketch controller or the view has no drawing.
RestoreResult ApplySketchConfigs(SorviPidView& view) {
    RestoreResult total;
    auto* sketches = SketchItemFactory::Services().Sketches;
    if (sketches == nullptr || !view.Drawing()) {
        return total;
    }
    // A copy: restoring may change the drawing's list.
    const SorviPidSketchController::ConfigList configs = sketches->GetSketchConfigs(view.Drawing());
    // ApplySketch puts its configuration in edit mode each time, so a later one replaces an
    // earlier one there.
    for (const SketchConfigPtr& config : configs) {
        const RestoreResult one = ApplySketch(view, config);
        total.Created += one.Created;
        total.Skipped += one.Skipped;
    }
    return total;
}

}  // namespace qzr::pid::sketch
