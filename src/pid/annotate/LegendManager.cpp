/*
 * Builds, finds, moves and removes the legend rows of a sheet without keeping a list of its own:
 * the methods that need the rows gather them afresh from the sheet's sketch items. For a new
 * legend, entries pass through position resolution into descriptors with fixed anchors, and the
 * sketch item factory turns those into rows. Saved descriptors enter at that last step, so their
 * anchors are taken as they are. Positions are shared through the persistence manager's store,
 * which resolving and moving both write. Replacing a legend reads the old anchor first, since
 * removal destroys the rows it comes from.
 */
#include "pid/annotate/LegendManager.h"

#include <algorithm>
#include <exception>

#include "core/logging/IDebugLogger.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "pid/annotate/LegendPositions.h"
#include "pid/repositories/DrawingState.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::annotate {

using sketch::LegendDescriptor;
using sketch::SketchItemType;

SorviPidLegendManager& SorviPidLegendManager::Instance() {
    static SorviPidLegendManager manager;
    return manager;
}

// "=X==" splits into "", "X", "" and "", and since an empty piece never overwrites `last`, the
// result is "X". A query made of "=" signs alone ends with an empty text, which
// ParserLegendDescriptor later skips.
std::string SorviPidLegendManager::DisplayStyleText(const std::string& query) {
    if (query.find('=') == std::string::npos) {
        return query;
    }
    std::string last;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = query.find('=', start);
        std::string piece = query.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty()) {
            last = std::move(piece);
        }
        if (end == std::string::npos) {
            return last;
        }
        start = end + 1;
    }
}

// `legendVisible` does not filter the list: with false the same entries come back, marked as not
// visible, so the rows can be built hidden.
std::vector<LegendEntry> SorviPidLegendManager::LayerEntries(SorviPidView& view, bool legendVisible) {
    std::vector<LegendEntry> entries;
    const sketch::SorviPidLayerManager* layers = sketch::SorviPidLayerManager::GetLayerManager(&view);
    if (layers == nullptr) {
        return entries;
    }
    const auto& items = sketch::SorviPidSketchItems::Of(view).Items();
    for (sketch::SorviPidLayerItem* layer : layers->SorviPidLayers()) {
        if (layer == nullptr || !layer->Visible()) {
            continue;
        }
        // Layers are matched by name, not by address. The layer itself is left out of the search
        // so that it cannot count as its own content if it stands among the items.
        const bool used = std::ranges::any_of(items, [layer](const BaseSketchItem* item) {
            return item != nullptr && item != layer && item->Layer != nullptr &&
                   item->Layer->Name() == layer->Name();
        });
        if (used) {
            entries.push_back({layer->Name(), layer->Color, legendVisible && layer->Visible()});
        }
    }
    return entries;
}

float SorviPidLegendManager::GetDefaultFontSize(const SorviPidView& view) const {
    float size = DefaultTextFontSize;
    if (const core::GuiStateHandler* store = sketch::SketchItemFactory::Services().Program.GuiState;
        store != nullptr && !store->Get(core::ConfigKey::SorviPidLegendTextFontSize).IsNone()) {
        size = static_cast<float>(store->GetValue<int>(core::ConfigKey::SorviPidLegendTextFontSize));
    }
    // A factor of zero or less counts as the reference factor, which leaves the size unscaled.
    // With a setting of 8 and half the reference factor the result is 8 × 0.5 = 4.
    const float factor =
        view.DrawingFactor > 0.0F ? view.DrawingFactor : BaseSketchItem::ReferenceDrawingFactor;
    return size * (factor / BaseSketchItem::ReferenceDrawingFactor);
}

// The rows come in sheet order, which makes the first one the top row of a freshly built column.
// The result is a copy of the pointers, so callers may take rows out of the sheet while they walk
// it; a pointer is no longer usable once its row is deleted.
std::vector<LegendItem*> SorviPidLegendManager::GetLegendItems(SorviPidView& view) const {
    std::vector<LegendItem*> rows;
    for (BaseSketchItem* item : sketch::SorviPidSketchItems::Of(view).Items()) {
        if (auto* row = dynamic_cast<LegendItem*>(item); row != nullptr && !row->isDestroyed()) {
            rows.push_back(row);
        }
    }
    return rows;
}

bool SorviPidLegendManager::ExistsLegends(SorviPidView& view, LegendType type) const {
    const auto rows = GetLegendItems(view);
    return !rows.empty() && rows.front()->LegendType == type;
}

bool SorviPidLegendManager::ExistsOtherTypeLegends(SorviPidView& view, LegendType type) const {
    const auto rows = GetLegendItems(view);
    return !rows.empty() && rows.front()->LegendType != type;
}

// Greying is lifted from the highlighters before the view state applies its colours, so that the
// state has the last word. A sheet without a container or a state skips the step concerned.
void SorviPidLegendManager::ReloadViewStateColors(SorviPidView& view) {
    if (view.ElementContainer != nullptr) {
        for (SorviPidHighlighter* highlighter : view.ElementContainer->GetSorviPidHighlighters()) {
            if (highlighter != nullptr) {
                highlighter->SetGreyedOut(false);
            }
        }
    }
    if (view.SharedState() != nullptr) {
        view.State().ApplyColors();
    }
}

// The factory gets the descriptor alone; `view` serves the recolouring, which runs even when no
// row was made. Null descriptors and failed creations are skipped, so the result can be shorter
// than `rows` and its indexes need not match.
std::vector<LegendItem*> SorviPidLegendManager::CreateLegendItems(
    SorviPidView& view, const std::vector<std::shared_ptr<LegendDescriptor>>& rows) {
    std::vector<LegendItem*> made;
    for (const auto& descriptor : rows) {
        if (descriptor == nullptr) {
            continue;
        }
        if (auto* row = sketch::SketchItemFactory::CreateSketchItem<LegendItem>(*descriptor)) {
            made.push_back(row);
        }
    }
    ReloadViewStateColors(view);
    return made;
}

std::vector<LegendItem*> SorviPidLegendManager::CreateLegendItems(SorviPidView& view, LegendType type,
                                                                  const std::vector<LegendEntry>& entries,
                                                                  Vector2 defaultPosition, bool visible) {
    // Resolving can store the position for the drawing, and it does so even if no entry turns into
    // a row afterwards.
    const Vector2 start = ResolveLegendPosition(view, defaultPosition);
    return CreateLegendItems(view, ParserLegendDescriptor(view, type, entries, start, visible));
}

std::vector<std::shared_ptr<LegendDescriptor>> SorviPidLegendManager::ParserLegendDescriptor(
    const SorviPidView& view, LegendType type, const std::vector<LegendEntry>& entries, Vector2 start,
    bool visible) const {
    std::vector<std::shared_ptr<LegendDescriptor>> rows;
    Vector2 anchor = start;
    for (const LegendEntry& entry : entries) {
        if (entry.Text.empty()) {
            continue;
        }
        try {
            // The colour is checked before the anchor moves on, so an entry without one leaves no
            // gap. The exception is caught below, inside the loop, and the remaining entries are
            // still handled.
            if (!entry.Color) {
                throw std::invalid_argument("the entry " + entry.Text + " has no colour");
            }
            const float fs = GetDefaultFontSize(view);
            // The anchor steps down only once a row exists, so the first row made stands at
            // `start` however many entries were skipped before it. From (150, 90) with size 5 the
            // second row stands at (150, 80).
            if (!rows.empty()) {
                anchor = CreateNextLegendPosition(anchor, fs);
            }
            auto d =
                sketch::SketchItemFactory::CreateStandardDescriptor<LegendDescriptor>(SketchItemType::Legend);
            d->Position = anchor;
            d->Name = entry.Text;
            d->Color = *entry.Color;
            d->LegendType = type;
            d->Visible = visible && entry.Visible;
            d->FontSize = fs;
            rows.push_back(std::move(d));
        } catch (const std::exception& e) {
            core::Logger().LogError(std::string("Parser legend descriptor display style error:") + e.what());
        }
    }
    return rows;
}

// The drawing's own position ends the search at once, so a later change of the common default does
// not move a drawing that has one.
Vector2 SorviPidLegendManager::ResolveLegendPosition(SorviPidView& view, Vector2 defaultPosition) {
    LegendPositionStore& store = SorviPidLegendPersistenceManager::Store();
    if (view.Drawing() != nullptr) {
        if (const Vector2* stored = store.Positions.Find(*view.Drawing())) {
            return *stored;
        }
    }
    Vector2 position = defaultPosition;
    // A common default of (0, 0) means none, so the caller's position stays even with the switch
    // on.
    if (const core::GuiStateHandler* state = sketch::SketchItemFactory::Services().Program.GuiState;
        state != nullptr && !state->Get(core::ConfigKey::SorviPidDefaultLegendPositionActive).IsNone() &&
        state->GetValue<bool>(core::ConfigKey::SorviPidDefaultLegendPositionActive) &&
        store.DefaultLegendPosition != Vector2()) {
        position = store.DefaultLegendPosition;
    }
    // A sheet without a drawing stores nothing here, because the map ignores a null key; its
    // position is resolved anew at the next call.
    store.Positions.Set(view.Drawing(), position);
    return position;
}

// Without a container or measurable content the position is (0, 0).
Vector2 SorviPidLegendManager::GetDefaultPosition(SorviPidView& view) const {
    if (view.ElementContainer == nullptr) {
        return {};
    }
    const auto bounds = view.ElementContainer->CalculatePidSize();
    return bounds ? Vector2(bounds->width, bounds->height) : Vector2();
}

void SorviPidLegendManager::MoveLegends(LegendItem& current, Vector2 target, SorviPidView& view,
                                        bool updateStorage) {
    const auto rows = GetLegendItems(view);
    if (rows.empty()) {
        return;
    }
    // The offset is taken before the loop, because `current` is normally one of the rows moved in
    // it.
    const Vector2 offset = target - current.Anchor();
    for (LegendItem* row : rows) {
        row->MoveTo(row->Anchor() + offset);
    }
    if (updateStorage && view.Drawing() != nullptr) {
        LegendPositionMap& positions = SorviPidLegendPersistenceManager::GetLegendPositions();
        const Vector2* stored = positions.Find(*view.Drawing());
        // With nothing stored, the first row's old anchor is the base; the row has already moved,
        // so the offset is subtracted to get it back. Moving the second row of a column at (100,
        // 60) from (100, 50) to (30, 20) gives the offset (-70, -30), and a stored (100, 60)
        // becomes (30, 30).
        positions.Set(view.Drawing(),
                      (stored != nullptr ? *stored : rows.front()->Anchor() - offset) + offset);
    }
}

// Hidden rows stay among the sheet's items, so ExistsLegends and GetLegendItems still report them.
void SorviPidLegendManager::Toggle(SorviPidView& view, bool visible) {
    for (LegendItem* row : GetLegendItems(view)) {
        row->SetShown(visible);
    }
}

void SorviPidLegendManager::RemoveLegends(SorviPidView& view) {
    const auto rows = GetLegendItems(view);
    if (rows.empty()) {
        return;
    }
    // The whole selection is cleared, not just the legend's part, and this happens before the rows
    // are destroyed.
    if (view.SharedState() != nullptr) {
        view.State().ClearSelection(true);
    }
    for (LegendItem* row : rows) {
        DeleteLegend(view, row);
    }
}

void SorviPidLegendManager::EditLegendItems(SorviPidView& view, LegendType type,
                                            const std::vector<LegendEntry>& entries, bool visible) {
    const auto rows = GetLegendItems(view);
    // The anchor must be read before RemoveLegends, which leaves the pointers in `rows` dangling.
    // It is handed on as a default: a position stored for the drawing wins over it.
    const Vector2 anchor = rows.empty() ? GetDefaultPosition(view) : rows.front()->Anchor();
    if (!rows.empty()) {
        RemoveLegends(view);
    }
    if (!entries.empty()) {
        CreateLegendItems(view, type, entries, anchor, visible);
    }
}

void SorviPidLegendManager::DeleteLegend(SorviPidView& view, LegendItem* row) {
    if (row == nullptr) {
        return;
    }
    // The row leaves the item list and the selection while it is still whole; then its graphics go
    // and its scene object last. The caller must not use `row` afterwards.
    sketch::SorviPidSketchItems::Of(view).Remove(row);
    if (row->ElementId != ElementIdentifier::Empty && view.SharedState() != nullptr) {
        view.State().RemoveSelection(row->ElementId, true);
    }
    row->DestoryItem(&view);
    engine::Destroy(&row->sceneObject());
}

bool SorviPidLegendManager::SetLegendDefaultPosition(SorviPidView* view) {
    if (view == nullptr) {
        return false;
    }
    // The stored position is read directly and not through ResolveLegendPosition, which would give
    // the drawing a position of its own as a side effect.
    const Vector2* stored =
        view->Drawing() != nullptr
            ? SorviPidLegendPersistenceManager::GetLegendPositions().Find(*view->Drawing())
            : nullptr;
    const Vector2 position = stored != nullptr ? *stored : GetDefaultPosition(*view);
    // Without a GUI state the position is still stored and the result is still true, but the
    // switch stays untouched.
    if (core::GuiStateHandler* state = sketch::SketchItemFactory::Services().Program.GuiState) {
        state->Set(core::ConfigKey::SorviPidDefaultLegendPositionActive, true);
    }
    SorviPidLegendPersistenceManager::SetDefaultLegendPosition(position);
    return true;
}

}  // namespace qzr::pid::annotate
