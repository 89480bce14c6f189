#pragma once

// What the P&ID viewer answers to the libraries below it: the 3D view's gesture and pointer as the sheets
// read them, the sheets of the search panel's hits, the sheets of an element for the attributes panel and
// the links the calculated custom attributes ask about. Each reads the sheets' repository, held weakly: it
// goes with its package, and the service locator (which owns these) must not be the one to end it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/customattributes/CalculatedCustomAttribute.h"
#include "attributes/panel/AttributesViewController.h"
#include "attributes/search/SearchManagers.h"
#include "core/messages/Lifetime.h"
#include "engine/scene/Ref.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidZoomHandler.h"

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::platform {
class IMessageBoxService;
}

namespace qzr::pid {

class DrawingRepository;
class PDFController;
class PDFRepository;
class SorviPidRepository;
class ViewLoadManager;

// The package's PDF drawings and documents with the controller of their tabs, as the P&ID installer makes
// them once the package is loaded: each none until then, and a list none for a package without it.
struct PackageDrawings {
    DrawingRepository* Drawings = nullptr;
    PDFRepository* Documents = nullptr;
    engine::Ref<PDFController> Controller;
};

// The sheets read the 3D view's gesture: the same mouse pans and zooms a sheet while its tab is shown.
class SheetGestures final : public ISheetGestureSource {
public:
    explicit SheetGestures(const core::GuiStateHandler* state) : _state(state) {}

    SheetGesture CurrentGesture() const override;
    // The menu's pan mode (kept by the shell's pan handler) while the left button is held.
    bool PanModeActive() const override;

private:
    const core::GuiStateHandler* _state;
};

class SheetPointer final : public ISheetPointer {
public:
    // The pointer is over the view area that carries the gesture controller (the 3D view, where the
    // sheets draw).
    bool PointerIsOverView() const override;
    Gesture CurrentGesture() const override;
    // The end of the leader line of a symbol being placed, while its preview follows the pointer.
    std::optional<Vector2> HoverPoint() const override;
};

// The P&ID sheets' search finds the drawings of its hits in the sheets' repository and opens them
// through the view loader.
class SheetSearchViews final : public attributes::ISorviPidSearchViews,
                               public std::enable_shared_from_this<SheetSearchViews> {
public:
    // The question whether to open the drawings of the hits is asked in `boxes`' answer, the window's.
    SheetSearchViews(const std::shared_ptr<SorviPidRepository>& repository, ViewLoadManager& views,
                     std::function<platform::IMessageBoxService*()> boxes);

    DrawingHits GetRelatedDrawings(const std::vector<model::elements::ElementIdentifier>& hits) override;
    void SetSelection(const DrawingHits& groups) override;
    void AskOpenRelated(const std::vector<model::elements::ElementIdentifier>& hits,
                        const std::string& message) override;
    void Open(const std::vector<Drawing>& drawings, bool explicitFit) override;
    void SelectObjectsAndOpenPid(const std::vector<model::elements::ElementIdentifier>& ids,
                                 bool zoom) override;
    Drawing CurrentOpenPid() const override;
    std::vector<Drawing> AllOpenPids() const override;

private:
    ViewLoadManager* Views() const;

    std::weak_ptr<SorviPidRepository> _repository;
    ViewLoadManager* _views;
    core::OwnerToken _viewsLifetime;
    std::function<platform::IMessageBoxService*()> _boxes;
};

// The P&ID sheets that show an element, as the attributes panel lists them; a row opens its sheet in the
// sheet's tab through the view loader.
class ElementSheets final : public attributes::IElementDrawings {
public:
    // `elements` is the registry of every element, which gives a row its element's GUID; `drawings` the
    // package's drawings and documents, listed before the sheets.
    ElementSheets(const std::shared_ptr<SorviPidRepository>& repository, ViewLoadManager& views,
                  std::weak_ptr<const model::elements::MasterElementStorage> elements,
                  std::shared_ptr<const PackageDrawings> drawings);

    std::vector<attributes::DrawingItem> DrawingsFor(
        const model::elements::ElementIdentifier& element) const override;
    std::vector<model::elements::ElementIdentifier> Linked3DElements(
        const model::elements::ElementIdentifier& pidElement) const override;
    void Open(const attributes::DrawingItem& item) override;

private:
    std::weak_ptr<SorviPidRepository> _repository;
    ViewLoadManager* _views;
    core::OwnerToken _viewsLifetime;
    std::weak_ptr<const model::elements::MasterElementStorage> _elements;
    std::shared_ptr<const PackageDrawings> _drawings;
};

// What the calculated custom attributes ask about an element's links: the drawings and the P&ID sheets
// that show a 3D element, the 3D elements a sheet element is linked to. The package's PDF drawings have
// no repository of their own here, so their question has no answer.
class ElementLinks final : public attributes::IElementLinkLookup {
public:
    ElementLinks(const std::shared_ptr<SorviPidRepository>& repository,
                 std::shared_ptr<const PackageDrawings> drawings);

    std::optional<bool> HasLink(const model::elements::ElementIdentifier& element, Kind kind) const override;

private:
    std::weak_ptr<SorviPidRepository> _repository;
    std::shared_ptr<const PackageDrawings> _drawings;
};

}  // namespace qzr::pid
