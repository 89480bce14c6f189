/*
 * Runs the sketch workspace: it holds the open sketches in _views, keeps at most one of them in
 * _current, and ties the shared 3D cursor, the selection, the menu, the hotkeys and the tab bar to
 * that one. Start builds the cursor and makes the registrations, Update adds the tab subscription
 * once a tab bar exists, and OnDestroy takes them back. Tab events drive the state: OnTabChanged
 * moves _current and announces sketch mode, while OnTabClosed drops the view. Items made by click,
 * menu or drag come from the current sketch's factories, so without a sketch in front those calls
 * do nothing or answer null or false.
 */
#include "sketches/ui/SketchViewsController.h"
#include "model/render/IScreenshotService.h"
#include "shell/ILoadingScreen.h"

#include "sketches/ui/SketchAttributesInstaller.h"
#include "sketches/ui/SketchObject.h"
#include "sketches/ui/SketchProjectInstaller.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>

#include <unordered_set>

#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "core/jobs/ExecutionController.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/ViewRaycast.h"
#include "interaction/clipping/ClippingController.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/selection/SelectionController.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "model/elements/MasterElementStorage.h"
#include "model/elements/SceneElementStorages.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/CommandTable.h"
#include "shell/ISketchColouring.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"
#include "shell/UIMapping.h"
#include "shell/UndoRedoHistory.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/TabButtonController.h"
#include "sketches/descriptors/DeprecatedSketchItems.h"
#include "sketches/descriptors/SketchJson.h"
#include "sketches/edit/SketchCursorController.h"
#include "sketches/edit/SketchCursorObjects.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/factories/CustomObjFactory.h"
#include "sketches/files/SketchExport.h"
#include "sketches/importing/CustomObjects.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchItemMarkers.h"
#include "sketches/items/SketchItemPicking.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/modifiers/ModifierTargets.h"
#include "sketches/modifiers/SketchItemHandleDrawer.h"
#include "sketches/modifiers/SketchItemHandles.h"
#include "sketches/modifiers/SketchModifierTarget.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/routing/RoutingSystemManager.h"
#include "sketches/sketchrouting/PipeConversion.h"
#include "sketches/sketchrouting/RoutingFactories.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"
#include "sketches/ui/SketchHistories.h"
#include "sketches/ui/SketchViewElement.h"
#include "sketches/ui/SketchViewItems.h"
#include "sketches/ui/SketchViewsController.h"
#include "sketches/ui/SketchViewsSupport.h"
#include "sketches/ui/ThreeDModelObjects.h"

namespace qzr::sketches {

using detail::Redraw;
using interaction::UIID;
using shell::TabViewType;

// The selection and the fitting are read from _services, because the parameter has been moved from
// by then. This needs _services to be declared before both in the class, since members are
// initialised in the order of their declaration.
SketchViewsController::SketchViewsController(SketchViewServices services)
    : _services(std::move(services)), _selection(_services.Selection), _fitting(_services.Fitting) {}

SketchViewsController::~SketchViewsController() = default;

SketchObjectServices SketchViewsController::ObjectServices() {
    return SketchObjectServices{this, _services.Tabs};
}

// Searches the open views one by one and answers a shared pointer, so the caller keeps the view
// alive even if its tab closes meanwhile. Null means that no open sketch has this identifier,
// which CreateView uses to find out whether an identifier is free.
std::shared_ptr<SketchView> SketchViewsController::Get(const core::Guid& identifier) const {
    for (const auto& view : _views) {
        if (view->Identifier == identifier) {
            return view;
        }
    }
    return nullptr;
}

SketchView& SketchViewsController::CreateView() {
    return CreateView("", core::Guid());
}

SketchView& SketchViewsController::CreateView(const std::string& name, const core::Guid& identifier) {
    // A second tab of a sketch already open gets an identifier of its own: a tab stands for one sketch. It
    // gets a new sketch's name too, so that the two tabs can be told apart.
    const bool taken = !identifier.IsEmpty() && Get(identifier) != nullptr;
    // The given name is used only if the sketch also keeps its own identifier. Opening "Plan" a
    // second time while it is open makes taken true and named false, so the new tab gets a fresh
    // identifier and a numbered name such as "Sketch (2)".
    const bool named = !name.empty() && !taken;
    auto view =
        std::make_shared<SketchView>(identifier.IsEmpty() || taken ? core::Guid::NewGuid() : identifier,
                                     named ? name : "Sketch (" + std::to_string(NewCounter()) + ")", this);
    if (view->SceneObject() != nullptr) {
        // Shown once its tab is in front.
        view->SceneObject()->SetActive(false);
    }
    // Only a generated name uses up a number, so a sketch opened under its own name leaves no gap
    // in the numbering.
    if (!named) {
        ++_newCounter;
    }
    // The view is listed before its tab is added: OnTabChanged finds the view through Get, so a
    // tab change raised from within AddTab would otherwise meet an unknown identifier and leave
    // the sketch without focus.
    _views.push_back(view);
    SketchCreated.Invoke(*view);
    // Without a tab bar the sketch is still made and listed, but it does not become current here,
    // because _current is set from tab changes.
    if (auto* tabs = _services.TabBar()) {
        tabs->AddTab(view->GetTabInfo(), true, true);
    }
    return *view;
}

// Finds the shared view behind the document by comparing addresses, since JoinProject takes the
// shared pointer and the caller has only the interface. A document that is not among the open
// views is ignored, and so is the call when JoinProject is unset.
void SketchViewsController::SketchFileOpened(files::ISketchDocument& sketch) {
    for (const std::shared_ptr<SketchView>& view : _views) {
        if (static_cast<files::ISketchDocument*>(view.get()) == &sketch && JoinProject) {
            JoinProject(view);
            return;
        }
    }
}

// The tab bar decides first, and the sketch takes the name only once the tab has taken it, so the
// two do not drift apart. False means that nothing was renamed, be it for a refused name or a
// missing tab bar.
bool SketchViewsController::RenameTab(SketchView& view, const std::string& newName) {
    auto* tabs = _services.TabBar();
    if (tabs == nullptr || !tabs->ChangeTabName(view.GetTabInfo(), newName)) {
        return false;
    }
    view.SetDisplayName(newName);
    return true;
}

// Compares the object itself and not its identifier or name.
bool SketchViewsController::IsOpen(const files::ISketchDocument& sketch) const {
    return std::any_of(_views.begin(), _views.end(), [&sketch](const std::shared_ptr<SketchView>& view) {
        return static_cast<const files::ISketchDocument*>(view.get()) == &sketch;
    });
}

// Calls done at once when there is no catalogue choice, so a caller that goes on with its work in
// done is not left waiting. Otherwise the catalogue choice receives the callback together with the
// path.
void SketchViewsController::ReadSymbolWorkbook(const std::string& path, std::function<void()> done) {
    if (_catalogueChoice == nullptr) {
        done();
        return;
    }
    _catalogueChoice->ReadDefinition(path, std::move(done));
}

// Converts the scene camera into the large engineering coordinates that sketch files use;
// SetCamera does the reverse. Without a camera the default-constructed record is returned.
files::SketchCamera SketchViewsController::Camera() const {
    files::SketchCamera camera;
    if (_services.Camera != nullptr) {
        camera.Position = math::Extensions::ToLargeEngineeringCoordinates(_services.Camera->Position());
        camera.Target = math::Extensions::ToLargeEngineeringCoordinates(_services.Camera->Target());
        camera.EulerRotation =
            math::Extensions::ToEngineeringCameraRotation(_services.Camera->Rotation().eulerAngles());
    }
    return camera;
}

void SketchViewsController::SetCamera(const files::SketchCamera& camera, bool sceneEulerAngles) {
    if (_services.Camera == nullptr) {
        return;
    }
    _services.Camera->SetPosition(math::Extensions::ToSmallSceneCoordinates(camera.Position));
    const auto& r = camera.EulerRotation;
    // With sceneEulerAngles the record already holds the scene's own angles, which are only
    // narrowed to float. Otherwise they are engineering angles, as Camera() gives them, and have
    // to be converted; picking the wrong branch turns the view without any error.
    const auto euler =
        sceneEulerAngles
            ? math::types::Vector3(static_cast<float>(r.X), static_cast<float>(r.Y), static_cast<float>(r.Z))
            : math::Extensions::ToSceneCameraRotation(r);
    _services.Camera->SetRotation(math::types::Quaternion::Euler(euler));
    _services.Camera->SetTarget(math::Extensions::ToSmallSceneCoordinates(camera.Target));
}

items::SketchItem* SketchViewsController::CreateItemAtViewCentre(items::SketchItemType type) {
    if (!_current) {
        return nullptr;
    }
    return _current->CreateItemFromMenu(type, ViewCentrePoint());
}

// Starts a drag from the menu: it removes an earlier preview, turns create mode on for the type
// and makes a see-through item that follows the pointer. True means that a preview exists and that
// MoveDragPreview, DropDragPreview or CancelDragPreview may follow. On false there is no preview,
// and create mode, if this call turned it on, has been turned off again.
bool SketchViewsController::BeginDragPreview(items::SketchItemType type) {
    DeleteDragPreview();
    factories::SketchItemFactory* factories = _current ? _current->Factories() : nullptr;
    if (factories == nullptr || _cursor == nullptr || !factories->HasFactory(type)) {
        return false;
    }
    _controller.ActivateCreateMode(type);
    items::SketchItem* made = nullptr;
    try {
        // The preview is made at the origin; the first MoveDragPreview puts it under the pointer.
        // An exception is only logged, and made then stays null, so the branch below undoes create
        // mode just as it does when no item comes back.
        made = _cursor->CreatePreviewItem(math::types::Vector3::zero);
    } catch (const std::exception& e) {
        core::Logger().LogWarning("No preview of the sketch item: " + std::string(e.what()));
    }
    if (made == nullptr) {
        _controller.DeactivateCreateMode();
        return false;
    }
    // A look at what the drop makes, never a step of the sketch's history.
    made->sceneObject().AddComponent<items::ChildSerialisationExcluder>();
    _preview = made;
    // The item may be deleted by others during the drag. The token tells DragPreview whether the
    // raw pointer may still be used, so read the preview through DragPreview and do not test
    // _preview alone.
    _previewAlive = made->LifetimeToken();
    _previewType = type;
    std::vector<items::SketchItem*> tinted;
    // A container is tinted through the items it contains, any other item directly. Only the alpha
    // changes, to one half, so each item keeps its own colour.
    if (const auto* container = dynamic_cast<const items::SketchItemContainer*>(made)) {
        tinted = container->GetContainedItems();
    } else {
        tinted.push_back(made);
    }
    for (items::SketchItem* item : tinted) {
        math::types::Color colour = item->GetColor();
        colour.a = 0.5F;
        item->ChangeColor(colour, false, false);
    }
    // The item's lowest point stands on the cursor.
    const math::types::Bounds bounds = edit::CalculateTotalBounds(made->sceneObject());
    const float position = made->transform().position().y;
    // Lifts the item by the distance from its lowest point up to its origin. With the origin at y
    // 0, a bounds centre at y 1 and extents of 1.5, the lowest point is at -0.5 and the offset is
    // 1.5 - (1 - 0) = 0.5, which brings that point level with the cursor.
    _previewOffset = math::types::Vector3(0.0F, bounds.extents.y - (bounds.center.y - position), 0.0F);
    return true;
}

// Answers null both when no drag is running and when the item has been deleted since, so callers
// need just one check.
items::SketchItem* SketchViewsController::DragPreview() const {
    return _preview != nullptr && !_previewAlive.expired() ? _preview : nullptr;
}

// Moves the cursor to the pointer and answers the point it found. The preview is hidden meanwhile,
// because it sits under the pointer and the cursor would otherwise land on the preview itself and
// climb with each move. Callers must have checked _cursor, which is used here without a test.
math::types::Vector3 SketchViewsController::PreviewHover(const math::types::Vector2& position) {
    engine::SceneObject* object = DragPreview() != nullptr ? &_preview->sceneObject() : nullptr;
    if (object != nullptr) {
        object->SetActive(false);
    }
    _cursor->ShowCursor(position);
    const math::types::Vector3 at = _cursor->CursorPosition();
    if (object != nullptr) {
        object->SetActive(true);
    }
    return at;
}

void SketchViewsController::MoveDragPreview(const math::types::Vector2& position) {
    if (DragPreview() == nullptr || _cursor == nullptr) {
        return;
    }
    _preview->transform().setPosition(PreviewHover(position) + _previewOffset);
    Redraw();
}

// Ends the drag by replacing the preview with a real item made at the cursor. The preview goes
// first, so the two never stand in the sketch together.
void SketchViewsController::DropDragPreview(const math::types::Vector2& position) {
    if (DragPreview() == nullptr || _cursor == nullptr) {
        return;
    }
    // The cursor stands where the pointer is, the preview kept out of the hit.
    PreviewHover(position);
    DeleteDragPreview();
    // The create type may have changed during the drag, and then nothing is made and create mode
    // ends. The comparison still works after DeleteDragPreview, because that clears the pointer
    // and the token but leaves _previewType as it was.
    if (_cursor->CreateType() == _previewType) {
        // As with a click: one item, unless Ctrl is held for more.
        _cursor->CreateItemFromDrag();
    } else {
        _controller.DeactivateCreateMode();
    }
    Redraw();
}

// Returns before touching create mode when there is no live preview, so a create mode that was
// begun by other means stays on.
void SketchViewsController::CancelDragPreview() {
    if (DragPreview() == nullptr) {
        return;
    }
    DeleteDragPreview();
    _controller.DeactivateCreateMode();
    Redraw();
}

// Goes through DragPreview, so an item that is already gone is not deleted a second time. Calling
// it without a preview is harmless, which BeginDragPreview relies on.
void SketchViewsController::DeleteDragPreview() {
    if (items::SketchItem* preview = DragPreview()) {
        preview->DeleteItem();
    }
    _preview = nullptr;
    _previewAlive.reset();
}

// Finds the point that the middle of the view looks at: (0.5, 0.5) is the centre of the viewport.
// If the ray hits nothing, the point lies 10 units along it, so a ray from (0, 2, 0) towards (0,
// 0, 1) gives (0, 2, 10). The cursor's camera is preferred, then the main one; without either the
// default point is returned.
math::types::Vector3 SketchViewsController::ViewCentrePoint() const {
    const engine::Camera* camera = _cursor != nullptr ? _cursor->SceneCamera() : nullptr;
    if (camera == nullptr) {
        camera = engine::Camera::main();
    }
    math::types::Vector3 point;
    if (camera != nullptr) {
        const math::types::Ray ray = camera->ViewportPointToRay(math::types::Vector3(0.5F, 0.5F, 0.0F));
        interaction::IViewRaycaster* raycaster =
            _services.Raycasts != nullptr ? &_services.Raycasts->ViewRaycaster() : nullptr;
        const auto hit = raycaster != nullptr ? raycaster->Raycast(ray) : std::nullopt;
        point = hit ? hit->location : ray.origin() + ray.direction() * 10.0F;
    }
    return point;
}

void SketchViewsController::Copy() {
    if (!_current) {
        return;
    }
    std::vector<items::SketchItem*> selected;
    for (items::SketchItem* item : _current->SelectedSketchItems()) {
        // The selection handler's own container can be among the selected items; it is skipped so
        // that the buffer receives the items themselves and not the object that groups them.
        if (item != _current->SelectionHandler.SelectionContainer()) {
            selected.push_back(item);
        }
    }
    _copyPasteBuffer.Copy(selected);
}

// Pastes into the sketch now in front, which need not be the one the items were copied from, as
// the buffer belongs to the workspace. The first callback turns a copied record into an item of
// this sketch, and the second hands the finished items to RecordChanges. Without a sketch, or
// while its CreateFromRecord is unset, nothing is pasted.
void SketchViewsController::Paste(bool useCursorPosition) {
    if (!_current || !_current->CreateFromRecord) {
        return;
    }
    const math::types::Vector3 at =
        useCursorPosition && _cursor != nullptr ? _cursor->CursorPosition() : math::types::Vector3::zero;
    SketchView& view = *_current;
    _copyPasteBuffer.Paste(
        at, useCursorPosition,
        [&view](const descriptors::BaseDescriptor& record) { return view.CreateFromRecord(record); },
        [&view](const std::vector<items::SketchItem*>& made) { view.RecordChanges(made); });
    Redraw();
}

void SketchViewsController::ClearSelection() {
    if (interaction::Selection* selection = Selection()) {
        selection->ClearSelection();
    }
}

void SketchViewsController::SetCursorRaycasterEnabled(bool /*enabled*/) {
    // The cursor takes no clicks from the model's selection: a click selects whatever the cursor shows.
}

// Switching the cursor off also resets its create cursor, so no half-begun creation shows when the
// user returns to a sketch. The calls are ignored until Start has made the cursor.
void SketchViewsController::SetCursorEnabled(bool enabled) {
    if (_cursor == nullptr) {
        return;
    }
    _cursor->setEnabled(enabled);
    if (!enabled) {
        _cursor->ResetCreateCursor();
    }
    // The 3D view is shared with the other tabs: the create layer shows only in a sketch tab.
    SetBackgroundCanvasVisible(enabled && _cursor->CreateType() != items::SketchItemType::None);
}

void SketchViewsController::SetBackgroundCanvasVisible(bool visible) {
    if (_cursor != nullptr && _cursor->SketchBackgroundCanvas != nullptr) {
        _cursor->SketchBackgroundCanvas->SetActive(visible);
    }
}

// The workspace owns the canvas and the cursor only borrows a raw pointer, which is therefore
// renewed in the same call that replaces the canvas. The canvas may be set before Start, which
// then passes it on to the new cursor.
void SketchViewsController::SetBackgroundCanvas(std::unique_ptr<edit::ISketchBackgroundCanvas> canvas) {
    _backgroundCanvas = std::move(canvas);
    if (_cursor != nullptr) {
        _cursor->SketchBackgroundCanvas = _backgroundCanvas.get();
    }
}

void SketchViewsController::SetViewsVisible(bool visible) {
    if (_current && _current->SceneObject() != nullptr) {
        _current->SceneObject()->SetActive(visible);
    }
}

void SketchViewsController::HandleSketchSelection() {
    if (_current) {
        _current->SelectionHandler.HandleSketchSelection();
    }
}

void SketchViewsController::RequestResponsiveUpdate() {
    Redraw();
}

// The cursor takes the new type before the message goes out, so a listener that looks at the
// cursor already finds the new type there. The enum is sent as a 32-bit integer, and listeners
// have to expect that type.
void SketchViewsController::SendCreateTypeChanged(edit::CreateType type) {
    if (_cursor != nullptr) {
        _cursor->SetCreateType(type);
    }
    _services.Send(core::MessageType::SketchModeCreateType, static_cast<std::int32_t>(type));
}

void SketchViewsController::SendEditModeChanged(edit::SketchEditMode mode) {
    _services.Send(core::MessageType::SketchEditModeChange, static_cast<std::int32_t>(mode));
}

// The selection holds pick targets and not sketch items, so an item without a pick target counts
// as not selected. The const_cast only matches the pointer type of the set; the lookup changes
// nothing.
bool SketchViewsController::IsSelected(const items::SketchItem& item) const {
    const auto* target = item.GetComponent<items::SketchItemPickTarget>();
    const interaction::Selection* selection = Selection();
    return target != nullptr && selection != nullptr &&
           selection->SelectedElements().contains(const_cast<items::SketchItemPickTarget*>(target));
}

void SketchViewsController::SelectExclusively(items::SketchItem& item) {
    if (interaction::Selection* selection = Selection()) {
        selection->SetSelection(&items::MakePickable(item), interaction::SelectOperation::Exclusive);
    }
}

namespace {
// The selected item as the sketch selection message names it; it answers while the item is there.
class SelectedSketchItem final : public shell::ISketchItem {
public:
    // The message carries this object in a shared pointer, so a listener may keep it longer than
    // the item lives. The token is checked before the item is touched, and once the item is gone
    // the colour reads as white.
    explicit SelectedSketchItem(items::SketchItem& item) : _item(&item), _alive(item.LifetimeToken()) {}
    math::types::Color GetColor() const override {
        return _alive.expired() ? math::types::Color(1, 1, 1, 1) : _item->GetColor();
    }

private:
    items::SketchItem* _item;
    core::OwnerToken _alive;
};
}  // namespace

void SketchViewsController::ItemSelectionChanged(items::SketchItem* item) {
    // The colour panel and the edit-mode toggles follow the item selected now (none: no item is).
    _services.Send(core::MessageType::SketchItemSelectionChange,
                   shell::SketchItemSelectionChangeData{
                       item != nullptr ? std::make_shared<SelectedSketchItem>(*item) : nullptr});
    Redraw();
}

void SketchViewsController::DestroyHandles() {
    if (_current) {
        _current->DestroyHandles();
    }
}

void SketchViewsController::Start() {
    _cursor = sceneObject().AddComponent<edit::SketchCursorController>(_services.Raycasts, _services.Camera);
    _cursor->Redraw = Redraw;
    // The cursor object: a small square on the surface under the mouse (its image), drawn like the items.
    _cursor->CreateCursorTemplate = [this](engine::SceneObject& parent) -> engine::SceneObject* {
        // Without a mesh cache the cursor could not be drawn, so no cursor object is made and null
        // is returned.
        const items::SketchRenderServices rendering = Rendering();
        if (rendering.MeshCache == nullptr) {
            return nullptr;
        }
        engine::Scene& scene = parent.ownerScene();
        engine::SceneObject* cursor = scene.CreateObject("SketchCursor", &parent);
        scene.CreateObject("CursorRect", cursor);
        engine::SceneObject* image = scene.CreateObject("CursorImage", cursor);
        image->AddComponent<engine::MeshFilter>();
        image->AddComponent<engine::MeshRenderer>();
        auto* solid = image->AddComponent<items::BoxRenderInformation>();
        // The image lies right under the mouse; if it could be picked, the cursor would hit itself
        // and not the surface below. This, the services and the shape are all set before
        // Initialize is called.
        solid->Pickable = false;
        solid->setServices(rendering);
        // A unit square across the cursor's forward axis, centred on it (the box runs along x from its
        // origin).
        solid->InitialShapeDefinition = std::make_shared<math::BoxShapeDefinition>(
            0, 1.0, 0.02, 1.0, math::Vector3D(), math::Vector3D(-0.5, 0, 0));
        solid->Initialize();
        cursor->AddComponent<edit::SketchCursorColorizer>()->cursorImage = solid;
        return cursor;
    };
    _cursor->EndCreateMode = [this] { _controller.DeactivateCreateMode(); };
    // A create click makes the chosen kind's item through the factories of the sketch in front.
    _cursor->CreateItem = [this](items::SketchItemType type, const math::types::Vector3& position) {
        if (!_current) {
            return;
        }
        // A custom object without a chosen file asks for one first; the chosen file is placed there.
        if (type == items::SketchItemType::CustomObj &&
            _current->CustomItemToLoadPath == catalogue::kNoItemToLoad) {
            ChoosePath(position);
            return;
        }
        _current->CreateItemFromMenu(type, position);
    };
    // A preview is made from the kind's default record but never listed: no selection, no undo step, no
    // file.
    _cursor->CreatePreview = [this](items::SketchItemType type, const math::types::Vector3& position) {
        factories::SketchItemFactory* factories = _current ? _current->Factories() : nullptr;
        // HasFactory is asked before GetFactory, so a kind that this sketch cannot make gives null
        // and no lookup of a missing factory. CanCreate below keeps to the same order.
        return factories != nullptr && factories->HasFactory(type)
                   ? factories->GetFactory(type).CreateStandardItem(position, type)
                   : nullptr;
    };
    _cursor->CanCreate = [this](items::SketchItemType type, const interaction::ObjectInfo& hovered) {
        factories::SketchItemFactory* factories = _current ? _current->Factories() : nullptr;
        return factories != nullptr && factories->HasFactory(type) &&
               factories->GetFactory(type).CanCreate(type, items::PickedItem(hovered.LiveSketchObject()));
    };
    _cursor->SketchBackgroundCanvas = _backgroundCanvas.get();
    // The cursor stays off until SetCursorEnabled turns it on, since the 3D view also serves tabs
    // that show no sketch.
    _cursor->setEnabled(false);
    if (interaction::Selection* selection = Selection()) {
        // One subscription serves all sketches: it looks up _current at each change, so only the
        // sketch in front reacts and switching tabs needs no new subscription. OnDestroy resets
        // it.
        _selectionChanges = selection->SubscribeElementSelectionChanged(
            [this](const interaction::ElementSelectionChangedEventArgs&) {
                if (_current) {
                    _current->SelectionHandler.OnSelectionChanged();
                }
            });
    }
    core::InstanceLocator::RegisterInstance<SketchViewsController>(this, true);
    auto* boxes = _services.Boxes();
    // The message boxes and the DGN writer are handed over here, while the loading screen is not:
    // each callback holds a copy of its getter and asks again at each call, so a screen that
    // appears or goes later is handled. A missing screen simply shows no progress.
    _persistence = std::make_unique<files::SketchPersistenceManager>(
        *this, boxes,
        std::make_shared<files::QzrcExporter>(std::make_shared<files::ExternalFrameworkShapeExportHost>(),
                                              boxes),
        _services.DgnWriter, [](std::string_view term) { return shell::Localize(term); },
        files::SketchLoadingScreen{[loading = _services.LoadingScreen](const std::string& text) {
                                       if (auto* screen = loading ? loading() : nullptr) {
                                           screen->SetText(text);
                                       }
                                   },
                                   [loading = _services.LoadingScreen](float share) {
                                       if (auto* screen = loading ? loading() : nullptr) {
                                           screen->SetProgress(share);
                                       }
                                   },
                                   [loading = _services.LoadingScreen](bool shown) {
                                       if (auto* screen = loading ? loading() : nullptr) {
                                           screen->SetEnabled(shown);
                                       }
                                   },
                                   [](const std::string& text) -> std::function<void()> {
                                       auto message =
                                           shell::Statusbar::Register(text, std::nullopt, false, true);
                                       // The returned function holds on to the status message and
                                       // removes it when run, so whoever started the message has
                                       // to call it to end the display.
                                       return [message] { message->Dispose(); };
                                   }});
    if (_services.Kinds != nullptr) {
        SketchObject::RegisterObjectType(*_services.Kinds, ObjectServices());
    }
    // The histories must exist before SetMenuCommands runs, as it registers them for undo and
    // redo.
    _histories = std::make_shared<SketchHistories>(*this);
    if (shell::CommandTable* commands = _services.Commands) {
        SetMenuCommands(*commands);
    }
    RegisterHotkeys();
}

void SketchViewsController::SetMenuCommands(shell::CommandTable& commands) {
    commands.Set(UIID::OpenSketchMode, [this] {
        // CreateView answers a reference but JoinProject needs the shared pointer, so the
        // identifier is copied and the view looked up again through Get.
        const core::Guid made = CreateView().Identifier;
        if (JoinProject) {
            JoinProject(Get(made));
        }
    });
    commands.Set(UIID::SaveSketch, [this] { StartSaveSketch(); });
    commands.Set(UIID::LoadSketch, [this] { ReadJsonViaFileOpenDialog(); });
    commands.Set(UIID::SketchExport, [this] { _exporter.ExportSketch(); });
    commands.Set(UIID::Delete, [this] {
        if (_current) {
            _current->DeleteCurrentSelection();
        }
    });
    shell::RegisterUndoRedoHistories<shell::ISketchUndoRedoHistories>(_histories, UIID::SketchUndo,
                                                                      UIID::SketchRedo, commands);
}

// Binds the sketch keys for sketch tabs only, so the same keys stay free for other uses in the
// other tabs. Each handle is kept in _hotkeys, because OnDestroy needs it to take the binding
// back.
void SketchViewsController::RegisterHotkeys() {
    auto* hotkeys = _services.HotkeyKeys();
    if (hotkeys == nullptr) {
        return;
    }
    const std::vector<TabViewType> inSketches{TabViewType::Sketch};
    for (const edit::SketchHotkey& key : edit::SketchHotkeys()) {
        // Key codes for letters are those of the lower-case characters: 'Z' (90) becomes 122. The
        // delete key has no letter and is mapped to 127 directly. The cast to unsigned char is
        // needed because std::tolower is undefined for negative values.
        const auto code = static_cast<engine::KeyCode>(
            key.Key == edit::kDeleteKey ? 127 : std::tolower(static_cast<unsigned char>(key.Key)));
        switch (key.Action) {
            case edit::SketchHotkeyAction::Move:
            case edit::SketchHotkeyAction::Scale:
            case edit::SketchHotkeyAction::Rotate: {
                const auto mode = key.Action == edit::SketchHotkeyAction::Move ? edit::SketchEditMode::Move
                                  : key.Action == edit::SketchHotkeyAction::Scale
                                      ? edit::SketchEditMode::Scale
                                      : edit::SketchEditMode::Rotate;
                _hotkeys.push_back(hotkeys->Register(
                    [this, mode] { _controller.OnUserChangedEditMode(mode); }, code, inSketches, key.Ctrl));
                break;
            }
            // Delete, undo and redo are bound by command id, so the key runs the same command as
            // the menu. The edit modes, copy and paste are not among the commands set here and
            // call the workspace directly.
            case edit::SketchHotkeyAction::Delete:
                _hotkeys.push_back(hotkeys->Register(UIID::Delete, code, inSketches, key.Ctrl));
                break;
            case edit::SketchHotkeyAction::Undo:
                _hotkeys.push_back(hotkeys->Register(UIID::SketchUndo, code, inSketches, key.Ctrl));
                break;
            case edit::SketchHotkeyAction::Redo:
                _hotkeys.push_back(hotkeys->Register(UIID::SketchRedo, code, inSketches, key.Ctrl));
                break;
            case edit::SketchHotkeyAction::Copy:
                _hotkeys.push_back(hotkeys->Register([this] { Copy(); }, code, inSketches, key.Ctrl));
                break;
            case edit::SketchHotkeyAction::Paste:
                _hotkeys.push_back(hotkeys->Register([this] { Paste(true); }, code, inSketches, key.Ctrl));
                break;
        }
    }
}

// Registers for sketch mode once, as soon as there is a message bus. The bus may appear after
// Start, so Update and SendSketchMode both call this, and the flag makes the repeated calls cheap.
// OnDestroy must use the same callback key to unregister.
void SketchViewsController::ListenToSketchMode() {
    auto* bus = _services.MessageBus();
    if (_listensToSketchMode || bus == nullptr) {
        return;
    }
    _listensToSketchMode = true;
    bus->Register<bool>(core::MessageType::SketchMode, lifetimeToken(),
                        core::CallbackKey{this, "SketchViewsController::OnSketchMode"},
                        [this](const bool& on, const core::MessageInfo&) { _controller.OnSketchMode(on); });
}

// With a bus the controller hears of the change through its own registration, so it is not called
// directly as well, which would handle the change twice. Listening starts before the send so that
// the first message is not missed. Without a bus the direct call keeps the controller in step.
void SketchViewsController::SendSketchMode(bool on) {
    ListenToSketchMode();
    if (auto* bus = _services.MessageBus(); bus != nullptr) {
        bus->Send(core::MessageType::SketchMode, on);
    } else {
        _controller.OnSketchMode(on);
    }
}

void SketchViewsController::Update() {
    ListenToSketchMode();
    // The handles' back faces depend on where the camera stands, so they are worked out again at
    // each update while a sketch with a handle drawer is in front.
    if (_current && _current->HandleDrawer() != nullptr && _cursor != nullptr) {
        if (const engine::Camera* camera = _cursor->SceneCamera()) {
            _current->HandleDrawer()->UpdateBackFaceCulling(camera->transform().position());
        }
    }
    if (_subscribed) {
        return;
    }
    // The tab bar may not exist yet when Start runs, so each update tries again until the
    // subscription is made. The check of _subscribed above then ends the attempts, which also
    // prevents a double subscription.
    if (auto* tabs = _services.TabBar()) {
        _changedToken =
            tabs->OnTabChanged.Subscribe([this](const shell::TabChangedEventArgs& e) { OnTabChanged(e); });
        _closedToken =
            tabs->OnTabClosed.Subscribe([this](const shell::TabClosedEventArgs& e) { OnTabClosed(e); });
        _subscribed = true;
    }
}

// Makes the sketch of the new tab current. Any tab that is not a sketch, has no identifier or
// belongs to no open view counts as no sketch.
void SketchViewsController::OnTabChanged(const shell::TabChangedEventArgs& e) {
    std::shared_ptr<SketchView> shown;
    if (e.NewValue != nullptr && e.NewValue->TabIdentifier.TabViewType == TabViewType::Sketch &&
        e.NewValue->TabIdentifier.Identifier) {
        shown = Get(*e.NewValue->TabIdentifier.Identifier);
    }
    // Covers the same sketch shown again as well as a change between two tabs without a sketch,
    // where both pointers are null.
    if (shown == _current) {
        return;
    }
    // From one sketch to another sketch mode stays on; it goes off only when the new tab shows none.
    if (_current) {
        _current->Deactivate();
        if (!shown) {
            SendSketchMode(false);
        }
    }
    // From sketch A to sketch B the order is: A is deactivated, _current becomes B, sketch mode on
    // is sent, B is activated. Setting _current before the message matters because listeners may
    // ask the workspace for the sketch in front.
    _current = shown;
    if (_current) {
        SendSketchMode(true);
        _current->Activate();
    }
    // Undo and redo act on the sketch histories, so their menu entries are told to look again when
    // another sketch, or none, comes to the front.
    if (shell::CommandTable* commands = _services.Commands) {
        commands->OnCommandsChanged().Invoke(UIID::SketchUndo);
        commands->OnCommandsChanged().Invoke(UIID::SketchRedo);
    }
}

void SketchViewsController::OnTabClosed(const shell::TabClosedEventArgs& e) {
    if (e.Tab == nullptr || e.Tab->TabIdentifier.TabViewType != TabViewType::Sketch ||
        !e.Tab->TabIdentifier.Identifier) {
        return;
    }
    // This shared pointer keeps the view alive to the end of the method, although both _current
    // and _views let go of it on the way.
    const auto view = Get(*e.Tab->TabIdentifier.Identifier);
    if (!view) {
        return;
    }
    // A sketch closed while in front is first deactivated and sketch mode ended, as in a change to
    // a tab without a sketch. Clearing _current means that a tab change that follows does not
    // deactivate it again.
    if (view == _current) {
        _current->Deactivate();
        SendSketchMode(false);
        _current.reset();
    }
    // Listeners are told while the view is still listed and whole. Its history is forgotten next,
    // because it is looked up by the view's address, which means nothing once the view is
    // destroyed.
    SketchRemoved.Invoke(*view);
    _histories->Forget(view.get());
    std::erase(_views, view);
}

// Takes back what Start, Update and ListenToSketchMode set up. Many of those callbacks hold this
// workspace by a plain pointer, so a new registration made there needs its counterpart here.
void SketchViewsController::OnDestroy() {
    // Saves still running are stopped before the views are released further down, so that none
    // resumes while the workspace is being taken apart.
    for (const core::RoutineHandle& save : _saves) {
        core::ExecutionController::StopRoutine(save);
    }
    _saves.clear();
    // Ends the selection subscription before the views go, so a change of selection caused by
    // their removal no longer reaches a sketch.
    _selectionChanges.Reset();
    if (_backgroundCanvas) {
        _backgroundCanvas->SetActive(false);
    }
    if (auto* bus = _services.MessageBus()) {
        // The controller, going, hears no more of sketch mode.
        bus->Unregister(core::MessageType::SketchMode,
                        core::CallbackKey{this, "SketchViewsController::OnSketchMode"});
        if (_current) {
            // The workspace goes with a sketch in front (the model closes): the menu and the panels leave
            // sketch mode with it.
            bus->Send(core::MessageType::SketchMode, false);
        }
    }
    _current.reset();
    _views.clear();
    if (auto* hotkeys = _services.HotkeyKeys()) {
        for (const auto& hotkey : _hotkeys) {
            hotkeys->DeRegister(hotkey);
        }
    }
    _hotkeys.clear();
    if (_subscribed) {
        // The tab bar is asked for again, as it may have gone before the workspace; then there is
        // nothing left to unsubscribe from.
        if (auto* tabs = _services.TabBar()) {
            tabs->OnTabChanged.Unsubscribe(_changedToken);
            tabs->OnTabClosed.Unsubscribe(_closedToken);
        }
    }
    if (shell::CommandTable* commands = _services.Commands) {
        // The histories are missing if Start never ran, and then no undo or redo was registered.
        if (_histories) {
            shell::UnregisterUndoRedoHistories<shell::ISketchUndoRedoHistories>(
                _histories.get(), UIID::SketchUndo, UIID::SketchRedo, *commands);
        }
        // These ids must match the ones set in SetMenuCommands. Their handlers capture this
        // workspace, so a command added there and not removed here would stay in the table, which
        // outlives the workspace, and call into a destroyed object.
        for (const UIID id :
             {UIID::OpenSketchMode, UIID::SaveSketch, UIID::LoadSketch, UIID::SketchExport, UIID::Delete}) {
            commands->Remove(id);
        }
    }
    if (_services.Kinds != nullptr) {
        SketchObject::UnregisterObjectType(*_services.Kinds);
    }
    core::InstanceLocator::UnregisterInstance<SketchViewsController>(this);
}

}  // namespace qzr::sketches
