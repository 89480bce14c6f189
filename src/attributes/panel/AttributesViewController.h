#pragma once

// What the attributes panel shows for the current selection, worked out without any widget: the count
// message, the document links of the selected elements, the drawings, documents and P&ID sheets they all
// appear on, and the attribute rows. A selection change stops a running load, clears the view and loads
// the values of at most 1000 elements through the lookup groups, one step per frame; the panel listens to
// ViewChanged and draws what Content() holds. Main thread.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "attributes/panel/AttributeHandler.h"
#include "attributes/panel/AttributesPanelServices.h"
#include "core/ids/Guid.h"
#include "core/jobs/ExecutionController.h"
#include "core/messages/Event.h"
#include "interaction/selection/IProjectionSphereController.h"
#include "interaction/selection/Selection.h"

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::attributes {

// The drag data of an attribute row dragged out of the panel: a JSON object {"Key", "Value", "Source"}
// (the attribute source's number).
inline constexpr const char* AttributeRowMimeType = "application/x-qzr-attribute-row";

// A sheet an element appears on, as the panel lists it.
struct DrawingItem {
    enum class Kind { Drawing, Document, SorviPid };
    Kind Type = Kind::Drawing;
    // The sheet's display path, unique within its kind.
    std::string Text;
    // The object a drawing opened from the row zooms onto (the element the row was found for).
    std::optional<core::Guid> Focus;
};

// The drawings, documents and P&ID sheets of elements, and the tabs they open in. Implemented above this
// library (where the sheet repositories and the tabs live) and registered by the start-up.
class IElementDrawings {
public:
    virtual ~IElementDrawings() = default;
    // The sheets of one element, in the repositories' order; none for a repository not ready yet.
    virtual std::vector<DrawingItem> DrawingsFor(const ElementIdentifier& element) const = 0;
    virtual void Open(const DrawingItem& item) = 0;
    // The 3D elements a P&ID element stands for.
    virtual std::vector<ElementIdentifier> Linked3DElements(const ElementIdentifier& pidElement) const {
        (void)pidElement;
        return {};
    }
};

struct LinkRow {
    // The shown name, filled like the address; without the category when the row stands under one.
    std::string Name;
    // The address with its placeholders filled from the element's values.
    std::string Url;
    std::string Template;
    // The text of the link's name before its first "/", when two or more links share it.
    std::string Category;
    // The link's own colour (red, green, blue, alpha), when it has one.
    std::optional<std::array<std::uint8_t, 4>> Color;
};

// A projection sphere that sees the clicked point.
struct SphereRow {
    std::string Text;
    interaction::IProjectionSphere* Sphere = nullptr;
};

// The 3D objects that the selected P&ID elements stand for.
struct PidTo3DRow {
    std::string Text;
    std::vector<ElementIdentifier> Linked;
};

struct DrawingGroup {
    DrawingItem::Kind Type = DrawingItem::Kind::Drawing;
    // The count and the group's label ("2 Drawings found").
    std::string Header;
    std::vector<DrawingItem> Items;
};

struct AttributesViewContent {
    std::string Message;
    std::vector<SphereRow> Spheres;
    // Link categories first (by name), then the loose links (by name); within a category by name.
    std::vector<LinkRow> Links;
    std::vector<DrawingGroup> Drawings;
    std::optional<PidTo3DRow> PidTo3D;
    std::vector<ObjectAttribute> Rows;
};

class DrawingHandler;
class PanoramaHandler;

class AttributesViewController {
public:
    static constexpr std::int32_t _maxSelectionSizeToShowAttributesDetails = 1000;
    static constexpr double _delayBeforeShowLoadingIndicator = 1.0;

    // Follows `selection` for the default source; without one it shows what OnSelectionChanged is told. Link
    // templates take the place of `camera`, the main camera (none: their camera placeholders stay unfilled).
    // Both outlive the controller.
    // The services of the open model come through `services`.
    AttributesViewController(AttributeSource source, interaction::Selection* selection,
                             interaction::IMainCameraInterface* camera, AttributesPanelServices services);
    ~AttributesViewController();
    AttributesViewController(const AttributesViewController&) = delete;
    AttributesViewController& operator=(const AttributesViewController&) = delete;

    AttributeSource Source() const { return _attributeSource; }
    const AttributesViewContent& Content() const { return _content; }
    const std::vector<ElementIdentifier>& CurrentlySelectedObjects() const {
        return _currentlySelectedObjects;
    }
    bool IsLoading() const { return _loading; }
    // Leaves the changeable custom attributes out of the rows, for a panel that shows them as editable
    // rows of their own.
    void SetEditableCustomRows(bool editable) { _editableCustomRows = editable; }
    bool LoadingIndicatorVisible() const { return _loadingIndicatorVisible; }

    // `hit` is the clicked point of a click in the 3D view.
    void OnSelectionChanged(const std::vector<ElementIdentifier>& selected,
                            const std::optional<interaction::HitInfo>& hit = std::nullopt);
    // Loads the shown selection again.
    void RefreshCurrentView();
    // Decides whether the view of `selectedElements` offers the user's own values for editing: in the 3D
    // panel when one of them is a sketch item, sprayed surface or point of interest whose changeable store
    // holds it; in the P&ID panel when one store holds them all. Called on every selection change.
    void InitializeSelection(const std::vector<ElementIdentifier>& selectedElements);
    bool IsChangeable() const { return _isChangeable; }
    // The store whose elements the current view edits; none when the view is not editable.
    const std::shared_ptr<ChangeableAttributeRepository>& CurrentChangeableAttributeRepository() const {
        return _currentChangeableAttributeRepository;
    }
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
    bool ShowEmptyAttributes() const;
    void AddLinkItems(const LookupResult& result);

    // The panel's rows of drawings and of projection spheres are built by these, into `_content`.
    friend class DrawingHandler;
    friend class PanoramaHandler;

    AttributesPanelServices _services;
    AttributeSource _attributeSource;
    interaction::IMainCameraInterface* _camera;
    AttributesViewContent _content;
    std::vector<ElementIdentifier> _currentlySelectedObjects;
    std::optional<interaction::HitInfo> _hit;
    std::shared_ptr<AttributeLookupGroupLoader> _attributeLookupGroupLoader;
    std::optional<core::RoutineHandle> _currentLoadingJob;
    bool _loading = false;
    bool _editableCustomRows = false;
    bool _loadingIndicatorVisible = false;
    bool _isChangeable = false;
    std::shared_ptr<ChangeableAttributeRepository> _currentChangeableAttributeRepository;
    std::chrono::steady_clock::time_point _loadStart;
    interaction::SelectionSubscription _selection;
    std::unique_ptr<DrawingHandler> _drawingHandler;
    std::unique_ptr<PanoramaHandler> _panoramaHandler;
};

}  // namespace qzr::attributes
