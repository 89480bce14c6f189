#pragma once

// What the attributes panel shows for the current selection, worked out without any widget: the count
// message, the document links of the selected elements, the drawings, documents and P&ID sheets they all
// appear on, and the attribute rows. A selection change stops a running load, clears the view and loads
// the values of at most 1000 elements through the lookup groups, one step per frame; the panel listens to
// ViewChanged and draws what Content() holds. Main thread.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "attributes/panel/AttributeHandler.h"
#include "core/ids/Guid.h"
#include "core/jobs/ExecutionController.h"
#include "core/messages/Event.h"

namespace qzr::attributes {

// A sheet an element appears on, as the panel lists it.
struct DrawingItem {
    enum class Kind { Drawing, Document, SorviPid };
    Kind Type = Kind::Drawing;
    // The sheet's display path, unique within its kind.
    std::string Text;
};

// The drawings, documents and P&ID sheets of elements, and the tabs they open in. Implemented above this
// library (where the sheet repositories and the tabs live) and registered by the start-up.
class IElementDrawings {
public:
    virtual ~IElementDrawings() = default;
    // The sheets of one element, in the repositories' order; none for a repository not ready yet.
    virtual std::vector<DrawingItem> DrawingsFor(const ElementIdentifier& element) const = 0;
    virtual void Open(const DrawingItem& item) = 0;
};

struct LinkRow {
    std::string Name;
    // The address with its placeholders filled from the element's values.
    std::string Url;
    std::string Template;
};

struct DrawingGroup {
    DrawingItem::Kind Type = DrawingItem::Kind::Drawing;
    // The count and the group's label ("2 Drawings found").
    std::string Header;
    std::vector<DrawingItem> Items;
};

struct AttributesViewContent {
    std::string Message;
    std::vector<LinkRow> Links;
    std::vector<DrawingGroup> Drawings;
    std::vector<AttributeRow> Rows;
};

class AttributesViewController {
public:
    static constexpr std::int32_t _maxSelectionSizeToShowAttributesDetails = 1000;
    static constexpr double _delayBeforeShowLoadingIndicator = 1.0;

    // Follows the 3D selection for the default source.
    explicit AttributesViewController(AttributeSource source, bool followSelection = true);
    ~AttributesViewController();
    AttributesViewController(const AttributesViewController&) = delete;
    AttributesViewController& operator=(const AttributesViewController&) = delete;

    AttributeSource Source() const { return _attributeSource; }
    const AttributesViewContent& Content() const { return _content; }
    const std::vector<ElementIdentifier>& CurrentlySelectedObjects() const {
        return _currentlySelectedObjects;
    }
    bool IsLoading() const { return _loading; }
    bool LoadingIndicatorVisible() const { return _loadingIndicatorVisible; }

    void OnSelectionChanged(const std::vector<ElementIdentifier>& selected);
    // Loads the shown selection again.
    void RefreshCurrentView();
    // Guids of the shown elements (what a link opened from the panel belongs to).
    std::vector<core::Guid> SelectedUids() const;

    // The view was cleared or filled, or the message changed.
    core::Event<> ViewChanged;
    // The loading indicator was shown or hidden.
    core::Event<bool> LoadingIndicatorChanged;

private:
    core::Routine LoadDetailsForObject();
    void StopCurrentProgress();
    void ClearAttributes();
    void ShowMessage(std::size_t count);
    void ShowLoadingIndicator(bool visible);
    void AddLinkItems(const LookupResult& result);
    void AddCommonDrawingItems();

    AttributeSource _attributeSource;
    AttributesViewContent _content;
    std::vector<ElementIdentifier> _currentlySelectedObjects;
    std::shared_ptr<AttributeLookupGroupLoader> _attributeLookupGroupLoader;
    std::optional<core::RoutineHandle> _currentLoadingJob;
    bool _loading = false;
    bool _loadingIndicatorVisible = false;
    std::chrono::steady_clock::time_point _loadStart;
    std::optional<core::Event<>::Token> _selectionToken;
};

}  // namespace qzr::attributes
