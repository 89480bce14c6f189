/*
 * Runs the searches of one result group, keeps the categories they report and acts on the one made
 * active. StartSearch queues a Search whose callbacks fill the held categories; SetActiveCategory
 * then picks one of them, and highlighting, showing and stepping work on its active hits.
 * Callbacks are tied to their search by a shared counter, so a superseded search can no longer
 * touch the manager. The base class decides which hit comes next, while the subclasses decide how
 * it is shown: in the 3D selection, in a sketch or on the P&ID sheets.
 */
#include "attributes/search/SearchManagers.h"

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/selection/Selection.h"
#include "model/elements/MasterElementStorage.h"
#include "model/elements/SceneElementStorages.h"
#include "model/render/ColorControllers.h"

namespace qzr::attributes {

using model::elements::ElementSource;

SearchManager::SearchManager(AttributeSource attributeSource, interaction::CameraFittingController* fitting,
                             SearchServices services)
    : _attributeSource(attributeSource), _services(std::move(services)), _fitting(fitting) {}

// Raising the number before the abort makes a late callback return before it uses `this`; once the
// counter itself is gone, its weak pointer no longer locks and the callback returns as well.
SearchManager::~SearchManager() {
    ++*_generation;
    AbortSearch();
}

model::elements::MasterElementStorage* SearchManager::Registry() const {
    return _services.Elements();
}

void SearchManager::FitCamera() const {
    // The controller may be null from the start or be gone by now; the camera then stays as it is.
    if (auto* fitting = _fitting.Get()) {
        fitting->FitSelection();
    }
}

void SearchManager::ClearSearchCategories() {
    _activeSearchCategory.reset();
    _searchCategories.clear();
}

void SearchManager::StartSearch(const std::string& searchValue, SearchCategoryCallback resultCallback,
                                std::function<void()> finishedCallback, ProgressCallback onProgressChanged) {
    AbortSearch();
    // The older search is only asked to stop and may still report, so the new number is what shuts
    // its callbacks out.
    const std::uint64_t generation = ++*_generation;
    if (!_searchCategories.empty()) {
        ClearSearchCategories();
    }
    _currentElementIndex = -1;
    // Holds the counter weakly and does not capture `this`, so it can be asked even after the
    // manager is destroyed. Each callback asks it first.
    const auto current = [weak = std::weak_ptr<std::uint64_t>(_generation), generation] {
        const auto shared = weak.lock();
        return shared && *shared == generation;
    };
    _currentSearch = std::make_shared<Search>(
        Services(), searchValue,
        [this, current,
         resultCallback = std::move(resultCallback)](std::shared_ptr<SearchCategory> category) {
            if (!current()) {
                return;
            }
            // Held before it is reported, so a callback that calls SetActiveCategory with it
            // already finds it.
            _searchCategories.push_back(category);
            if (resultCallback) {
                resultCallback(std::move(category));
            }
        },
        [this, current, finishedCallback = std::move(finishedCallback)] {
            if (!current()) {
                return;
            }
            // Cleared before the caller is told, so that CurrentSearch() is null in the callback
            // and a search started there is not wiped out afterwards.
            _currentSearch.reset();
            if (finishedCallback) {
                finishedCallback();
            }
        },
        [current, onProgressChanged = std::move(onProgressChanged)](std::int32_t percent) {
            if (current() && onProgressChanged) {
                onProgressChanged(percent);
            }
        },
        _attributeSource, IncludeUnmatchedCategory());
    if (auto* executor = _services.Executor()) {
        executor->EnqueueJob(_currentSearch);
    }
}

// Only sets the flag: the search stays current and keeps its number, so its remaining categories
// and its finish still reach the caller. False means that no search was current.
bool SearchManager::AbortSearch() {
    if (!_currentSearch) {
        return false;
    }
    _currentSearch->SetAbort(true);
    return true;
}

void SearchManager::EndSearch() {
    ClearSearchCategories();
}

void SearchManager::SetActiveCategory(const std::shared_ptr<SearchCategory>& searchCategory,
                                      const std::optional<std::string>& attributeValue) {
    _activeSearchCategory.reset();
    if (searchCategory) {
        for (const auto& held : _searchCategories) {
            // The given category need not be the held object itself. The held one becomes active
            // and takes the value, which replaces the one it had, even with none. Without an equal
            // one nothing is active.
            if (held->Equals(*searchCategory)) {
                _activeSearchCategory = held;
                held->AttributeValue = attributeValue;
                break;
            }
        }
    }
    // Stepping starts anew with each call, also when the same category is picked again.
    _currentElementIndex = -1;
}

void SearchManager::HighlightActiveCategory() {
    if (!_activeSearchCategory) {
        return;
    }
    if (auto* background =
            engine::Scene::current().FindObjectOfType<model::render::BackgroundColorController>()) {
        background->SetHighlight(_activeSearchCategory->ActiveElementHits());
    }
    if (_autoZoomActive) {
        FitCamera();
    }
}

void SearchManager::ShowOnlyActiveCategory() {
    auto* registry = Registry();
    if (!_activeSearchCategory || registry == nullptr) {
        return;
    }
    // Everything goes off first and the hits come on afterwards, so a hit that was hidden before
    // is shown too.
    for (const auto& element : registry->AllThreeDElements()) {
        registry->SetEnabled(element, false);
    }
    for (const auto& element : _activeSearchCategory->ActiveElementHits()) {
        if (element.Source != ElementSource::SorviPid && element.Source != ElementSource::SorviPidSketch) {
            registry->SetEnabled(element, true);
        }
    }
    if (_autoZoomActive) {
        FitCamera();
    }
}

void SearchManager::ShowHiddenObjects() {
    if (auto* registry = Registry()) {
        // Enables every 3D element, whatever had hidden it.
        for (const auto& element : registry->AllThreeDElements()) {
            registry->SetEnabled(element, true);
        }
    }
}

void SearchManager::Focus(std::int32_t step) {
    if (!_activeSearchCategory) {
        return;
    }
    const auto hits = _activeSearchCategory->ActiveElementHits();
    if (hits.empty()) {
        return;
    }
    const auto last = static_cast<std::int32_t>(hits.size()) - 1;
    // Only the sign of `step` counts. With three hits, next goes -1, 0, 1, 2, 0 and previous goes
    // -1, 2, 1, 0, 2. An index beyond the last hit, possible when the active hits have become
    // fewer, restarts at the first or last one.
    if (step > 0) {
        _currentElementIndex =
            _currentElementIndex == -1 || _currentElementIndex >= last ? 0 : _currentElementIndex + 1;
    } else {
        _currentElementIndex =
            _currentElementIndex <= 0 || _currentElementIndex > last ? last : _currentElementIndex - 1;
    }
    SelectAndFit(hits[static_cast<std::size_t>(_currentElementIndex)]);
}

void SearchManager::FocusNext() {
    Focus(1);
}

void SearchManager::FocusPrevious() {
    Focus(-1);
}

void DefaultSearchManager::SwitchTo3DTab() const {
    if (auto* tabs = Services().ThreeDTabs()) {
        tabs->SwitchTo3DTab();
    }
}

void DefaultSearchManager::SelectActiveCategory() {
    if (!ActiveSearchCategory()) {
        return;
    }
    const auto hits = ActiveSearchCategory()->ActiveElements();
    // The span only views the local vector, which lives until the end of this method.
    _selection.SetSelection(std::span<const ElementIdentifier>(hits),
                            interaction::SelectOperation::Exclusive);
    SwitchTo3DTab();
}

namespace {

// The one sketch view that holds every sketch hit; none when the hits lie in several or in none.
model::elements::ISketchViewElement* OnlySketchViewOf(const std::vector<ElementIdentifier>& hits,
                                                      model::elements::MasterElementStorage* registry) {
    auto* sketches =
        registry != nullptr
            ? dynamic_cast<model::elements::SketchElementStorage*>(registry->GetSketchElementStorage())
            : nullptr;
    if (sketches == nullptr) {
        return nullptr;
    }
    model::elements::ISketchViewElement* only = nullptr;
    for (const ElementIdentifier& hit : hits) {
        // Hits of other sources are passed over, so a mix of 3D hits and items of one sketch still
        // yields that sketch's view.
        if (hit.Source != ElementSource::Sketch) {
            continue;
        }
        model::elements::ISketchViewElement* view = sketches->GetSketchView(hit.Id());
        if (view == nullptr || (only != nullptr && view != only)) {
            return nullptr;
        }
        only = view;
    }
    return only;
}

}  // namespace

void DefaultSearchManager::SelectAndFit(const ElementIdentifier& id) {
    // A sketch item is selected in its own sketch, which comes to the front.
    if (id.Source == ElementSource::Sketch) {
        if (auto* view = OnlySketchViewOf({id}, Registry())) {
            view->OpenAndSelect({id}, AutoZoomActive());
        }
        // Returns even when no view was found, so a sketch item leaves the 3D selection and the
        // tab alone.
        return;
    }
    // Sprayings have no controller of their own to open here yet; they are selected in the 3D view.
    _selection.SetSelection(id, interaction::SelectOperation::Exclusive);
    // The camera is fitted to the selection, so this has to follow SetSelection.
    if (AutoZoomActive()) {
        FitCamera();
    }
    SwitchTo3DTab();
}

// Works on the category of the given row, not on the active one. It selects nothing in the 3D
// view: the camera goes to what is selected there already.
void DefaultSearchManager::FitSelection(const SearchResultItem& selection) {
    if (!selection.Category) {
        return;
    }
    const auto hits = selection.Category->ActiveElementHits();
    // One value whose hits are the items of one sketch: that sketch opens with them selected.
    if (selection.Category->AttributeValue || selection.Category->SearchValueCollections.Count() == 1) {
        if (auto* view = OnlySketchViewOf(hits, Registry())) {
            view->OpenAndSelect(hits, AutoZoomActive());
            return;
        }
    }
    const bool anySpraying = std::any_of(hits.begin(), hits.end(),
                                         [](const auto& e) { return e.Source == ElementSource::Spraying; });
    // A single spraying among the hits is enough to leave both camera and tab as they are.
    if (anySpraying) {
        return;
    }
    if (AutoZoomActive()) {
        FitCamera();
    }
    SwitchTo3DTab();
}

void SorviPidSearchManager::SelectActiveCategory() {
    auto* views = Services().SheetViews();
    if (!ActiveSearchCategory() || views == nullptr) {
        return;
    }
    const auto hits = ActiveSearchCategory()->ActiveElementHits();
    const auto groups = views->GetRelatedDrawings(hits);
    // Selected before the count is looked at, so the hits are selected even if the drawings are
    // not opened.
    views->SetSelection(groups);
    // Counts drawings, not hits: five are opened at once, six lead to the question, and opening is
    // then left to the viewer.
    if (groups.size() > static_cast<std::size_t>(MaxDrawingsOpenedUnasked)) {
        views->AskOpenRelated(hits, OpenRelatedQuestion);
        return;
    }
    std::vector<ISorviPidSearchViews::Drawing> drawings;
    for (const auto& [drawing, ids] : groups) {
        drawings.push_back(drawing);
    }
    views->Open(drawings, true);
}

void SorviPidSearchManager::SelectAndFit(const ElementIdentifier& id) {
    if (auto* views = Services().SheetViews()) {
        views->SelectObjectsAndOpenPid({id}, true);
    }
}

// The row is ignored and the active category counts. Hits in several drawings, or in none, open
// nothing.
void SorviPidSearchManager::FitSelection(const SearchResultItem&) {
    auto* views = Services().SheetViews();
    if (!ActiveSearchCategory() || views == nullptr) {
        return;
    }
    const auto hits = ActiveSearchCategory()->ActiveElementHits();
    if (views->GetRelatedDrawings(hits).size() == 1) {
        views->SelectObjectsAndOpenPid(hits, true);
    }
}

}  // namespace qzr::attributes
