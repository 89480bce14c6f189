#pragma once

// Every sketch item comes into being through the factory of its type. `ISketchItemFactory` is the
// contract, `GenericSketchItemFactory` fixes the order of the creation steps and gives each step's
// default, and `SketchItemFactory` is the registry of one open sketch workspace: it maps each item type to
// its factory and offers the two roads of creation,
//   - CreateSketchItemFromMenu: the create-mode click at a point; the factory invents the type's default
//     record, the item is placed, selected alone and recorded as one undo step;
//   - CreateSketchItem: an item from an existing record (a loaded sketch, a paste, an undo or redo step, a
//     container's children); no undo step is recorded.
//
// Item templates: a factory asks for the template "Prefabs/Sketch/<type name>" and the item component of
// the class the record asks for. This program has no editor-made templates; the template lookup maps each
// path to its own construction of the item's scene object (the item component and, for shape items, the
// child object with the solid's renderer and render information). A type without a construction is a
// missing template.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ids/Guid.h"
#include "core/jobs/Routine.h"
#include "sketches/importing/CustomObjMeshPreparation.h"
#include "math/types/Vector3.h"
#include "model/ids/ElementIdentifier.h"
#include "sketches/descriptors/SketchDescriptors.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItemType.h"

namespace qzr::shared {
class SerializationContainer;
}

namespace qzr::engine {
class SceneObject;
}
namespace qzr::model::elements {
class SketchElementStorage;
class ISketchViewElement;
}  // namespace qzr::model::elements
namespace qzr::sketches::items {
class SketchItem;
class SketchItemContainer;
class SketchItemsController;
}  // namespace qzr::sketches::items
namespace qzr::sketches::catalogue {
class ISketchCatalogueChoice;
}
namespace qzr::sketches::modifiers {
class IModifierEnvironment;
}

namespace qzr::sketches::factories {

using descriptors::ISketchItemDescriptor;
using descriptors::SketchItemClass;
using items::SketchItemType;

// What the factories need of the open sketch: its current view, edit mode, selection and history. The
// sketch views implement it.
// The OBJ and MTL texts of model objects written as one object.
struct ModelObjText {
    std::string Obj;
    std::string Mtl;
};

class ISketchFactoryHost {
public:
    virtual ~ISketchFactoryHost() = default;

    // The scene object of the current view, which new items go under; null without a current view.
    virtual engine::SceneObject* CurrentViewObject() = 0;
    // The current view's registry of live items; null without a current view.
    virtual items::SketchItemsController* CurrentItems() = 0;
    // The sketch element storage items are registered in, with the view they belong to; null storage
    // when the program has none (identifiers then come from the registry itself).
    virtual model::elements::SketchElementStorage* ElementStorage() { return nullptr; }
    virtual model::elements::ISketchViewElement* CurrentViewElement() { return nullptr; }
    // The current view's create counter: the number the next scene object's name ends in. Each call
    // takes one.
    virtual std::int32_t NextCreateCounter() = 0;

    virtual items::SketchEditMode EditMode() const = 0;
    virtual void SetEditMode(items::SketchEditMode mode) = 0;
    // Selects the item and nothing else.
    virtual void SelectExclusive(items::SketchItem& item) = 0;
    // Records one undo step of the current view: the item's state after it was made.
    virtual void SaveCreated(items::SketchItem& item) = 0;
    virtual void RequestResponsiveUpdate() {}
    // An item joined the current view (from a click or a record, a container's children too).
    virtual void ItemAdded(items::SketchItem&) {}

    // What items are drawn with.
    virtual items::SketchRenderServices RenderServices() const = 0;
    // The handles' environment of the current view, which modifier targets are made for; may be null.
    virtual modifiers::IModifierEnvironment* ModifierEnvironment() { return nullptr; }
    // Where imported items find their OBJ files: the sketch file being loaded (its embedded files) and the
    // sketch file last loaded (relative paths are found beside it); none when there is none.
    virtual const shared::SerializationContainer* LoadingSketch() const { return nullptr; }
    virtual std::optional<std::filesystem::path> LastLoadedSketchPath() const { return std::nullopt; }
    // The meshes of the model objects of those GUIDs, in scene axes about the centre of their bounds, each
    // with its colour, handed to `result` once (none when the model cannot give them); the caller runs
    // the routine to its end.
    virtual core::Routine ModelObjectMeshes(
        std::vector<core::Guid> objects,
        std::function<void(std::optional<std::vector<importing::ColoredMesh>>)> result);
    // The OBJ and MTL texts of the model objects as one object named "Dummy" (engineering axes about the
    // centre of their bounds, no textures), handed to `result` once (none when the model cannot give
    // them); the caller runs the routine to its end.
    virtual core::Routine ModelObjectObjText(std::vector<model::elements::ElementIdentifier> objects,
                                             std::function<void(std::optional<ModelObjText>)> result);
    // The model's identifiers of the objects of those GUIDs that it holds.
    virtual std::vector<model::elements::ElementIdentifier> ModelObjectIdentifiers(
        const std::vector<core::Guid>& /*objects*/) const {
        return {};
    }
    // The normal of the model surface under the cursor (scene axes); up when there is none.
    virtual math::types::Vector3 CursorSurfaceNormal() const {
        return math::types::Vector3(0.0F, 1.0F, 0.0F);
    }
    // The catalogue's choice for the next create click (OBJ models and parametric symbols); none without
    // a catalogue.
    virtual catalogue::ISketchCatalogueChoice* Catalogue() const { return nullptr; }
    // The sketch item under the cursor, none when there is none.
    virtual items::SketchItem* HoveredSketchItem() const { return nullptr; }
    // Create mode ends (a placed fitting or a new pipe ends it).
    virtual void DeactivateCreateMode() {}
    // A routing system's saved state, for the sketch's system of its kind; nothing without one.
    virtual void LoadSystemSnapshot(const descriptors::SketchSystemSnapshot& /*snapshot*/) {}
};

class SketchItemFactory;

class ISketchItemFactory {
public:
    virtual ~ISketchItemFactory() = default;
    // Whether the cursor may create an item of the type over the hovered item (none: the model).
    virtual bool CanCreate(SketchItemType type, const items::SketchItem* hovered) const = 0;
    virtual void HandleSpecialPositioning(items::SketchItem& item) = 0;
    virtual void HandleHoveredElement(items::SketchItem* hovered) = 0;
    // The item of the class built from the record along the creation road; none when nothing was made.
    virtual items::SketchItem* CreateSketchItem(SketchItemClass itemClass,
                                                const ISketchItemDescriptor& descriptor) = 0;
    // The item made from the type's default record at the point (scene axes); none when nothing was made.
    virtual items::SketchItem* CreateStandardItem(const math::types::Vector3& position,
                                                  SketchItemType type) = 0;
    virtual void CreateFinished(items::SketchItem& item) = 0;
};

class GenericSketchItemFactory : public ISketchItemFactory {
public:
    static constexpr std::string_view ResourcesDirectory = "Prefabs/Sketch";

    explicit GenericSketchItemFactory(SketchItemFactory& registry) : _registry(registry) {}

    bool CanCreate(SketchItemType, const items::SketchItem*) const override { return true; }
    // Sets the item down on the creation point: the lowest point of its bounds on its position.
    void HandleSpecialPositioning(items::SketchItem& item) override;
    void HandleHoveredElement(items::SketchItem*) override {}
    // The creation road, always in this order: the scene object from the template, the record's common
    // values, the modifier target, the attributes, the handle behaviour, the render information and its
    // initialisation, the colour, and last the deactivation the record asks for.
    items::SketchItem* CreateSketchItem(SketchItemClass itemClass,
                                        const ISketchItemDescriptor& descriptor) final;
    void CreateFinished(items::SketchItem&) override {}

    // The factory's own class name, as its messages give it.
    virtual std::string_view ClassName() const = 0;

    // An ArgumentError "Unexpected SketchItemType <type> in <factory class>".
    [[noreturn]] void ThrowInvalidType(SketchItemType type) const;

protected:
    SketchItemFactory& Registry() const { return _registry; }
    ISketchFactoryHost& Host() const;

    // The template's scene object under the current view, named "<name> <create counter>" and placed
    // at the record's position and rotation, and its item component of the class; none (logged) when
    // the type has no template, none without a current view; an ArgumentError when the template
    // carries no item of the class.
    virtual items::SketchItem* CreateSceneObject(SketchItemClass itemClass,
                                                 const ISketchItemDescriptor& descriptor);
    virtual void TransferDescriptorValues(const ISketchItemDescriptor& descriptor, items::SketchItem& item);
    virtual void InitializeModificationBehaviour(items::SketchItem& item);
    virtual void InitialiseSketchItemProperties(items::SketchItem& item,
                                                const descriptors::DynamicPropertyMap& attributes);
    virtual void Initialise(items::SketchItem& item) { InitialiseHandleBehaviour(item); }
    // A plain handle behaviour.
    virtual void InitialiseHandleBehaviour(items::SketchItem& item);
    virtual void InitializeRenderInformation(items::SketchItem&, const ISketchItemDescriptor&) {}
    // Initialises every render information on the item and its active children.
    virtual void FinishRenderInformationInitialization(items::SketchItem& item);
    virtual void SetColor(items::SketchItem& item, const ISketchItemDescriptor& descriptor);

    // The render information of the item's solid (its template's child object), or none.
    static items::RenderInformation* SolidOf(items::SketchItem& item);
    // Gives the solid its shape and colour; it is drawn once initialised.
    void SetSolidShape(items::RenderInformation& information,
                       std::shared_ptr<const math::ShapeDefinition> shape,
                       const math::types::Color& color) const;

private:
    SketchItemFactory& _registry;
};

// The item factories of one sketch workspace, one instance per factory, built once and never changed.
class SketchItemFactory final : public descriptors::ISketchItemCreator {
public:
    explicit SketchItemFactory(ISketchFactoryHost& host);
    ~SketchItemFactory() override;
    SketchItemFactory(const SketchItemFactory&) = delete;
    SketchItemFactory& operator=(const SketchItemFactory&) = delete;

    ISketchFactoryHost& Host() const { return _host; }

    // The registered factory; a NotImplementedError "No factory found for <type>" for any other type.
    ISketchItemFactory& GetFactory(SketchItemType type) const;
    bool HasFactory(SketchItemType type) const { return _factories.contains(type); }

    // The create-mode click: the type's default item at the point (scene axes), set down, added to the
    // view, selected alone and recorded as one undo step; the edit mode becomes the item's preferred one.
    // The edit mode is restored when nothing was made or creation failed.
    items::SketchItem* CreateSketchItemFromMenu(SketchItemType type, const math::types::Vector3& position);
    // The record's item, added to the current view; no undo step.
    items::SketchItem* CreateSketchItem(const descriptors::BaseDescriptor& descriptor);
    // ISketchItemCreator: the factory of the record's type builds the item of the class, which is then
    // added to the current view.
    items::SketchItem* CreateSketchItem(SketchItemClass itemClass,
                                        const ISketchItemDescriptor& descriptor) override;
    void AddItemToSketchItemList(items::SketchItem& item);
    // ISketchItemCreator: handed to the view.
    void LoadSystemSnapshot(const descriptors::SketchSystemSnapshot& snapshot) override {
        _host.LoadSystemSnapshot(snapshot);
    }
    // The factory of the types from now on, in place of one registered before (the routing item
    // factories, which live above the registry).
    void Register(std::initializer_list<SketchItemType> types, std::shared_ptr<ISketchItemFactory> factory);

    // Identifiers for items while there is no sketch element storage: the same for the same GUID, so that
    // an item built again by an undo step keeps its identifier.
    model::elements::ElementIdentifier LocalIdentifier(const core::Guid& uid);

private:
    ISketchFactoryHost& _host;
    std::map<SketchItemType, std::shared_ptr<ISketchItemFactory>> _factories;
    std::map<core::Guid, model::elements::ElementIdentifier> _localIdentifiers;
};

}  // namespace qzr::sketches::factories
