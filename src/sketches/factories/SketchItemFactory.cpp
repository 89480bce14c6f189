/*
 * Holds the shared steps for creating a sketch item and the registry that picks a factory by item
 * type. A record goes from the registry to its factory, whose CreateSketchItem builds a scene
 * object from a template and then runs a fixed series of overridable steps on it. Menu creations
 * take a second path, which also positions, selects and saves the item and manages the edit mode.
 * A type made by the shared steps needs a matching template, item class and registered factory,
 * since a mismatch ends in an error or in no item.
 */
#include "sketches/factories/SketchItemFactory.h"

#include "sketches/factories/Converted3DElementFactory.h"
#include "sketches/factories/CustomObjFactory.h"

#include <functional>
#include <utility>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "model/elements/SceneElementStorages.h"
#include "sketches/factories/ContainerFactories.h"
#include "sketches/factories/SimpleItemFactories.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemHandleBehaviour.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/items/SketchParametricSymbol.h"
#include "sketches/items/SketchPlatform.h"
#include "sketches/items/SketchShapeItems.h"
#include "sketches/items/SketchSteel.h"
#include "sketches/modifiers/ModifierTargets.h"
#include "sketches/modifiers/SketchModifierTarget.h"

namespace qzr::sketches::factories {

using items::SketchItem;
using math::types::Vector3;
using T = SketchItemType;

namespace {

// --- The item templates ------------------------------------------------------------------------------

template <typename Info>
void AddSolidObject(SketchItem& item) {
    auto* solid = engine::SceneObject::Create("Solid", &item.sceneObject());
    solid->AddComponent<engine::MeshFilter>();
    solid->AddComponent<engine::MeshRenderer>();
    solid->AddComponent<Info>();
}

using TemplateMaker = std::function<SketchItem*(engine::SceneObject&, const items::SketchRenderServices&)>;

// With Info left as void the item gets no solid, as for platforms, containers, parametric symbols
// and custom objects.
template <typename Item, typename Info = void>
TemplateMaker Template() {
    return [](engine::SceneObject& object, const items::SketchRenderServices& services) -> SketchItem* {
        auto* item = object.AddComponent<Item>();
        // Tested at compile time, so one template serves item classes with and without
        // setServices. An ordinary condition would not compile for the classes that lack it.
        if constexpr (requires(Item & i) { i.setServices(services); }) {
            item->setServices(services);
        }
        if constexpr (!std::is_void_v<Info>) {
            AddSolidObject<Info>(*item);
        }
        return item;
    };
}

// Our own construction of the template behind "Prefabs/Sketch/<type name>".
const std::map<T, TemplateMaker>& Templates() {
    // Built once, on the first call. PipingSystemContainer and PipingGroup have factories but no
    // entry here, so the general CreateSceneObject would log an error and give null for them.
    static const std::map<T, TemplateMaker> templates{
        {T::Cube, Template<items::SketchCube, items::BoxRenderInformation>()},
        {T::Slab, Template<items::SketchSlab, items::BoxRenderInformation>()},
        {T::GroundPlate, Template<items::SketchSlab, items::BoxRenderInformation>()},
        {T::EquipmentHorizontal, Template<items::SketchEquipment, items::CylinderRenderInformation>()},
        {T::EquipmentVertical, Template<items::SketchEquipment, items::CylinderRenderInformation>()},
        {T::Sphere, Template<items::SketchSphere, items::SphereRenderInformation>()},
        {T::Column, Template<items::SketchColumn, items::SteelHebRenderInformation>()},
        {T::Beam, Template<items::SketchSteel, items::SteelHebRenderInformation>()},
        {T::Brace, Template<items::SketchBrace, items::SteelHebRenderInformation>()},
        {T::Platform, Template<items::SketchPlatform>()},
        {T::ParametricSymbol, Template<items::SketchParametricSymbol>()},
        {T::Container, Template<items::SketchItemContainer>()},
        {T::SketchSelectionContainer, Template<items::SketchSelectionContainer>()},
        {T::CustomObj, Template<items::SketchCustomOBJ>()},
        {T::ConvertedObj, Template<items::SketchConvertedOBJ>()},
    };
    return templates;
}

// A dynamic cast also accepts derived classes. That is what lets the steel factory ask for
// SketchSteel while the templates of columns and braces hold SketchColumn and SketchBrace.
bool IsOfClass(SketchItem& item, SketchItemClass itemClass) {
    using C = SketchItemClass;
    switch (itemClass) {
        case C::SketchCube:
            return dynamic_cast<items::SketchCube*>(&item) != nullptr;
        case C::SketchSlab:
            return dynamic_cast<items::SketchSlab*>(&item) != nullptr;
        case C::SketchEquipment:
            return dynamic_cast<items::SketchEquipment*>(&item) != nullptr;
        case C::SketchSphere:
            return dynamic_cast<items::SketchSphere*>(&item) != nullptr;
        case C::SketchSteel:
            return dynamic_cast<items::SketchSteel*>(&item) != nullptr;
        case C::SketchParametricSymbol:
            return dynamic_cast<items::SketchParametricSymbol*>(&item) != nullptr;
        case C::SketchPlatform:
            return dynamic_cast<items::SketchPlatform*>(&item) != nullptr;
        case C::SketchCustomOBJ:
            return dynamic_cast<items::SketchCustomOBJ*>(&item) != nullptr;
        case C::SketchConvertedOBJ:
            return dynamic_cast<items::SketchConvertedOBJ*>(&item) != nullptr;
        case C::SketchItemContainer:
            return dynamic_cast<items::SketchItemContainer*>(&item) != nullptr;
        case C::SketchSelectionContainer:
            return dynamic_cast<items::SketchSelectionContainer*>(&item) != nullptr;
        case C::PipingSystemContainer:
        case C::SketchPipingGroup:
        case C::SketchPipingNode:
        case C::SketchPipingSection:
            // The routing items are built by the routing factories, which make their own objects.
            return false;
    }
    // Reached only for a value outside the listed classes. The switch has no default, so a
    // compiler can point out a new class that was not added.
    return false;
}

// Components on the object itself take precedence over those of its children. Null means that the
// template does not hold the requested class.
SketchItem* FindItemOfClass(engine::SceneObject& object, SketchItemClass itemClass) {
    for (auto* item : object.GetComponents<SketchItem>()) {
        if (IsOfClass(*item, itemClass)) {
            return item;
        }
    }
    for (auto* item : object.GetComponentsInChildren<SketchItem>()) {
        if (IsOfClass(*item, itemClass)) {
            return item;
        }
    }
    return nullptr;
}

}  // namespace

// --- GenericSketchItemFactory ------------------------------------------------------------------------

core::Routine ISketchFactoryHost::ModelObjectMeshes(
    std::vector<core::Guid> /*objects*/,
    std::function<void(std::optional<std::vector<importing::ColoredMesh>>)> result) {
    // The default for a host that supplies no meshes: the callback still runs and receives an
    // empty optional, so a waiting caller gets an answer. The co_return makes the function a
    // coroutine, as its return type requires.
    result(std::nullopt);
    co_return;
}

core::Routine ISketchFactoryHost::ModelObjectObjText(
    std::vector<model::elements::ElementIdentifier> /*objects*/,
    std::function<void(std::optional<ModelObjText>)> result) {
    // Answers like the mesh request above, with an empty optional instead of text.
    result(std::nullopt);
    co_return;
}

ISketchFactoryHost& GenericSketchItemFactory::Host() const {
    return _registry.Host();
}

// ClassName is virtual, so the message names the concrete factory, such as SteelFactory, even
// though the error is raised here.
void GenericSketchItemFactory::ThrowInvalidType(SketchItemType type) const {
    throw base::ArgumentError("Unexpected SketchItemType " + items::ToString(type) + " in " +
                              std::string(ClassName()));
}

// Runs the creation steps in an order that the overrides depend on. Identity and type come first,
// the shape is prepared before the render information is initialised, and colour follows. A null
// from CreateSceneObject ends the creation before an identifier is registered.
SketchItem* GenericSketchItemFactory::CreateSketchItem(SketchItemClass itemClass,
                                                       const ISketchItemDescriptor& descriptor) {
    SketchItem* item = CreateSceneObject(itemClass, descriptor);
    if (item == nullptr) {
        return nullptr;
    }
    TransferDescriptorValues(descriptor, *item);
    InitializeModificationBehaviour(*item);
    InitialiseSketchItemProperties(*item, descriptor.DynamicProperties);
    Initialise(*item);
    InitializeRenderInformation(*item, descriptor);
    FinishRenderInformationInitialization(*item);
    SetColor(*item, descriptor);
    // Deactivation comes last because the finish step skips render information on objects that are
    // not active in the hierarchy. Switching the item off earlier could leave its solid
    // uninitialised.
    if (descriptor.Deactivated) {
        item->SetState(false);
    }
    return item;
}

SketchItem* GenericSketchItemFactory::CreateSceneObject(SketchItemClass itemClass,
                                                        const ISketchItemDescriptor& descriptor) {
    const std::string typeName = items::ToString(descriptor.Type);
    const std::string path = std::string(ResourcesDirectory) + "/" + typeName;
    // Looked up before anything is created, so an unknown type leaves no empty object in the
    // scene.
    const auto found = Templates().find(descriptor.Type);
    if (found == Templates().end()) {
        core::Logger().LogError("No prefab found at " + path);
        return nullptr;
    }
    // Without a current view there is no parent for the object, and null is returned without a log
    // entry.
    engine::SceneObject* view = Host().CurrentViewObject();
    if (view == nullptr) {
        return nullptr;
    }
    // The counter is taken only after both checks, so these early returns use up no number. A cube
    // created at counter 7 gets the type name followed by " 7".
    auto* object =
        engine::SceneObject::Create(typeName + " " + std::to_string(Host().NextCreateCounter()), view);
    // Position and angles are local to the view object, because the new object is its child.
    object->transform().setLocalPosition(descriptor.Position.ToVector3());
    object->transform().setLocalEulerAngles(descriptor.Rotation.ToVector3());
    found->second(*object, Host().RenderServices());
    SketchItem* item = FindItemOfClass(*object, itemClass);
    // The type selects the template and itemClass says what the caller expects in it. A ground
    // plate's template holds a slab, for example, so asking for SketchCube with that type raises
    // this error.
    if (item == nullptr) {
        throw base::ArgumentError("Type [" + std::string(descriptors::ToString(itemClass)) +
                                  "] not found in prefab at [" + path + "]");
    }
    return item;
}

void GenericSketchItemFactory::TransferDescriptorValues(const ISketchItemDescriptor& descriptor,
                                                        SketchItem& item) {
    // An empty id marks a new item and gets a fresh GUID. A given id is kept, so an item rebuilt
    // from its record has the same identity as before.
    item.Uid = descriptor.ObjectId.IsEmpty() ? core::Guid::NewGuid() : descriptor.ObjectId;
    if (auto* storage = Host().ElementStorage()) {
        // A GUID registered for the view before (an item built again by an undo step) keeps its
        // identifier, which then stands for the new item.
        model::elements::ISketchViewElement* view = Host().CurrentViewElement();
        item.ElementId = storage->Register(item.Uid, &item, view);
        // The relationship is updated after registration because it needs the identifier that
        // Register returned.
        storage->UpdateRelationship(item.ElementId, &item, view);
    } else {
        // Without a storage the registry numbers the items itself, and the same GUID gets the same
        // number again.
        item.ElementId = Registry().LocalIdentifier(item.Uid);
    }
    item.setName(descriptor.Name);
    // Later steps read the type from the item and not from the record, for example the steel
    // positioning, so it has to be copied here.
    item.Type = descriptor.Type;
    item.LaserscanClippingMode = descriptor.LaserscanClippingMode;
}

// Steel members replace this step with an empty one and call this version after their solid has
// been initialised.
void GenericSketchItemFactory::InitializeModificationBehaviour(SketchItem& item) {
    item.Target = modifiers::CreateModifierTarget(item, Host().ModifierEnvironment());
}

void GenericSketchItemFactory::InitialiseSketchItemProperties(
    SketchItem& item, const descriptors::DynamicPropertyMap& attributes) {
    // Replaces the whole property map; nothing the template may have set is merged in.
    item.DynamicProperties = attributes;
}

// The general behaviour, used by factories that do not derive from HandledItemFactory, such as the
// box factory.
void GenericSketchItemFactory::InitialiseHandleBehaviour(SketchItem& item) {
    item.setHandleBehaviour(std::make_shared<items::SketchItemHandleBehaviour>(item));
}

// Visits all render information below the item, not just the first as SolidOf does. It must follow
// InitializeRenderInformation, which stores the shape and colour on the solid.
void GenericSketchItemFactory::FinishRenderInformationInitialization(SketchItem& item) {
    for (auto* information : item.sceneObject().GetComponentsInChildren<items::RenderInformation>()) {
        if (information->sceneObject().activeInHierarchy()) {
            // Services are handed over before Initialize, also for information that never went
            // through SetSolidShape.
            information->setServices(Host().RenderServices());
            information->Initialize();
        }
    }
}

void GenericSketchItemFactory::SetColor(SketchItem& item, const ISketchItemDescriptor& descriptor) {
    item.ChangeColor(descriptor.Color, false, false);
}

// Raises the item so that the bottom of its bounds lies at the height of its origin. With the
// origin and the centre at y = 2 and an extent of 0.5, the shift is 0.5 - (2 - 2) = 0.5. If the
// bottom is already level with the origin, the shift is 0.
void GenericSketchItemFactory::HandleSpecialPositioning(SketchItem& item) {
    const math::types::Bounds bounds = item.ItemBounds();
    const Vector3 position = item.transform().position();
    auto& transform = item.transform();
    transform.setLocalPosition(transform.localPosition() +
                               Vector3(0.0F, bounds.extents.y - (bounds.center.y - position.y), 0.0F));
}

// Takes the first render information found, or null for an item without a solid. Callers have to
// handle the null.
items::RenderInformation* GenericSketchItemFactory::SolidOf(SketchItem& item) {
    const auto infos = item.sceneObject().GetComponentsInChildren<items::RenderInformation>();
    return infos.empty() ? nullptr : infos.front();
}

// Only stores the shape and colour; Initialize is called later by the finish step. A caller that
// sets a shape outside the creation steps has to see to that call itself.
void GenericSketchItemFactory::SetSolidShape(items::RenderInformation& information,
                                             std::shared_ptr<const math::ShapeDefinition> shape,
                                             const math::types::Color& color) const {
    information.setServices(Host().RenderServices());
    information.InitialShapeDefinition = std::move(shape);
    information.InitialColor = color;
}

// --- SketchItemFactory -------------------------------------------------------------------------------

SketchItemFactory::SketchItemFactory(ISketchFactoryHost& host) : _host(host) {
    auto box = std::make_shared<BoxFactory>(*this);
    auto cylinder = std::make_shared<CylinderFactory>(*this);
    auto steel = std::make_shared<SteelFactory>(*this);
    auto container = std::make_shared<ContainerFactory>(*this);
    // One instance serves all three types, so a factory has to tell them apart by the type it is
    // given and should keep no state for a single type.
    Register({T::Cube, T::GroundPlate, T::Slab}, box);
    Register({T::EquipmentHorizontal, T::EquipmentVertical}, cylinder);
    Register({T::Platform}, std::make_shared<SketchPlatformFactory>(*this));
    // Beam records are read and written like columns and braces, so they have the steel factory too.
    Register({T::Column, T::Beam, T::Brace}, steel);
    Register({T::PipingSystemContainer}, std::make_shared<PipingSystemContainerFactory>(*this));
    Register({T::PipingGroup}, std::make_shared<PipingGroupFactory>(*this));
    Register({T::Sphere}, std::make_shared<SphereFactory>(*this));
    Register({T::ParametricSymbol}, std::make_shared<ParametricSymbolFactory>(*this));
    Register({T::Container}, container);
    Register({T::SketchSelectionContainer}, std::make_shared<SelectionContainerFactory>(*this));
    Register({T::CustomObj}, std::make_shared<CustomObjFactory>(*this));
    Register({T::ConvertedObj}, std::make_shared<Converted3DElementFactory>(*this));
}

SketchItemFactory::~SketchItemFactory() = default;

void SketchItemFactory::Register(std::initializer_list<SketchItemType> types,
                                 std::shared_ptr<ISketchItemFactory> factory) {
    for (const auto type : types) {
        // A later registration for the same type replaces the earlier one, without a warning.
        _factories.insert_or_assign(type, factory);
    }
}

// Never gives a missing factory back: an unregistered type raises an error that names it.
ISketchItemFactory& SketchItemFactory::GetFactory(SketchItemType type) const {
    const auto it = _factories.find(type);
    if (it == _factories.end()) {
        throw base::NotImplementedError("No factory found for " + items::ToString(type));
    }
    return *it->second;
}

// Creates an item with default values and runs the extra steps of an interactive creation. The
// edit mode is None during the work, and each way out sets it again. Null is returned when the
// factory makes no item.
SketchItem* SketchItemFactory::CreateSketchItemFromMenu(SketchItemType type, const Vector3& position) {
    const items::SketchEditMode previous = _host.EditMode();
    _host.SetEditMode(items::SketchEditMode::None);
    SketchItem* item = nullptr;
    try {
        ISketchItemFactory& factory = GetFactory(type);
        // The factory calls its own CreateSketchItem here and not the registry's, so the item has
        // not yet been added to the list. That is why it is added below.
        item = factory.CreateStandardItem(position, type);
        if (item != nullptr) {
            // Positioned before it is saved, so the saved state has the final place.
            // CreateFinished comes last and can build on an item that is listed, selected and
            // saved.
            factory.HandleSpecialPositioning(*item);
            AddItemToSketchItemList(*item);
            _host.SelectExclusive(*item);
            _host.SaveCreated(*item);
            factory.CreateFinished(*item);
        }
    } catch (...) {
        // The old mode is restored before the error is passed on; otherwise a failed creation
        // would leave the editor in mode None.
        _host.SetEditMode(previous);
        throw;
    }
    // A created item with a handle behaviour decides the next mode. Without an item or a
    // behaviour, the mode from before the call returns.
    _host.SetEditMode(item != nullptr && item->HandleBehaviour() != nullptr
                          ? item->HandleBehaviour()->PreferredEditMode()
                          : previous);
    return item;
}

SketchItem* SketchItemFactory::CreateSketchItem(const descriptors::BaseDescriptor& descriptor) {
    // The record is given the registry and decides itself how it is created, so callers need not
    // know its concrete kind or item class.
    return descriptor.CreateSketchItem(*this);
}

// The path for records: the item is listed, but not specially positioned, selected or saved here
// as it is in a menu creation.
SketchItem* SketchItemFactory::CreateSketchItem(SketchItemClass itemClass,
                                                const ISketchItemDescriptor& descriptor) {
    SketchItem* item = GetFactory(descriptor.Type).CreateSketchItem(itemClass, descriptor);
    if (item != nullptr) {
        AddItemToSketchItemList(*item);
    }
    return item;
}

void SketchItemFactory::AddItemToSketchItemList(SketchItem& item) {
    // Without a current list the item is not added to one, but the host is still told about it and
    // asked for an update.
    if (auto* items = _host.CurrentItems()) {
        items->Add(item);
    }
    _host.ItemAdded(item);
    _host.RequestResponsiveUpdate();
}

model::elements::ElementIdentifier SketchItemFactory::LocalIdentifier(const core::Guid& uid) {
    // Numbers start at 1 and follow the size of the map: the first GUID gets 1 and the second 2.
    // Asking for the first again gives 1, because try_emplace leaves an existing entry unchanged.
    // Removing entries would break this, as the size could then lead to a number already in use.
    const auto [it, added] = _localIdentifiers.try_emplace(
        uid, static_cast<std::int32_t>(_localIdentifiers.size() + 1), model::elements::ElementSource::Sketch);
    return it->second;
}

}  // namespace qzr::sketches::factories
