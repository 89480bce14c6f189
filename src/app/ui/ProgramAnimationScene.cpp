/*
 * Lets animations find, select and drive points of interest, sketch items and an animated camera
 * through one item interface. Points and sketch items get small adapters, made on first request
 * and kept in two maps as long as the scene lives, so a pointer once handed out stays valid and
 * the same item gives the same pointer. A sketch item's adapter stores identifiers and looks up
 * the live item when it is used, so it outlasts a rebuild or the closing of its sketch. The
 * scene's destructor runs a callback, through which InstallAnimationScene waits for the next
 * model's service.
 */
#include "app/ui/ProgramAnimationScene.h"

#include <algorithm>
#include <span>
#include <utility>

#include "core/services/InitializationObserver.h"
#include "interaction/selection/Selection.h"
#include "sketches/items/SketchItemPicking.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/items/SketchParametricSymbol.h"
#include "sketches/properties/SketchProperties.h"
#include "sketches/ui/SketchViewsController.h"
#include "tools/animation/AnimatableItem.h"
#include "tools/animation/AnimatedCameraController.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "tools/poi/PointsOfInterest.h"

namespace qzr::app {

namespace {

// RestoreItems also recognises the model's dependency in a loaded configuration by this text, so
// configurations saved under another text would no longer match.
constexpr const char* ModelName = "Model";

// While an animation sets an item's values, its edits are no steps of the sketch's history.
class AnimatingContext final : public sketches::properties::ISketchPropertiesContext {
public:
    // `inner` may be null: the forwarding calls then do nothing, or answer false or null.
    explicit AnimatingContext(std::shared_ptr<sketches::properties::ISketchPropertiesContext> inner)
        : Inner(std::move(inner)) {}
    void RecordChange(sketches::items::SketchItem&) override {}
    void RequestResponsiveUpdate() override {
        if (Inner) {
            Inner->RequestResponsiveUpdate();
        }
    }
    void RepositionHandles(sketches::items::SketchItem& item) override {
        if (Inner) {
            Inner->RepositionHandles(item);
        }
    }
    bool HasLaserscanAspect() const override { return Inner && Inner->HasLaserscanAspect(); }
    std::shared_ptr<sketches::catalogue::SymbolDesignerDefinition> SymbolDefinition(
        const std::string& excelPath) const override {
        return Inner ? Inner->SymbolDefinition(excelPath) : nullptr;
    }
    // Public so that SketchAnimatable::SetAnimating can put it back; the wrapper keeps it alive
    // until then.
    std::shared_ptr<sketches::properties::ISketchPropertiesContext> Inner;
};

// The edits of an item whose properties nobody shows yet: steps of its sketch's history.
class ViewContext final : public sketches::properties::ISketchPropertiesContext {
public:
    // Held weakly, so properties that outlive the view do not keep it alive; once it is gone,
    // their edits are dropped silently.
    explicit ViewContext(std::weak_ptr<sketches::SketchView> view) : _view(std::move(view)) {}
    void RecordChange(sketches::items::SketchItem& item) override {
        if (auto view = _view.lock()) {
            view->RecordChange(item);
        }
    }
    void RequestResponsiveUpdate() override {
        if (auto view = _view.lock()) {
            view->RequestResponsiveUpdate();
        }
    }
    void RepositionHandles(sketches::items::SketchItem&) override {}
    bool HasLaserscanAspect() const override { return false; }

private:
    std::weak_ptr<sketches::SketchView> _view;
};

}  // namespace

// A point of interest as an animated item: its identifier, name and attribute store.
class PointAnimatable final : public tools::animation::IAnimatableItem {
public:
    explicit PointAnimatable(tools::PointOfInterest& point) : _point(&point) {}
    core::Guid Uid() const override { return _point->Identifier(); }
    std::string Name() const override { return _point->Name(); }
    void SetName(const std::string& name) override { _point->SetName(name); }
    // Needs a point that has an attribute store. Selection and FindItem test for one before they
    // call ItemOf.
    attributes::IElementAttributeProvider& Attributes() override { return *_point->AttributeStore(); }
    tools::PointOfInterest* Point() const { return _point; }

private:
    tools::PointOfInterest* _point;
};

// An item of an open sketch, found again by its identifier each time (its sketch may have built it
// anew); an item that is gone has no attributes.
class SketchAnimatable final : public tools::animation::IAnimatableItem {
public:
    // `views` answers the open sketches' views (none while there are none).
    SketchAnimatable(const core::Guid& sketch, const core::Guid& uid,
                     std::function<sketches::SketchViewsController*()> views)
        : _sketch(sketch), _uid(uid), _views(std::move(views)) {}

    core::Guid Uid() const override { return _uid; }
    std::string Name() const override {
        sketches::items::SketchItem* item = Live();
        // Without a live item the answer is the name read at the last lookup or given to SetName,
        // so the item of a closed sketch can still be labelled.
        return item != nullptr ? item->Name() : _name;
    }
    void SetName(const std::string& name) override {
        _name = name;
        if (sketches::items::SketchItem* item = Live()) {
            item->setName(name);
        }
    }
    // A symbol shows its variant.
    std::string Label() const override {
        // Live() may answer null; the cast then gives null too, and the label falls back to
        // Name().
        if (const auto* symbol = dynamic_cast<const sketches::items::SketchParametricSymbol*>(Live());
            symbol != nullptr && !symbol->UsedVariant.empty()) {
            return symbol->UsedVariant;
        }
        return Name();
    }
    attributes::IElementAttributeProvider& Attributes() override {
        if (sketches::properties::SketchProperties* properties = Properties()) {
            return properties->Attributes();
        }
        // Writes to this store reach no sketch item. It spares callers a null check, as the
        // interface returns a reference.
        return _gone;
    }
    void SetActive(bool active) override {
        if (sketches::items::SketchItem* item = Live()) {
            item->SetState(active);
        }
    }
    void RecalculateShapesFromProperties() override {
        // Acts on parametric symbols alone: for another kind of item, or one that is gone, the
        // cast gives null and nothing is recalculated.
        if (auto* symbol =
                dynamic_cast<sketches::properties::SketchParametricSymbolProperties*>(Properties())) {
            symbol->RecalculateShapesFromProperties();
        }
    }
    void SetAnimating(bool animating) override {
        sketches::properties::SketchProperties* properties = Properties();
        if (properties == nullptr) {
            return;
        }
        // The cast tells whether the silent context is already in place, which makes repeated
        // calls harmless. Without this test, two starts would wrap a wrapper, and a single stop
        // would uncover the inner one, so the user's later edits would still be missing from the
        // history.
        auto* quiet = dynamic_cast<AnimatingContext*>(properties->Context());
        if (animating && quiet == nullptr) {
            properties->setContext(std::make_shared<AnimatingContext>(properties->SharedContext()));
        } else if (!animating && quiet != nullptr) {
            properties->setContext(quiet->Inner);
        }
    }

    const core::Guid& Sketch() const { return _sketch; }
    std::shared_ptr<sketches::SketchView> View() const {
        sketches::SketchViewsController* views = _views ? _views() : nullptr;
        return views != nullptr ? views->Get(_sketch) : nullptr;
    }
    sketches::items::SketchItem* Live() const {
        // The token is tested before the pointer is followed, because an expired one means that
        // the item object no longer exists. Deleted() and the identifier are checked next, as an
        // object can still exist without being the item meant. After an undo that builds the item
        // anew, for instance, the token has expired, and the search below finds the new object
        // under the same identifier.
        if (_item != nullptr && !_token.expired() && !_item->Deleted() && _item->Uid == _uid) {
            return _item;
        }
        _item = nullptr;
        const auto view = View();
        if (view == nullptr || view->ItemsController() == nullptr) {
            return nullptr;
        }
        _item = view->ItemsController()->FindItem(
            [this](const sketches::items::SketchItem& item) { return item.Uid == _uid && !item.Deleted(); });
        if (_item != nullptr) {
            // Renewed together with the pointer: with the old, expired token each call would
            // search the sketch again.
            _token = _item->LifetimeToken();
            _name = _item->Name();
        }
        return _item;
    }

private:
    sketches::properties::SketchProperties* Properties() const {
        sketches::items::SketchItem* item = Live();
        if (item == nullptr) {
            return nullptr;
        }
        // Properties that exist already are used with the context they have, so the one set by
        // whoever shows them is not replaced. An item without any gets a ViewContext, through
        // which its edits reach the view's history.
        if (auto* existing = item->GetComponent<sketches::properties::SketchProperties>()) {
            return existing;
        }
        return sketches::properties::PropertiesOf(*item, std::make_shared<ViewContext>(View()));
    }

    core::Guid _sketch;
    core::Guid _uid;
    std::function<sketches::SketchViewsController*()> _views;
    mutable std::string _name;
    // Not owned, and valid only as long as _token has not expired; read it through Live().
    mutable sketches::items::SketchItem* _item = nullptr;
    mutable core::OwnerToken _token;
    tools::animation::ItemAttributeStore _gone;
};

ProgramAnimationScene::ProgramAnimationScene(interaction::IMainCameraInterface* camera,
                                             interaction::Selection& selection,
                                             AnimationSceneServices services, std::function<void()> gone)
    : _selection(selection),
      _services(std::move(services)),
      _camera(std::make_unique<tools::animation::AnimatedCameraController>(camera)),
      _gone(std::move(gone)) {
    _selectionChanged =
        _selection.SubscribeSelectionChanged([this](const interaction::SelectionChangedEventArgs&) {
            // Select changes the view's selection itself and raises _selecting meanwhile, so that
            // its own notification does not unselect the camera it is about to mark.
            if (!_selecting) {
                _cameraSelected = false;
            }
        });
}

ProgramAnimationScene::~ProgramAnimationScene() {
    // The raw pointer cannot tell whether the controller still exists; the token taken from it
    // can. With no subscription made, the pointer is still null.
    if (_viewsController != nullptr && !_views.expired()) {
        _viewsController->SketchRemoved.Unsubscribe(_closing);
    }
    // Runs in the destructor's body, while all members are still intact.
    if (_gone) {
        _gone();
    }
}

bool ProgramAnimationScene::SketchOpen(const core::Guid& sketch) const {
    sketches::SketchViewsController* views = Views();
    return sketch == _model || (views != nullptr && views->Get(sketch) != nullptr);
}

void ProgramAnimationScene::SetSketchClosedHandler(std::function<void()> handler) {
    _sketchClosed = std::move(handler);
    // The handler may be replaced or emptied at will, but the views are subscribed to once; a
    // nonzero _closing says that this has happened. The subscribed function reads _sketchClosed
    // when a sketch closes, so a later handler takes effect without a new subscription and an
    // empty one silences it.
    if (!_sketchClosed || _closing != 0) {
        return;
    }
    // The function captures `this` and may run much later, which is why _alive, a member that ends
    // with the scene, goes along with it.
    core::InitializationObserver::Observe<sketches::SketchViewsController>(
        [this](sketches::SketchViewsController* views) {
            // Two handlers set before the views exist leave two observations waiting. The first to
            // run subscribes, the second stops here, so one closing is not reported twice.
            if (_closing != 0) {
                return;
            }
            _viewsController = views;
            _views = views->lifetimeToken();
            _closing = views->SketchRemoved.Subscribe([this](sketches::SketchView&) {
                if (_sketchClosed) {
                    _sketchClosed();
                }
            });
        },
        _alive);
}

sketches::SketchViewsController* ProgramAnimationScene::Views() const {
    return _services.SketchViews ? _services.SketchViews() : nullptr;
}

core::Guid ProgramAnimationScene::SketchIdentifier() const {
    sketches::SketchViewsController* views = Views();
    return views != nullptr && views->Current() != nullptr ? views->Current()->Identifier : _model;
}

std::string ProgramAnimationScene::SketchDisplayName() const {
    sketches::SketchViewsController* views = Views();
    return views != nullptr && views->Current() != nullptr ? views->Current()->DisplayName : ModelName;
}

core::Guid ProgramAnimationScene::SketchOf(const tools::animation::IAnimatableItem& item) const {
    // A failed cast marks a point or a camera, which both count as the model's.
    const auto* sketchItem = dynamic_cast<const SketchAnimatable*>(&item);
    return sketchItem != nullptr ? sketchItem->Sketch() : _model;
}

std::string ProgramAnimationScene::SketchNameOf(const tools::animation::IAnimatableItem& item) const {
    const auto* sketchItem = dynamic_cast<const SketchAnimatable*>(&item);
    if (sketchItem == nullptr) {
        return ModelName;
    }
    const auto view = sketchItem->View();
    return view != nullptr ? view->DisplayName : std::string(ModelName);
}

tools::animation::IAnimatableItem* ProgramAnimationScene::ItemOf(tools::PointOfInterest& point) const {
    // The index operator leaves an empty slot for a point seen for the first time, which is filled
    // below; later calls return the same adapter.
    auto& item = _points[&point];
    if (!item) {
        item = std::make_unique<PointAnimatable>(point);
    }
    return item.get();
}

SketchAnimatable* ProgramAnimationScene::SketchItemOf(const core::Guid& sketch, const core::Guid& uid) const {
    // The key is the item's identifier alone. `sketch` matters only on the first call: an item
    // already known keeps the sketch it was first found in.
    auto& item = _sketchItems[uid];
    if (!item) {
        item = std::make_unique<SketchAnimatable>(sketch, uid, _services.SketchViews);
    }
    return item.get();
}

std::vector<tools::animation::IAnimatableItem*> ProgramAnimationScene::Selection() const {
    std::vector<tools::animation::IAnimatableItem*> items;
    // A selected camera comes first, followed by the other items in the order of the view's
    // selection.
    if (_cameraSelected && _camera->CameraSketchItem() != nullptr) {
        items.push_back(_camera->CameraSketchItem());
    }
    sketches::SketchViewsController* views = Views();
    sketches::SketchView* current = views != nullptr ? views->Current() : nullptr;
    for (interaction::ISelectable* selected : _selection.SelectedElements()) {
        // Must precede the casts below: a dynamic_cast on a destroyed object is undefined.
        if (!_selection.IsAlive(selected)) {
            continue;
        }
        if (auto* point = dynamic_cast<tools::PointOfInterest*>(selected)) {
            // A point without a store is left out, since its adapter's Attributes() would
            // dereference null.
            if (point->AttributeStore() != nullptr) {
                items.push_back(ItemOf(*point));
            }
            continue;
        }
        sketches::items::SketchItem* item = sketches::items::PickedItem(selected);
        // Only items of the sketch in front count, hence the comparison of controllers. An item
        // with an empty identifier could not be told apart on a later lookup, and all such items
        // would share one entry in _sketchItems.
        if (item != nullptr && current != nullptr && !item->Deleted() &&
            item->ItemsController() == current->ItemsController() && !item->Uid.IsEmpty()) {
            items.push_back(SketchItemOf(current->Identifier, item->Uid));
        }
    }
    return items;
}

// The points and sketch items among the items become the view's selection; the camera, which the view
// cannot select, is held as selected beside it (the view's selection is cleared for it alone).
void ProgramAnimationScene::Select(const std::vector<tools::animation::IAnimatableItem*>& items) {
    std::vector<interaction::ISelectable*> selectables;
    bool camera = false;
    for (auto* item : items) {
        // The address is compared as well, so an item that merely has the identifier of a camera
        // is not taken for it.
        if (item != nullptr && _camera->Find(item->Uid()) == item) {
            camera = true;
            continue;
        }
        if (auto* point = dynamic_cast<PointAnimatable*>(item)) {
            selectables.push_back(point->Point());
        } else if (auto* sketchItem = dynamic_cast<SketchAnimatable*>(item)) {
            // An item whose sketch is closed, or that was deleted, is left out of the selection
            // without notice.
            if (sketches::items::SketchItem* live = sketchItem->Live()) {
                selectables.push_back(&sketches::items::MakePickable(*live));
            }
        }
    }
    // The earlier value is kept and put back, instead of plain false, so that a Select called from
    // within another does not end the outer one's guard.
    const bool wasSelecting = std::exchange(_selecting, true);
    if (!selectables.empty()) {
        _selection.SetSelection(std::span<interaction::ISelectable* const>(selectables),
                                interaction::SelectOperation::Exclusive);
    } else if (camera) {
        _selection.ClearSelection();
    }
    _selecting = wasSelecting;
    // When nothing could be selected, as with an empty list or only items that are gone, both the
    // view's selection and the camera's mark stay as they were. For a camera and one point, the
    // view selects the point, the mark is set, and Selection() then returns the camera followed by
    // the point.
    if (!selectables.empty() || camera) {
        _cameraSelected = camera;
    }
}

tools::animation::IAnimatableItem* ProgramAnimationScene::FindItem(const core::Guid& uid) const {
    // The first match wins: cameras, then points that have a store, then sketch items already
    // wrapped, and last a search through each open view. Null means that none of them has the
    // identifier, for example because the item's sketch is closed.
    if (auto* camera = _camera->Find(uid)) {
        return camera;
    }
    if (auto* points = _services.PointsOfInterest ? _services.PointsOfInterest() : nullptr) {
        for (tools::PointOfInterest* point : points->Points()) {
            if (point->Identifier() == uid && point->AttributeStore() != nullptr) {
                return ItemOf(*point);
            }
        }
    }
    // Being known is not enough: an adapter outlives its item, so Live() has to confirm it.
    if (const auto known = _sketchItems.find(uid); known != _sketchItems.end() && known->second->Live()) {
        return known->second.get();
    }
    if (sketches::SketchViewsController* views = Views()) {
        for (const auto& view : views->OpenViews()) {
            if (view->ItemsController() == nullptr) {
                continue;
            }
            const auto* found =
                view->ItemsController()->FindItem([&uid](const sketches::items::SketchItem& item) {
                    return item.Uid == uid && !item.Deleted();
                });
            if (found != nullptr) {
                return SketchItemOf(view->Identifier, uid);
            }
        }
    }
    return nullptr;
}

tools::animation::IAnimatableItem* ProgramAnimationScene::CreateCameraItem() {
    tools::animation::IAnimatableItem* camera = _camera->AddCamera(core::Guid::NewGuid());
    _camera->SetPreviewActive(true);
    // A new item is the selected one, as in a sketch.
    Select({camera});
    return camera;
}

void ProgramAnimationScene::DeleteItem(tools::animation::IAnimatableItem* item) {
    // No adapter in _points or _sketchItems is erased here, so pointers to those stay valid.
    _camera->Remove(item);
}

std::array<double, 6> ProgramAnimationScene::MainCameraPlace() const {
    return _camera->MainCameraPlace();
}

void ProgramAnimationScene::RestoreItems(const tools::animation::AnimationConfiguration& configuration) {
    sketches::SketchViewsController* views = Views();
    // A dependency counts as the model's if it has the model's name and no open view has its
    // identifier. The second test keeps an open sketch that is itself called "Model" from being
    // mistaken for it. Taking over the identifier replaces the random one made with the scene, so
    // SketchOf and SketchOpen answer with the one the loaded animation refers to.
    for (const auto& dependency : configuration.Sketches) {
        // The model's dependency keeps its identifier.
        if (dependency.SketchName() == ModelName &&
            (views == nullptr || views->Get(dependency.SketchIdentifier) == nullptr)) {
            _model = dependency.SketchIdentifier;
        }
    }
    _camera->RestoreCameras(configuration);
    // The preview is switched on only if there is a camera item after restoring; otherwise its
    // state is left alone.
    if (_camera->CameraSketchItem() != nullptr) {
        _camera->SetPreviewActive(true);
    }
}

void ProgramAnimationScene::StartFlyAnimation() {
    _camera->StartFlyAnimation();
}

void InstallAnimationScene(interaction::IMainCameraInterface* camera, interaction::Selection& selection,
                           AnimationSceneServices services) {
    // The scene goes with its model's service (unregistered first), so the next model's is awaited then.
    core::InitializationObserver::Observe<tools::animation::AnimationPersistenceManager>(
        [camera, &selection, services](tools::animation::AnimationPersistenceManager* manager) {
            // Weak, because the manager holds the scene and the scene holds this callback: a
            // shared pointer here would close a cycle, and neither would ever be destroyed.
            std::weak_ptr<tools::animation::AnimationPersistenceManager> owner = manager->weak_from_this();
            manager->SetScene(std::make_shared<ProgramAnimationScene>(
                camera, selection, services, [camera, &selection, services, owner] {
                    // A scene replaced on a service that is still there is not awaited again.
                    const auto alive = owner.lock();
                    // When a model goes, its manager can no longer be locked, or the service
                    // lookup answers null or another manager; each of these starts a new wait.
                    // Only a manager that is alive and still the registered one means that just
                    // its scene was exchanged.
                    if (!alive || !services.Animations || services.Animations() != alive.get()) {
                        InstallAnimationScene(camera, selection, services);
                    }
                }));
        });
}

}  // namespace qzr::app
