#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "attributes/search/SearchJobs.h"
#include "attributes/search/SearchServices.h"
#include "engine/scene/Ref.h"
#include "model/elements/MasterElementStorage.h"

namespace qzr::interaction {
class CameraFittingController;
class Selection;
}  // namespace qzr::interaction

namespace qzr::attributes {

// A row of the search panel's result list.
struct SearchResultItem {
    std::shared_ptr<SearchCategory> Category;
};

// Switches the main window to the 3D view; the window registers its tab bar under this.
class IThreeDTabSwitcher {
public:
    virtual ~IThreeDTabSwitcher() = default;
    virtual void SwitchTo3DTab() = 0;
};

// What the P&ID sheets' search manager asks of the P&ID viewer; the viewer registers its own.
class ISorviPidSearchViews {
public:
    using Drawing = model::elements::IDrawingElementStorage::Drawing;
    using DrawingHits = std::vector<std::pair<Drawing, std::vector<ElementIdentifier>>>;

    virtual ~ISorviPidSearchViews() = default;
    // The hits by drawing, drawings in order of their first hit.
    virtual DrawingHits GetRelatedDrawings(const std::vector<ElementIdentifier>& hits) = 0;
    virtual void SetSelection(const DrawingHits& groups) = 0;
    // Asks whether the drawings of the hits are to be opened, and opens them all on Yes.
    virtual void AskOpenRelated(const std::vector<ElementIdentifier>& hits, const std::string& message) = 0;
    virtual void Open(const std::vector<Drawing>& drawings, bool explicitFit) = 0;
    virtual void SelectObjectsAndOpenPid(const std::vector<ElementIdentifier>& ids, bool zoom) = 0;
    // The drawing of the sheet shown now, and those of every open sheet tab (the search's drawing filter).
    virtual Drawing CurrentOpenPid() const { return nullptr; }
    virtual std::vector<Drawing> AllOpenPids() const { return {}; }
};

class ISearchManager {
public:
    virtual ~ISearchManager() = default;
    virtual bool AutoZoomActive() const = 0;
    virtual void SetAutoZoomActive(bool value) = 0;
    virtual std::int32_t CurrentElementIndex() const = 0;
    virtual void StartSearch(const std::string& searchValue, SearchCategoryCallback resultCallback,
                             std::function<void()> finishedCallback, ProgressCallback onProgressChanged) = 0;
    virtual bool AbortSearch() = 0;
    virtual void EndSearch() = 0;
    virtual void SetActiveCategory(const std::shared_ptr<SearchCategory>& searchCategory,
                                   const std::optional<std::string>& attributeValue) = 0;
    virtual void HighlightActiveCategory() = 0;
    virtual void ShowOnlyActiveCategory() = 0;
    virtual void ShowHiddenObjects() = 0;
    virtual void SelectActiveCategory() = 0;
    virtual void FocusPrevious() = 0;
    virtual void FocusNext() = 0;
    virtual void FitSelection(const SearchResultItem& selection) = 0;
};

// Runs the searches of one result group and acts on the hits of the category the user picked.
class SearchManager : public ISearchManager {
public:
    // With auto zoom on, the camera is fitted to the selection by `fitting` while it is there (none: never).
    SearchManager(AttributeSource attributeSource, interaction::CameraFittingController* fitting,
                  SearchServices services);
    ~SearchManager() override;

    bool AutoZoomActive() const override { return _autoZoomActive; }
    void SetAutoZoomActive(bool value) override { _autoZoomActive = value; }
    std::int32_t CurrentElementIndex() const override { return _currentElementIndex; }
    // A search started while another runs ends the other: its late categories are dropped.
    void StartSearch(const std::string& searchValue, SearchCategoryCallback resultCallback,
                     std::function<void()> finishedCallback, ProgressCallback onProgressChanged) override;
    bool AbortSearch() override;
    void EndSearch() override;
    void SetActiveCategory(const std::shared_ptr<SearchCategory>& searchCategory,
                           const std::optional<std::string>& attributeValue) override;
    void HighlightActiveCategory() override;
    void ShowOnlyActiveCategory() override;
    void ShowHiddenObjects() override;
    void FocusPrevious() override;
    void FocusNext() override;

    const std::vector<std::shared_ptr<SearchCategory>>& SearchCategories() const { return _searchCategories; }
    const std::shared_ptr<Search>& CurrentSearch() const { return _currentSearch; }
    const std::shared_ptr<SearchCategory>& ActiveSearchCategory() const { return _activeSearchCategory; }
    AttributeSource Source() const { return _attributeSource; }
    // Whether a plain search also reports the elements that no category holds.
    virtual bool IncludeUnmatchedCategory() const { return false; }

protected:
    virtual void SelectAndFit(const ElementIdentifier& id) = 0;
    void FitCamera() const;
    model::elements::MasterElementStorage* Registry() const;
    const SearchServices& Services() const { return _services; }

    std::vector<std::shared_ptr<SearchCategory>> _searchCategories;

private:
    void ClearSearchCategories();
    void Focus(std::int32_t step);

    std::shared_ptr<Search> _currentSearch;
    std::shared_ptr<SearchCategory> _activeSearchCategory;
    // Each search's callbacks carry its number; those of an older search find it changed.
    std::shared_ptr<std::uint64_t> _generation = std::make_shared<std::uint64_t>(0);
    AttributeSource _attributeSource;
    SearchServices _services;
    engine::Ref<interaction::CameraFittingController> _fitting;
    bool _autoZoomActive = false;
    std::int32_t _currentElementIndex = -1;
};

// The 3D model's searches: hits are selected in the 3D view's `selection`, which outlives the manager.
class DefaultSearchManager final : public SearchManager {
public:
    DefaultSearchManager(interaction::Selection& selection, interaction::CameraFittingController* fitting,
                         SearchServices services)
        : SearchManager(AttributeSource::Default, fitting, std::move(services)), _selection(selection) {}

    bool IncludeUnmatchedCategory() const override { return true; }

    void SelectActiveCategory() override;
    void FitSelection(const SearchResultItem& selection) override;
    void SwitchTo3DTab() const;

protected:
    void SelectAndFit(const ElementIdentifier& id) override;

private:
    interaction::Selection& _selection;
};

// The P&ID sheets' searches: hits are selected in their drawings, which are opened.
class SorviPidSearchManager : public SearchManager {
public:
    static constexpr std::int32_t MaxDrawingsOpenedUnasked = 5;
    static constexpr const char* OpenRelatedQuestion =
        "Search results are located in {0} drawing(s). Do you want them to be opened?";

    SorviPidSearchManager(interaction::CameraFittingController* fitting, SearchServices services)
        : SearchManager(AttributeSource::SorviPid, fitting, std::move(services)) {}

    void SelectActiveCategory() override;
    void FitSelection(const SearchResultItem& selection) override;

protected:
    void SelectAndFit(const ElementIdentifier& id) override;
};

}  // namespace qzr::attributes
