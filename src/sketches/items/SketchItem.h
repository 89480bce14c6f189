#pragma once

// The base of every free 3D item of a sketch: identity, name, container, selection, colour and opacity
// through the material behaviours of its render objects, bounds for handles and the bounding box, and
// deletion. The item is a component on its scene object, which owns it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/ids/Guid.h"
#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "math/types/Bounds.h"
#include "math/types/Color.h"
#include "math/types/Color32.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"
#include "model/elements/SceneElementStorages.h"
#include "model/ids/ElementIdentifier.h"
#include "sketches/descriptors/SketchDescriptors.h"
#include "sketches/items/INotifyPropertyChanged.h"
#include "sketches/items/SketchItemType.h"

namespace qzr::sketches::deleters {
class ISketchItemDeleter;
}

namespace qzr::sketches::items {

class ISketchItemHost;
class ISketchItemMaterialBehaviour;
class SketchItemContainer;
class SketchItemHandleBehaviour;
class SketchItemsController;

// What the handles of an item drive (the modifiers' targets); the item keeps the one its factory made.
class IItemModifierTarget {
public:
    virtual ~IItemModifierTarget() = default;
};

class SketchItem : public engine::Component,
                   public model::elements::ISketchItemElement,
                   public INotifyPropertyChanged {
public:
    ~SketchItem() override;

    static constexpr math::types::Color kNoMaterialColor{0.0F, 1.0F, 1.0F, 1.0F};

    items::LaserscanClippingMode LaserscanClippingMode = items::LaserscanClippingMode::Ignore;
    SketchItemType Type = SketchItemType::None;
    bool CursorOrientedOnBuild = false;
    std::optional<math::types::Color32> BoundingBoxColor = math::types::Color32{255, 0, 255, 255};
    bool IgnoreRendering = false;
    bool ColorChanged = false;
    model::elements::ElementIdentifier ElementId;
    // The item's persistent identity, the one its record and the sketch file carry.
    core::Guid Uid;
    // The item's attribute values by name, as its record carries them.
    descriptors::DynamicPropertyMap DynamicProperties;
    // Made by the item's factory before its attributes and render information; none for kinds without.
    std::shared_ptr<IItemModifierTarget> Target;
    bool SupportsPointerClick = true;
    bool Selected = false;

    virtual bool MultiSelectable() const { return true; }
    static constexpr std::uint32_t SelectionPriority = 4;
    bool SupportsDragEvents() const { return false; }
    bool SupportsSnapping() const { return true; }
    bool SupportsHovering() const { return false; }

    // True only while the edit mode is Scale and the item is turned.
    virtual bool RotatedObject() const;
    math::types::Quaternion Rotation() const;
    math::types::Vector3 Position() const;
    // The total bounds of the item's drawn objects; in Scale mode, or with rotated bounds, the extent in the
    // item's own axes around its turned centre.
    virtual math::types::Bounds ItemBounds() const;
    virtual int ChildCount() const { return 0; }
    // Plain items have none: an InvalidOperationError.
    virtual SketchItem* GetChild(int index) const;

    SketchItemHandleBehaviour* HandleBehaviour() const { return _handleBehaviour.get(); }
    void setHandleBehaviour(std::shared_ptr<SketchItemHandleBehaviour> behaviour);

    virtual void Initialise() {}
    // The item's record: the common members and its kind's own, in scene conventions. None for kinds
    // that are never stored (the selection group, loading placeholders).
    virtual std::shared_ptr<descriptors::BaseDescriptor> Serialize() const { return nullptr; }
    // No colour resets each render object to its default colour.
    virtual void ChangeColor(const std::optional<math::types::Color>& color, bool keepOpacity,
                             bool userChanged);
    virtual void ApplyMaterialChanges(const std::function<void(ISketchItemMaterialBehaviour&)>& action);
    virtual void ChangeOpacity(float opacity, bool userChanged);
    virtual bool AlwaysUseLocalBoundingBox() const { return false; }
    // The nodes and sections of the routing systems; they never join the active container.
    virtual bool RoutingElement() const { return false; }
    // A routing item drawn for an element of the preview of an edit in progress.
    virtual bool IsPreviewItem() const { return false; }
    // A preview item, or a routing item whose system shows a preview of it while it is edited.
    virtual bool HasPreview() const { return IsPreviewItem(); }
    // The nodes (fittings among them) and sections of the piping system.
    virtual bool PipingElement() const { return false; }
    // Removes and unregisters the item and destroys its scene object; a second call does nothing. True when
    // the item is gone or hidden as its kind asks.
    virtual bool DeleteItem();
    virtual void DeregisterAttributes() {}
    // The kind's own deleter, made anew for the caller, who owns it; none leaves it to the deleters' table
    // (kinds that live above the deleters, the routing items, give theirs here).
    virtual deleters::ISketchItemDeleter* MakeDeleter() const { return nullptr; }
    virtual void OnSelect();
    virtual void OnDeselect();

    bool Deleted() const { return _deleted; }
    SketchItemContainer* Container() const { return _container; }
    void setContainer(SketchItemContainer* container);
    // The scene object's name without "(Clone)" until a name is set.
    const std::string& Name();
    void setName(std::string name);
    bool Deactivated() const { return _deactivated; }
    // The registry of the item's view; null until the item is added to one.
    SketchItemsController* ItemsController() const { return _itemsController; }
    ISketchItemHost* Host() const;
    // The colour of the first material behaviour among the item's active objects; cyan with none.
    math::types::Color GetColor() const;
    void UpdateSketchItemProperties();
    // Switches every renderer below the item on or off; off marks the item deactivated.
    void SetState(bool active);
    bool ParentContainerSelected();

    // ISketchItemElement
    core::OwnerToken LifetimeToken() const override { return lifetimeToken(); }
    math::types::Bounds Bounds() const override { return ItemBounds(); }
    bool IsActive() const override { return !_deleted && !_deactivated; }
    void SetActive(bool value) override { SetState(value); }
    std::optional<math::types::Color> Color() const override;
    void ChangeColor(const std::optional<math::types::Color>& color) override {
        ChangeColor(color, true, true);
    }

protected:
    SketchItem() = default;

    // A record of class T filled with the item's common members.
    template <class T>
    std::shared_ptr<T> CreateDescriptor() const {
        auto descriptor = std::make_shared<T>();
        FillDescriptor(*descriptor);
        return descriptor;
    }
    void FillDescriptor(descriptors::BaseDescriptor& descriptor) const;

    void setDeleted(bool value) { _deleted = value; }
    void FinalizeOnSelect();
    void RequestResponsiveUpdate() const;
    void OnDestroy() override;
    // Removes the item from the selection, its container and its items controller, in that order.
    void RemoveAndUnregister();
    // The bounds of the drawn objects below the item, as they are placed now.
    math::types::Bounds TotalBounds() const;
    bool _rotatedBounds = false;

private:
    friend class SketchItemsController;
    friend class SketchItemContainer;

    bool _deleted = false;
    bool _deactivated = false;
    SketchItemContainer* _container = nullptr;
    SketchItemsController* _itemsController = nullptr;
    std::shared_ptr<SketchItemHandleBehaviour> _handleBehaviour;
    std::string _name;
};

}  // namespace qzr::sketches::items
