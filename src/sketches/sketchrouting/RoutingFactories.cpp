/*
 * Turns create requests for piping items into edits of the route and builds the scene objects that
 * show them. A click on free space grows a new pipe, while a click on a pipe splits it around a
 * fitting; both edit the piping system's container first, then pass a change record to the system
 * and return the item found for the new element. Separate overrides build an item's scene object
 * and equip it with properties, handles and drag behaviour. The piping factories share one facade,
 * through which they reach the same piping system, and a registration function ties each item type
 * to its factory.
 */
#include "sketches/sketchrouting/RoutingFactories.h"

#include <algorithm>
#include <cmath>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/types/Ray.h"
#include "math/types/ScenePlane.h"
#include "sketches/catalogue/SketchCatalogueChoice.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/piping/PipingSystem.h"
#include "sketches/properties/SketchProperties.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/routing/RoutingPreviewContainer.h"
#include "sketches/routing/RoutingValidator.h"
#include "sketches/sketchrouting/PipingItemProperties.h"
#include "sketches/sketchrouting/SketchDuctSystems.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/sketchrouting/SketchRoutingSystem.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"

namespace qzr::sketches::sketchrouting {

using items::SketchItem;
using items::SketchItemType;
using math::types::Vector3;
using T = SketchItemType;

namespace {

// The colour a new pipe is drawn in until it has its own: the saved files' mid grey.
constexpr math::types::Color kPipeColor{128.0F / 255.0F, 128.0F / 255.0F, 128.0F / 255.0F, 1.0F};

// Info decides whether the item is drawn by itself: with a render information class it gets a
// child object "Solid" carrying mesh and colour, with void it stays a bare object, as the
// containers need. Without a current view object the result is null, so callers test it before
// they use the item.
template <typename Item, typename Info>
Item* MakeRoutingObject(const factories::ISketchItemDescriptor& descriptor,
                        factories::ISketchFactoryHost& host) {
    engine::SceneObject* view = host.CurrentViewObject();
    if (view == nullptr) {
        return nullptr;
    }
    auto* object = engine::SceneObject::Create(
        items::ToString(descriptor.Type) + " " + std::to_string(host.NextCreateCounter()), view);
    // The position is local to the view object, which is the parent.
    object->transform().setLocalPosition(descriptor.Position.ToVector3());
    auto* item = object->AddComponent<Item>();
    if constexpr (!std::is_void_v<Info>) {
        auto* solid = engine::SceneObject::Create("Solid", object);
        solid->AddComponent<engine::MeshFilter>();
        solid->AddComponent<engine::MeshRenderer>();
        auto* information = solid->AddComponent<Info>();
        information->setServices(host.RenderServices());
        information->InitialColor = kPipeColor;
    }
    return item;
}

// Null counts as no routing item, so callers can pass the hovered item unchecked.
bool IsRoutingItem(const SketchItem* item) {
    return item != nullptr && SketchRoutingSystemFacade::IsRoutingType(item->Type);
}

}  // namespace

// Keeps the component with the largest absolute value, sign included, and scales it to length 1.
// For a normal of (0.2, -0.9, 0.3), y wins with 0.9, giving (0, -0.9, 0) and then (0, -1, 0).
Vector3 CorrectNormalToAxe(const Vector3& normal) {
    const float x = std::fabs(normal.x);
    const float y = std::fabs(normal.y);
    const float z = std::fabs(normal.z);
    Vector3 axis;
    if (x > y && x > z) {
        axis = {normal.x, 0.0F, 0.0F};
    } else if (y > z && y > x) {
        axis = {0.0F, normal.y, 0.0F};
    } else {
        axis = {0.0F, 0.0F, normal.z};
    }
    return axis.normalized();
}

// --- PipingNodeFactory ---------------------------------------------------------------------------------

bool PipingNodeFactory::CanCreate(SketchItemType type, const SketchItem* hovered) const {
    // Tested before the type, so that neither a fitting nor a plain node can be put onto an
    // existing node.
    if (dynamic_cast<const SketchPipingNode*>(hovered) != nullptr) {
        return false;
    }
    if (type == T::PipingNode) {
        return true;
    }
    // Away from the route, a piping symbol is an ordinary parametric symbol, and that factory
    // decides. Nothing hovered also counts as away, so a symbol over a model pipe takes this way
    // and converts nothing. CreateStandardItem branches on the same condition; change both
    // together.
    if (type == T::PipingParametricSymbol && !IsRoutingItem(hovered)) {
        return Registry().HasFactory(T::ParametricSymbol) &&
               Registry().GetFactory(T::ParametricSymbol).CanCreate(T::ParametricSymbol, hovered);
    }
    // A fitting goes onto a sketch pipe, or onto a model pipe that the converter takes.
    return dynamic_cast<const SketchPipingSection*>(hovered) != nullptr ||
           (hovered == nullptr && ConvertibleHoveredObject().has_value());
}

// The callbacks are tested first because a default ModelPipeConversion leaves them empty, and
// calling an empty std::function throws. An object from a source other than ThreeD is turned down
// before the converter is asked.
std::optional<model::elements::ElementIdentifier> PipingNodeFactory::ConvertibleHoveredObject() const {
    if (!_conversion.HoveredModelObject || !_conversion.CanConvert || !_conversion.Convert) {
        return std::nullopt;
    }
    const model::elements::ElementIdentifier object = _conversion.HoveredModelObject();
    if (object.Source != model::elements::ElementSource::ThreeD || !_conversion.CanConvert(object)) {
        return std::nullopt;
    }
    return object;
}

// Chooses between delegating, splitting the hovered pipe and starting a new one. Apart from the
// delegated symbol, each normal return leaves create mode, even when nothing could be created.
SketchItem* PipingNodeFactory::CreateStandardItem(const Vector3& position, SketchItemType type) {
    SketchItem* hovered = Host().HoveredSketchItem();
    if (type == T::PipingParametricSymbol && !IsRoutingItem(hovered)) {
        return Registry().GetFactory(T::ParametricSymbol).CreateStandardItem(position, T::ParametricSymbol);
    }
    if (type != T::PipingNode && hovered == nullptr) {
        // A fitting over a model pipe: the pipe becomes a sketch pipe first (an undo step of its own), and
        // the fitting goes into it.
        if (const auto object = ConvertibleHoveredObject()) {
            // If the conversion gives no item, hovered stays null; neither branch below then
            // matches a fitting, and the result is null.
            hovered = _conversion.Convert(*object);
        }
    }
    SketchItem* result = nullptr;
    if (auto* section = dynamic_cast<SketchPipingSection*>(hovered)) {
        // A plain node lands here too when a pipe is hovered: it splits that pipe instead of
        // starting another.
        result = CreateNodeOnSection(type, position, *section);
    } else if (type == T::PipingNode && dynamic_cast<SketchPipingNode*>(hovered) == nullptr) {
        result = CreateNewPipe(position, Host().CursorSurfaceNormal());
    }
    Host().DeactivateCreateMode();
    return result;
}

// Nodes and section are made directly in the container, so each early exit for a failed creation
// must take back what was made before it. Only a complete pipe reaches ApplyChanges.
SketchItem* PipingNodeFactory::CreateNewPipe(const Vector3& position, const Vector3& normal) {
    SketchPipingSystem& system = _facade.Piping();
    routing::RoutingContainer& container = system.Container();
    system.BeginEdit();
    auto a = container.CreateNode(position);
    if (std::dynamic_pointer_cast<piping::PipingNode>(a) == nullptr) {
        if (a) {
            container.DeleteNode(a.get());
        }
        return nullptr;
    }
    // The far end lies InitialPipeLength along the chosen axis: a click at (2, 0, 3) on a floor
    // with normal (0, 1, 0) puts it at (2, 1, 3).
    auto b = container.CreateNode(position + CorrectNormalToAxe(normal) * InitialPipeLength);
    if (std::dynamic_pointer_cast<piping::PipingNode>(b) == nullptr) {
        if (b) {
            container.DeleteNode(b.get());
        }
        container.DeleteNode(a.get());
        return nullptr;
    }
    auto section = container.CreateSection(a.get(), b.get());
    auto* pipe = dynamic_cast<piping::PipingSection*>(section.get());
    // The section may exist and still be of another kind, so it is deleted first, then the two
    // nodes it joins.
    if (pipe == nullptr) {
        if (section) {
            container.DeleteSection(section.get());
        }
        container.DeleteNode(a.get());
        container.DeleteNode(b.get());
        return nullptr;
    }
    routing::RoutingContainerChanges changes;
    changes.AddNew(a);
    changes.AddNew(b);
    changes.AddNew(section);
    system.ApplyChanges(changes, false);
    // The lookup follows ApplyChanges because the item belongs to an element that was only just
    // added to the route.
    auto* item = ItemOf<SketchPipingSection>(pipe);
    if (item == nullptr) {
        return nullptr;
    }
    // The colour the pipe is drawn in becomes the model's, so that the file keeps it.
    const math::types::Color color = item->GetColor();
    // The static casts hold because both nodes passed the dynamic cast to PipingNode above.
    static_cast<piping::PipingNode&>(*a).Color = color;
    static_cast<piping::PipingNode&>(*b).Color = color;
    pipe->Color = color;
    return item;
}

// An item without a piping section behind it is a caller's error and throws; a node of the wrong
// kind or a refused split is an ordinary outcome and gives null.
SketchItem* PipingNodeFactory::CreateNodeOnSection(SketchItemType type, const Vector3& position,
                                                   SketchPipingSection& sectionItem) {
    auto* section = dynamic_cast<piping::PipingSection*>(sectionItem.Data());
    if (section == nullptr) {
        throw base::InvalidOperationError("The item under the cursor is no piping section");
    }
    SketchPipingSystem& system = _facade.Piping();
    routing::RoutingContainer& container = system.Container();
    // The click may lie beside the axis, so it is moved onto it: on a pipe from (0, 0, 0) to (4,
    // 0, 0), a click at (1, 0.2, 0) gives (1, 0, 0).
    const Vector3 point =
        routing::ProjectOnSegment(position, section->FromNode()->Position(), section->ToNode()->Position());
    // Must come before InstantiateSketchType, which is passed the system's current diameter;
    // otherwise the fitting would be sized by an earlier setting, not by this pipe.
    system.SetCurrentDiameter(section->Diameter);
    system.BeginEdit();
    auto created = container.CreateNode(point);
    auto* node = dynamic_cast<piping::PipingNode*>(created.get());
    if (node == nullptr) {
        if (created) {
            container.DeleteNode(created.get());
        }
        return nullptr;
    }
    node->Color = section->Color;
    // The kind is set before the property casts below, since they look for the property class that
    // belongs to it.
    node->InstantiateSketchType(static_cast<int>(type), math::types::Quaternion::identity,
                                system.CurrentDiameter(), section);
    // A ball valve is a valve whose ValveType is Ball; the item type alone does not carry that
    // into the node's properties.
    if (type == T::BallValve) {
        if (auto* valve = dynamic_cast<piping::ValveNodeProperties*>(&node->Properties())) {
            valve->ValveType = piping::EValveType::Ball;
        }
    }
    if (type == T::PipingParametricSymbol) {
        // The symbol workbook the user picked in the catalogue draws the fitting.
        auto* symbol = dynamic_cast<piping::ParametricSymbolNodeProperties*>(&node->Properties());
        // Without a catalogue the fitting is still placed, and its workbook path is left as it
        // was.
        catalogue::ISketchCatalogueChoice* choice = Host().Catalogue();
        if (symbol != nullptr && choice != nullptr) {
            symbol->ExcelPath = choice->CustomItemToLoadPath();
        }
    }
    // The node must already be complete here, because the split joins it to the pipe. The record
    // describes the split; the new node is added to it below, once the split is known to be valid.
    routing::RoutingContainerChanges changes = container.SplitSection(section, node);
    if (!changes.IsValid()) {
        // The pipe may not be split there: nothing of the fitting stays.
        container.DeleteNode(node);
        return nullptr;
    }
    changes.AddNew(created);
    system.ApplyChanges(changes, false);
    return ItemOf<SketchPipingNode>(node);
}

SketchItem* PipingNodeFactory::CreateSceneObject(descriptors::SketchItemClass /*itemClass*/,
                                                 const factories::ISketchItemDescriptor& descriptor) {
    // Nodes are drawn with sphere render information, sections further down with the cylinder
    // kind.
    auto* item = MakeRoutingObject<SketchPipingNode, items::SphereRenderInformation>(descriptor, Host());
    if (item != nullptr) {
        item->setSystem(&_facade.Piping());
    }
    return item;
}

// An item of another class is left without a target. The behaviour refers to the node item and to
// the piping system, so every drag edits the route those items show.
void PipingNodeFactory::InitializeModificationBehaviour(SketchItem& item) {
    if (auto* node = dynamic_cast<SketchPipingNode*>(&item)) {
        item.Target = std::make_shared<PipingNodeModificationBehaviour>(*node, _facade.Piping(),
                                                                        Host().ModifierEnvironment());
    }
}

// The base class handles the attributes first; the component added afterwards depends on the
// item's type alone.
void PipingNodeFactory::InitialiseSketchItemProperties(SketchItem& item,
                                                       const descriptors::DynamicPropertyMap& attributes) {
    GenericSketchItemFactory::InitialiseSketchItemProperties(item, attributes);
    // Each fitting kind has its own property set.
    switch (item.Type) {
        case T::Valve:
        case T::BallValve:
            item.sceneObject().AddComponent<ValveSketchProperties>();
            break;
        case T::PipingParametricSymbol:
            item.sceneObject().AddComponent<PipingParametricSymbolNodeProprties>();
            break;
        case T::PipeReducer:
            item.sceneObject().AddComponent<PipeReducerSketchProperties>();
            break;
        case T::Filter:
            item.sceneObject().AddComponent<PipeFilterSketchProperties>();
            break;
        // Of the types registered for this factory, plain nodes and flanges end up here. A new
        // fitting kind with properties of its own needs a case above, or it silently gets the
        // general set.
        default:
            item.sceneObject().AddComponent<PipingNodeSketchProperties>();
            break;
    }
}

void PipingNodeFactory::InitialiseHandleBehaviour(SketchItem& item) {
    if (auto* node = dynamic_cast<SketchPipingNode*>(&item)) {
        item.setHandleBehaviour(std::make_shared<SketchPipingNodeHandleBehaviour>(*node, _facade.Piping()));
    }
}

// --- PipingSectionFactory ------------------------------------------------------------------------------

SketchItem* PipingSectionFactory::CreateStandardItem(const Vector3& /*position*/, SketchItemType /*type*/) {
    // A section needs two end nodes, and a create click supplies one point. Pipes therefore start
    // in PipingNodeFactory, which makes both nodes before the section.
    throw base::NotImplementedError("Sections are not supposed to exist without nodes");
}

SketchItem* PipingSectionFactory::CreateSceneObject(descriptors::SketchItemClass /*itemClass*/,
                                                    const factories::ISketchItemDescriptor& descriptor) {
    auto* item = MakeRoutingObject<SketchPipingSection, items::CylinderRenderInformation>(descriptor, Host());
    if (item != nullptr) {
        item->setSystem(&_facade.Piping());
    }
    return item;
}

void PipingSectionFactory::InitializeModificationBehaviour(SketchItem& item) {
    if (auto* section = dynamic_cast<SketchPipingSection*>(&item)) {
        item.Target = std::make_shared<PipingSectionModificationBehaviour>(*section, _facade.Piping(),
                                                                           Host().ModifierEnvironment());
    }
}

void PipingSectionFactory::InitialiseSketchItemProperties(SketchItem& item,
                                                          const descriptors::DynamicPropertyMap& attributes) {
    GenericSketchItemFactory::InitialiseSketchItemProperties(item, attributes);
    item.sceneObject().AddComponent<PipingSectionSketchProperties>();
}

void PipingSectionFactory::InitialiseHandleBehaviour(SketchItem& item) {
    if (auto* section = dynamic_cast<SketchPipingSection*>(&item)) {
        item.setHandleBehaviour(
            std::make_shared<SketchPipingSectionHandleBehaviour>(*section, _facade.Piping()));
    }
}

// --- Containers ----------------------------------------------------------------------------------------

SketchItem* PipingContainerItemFactory::CreateSceneObject(
    descriptors::SketchItemClass /*itemClass*/, const factories::ISketchItemDescriptor& descriptor) {
    if (descriptor.Type == T::PipingGroup) {
        return MakeRoutingObject<SketchPipingGroup, void>(descriptor, Host());
    }
    if (descriptor.Type == T::PipingSystemContainer) {
        return MakeRoutingObject<PipingSystemContainer, void>(descriptor, Host());
    }
    // Ends the function by throwing, which is why no return follows.
    ThrowInvalidType(descriptor.Type);
}

void PipingContainerItemFactory::InitialiseSketchItemProperties(
    SketchItem& item, const descriptors::DynamicPropertyMap& attributes) {
    ContainerFactory::InitialiseSketchItemProperties(item, attributes);
    // Only two types are registered for this factory, so the else branch means the system
    // container.
    if (item.Type == T::PipingGroup) {
        item.sceneObject().AddComponent<SketchPipingGroupProperties>();
    } else {
        item.sceneObject().AddComponent<SketchPipingSystemProperties>();
    }
}

void PipingContainerItemFactory::InitialiseHandleBehaviour(SketchItem& item) {
    item.setHandleBehaviour(std::make_shared<items::SketchAllDisableHandleBehaviour>(item));
}

// Types listed together share one factory instance. The piping factories keep a reference to the
// facade, so it must outlive them. The conversion is moved into the node factory, its only user.
// The factory for ordinary parametric symbols is looked up in the registry at creation time, so it
// may be registered before or after this call.
void RegisterRoutingFactories(factories::SketchItemFactory& registry, SketchRoutingSystemFacade& facade,
                              ModelPipeConversion conversion) {
    registry.Register({T::PipingNode, T::Valve, T::BallValve, T::Filter, T::PipeReducer, T::Flange,
                       T::PipingParametricSymbol},
                      std::make_shared<PipingNodeFactory>(registry, facade, std::move(conversion)));
    registry.Register({T::PipingSection}, std::make_shared<PipingSectionFactory>(registry, facade));
    registry.Register({T::PipingGroup, T::PipingSystemContainer},
                      std::make_shared<PipingContainerItemFactory>(registry));
    registry.Register({T::HvacNode}, std::make_shared<HvacNodeFactory>(registry, facade));
    registry.Register({T::HvacSection}, std::make_shared<HvacSectionFactory>(registry, facade));
    registry.Register({T::CablewaysNode}, std::make_shared<CablewaysNodeFactory>(registry, facade));
    registry.Register({T::CablewaysSection}, std::make_shared<CablewaysSectionFactory>(registry, facade));
}

}  // namespace qzr::sketches::sketchrouting
