/*
 * Runs a paste on a sheet view as a small state machine stepped by Update. Copy stores the
 * selected ids, CreateCopies turns them into new items through descriptors, FollowPointer moves
 * these each frame, and a button release ends the paste. The item factories are called through
 * CreateItem, which places the new item and records it in the list that following, dropping and
 * cancelling work on. The whole group is positioned relative to its first item, so the order of
 * creation matters. EndPaste must run last, because it clears the ids, the copies and the
 * reference position together.
 */
#include "pid/sketch/CopyController.h"

#include <algorithm>
#include <exception>

#include "core/logging/IDebugLogger.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/text/TextGraphic.h"
#include "pid/sketch/EquipmentItem.h"
#include "pid/sketch/RoutingItem.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SketchItems.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::sketch {

// Shared by the controllers of all views. EndPaste leaves it set, because the release that ends a
// paste still has to be recognised as belonging to it.
bool CopyController::IsCopy = false;

namespace {

// Gives no name, rather than an empty one, when the view has no layer manager or no layer is
// active.
std::optional<std::string> CurrentLayerName(SorviPidView* view) {
    SorviPidLayerManager* layers = SorviPidLayerManager::GetLayerManager(view);
    SorviPidLayerItem* layer = layers != nullptr ? layers->ActiveSorviPidLayer() : nullptr;
    return layer != nullptr ? std::optional<std::string>(layer->Name()) : std::nullopt;
}

// A single coordinate that differs from the marker is enough, so a real position on one of the
// axes, or at (0, 0), counts as set.
bool IsSet(Vector2 p) {
    return p.x != CopyController::NotSet || p.y != CopyController::NotSet;
}

// A new item standing in for a line of the sheet: its colour as the sheet gave it, its thickness and its
// points from the first one, on the active layer.
template <typename D>
void FromLinePath(D& descriptor, const SorviPidLinePath& path, SorviPidView* view) {
    // Without a colour component the descriptor keeps the colour it came with.
    if (const auto* colour = path.GetComponent<SorviPidColor>()) {
        descriptor.Color = colour->InitialColor();
    }
    descriptor.LineThickness = path.Thickness;
    descriptor.LayerName = CurrentLayerName(view);
    // The callers return early on a path without vertices; front() on an empty list would be
    // undefined. The points (30, 40) and (50, 40) become (0, 0) and (20, 0), with Position (30,
    // 40).
    const Vector2 first = path.OriginalVertices.front();
    std::vector<Vector2> vertices;
    vertices.reserve(path.OriginalVertices.size());
    for (const Vector2& v : path.OriginalVertices) {
        vertices.push_back(v - first);
    }
    descriptor.Vertices = std::move(vertices);
    descriptor.Position = first;
    descriptor.ObjectId = core::Guid::NewGuid();
}

}  // namespace

// Looks for an existing controller first, so that a paste in progress keeps its state between
// calls. A new one gets its view at once, because Copy and CreateCopies do nothing without it.
CopyController* CopyController::GetController(SorviPidView* view) {
    if (view == nullptr) {
        return nullptr;
    }
    if (auto* controller = view->GetComponent<CopyController>()) {
        return controller;
    }
    auto* controller = view->sceneObject().AddComponent<CopyController>();
    controller->_view = view;
    return controller;
}

CopyController* CopyController::Current() {
    return GetController(SketchItemFactory::CurrentView());
}

// Falls back to (0, 0) when the view has no editing controller.
Vector2 CopyController::CurrentPoint() const {
    SketchController* editing = SketchController::GetController(_view);
    return editing != nullptr ? editing->CurrentPoint() : Vector2();
}

void CopyController::Copy() {
    if (_view == nullptr || PasteInProgress()) {
        return;
    }
    const auto& selection = _view->State().CurrentSelection();
    if (!selection || selection->empty()) {
        return;
    }
    // The selection keeps no order: the copies are made in a stable one.
    std::vector<ElementIdentifier> ids(selection->begin(), selection->end());
    // The source decides first and the id within one source. The order also settles which element
    // is copied first, and with it which point of the group lies under the pointer.
    std::sort(ids.begin(), ids.end(), [](const ElementIdentifier& a, const ElementIdentifier& b) {
        return a.Source != b.Source ? a.Source < b.Source : a.Id() < b.Id();
    });
    SetItemsToCopy(std::move(ids));
}

void CopyController::SetItemsToCopy(std::vector<ElementIdentifier> ids) {
    _itemsToCopy = std::move(ids);
    // The next Update counts this down to 0 and makes the copies, so nothing is created during the
    // call itself.
    _createIn = 1;
}

// Keeps the distances between the copies. The first source position of a paste becomes the
// reference and lands on the pointer. With a first source at (100, 50) and the pointer at (400,
// 200), a second source at (130, 50) is placed at (430, 200).
Vector2 CopyController::Place(Vector2 source) {
    if (!IsSet(_firstItemPosition)) {
        _firstItemPosition = source;
    }
    return CurrentPoint() + (source - _firstItemPosition);
}

// Expects the source position in the descriptor and overwrites it with the placed one, so call it
// once per descriptor; a second call would shift the position again. Items that could not be made
// are not recorded, which keeps null out of the list.
BaseSketchItem* CopyController::CreateItem(BaseDescriptor& descriptor) {
    descriptor.Position = Place(descriptor.Position);
    BaseSketchItem* item = SketchItemFactory::CreateSketchItem(descriptor);
    if (item != nullptr && _createdItems) {
        _createdItems->push_back(item);
    }
    return item;
}

BaseSketchItem* CopyController::CopyItem(const BaseSketchItem& item, const core::Guid& id) {
    const auto descriptor = item.Serialize();
    descriptor->ObjectId = id;
    return CreateItem(*descriptor);
}

// Copies the items at both ends of a line and writes the identities of the copies into the
// descriptor. The map is keyed by the original's id, so two lines that end at the same item share
// one copy of it.
void CopyController::CopyFromToItem(const RoutingItem& item, RoutingDescriptor& descriptor) {
    for (BaseSketchItem* end : {item.FromItem, item.ToItem}) {
        if (end == nullptr || end->isDestroyed()) {
            continue;
        }
        const core::Guid key = end->ObjectId();
        auto found = _fromToItems.find(key);
        if (found == _fromToItems.end()) {
            // A failed copy is stored as null as well, so it is not tried again for the next line;
            // that end then gets an empty id.
            found = _fromToItems.emplace(key, CopyItem(*end, core::Guid::NewGuid())).first;
        }
        const core::Guid copy = found->second != nullptr ? found->second->ObjectId() : core::Guid();
        (end == item.FromItem ? descriptor.FromItemObjectId : descriptor.ToItemObjectId) = copy;
    }
}

// Copies one line, then its branches with the new line as their parent. A null parent marks a line
// copied on its own account. The result is null when the descriptor is not a routing one or the
// item could not be made.
BaseSketchItem* CopyController::CopyRoutingItem(const RoutingItem& item,
                                                const BaseSketchItem* newParentRouting) {
    const auto serialized = item.Serialize();
    auto* descriptor = dynamic_cast<RoutingDescriptor*>(serialized.get());
    if (descriptor == nullptr) {
        return nullptr;
    }
    // A branch copied without its line keeps no parent: the line it named is not among the copies.
    if (!descriptor->ParentUid.IsEmpty()) {
        descriptor->ParentUid = newParentRouting != nullptr ? newParentRouting->ObjectId() : core::Guid();
    }
    descriptor->ObjectId = core::Guid::NewGuid();
    // The ends first, so that the new line links to their copies as it is made.
    descriptor->FromItemObjectId = descriptor->ToItemObjectId = core::Guid();
    CopyFromToItem(item, *descriptor);
    BaseSketchItem* copy = CreateItem(*descriptor);
    if (auto* routing = dynamic_cast<RoutingItem*>(copy)) {
        if (newParentRouting != nullptr && !descriptor->ParentUid.IsEmpty()) {
            routing->SetParent(const_cast<BaseSketchItem*>(newParentRouting));
        }
    }
    for (const RoutingItem* branch : item.GetComponentsInChildren<RoutingItem>(true)) {
        // Skipping the item itself keeps the recursion from entering the same line again. Without
        // a copy there is no parent to hang branches on, so they are left out.
        if (branch != &item && copy != nullptr) {
            CopyRoutingItem(*branch, copy);
        }
    }
    return copy;
}

// Turns a sheet line into a routing line and repeats this for the lines below it. They are tied to
// their parent by identity, through ParentUid, and not by moving scene objects.
void CopyController::CopyEmquipmentRoutingItem(const SorviPidLinePath& path,
                                               const RoutingDescriptor* parentDescriptor) {
    if (path.OriginalVertices.empty()) {
        return;
    }
    auto descriptor = SketchItemFactory::CreateStandardDescriptor<RoutingDescriptor>(SketchItemType::Routing);
    if (parentDescriptor != nullptr) {
        descriptor->ParentUid = parentDescriptor->ObjectId;
    }
    // Gives the descriptor its new ObjectId, which the calls for the lines below read as their
    // parent id; it therefore has to come before them.
    FromLinePath(*descriptor, path, _view);
    if (BaseSketchItem* item = CreateItem(*descriptor)) {
        item->AllowSnap = false;
    }
    for (const SorviPidLinePath* child : path.GetComponentsInChildren<SorviPidLinePath>(true)) {
        if (child != &path) {
            CopyEmquipmentRoutingItem(*child, descriptor.get());
        }
    }
}

BaseSketchItem* CopyController::CopyEmquipmentItem(const SorviPidLinePath& path, BaseSketchItem* parentCopy) {
    if (path.OriginalVertices.empty()) {
        return nullptr;
    }
    // The outline keeps the line's sub paths, carried with its points so that the first point is the
    // item's origin.
    auto descriptor = EquipmentFactory::DescriptorOf(path);
    // Comes after DescriptorOf so that the colour, points, position and new identity set here are
    // the ones that stay.
    FromLinePath(*descriptor, path, _view);
    // Taken from the path and not from the descriptor, whose Position changes in CreateItem. The
    // sub paths have to be shifted by the same point as the outline, or the two would drift apart.
    const Vector2 first = path.OriginalVertices.front();
    if (descriptor->SubMeshes) {
        for (EquipmentSubMesh& mesh : *descriptor->SubMeshes) {
            for (Vector2& p : mesh.MeshPoints) {
                p = p - first;
            }
        }
    }
    BaseSketchItem* item = CreateItem(*descriptor);
    if (item == nullptr) {
        return nullptr;
    }
    if (item->LinePath != nullptr) {
        item->LinePath->OriginalMoveOp = path.OriginalMoveOp;
    }
    // A line below the copied one hangs under the copy of its owner and moves with it. Where the copied
    // line is a part of its owner rather than an element of its own, so is the copy: it leaves the sheet's
    // index and keeps no highlighter or identifier, so the pointer over it lights and picks the owner.
    if (parentCopy != nullptr) {
        engine::SceneObject& under =
            parentCopy->LinePath != nullptr ? parentCopy->LinePath->sceneObject() : parentCopy->sceneObject();
        item->sceneObject().SetParent(&under, true);
        if (item->LinePath != nullptr && path.GetComponent<SorviPidIdContainer>() == nullptr) {
            if (_view != nullptr && _view->ElementContainer != nullptr) {
                _view->ElementContainer->RemoveLinePath(item->LinePath);
            }
            SorviPidUtilities::RemoveHighlighter(item->LinePath->sceneObject());
        }
    }
    CopyChildensTextItem(path, descriptor->ObjectId);
    for (const SorviPidLinePath* child : path.GetComponentsInChildren<SorviPidLinePath>(true)) {
        // Takes the lines directly below this one; deeper lines are reached by the recursion, so
        // each hangs under the copy of its own parent and is not made twice.
        if (child != &path && child->transform().parent() == &path.transform()) {
            CopyEmquipmentItem(*child, item);
        }
    }
    return item;
}

// Builds a text item from the graphic's font, size, rotation, colour and world position. An empty
// parent id means a text that stands alone. Texts below it are copied with the new item as their
// parent, and only if that item was made.
void CopyController::CopyTextItem(const engine::TextGraphic& text, const core::Guid& parentId) {
    const Vector3 world = text.transform().position();
    auto descriptor = SketchItemFactory::CreateStandardDescriptor<TextDescriptor>(SketchItemType::Text);
    descriptor->FontName = text.font().family;
    descriptor->Rotation = text.transform().eulerAngles();
    descriptor->FontSize = text.fontSize();
    descriptor->TextContent = text.text();
    descriptor->LayerName = CurrentLayerName(_view);
    descriptor->Color = text.color();
    if (!parentId.IsEmpty()) {
        descriptor->ParentUid = parentId;
    }
    descriptor->ObjectId = core::Guid::NewGuid();
    descriptor->Position = {world.x, world.y};
    if (CreateItem(*descriptor) != nullptr) {
        CopyChildensTextItem(text, descriptor->ObjectId);
    }
}

void CopyController::CopyChildensTextItem(const engine::Component& object, const core::Guid& parentId) {
    for (const engine::TextGraphic* text : object.GetComponentsInChildren<engine::TextGraphic>(true)) {
        // A text whose scene object carries a sketch item is passed over here, as is the object
        // itself, which would otherwise be copied again without end.
        if (text != &object && text->sceneObject().GetComponent<BaseSketchItem>() == nullptr) {
            CopyTextItem(*text, parentId);
        }
    }
}

void CopyController::CreateCopies() {
    if (!_itemsToCopy || _view == nullptr) {
        return;
    }
    IsCopy = true;
    _fromToItems.clear();
    // From here on CreateItem records what it makes. The list exists even if no element yields a
    // copy, so the paste still counts as in progress.
    _createdItems.emplace();
    // The list is held by value and taken before the loop, so the search runs over the items that
    // existed when the paste began and not over fresh copies.
    const std::vector<BaseSketchItem*> items = SorviPidSketchItems::Of(*_view).Items();
    for (const ElementIdentifier& id : *_itemsToCopy) {
        // The catch sits inside the loop, so one failing element is logged and the others are
        // still copied. Copies made for it before the failure stay recorded and can be moved or
        // deleted with the rest.
        try {
            const auto sketchItem = std::find_if(items.begin(), items.end(), [&](const BaseSketchItem* item) {
                return item != nullptr && !item->isDestroyed() && item->ElementId == id;
            });
            if (sketchItem != items.end()) {
                BaseSketchItem& owner = **sketchItem;
                if (auto* routing = dynamic_cast<RoutingItem*>(&owner)) {
                    // Lines need their own way of copying because their ends and branches must
                    // point to the new items. A layer item yields no copy, and the continue below
                    // keeps it from being treated as a sheet element.
                    CopyRoutingItem(*routing, nullptr);
                } else if (owner.Type != SketchItemType::SorviPidLayer) {
                    (void)CopyItem(owner, core::Guid::NewGuid());
                }
                continue;
            }
            if (_view->ElementContainer == nullptr) {
                continue;
            }
            // An element of the sheet itself: its texts, then its line.
            if (const auto* texts = _view->ElementContainer->GetTexts(id)) {
                // Loops over a copy of the list, so that the loop stays valid should creating text
                // items change the container's own.
                for (const engine::TextGraphic* text : std::vector<engine::TextGraphic*>(*texts)) {
                    CopyTextItem(*text, core::Guid());
                }
            }
            const SorviPidLinePath* path = _view->ElementContainer->GetPath(id);
            if (path == nullptr || path->OriginalVertices.empty()) {
                continue;
            }
            // Lines with only horizontal and vertical segments become routing lines; one slanted
            // segment is enough to make an equipment outline.
            if (RoutingItem::CheckVectices(path->OriginalVertices)) {
                CopyEmquipmentRoutingItem(*path, nullptr);
            } else {
                CopyEmquipmentItem(*path, nullptr);
            }
        } catch (const std::exception& error) {
            core::Logger().LogError("An element could not be copied: " + std::string(error.what()));
        }
    }
}

// Looks through all ancestors, not just the direct parent. Layer items do not count: FollowPointer
// moves no layers, so an item below one still has to be moved itself.
bool CopyController::IsNested(const BaseSketchItem& item) const {
    // Copies that hang under another copy (branches, attached texts) move with it.
    for (const engine::Transform* t = item.transform().parent(); t != nullptr; t = t->parent()) {
        const auto* owner = t->sceneObject().GetComponent<BaseSketchItem>();
        if (owner != nullptr && owner->Type != SketchItemType::SorviPidLayer) {
            return true;
        }
    }
    return false;
}

void CopyController::FollowPointer() {
    if (!_createdItems || _createdItems->empty()) {
        return;
    }
    BaseSketchItem* first = _createdItems->front();
    if (first == nullptr || first->isDestroyed()) {
        return;
    }
    // Measured anew from the first copy's present position, so errors do not add up over the
    // frames. With the first copy at (400, 200) and the pointer at (410, 195), every copy that is
    // not nested moves by (10, -5).
    const Vector2 offset = CurrentPoint() - first->Position();
    if (offset == Vector2()) {
        return;
    }
    first->SetPosition(first->Position() + offset);
    for (std::size_t i = 1; i < _createdItems->size(); ++i) {
        BaseSketchItem* item = (*_createdItems)[i];
        // A nested copy already moves with its owner; moving it here too would shift it by twice
        // the offset.
        if (item != nullptr && !item->isDestroyed() && !IsNested(*item)) {
            item->SetPosition(item->Position() + offset);
        }
    }
}

// Leaves the list itself in place, so EndPaste has to follow. The isDestroyed test passes over
// copies that are already gone by the time the loop reaches them.
void CopyController::DeleteCopyiedItems() {
    if (!_createdItems) {
        return;
    }
    for (BaseSketchItem* item : *_createdItems) {
        if (item != nullptr && !item->isDestroyed()) {
            SketchController::DeleteSketchItem(*item, _view);
        }
    }
}

void CopyController::EndPaste() {
    _itemsToCopy.reset();
    _createdItems.reset();
    _fromToItems.clear();
    // Without this reset the next paste would be measured from the first item of the previous one.
    _firstItemPosition = {NotSet, NotSet};
}

void CopyController::Update() {
    // Stands before the paste steps because those return early, and the countdown must go on
    // whatever they do.
    if (_clearSelectionIn > 0 && --_clearSelectionIn == 0 && _view != nullptr) {
        _view->State().ClearSelection(true);
    }
    if (_createIn > 0 && --_createIn == 0) {
        CreateCopies();
        // Leaves the button releases of this frame unread, so the copies are not dropped or
        // deleted in the frame that made them.
        return;
    }
    // Tested before the left button, so when both are released in one frame the paste is
    // cancelled.
    if (engine::Input::GetMouseButtonUp(1) && _itemsToCopy) {
        DeleteCopyiedItems();
        EndPaste();
        return;
    }
    if (!_createdItems) {
        return;
    }
    if (engine::Input::GetMouseButtonUp(0) && !_createdItems->empty()) {
        if (SketchController* editing = SketchController::GetController(_view)) {
            // Hands over the copies as the created items with no deleted ones, and has to run
            // before EndPaste, which discards the list.
            editing->AddModify(*_createdItems, std::vector<BaseSketchItem*>{});
        }
        EndPaste();
        // The next Update lowers this to 1 and the one after it to 0, which is when the selection
        // is cleared.
        _clearSelectionIn = 2;
        return;
    }
    FollowPointer();
}

}  // namespace qzr::pid::sketch
