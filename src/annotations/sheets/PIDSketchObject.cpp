/*
 * Runs one sketch on a P&ID sheet while the program is open: creating it, opening its sheet,
 * showing, editing, recolouring and withdrawing it. Its state rests on `_sketchConfig`, the record
 * handed to the sheet-sketch controller, and `_layerObjectID`, the id by which its items are found
 * on an open view. No view or item pointer is kept as a member; GetView and GetSketchItems look
 * them up at each call. Show and Edit go through ActivateSorviPid and carry on in its callback,
 * where ActivateSketchItems puts the items on the sheet. Register keeps the config's place with
 * the controller in step with the object's place in the tree.
 */
#include "annotations/sheets/PIDSketchObject.h"

#include <cmath>
#include <unordered_map>

#include "annotations/markup/Targets.h"
#include "annotations/sheets/CommentSVGObject.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "model/render/RenderController.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidTabController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/CustomSymbolItem.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SketchRestore.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidView.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/Texts.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

using ordered_json = core::OrderedJson;
using pid::sketch::DrawingSerializationModel;
using pid::sketch::ItemDescriptor;
using pid::sketch::SorviPidSketchConfig;
using pid::sketch::SorviPidSketchController;
using trees::ObjectPtr;

namespace {

constexpr const char* DefaultSketchName = "PIDSketch";

using pid::sketch::SketchItemType;

}  // namespace

// The methods dereference `_services` without testing it, so a usable object has to be in place
// from here on. The pointers reached through it (viewer, sketch controller, tree, messages) may be
// null and are tested before they are dereferenced.
PIDSketchObject::PIDSketchObject(SheetServices services) : _services(OrNoSheetServices(std::move(services))) {
    SetDefaultName(DefaultSketchName);
}

PIDSketchObject::~PIDSketchObject() = default;

std::string PIDSketchObject::DefaultName() const {
    const std::string name = BaseQZRObject::DefaultName();
    return name.empty() ? DefaultSketchName : name;
}

void PIDSketchObject::SetQuickActionTypes() {
    AddQuickAction(trees::ActionTypes::Show);
    AddQuickAction(trees::ActionTypes::Edit);
}

// The slot owns what it holds: a sketch put here stays alive until another replaces it or Dispose
// clears it. It is returned by reference so that callers can assign to it.
std::shared_ptr<PIDSketchObject>& PIDSketchObject::ActivePIDSketchObject() {
    static std::shared_ptr<PIDSketchObject> active;
    return active;
}

// The parent type plays no part; only the tab in front decides.
bool PIDSketchObject::IsAvailable(trees::ObjectTypes) {
    return model::render::RenderController::CurrentTab() == model::render::RenderController::SorviPidTab;
}

// A target that is not a sheet fails the cast and gives false. Paths are compared without regard
// to ASCII case, so "Area/P1" matches "area/p1".
bool PIDSketchObject::HoldsMarkupsOf(const ITarget& target) const {
    const auto* sheet = dynamic_cast<const Targets::SorviPid*>(&target);
    const auto drawing = GetDrawingElement();
    return sheet != nullptr && drawing && base::Ascii::EqualsIgnoreCase(drawing->Path(), sheet->SorviPidPath);
}

// Null stands both for a missing config and for a config without a sheet, so callers need only one
// test.
SorviPidSketchConfig::Drawing PIDSketchObject::GetDrawingElement() const {
    return _sketchConfig ? _sketchConfig->DrawingElement : nullptr;
}

// Sheets are matched with Equals and not by address, since the view and the config may hold
// separate elements for one sheet. The first matching view wins. The pointer belongs to the
// controller, so look it up again after anything that may close a view.
pid::SorviPidView* PIDSketchObject::GetView() const {
    pid::SorviPidController* controller = _services->Program.Viewer();
    const auto drawing = GetDrawingElement();
    if (controller == nullptr || !drawing) {
        return nullptr;
    }
    for (pid::SorviPidView* view : controller->GetLoadedViews()) {
        if (view != nullptr && view->Drawing() && view->Drawing()->Equals(*drawing)) {
            return view;
        }
    }
    return nullptr;
}

bool PIDSketchObject::IsIsolationPlanEntry() const {
    const auto parent = Parent();
    return parent && parent->Type() == trees::ObjectTypes::ZidIraduIsolationPlan;
}

void PIDSketchObject::InitSketchObject(SorviPidSketchConfig::Drawing drawing, bool active) {
    _sketchConfig = std::make_shared<SorviPidSketchConfig>();
    _sketchConfig->Identifier = core::Guid::NewGuid();
    _sketchConfig->DrawingElement = std::move(drawing);
    // The controller does not know the config yet, so it is first marked active without one; once
    // it has been added, SetActive runs again with the controller.
    _sketchConfig->SetActive(active, nullptr);
    if (SorviPidSketchController* configs = _services->Program.SheetSketches()) {
        configs->AddSketchConfig(_sketchConfig);
        // Marks the config as added, so that the ParentChanged which follows when the object
        // enters the tree finds nothing to do and does not add it twice.
        _registered = true;
        if (active) {
            _sketchConfig->SetActive(true, configs);
        }
    }
}

// Needs a sheet in front. Without one the user gets a message and the object stays without a
// config and is not marked as created successfully.
void PIDSketchObject::CreateNewInstance(const ObjectPtr&) {
    pid::SorviPidController* controller = _services->Program.Viewer();
    pid::SorviPidView* view = controller != nullptr ? controller->CurrentView() : nullptr;
    if (view == nullptr || !view->Drawing()) {
        _services->ShowError(shell::Localize("App/PidSketch/TXT_OpenSheetFirst"));
        UpdateVersion();
        return;
    }
    InitSketchObject(view->Drawing(), true);
    if (SorviPidSketchController* configs = _services->Program.SheetSketches()) {
        configs->SetCurrentEditSketchConfig(_sketchConfig);
    }
    // The sketch's own layer: its items are drawn on it and take its name.
    if (auto* layers = pid::sketch::SorviPidLayerManager::GetLayerManager(view)) {
        if (pid::sketch::SorviPidLayerItem* layer = layers->CreateLayer()) {
            _layerObjectID = layer->ObjectId();
        }
    }
    // A default Guid means that no layer item could be made on the view. A bare layer descriptor
    // with a new id then stands in, because FromModel refuses saved content that holds no layer.
    if (_layerObjectID == core::Guid()) {
        _layerObjectID = core::Guid::NewGuid();
        auto layer = std::make_shared<pid::sketch::SorviPidLayerDescriptor>();
        layer->Type = SketchItemType::SorviPidLayer;
        layer->Name = _layerObjectID.ToString();
        layer->LayerName = layer->Name;
        layer->ObjectId = _layerObjectID;
        layer->Visible = true;
        _sketchConfig->AddDescriptor(std::move(layer));
    }
    SetCreatedSuccessfully(true);
    if (auto* messages = _services->Program.Messages) {
        messages->Send(core::MessageType::SorviPidLayerChanged, true);
    }
    // Read by OnEndRenaming: a new sketch goes into editing once the user has finished naming it.
    _newlyCreated = true;
    UpdateVersion();
}

void PIDSketchObject::DefaultAction() {
    if (auto* tree = _services->Program.Tree) {
        tree->ShowObject(shared_from_this(), true);
    } else {
        Show(true, false);
    }
}

// For a sheet displayed as "P-101", the new name "Pumps" gives "Pumps (P-101)"; with an empty new
// name the old one gets the suffix. Without a sheet the old name comes back as it is.
std::string PIDSketchObject::GetCustomizedTreeNodeName(const std::string& oldName,
                                                       const std::string& newName) const {
    const auto drawing = GetDrawingElement();
    if (!drawing) {
        return oldName;
    }
    return (newName.empty() ? oldName : newName) + " (" + drawing->DisplayName.value_or(std::string()) + ")";
}

std::function<void()> PIDSketchObject::OnSelectInTree() {
    // A callable that does nothing, not an empty std::function, which would throw if a caller
    // invoked it.
    return [] {};
}

void PIDSketchObject::OnEndRenaming(const std::string& oldName, const std::string& newName) {
    if (oldName != newName) {
        SetPendingChanges(true);
    }
    if (_newlyCreated) {
        // Cleared before Edit, so that later renames do not start editing again.
        _newlyCreated = false;
        Edit();
    }
}

// `then` is also run when the sheet cannot be opened, for want of a config, controller, loader or
// repository entry. Code in it must therefore not assume that GetView returns a view.
void PIDSketchObject::ActivateSorviPid(std::function<void()> then) {
    const auto drawing = GetDrawingElement();
    if (!_sketchConfig || !drawing) {
        if (then) {
            then();
        }
        return;
    }
    _sketchConfig->SetActive(true, _services->Program.SheetSketches());
    // Set before the sheet opens, because ActivateSketchItems, run from the callback, gives the
    // items their visibility from this flag.
    _shown = true;
    pid::SorviPidController* controller = _services->Program.Viewer();
    pid::SorviPidRepository* repository = _services->Repository();
    std::shared_ptr<pid::DrawingElement> sheet;
    if (repository != nullptr) {
        // The config's element supplies only the path; the element the repository returns for it
        // is the one handed to the tabs and the loader.
        sheet = repository->GetDrawing(drawing->Path());
    }
    if (controller == nullptr || controller->ViewLoadManager() == nullptr || !sheet) {
        if (then) {
            then();
        }
        return;
    }
    if (pid::SorviPidView* view = GetView()) {
        // Open already: its tab comes to the front.
        if (pid::SorviPidTabController* tabs = _services->TabController();
            controller->CurrentView() != view && tabs != nullptr) {
            tabs->HandleTabChange(sheet, true);
        }
        if (then) {
            then();
        }
        return;
    }
    // Here `then` is left to the loader and may run after this method has returned, which is why
    // callers capture weak references. The inner test is needed because calling an empty
    // std::function throws.
    controller->ViewLoadManager()->OpenPid(
        sheet,
        [then] {
            if (then) {
                then();
            }
        },
        false);
}

std::vector<pid::sketch::BaseSketchItem*> PIDSketchObject::GetSketchItems() const {
    std::vector<pid::sketch::BaseSketchItem*> found;
    pid::SorviPidView* view = GetView();
    // An unset layer id must stop here: it would compare equal to the id of any item that has none
    // either.
    if (view == nullptr || _layerObjectID == core::Guid()) {
        return found;
    }
    for (pid::sketch::BaseSketchItem* item : pid::sketch::SorviPidSketchItems::Of(*view).Items()) {
        if (item == nullptr || item->isDestroyed()) {
            continue;
        }
        // An item belongs to the sketch if it lies on the layer, or if it is the layer item
        // itself, which the second test catches by its own id. Destroyed items and layers are
        // passed over. The pointers returned are borrowed, so use them at once.
        const bool onLayer = item->Layer != nullptr && !item->Layer->isDestroyed() &&
                             item->Layer->ObjectId() == _layerObjectID;
        if (onLayer || item->ObjectId() == _layerObjectID) {
            found.push_back(item);
        }
    }
    return found;
}

// Null when the sheet is closed, when the layer is not on it, or when the item with that id is of
// another type.
pid::sketch::SorviPidLayerItem* PIDSketchObject::Layer() const {
    for (pid::sketch::BaseSketchItem* item : GetSketchItems()) {
        if (item->ObjectId() == _layerObjectID) {
            return dynamic_cast<pid::sketch::SorviPidLayerItem*>(item);
        }
    }
    return nullptr;
}

// With the sheet closed there is no layer and the item list is empty, yet the comments, the stored
// colour and the pending-changes mark are still brought up to date. Passing no colour also clears
// the stored one.
void PIDSketchObject::ChangeSketchColor(const std::optional<math::types::Color>& color, float opacity) {
    if (SorviPidSketchController* configs = _services->Program.SheetSketches()) {
        configs->ChangeSketchItemsColor(Layer(), GetSketchItems(), color, opacity);
    }
    ColorizeSketchComments(this, color, opacity);
    if (_sketchConfig) {
        _sketchConfig->SketchColor = color;
    }
    SetPendingChanges(true);
}

void PIDSketchObject::ColorizeSketchComments(const PIDSketchObject* sketch,
                                             const std::optional<math::types::Color>& color, float opacity) {
    if (sketch == nullptr) {
        return;
    }
    for (const trees::ObjectPtr& child : sketch->Children()) {
        const auto comment = std::dynamic_pointer_cast<CommentSVGObject>(child);
        if (!comment) {
            continue;
        }
        // Starts from the comment's own colour, so that a reset changes nothing but `a`: with
        // opacity 0.4 the other channels stay and `a` becomes 0.4. When a colour is given, it is
        // taken whole and `opacity` is not used here.
        math::types::Color next = comment->SvgCommentDescriptor()->Color;
        if (color) {
            next = *color;
        } else {
            next.a = opacity;
        }
        comment->SetColor(next);
    }
}

void PIDSketchObject::ActivateSketchItems() {
    // Has to run before items are made from the sheet's sketches below. ToContainer refuses to
    // save until the converter reports that it is done.
    if (_v5ToV6Converter) {
        _v5ToV6Converter->ApplyV5ToV6DescriptorConversion();
    }
    // Items not on the sheet yet are made from the sheet's sketches.
    if (pid::SorviPidView* view = GetView(); view != nullptr && GetSketchItems().empty()) {
        // Done only while the sketch has no items on the view, so showing it again does not make
        // them a second time.
        pid::sketch::ApplySketchConfigs(*view);
    }
    for (pid::sketch::BaseSketchItem* item : GetSketchItems()) {
        item->SetVisible(_shown);
    }
    ChildChanged();
}

// Does nothing while the sheet is closed. Hiding reverts the elements named in the same colour map
// that showing applied, so both calls must see the same map.
void PIDSketchObject::ApplyCustomColors(bool shown) {
    pid::SorviPidView* view = GetView();
    if (view == nullptr || !_sketchConfig) {
        return;
    }
    if (shown) {
        view->State().ApplyCustomPidItemColors(_sketchConfig->DrawingElement,
                                               &_sketchConfig->CustomPidObjectColors);
    } else {
        view->RevertColors(_sketchConfig->CustomPidObjectColors);
    }
}

// Takes one of three ways: hiding works at once and never opens a sheet; a recursive call puts the
// items on a view that is already open; a direct call opens the sheet or brings it to the front
// first.
void PIDSketchObject::Show(bool shown, bool isRecursiveCalled) {
    if (_sketchConfig) {
        _sketchConfig->SetActive(shown, _services->Program.SheetSketches());
    }
    _shown = shown;
    // The callbacks may run after a slow load, so they hold a weak reference and do nothing if the
    // sketch has gone by then.
    const auto weak = std::weak_ptr<IBaseQZRObject>(shared_from_this());
    const auto completion = [weak, shown] {
        if (auto self = std::dynamic_pointer_cast<PIDSketchObject>(weak.lock())) {
            // Passes the state on to the children only after the sketch's own items have been
            // dealt with; each path calls this completion last for that reason.
            self->ShowRecursive(*self, shown);
            self->ApplyCustomColors(shown);
            self->ChildChanged();
        }
    };
    if (!shown) {
        for (pid::sketch::BaseSketchItem* item : GetSketchItems()) {
            item->SetVisible(false);
        }
        completion();
        if (_sketchConfig) {
            _sketchConfig->IsCurrentlyInEditMode = false;
        }
        return;
    }
    if (isRecursiveCalled) {
        ActivateSketchItems();
        completion();
        return;
    }
    ActivateSorviPid([weak, completion] {
        if (auto self = std::dynamic_pointer_cast<PIDSketchObject>(weak.lock())) {
            self->ActivateSketchItems();
            completion();
        }
    });
}

void PIDSketchObject::Edit() {
    _shown = true;
    const auto weak = std::weak_ptr<IBaseQZRObject>(shared_from_this());
    // Everything that depends on the layer happens in this callback, since the layer item can be
    // found only on an open view.
    ActivateSorviPid([weak] {
        auto self = std::dynamic_pointer_cast<PIDSketchObject>(weak.lock());
        if (!self) {
            return;
        }
        self->ActivateSketchItems();
        if (auto* tree = self->_services->Program.Tree) {
            // Clears the mark on the sketches in the tree before setting it on this one. The order
            // matters, because this sketch may be in the list itself.
            for (const auto& object : tree->GetObjectList()) {
                if (auto sketch = std::dynamic_pointer_cast<PIDSketchObject>(object)) {
                    sketch->_currentlyEdited = false;
                }
            }
        }
        self->_currentlyEdited = true;
        if (SorviPidSketchController* configs = self->_services->Program.SheetSketches()) {
            configs->SetCurrentEditSketchConfig(self->_sketchConfig);
        }
        ActivePIDSketchObject() = self;
        // New items go on this sketch's layer, and the label names it.
        if (pid::sketch::SorviPidLayerItem* layer = self->Layer()) {
            // Layer() finds an item only through an open view, so GetView() cannot be null at this
            // point.
            if (auto* layers = pid::sketch::SorviPidLayerManager::GetLayerManager(self->GetView())) {
                layers->SetActiveSorviPidLayer(layer);
            }
        }
        if (auto* controller = self->_services->Program.Viewer()) {
            controller->SetDisplayActiveLayer(self);
        } else if (auto* label = self->_services->ActiveLayer();
                   label != nullptr && self->Layer() != nullptr) {
            // Without the sheet controller (a panel on its own) the label is told at once.
            label->UpdateActiveLayer(self->Layer());
        }
        self->ChildChanged();
    });
}

namespace {

// The sketch while it lives, for routines that must not keep it.
std::shared_ptr<PIDSketchObject> Alive(const std::weak_ptr<trees::IBaseQZRObject>& weak) {
    return std::dynamic_pointer_cast<PIDSketchObject>(weak.lock());
}

// The parameters are taken by value so that they live in the coroutine's own frame and outlast the
// call that made it. The loop retries at each resumption until the sketch has a sheet, then turns
// "Pumps" into "Pumps (P-101)" and ends, so the suffix is added once.
core::Routine NameWithSheet(std::weak_ptr<trees::IBaseQZRObject> weak, pid::TextLabel text) {
    while (true) {
        const auto self = Alive(weak);
        if (!self) {
            co_return;
        }
        if (const auto drawing = self->GetDrawingElement()) {
            if (text.Text && text.SetText) {
                text.SetText(text.Text() + " (" + drawing->DisplayName.value_or(std::string()) + ")");
            }
            co_return;
        }
        co_yield nullptr;
    }
}

// Sheet, layer item and label must all be there in the same pass; if one is missing, the routine
// yields and looks again. It can therefore run on for as long as the sheet stays closed.
core::Routine ShowActiveLayer(std::weak_ptr<trees::IBaseQZRObject> weak) {
    while (true) {
        const auto self = Alive(weak);
        if (!self) {
            co_return;
        }
        if (self->GetDrawingElement()) {
            if (pid::sketch::SorviPidLayerItem* layer = self->Layer()) {
                if (auto* label = self->Services()->ActiveLayer()) {
                    label->UpdateActiveLayer(layer);
                    co_return;
                }
            }
        }
        co_yield nullptr;
    }
}

}  // namespace

core::Routine PIDSketchObject::SetPIDSketchObjectName(pid::TextLabel text) {
    return NameWithSheet(shared_from_this(), std::move(text));
}

core::Routine PIDSketchObject::SetDisplayActiveLayer() {
    return ShowActiveLayer(shared_from_this());
}

void PIDSketchObject::Register(bool inTree) {
    // Makes repeated calls harmless. InitSketchObject and FromModel set the flag when they add the
    // config themselves, so entering the tree does nothing then; removal withdraws the config and
    // an undo adds it again.
    if (!_sketchConfig || inTree == _registered) {
        return;
    }
    SorviPidSketchController* configs = _services->Program.SheetSketches();
    if (inTree) {
        if (configs != nullptr) {
            configs->AddSketchConfig(_sketchConfig);
        }
    } else {
        ApplyCustomColors(false);
        for (pid::sketch::BaseSketchItem* item : GetSketchItems()) {
            item->SetVisible(false);
        }
        if (configs != nullptr) {
            configs->RemoveSketchConfig(_sketchConfig);
        }
    }
    _registered = inTree;
}

void PIDSketchObject::ParentChanged() {
    Register(Parent() != nullptr);
}

void PIDSketchObject::Dispose() {
    if (ActivePIDSketchObject().get() == this) {
        ActivePIDSketchObject().reset();
    }
    // Must come before the search below. The sketch's own config would otherwise still be listed,
    // and its layer descriptor would look like another holder of the layer.
    Register(false);
    // Gone for good: the layer leaves every open view of the sheet, unless a sketch still in the tree
    // (the same one loaded again) holds it.
    if (SorviPidSketchController* configs = _services->Program.SheetSketches();
        configs != nullptr && GetDrawingElement()) {
        for (const auto& config : configs->GetSketchConfigs(GetDrawingElement())) {
            for (const auto& d : config->Descriptors) {
                if (d && d->ObjectId == _layerObjectID) {
                    return;
                }
            }
        }
    }
    if (pid::SorviPidController* controller = _services->Program.Viewer(); controller != nullptr) {
        // Goes through all loaded views of the sheet, where GetView would give only the first.
        for (pid::SorviPidView* view : controller->GetLoadedViews()) {
            if (view == nullptr || !view->Drawing() || !GetDrawingElement() ||
                !view->Drawing()->Equals(*GetDrawingElement())) {
                continue;
            }
            auto* layers = pid::sketch::SorviPidLayerManager::GetLayerManager(view);
            for (pid::sketch::BaseSketchItem* item : pid::sketch::SorviPidSketchItems::Of(*view).Items()) {
                auto* layer = dynamic_cast<pid::sketch::SorviPidLayerItem*>(item);
                if (layers != nullptr && layer != nullptr && !layer->isDestroyed() &&
                    layer->ObjectId() == _layerObjectID) {
                    layers->DeleteSorviPidLayer(layer);
                    // Leaves the loop right after the deletion, which may change the items being
                    // walked.
                    break;
                }
            }
        }
    }
}

}  // namespace qzr::annotations
