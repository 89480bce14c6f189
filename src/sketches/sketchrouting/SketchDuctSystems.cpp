/*
 * Turns the nodes and sections of two kinds of routing system, air ducts and cable trays, into
 * sketch items with visible solids, and keeps those solids in step with the routing data. A new
 * run starts in CreateNewRun, which puts two nodes and a section into the routing container and
 * applies them as one change. MakeItem has the factory build a scene object for a routing element,
 * binds the two and then sets up the properties. Each item's Refresh reads its element and a
 * profile from its system, poses its own transform and hands new shapes to its child solids
 * through Place. An item needs its routing system before SetData is called, because the Refresh at
 * the end of SetData returns early without one.
 */
#include "sketches/sketchrouting/SketchDuctSystems.h"

#include <cmath>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/geometry/Math3D.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ExtrudedSolidShapeDefinition.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/routing/RoutingPreviewContainer.h"
#include "sketches/sketchrouting/PipingItemProperties.h"
#include "sketches/sketchrouting/RoutingFactories.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"

namespace qzr::sketches::sketchrouting {

using items::SketchItem;
using items::SketchItemType;
using math::Extensions;
using math::Vector3D;
using math::types::Quaternion;
using math::types::Vector3;
using routing::RoutingNode;
using routing::RoutingSection;
using T = SketchItemType;

namespace {

// Sweep of each elbow solid, a quarter turn in radians.
constexpr float kHalfPi = 1.5707964F;
const math::types::Color kDuctColor{0.75F, 0.75F, 0.8F, 1.0F};
const math::types::Color kTrayColor{0.85F, 0.65F, 0.2F, 1.0F};

// Gives false for every other type, not just for sections, so callers first rule out foreign types
// by checking that SystemOf returned a system.
bool IsNodeType(SketchItemType type) {
    return type == T::HvacNode || type == T::CablewaysNode;
}

// The render object at the engineering position and angles (degrees) with the shape.
void Place(items::RenderInformation* info, const Vector3D& position, const Vector3D& angles,
           std::shared_ptr<const math::ShapeDefinition> shape) {
    // A missing render object is skipped, so callers can pass the result of RenderObject straight
    // in without testing the index.
    if (info == nullptr) {
        return;
    }
    info->transform().setLocalPosition(Extensions::ToSceneCoordinates(position));
    info->transform().setLocalEulerAngles(Extensions::ToSceneRotation(angles));
    info->setShapeDefinition(std::move(shape));
}

// Compares with the current state first, so a Refresh that changes nothing does not switch the
// object again.
void SetSolidActive(items::RenderInformation* info, bool active) {
    if (info != nullptr && info->sceneObject().activeSelf() != active) {
        info->sceneObject().SetActive(active);
    }
}

// Applies the section's own orientation first and then swings the x axis onto the section's
// direction. Solids are therefore built with their length along local x. Both systems use this one
// rule, so a node and its first section agree on which way the cross section lies.
Quaternion TurnOnto(const RoutingSection& section) {
    return Quaternion::FromToRotation(Vector3::right, section.Direction().normalized()) *
           section.Orientation();
}

}  // namespace

// --- SketchDuctSystem ----------------------------------------------------------------------------------

SketchItem* SketchDuctSystem::MakeItem(routing::IRoutingElement& element, SketchItemType type) {
    // Builds the item for one routing element. The element's kind picks the item class, while the
    // type picks the component, so the two must agree: a node type needs a RoutingNode, since the
    // node branches below dereference the cast pointer. Returns null when there is no factory or
    // when the factory yields no duct element.
    factories::SketchItemFactory* registry = Host().RoutingFactories();
    if (registry == nullptr) {
        return nullptr;
    }
    descriptors::SimpleRoutingDescriptor descriptor;
    descriptor.Type = type;
    auto* node = dynamic_cast<RoutingNode*>(&element);
    // Only a node has a single position to pass on. A section gets its place later, from its two
    // end nodes, when it refreshes.
    if (node != nullptr) {
        const auto position = node->Position();
        descriptor.Position = Vector3D(position.x, position.y, position.z);
    }
    auto* item = dynamic_cast<SketchDuctElement*>(
        registry->CreateSketchItem(node != nullptr ? descriptors::SketchItemClass::SketchPipingNode
                                                   : descriptors::SketchItemClass::SketchPipingSection,
                                   descriptor));
    if (item == nullptr) {
        return nullptr;
    }
    // Must come before SetData, whose Refresh casts the routing system and draws nothing if it is
    // not set.
    item->setRoutingSystem(this);
    const auto ready = [](SketchItem& made) { InitialisePipingProperties(made); };
    // The concrete item class decides which SetData runs, because each one binds under its own
    // name. The section versions take a pointer and log a warning on null, whereas the node
    // versions take a reference.
    if (auto* hvacNode = dynamic_cast<SketchHvacNode*>(item)) {
        hvacNode->SetData(*node);
    } else if (auto* hvacSection = dynamic_cast<SketchHvacSection*>(item)) {
        hvacSection->SetData(dynamic_cast<RoutingSection*>(&element));
    } else if (auto* trayNode = dynamic_cast<SketchCablewaysNode*>(item)) {
        trayNode->SetData(*node);
    } else if (auto* traySection = dynamic_cast<SketchCablewaysSection*>(item)) {
        traySection->SetData(dynamic_cast<RoutingSection*>(&element));
    }
    // Properties come last, once the item is bound to its element and has been refreshed, so they
    // start from real data.
    ready(*item);
    return item;
}

// An element may carry an item that belongs to another system, since duct and tray items share the
// SketchDuctElement base. Comparing the owner makes such an item count as not found.
SketchItem* SketchDuctSystem::NodeItem(const RoutingNode* node) const {
    auto* item = ItemOf<SketchDuctElement>(node);
    return item != nullptr && item->RoutingSystem() == this ? item : nullptr;
}

SketchItem* SketchDuctSystem::SectionItem(const RoutingSection* section) const {
    auto* item = ItemOf<SketchDuctElement>(section);
    return item != nullptr && item->RoutingSystem() == this ? item : nullptr;
}

// Items that are not routing elements are ignored.
void SketchDuctSystem::RefreshItem(SketchItem& item) {
    if (auto* element = dynamic_cast<SketchRoutingElementBase*>(&item)) {
        element->Refresh();
    }
}

bool SketchDuctSystem::IsPreviewItem(const SketchItem& item) const {
    const auto* element = dynamic_cast<const SketchRoutingElementBase*>(&item);
    return element != nullptr && element->IsPreviewItem();
}

// Redraws every live item of this system, whatever the update says has changed. The controller's
// list holds items of other kinds and other systems, so each one is filtered by type, deletion and
// owner.
void SketchDuctSystem::Refresh(UpdatedElements& /*updated*/) {
    items::SketchItemsController* items = Host().RoutingItems();
    if (items == nullptr || !HasSystem()) {
        return;
    }
    // Nodes first, then the sections in the order met.
    std::vector<SketchDuctElement*> sections;
    for (SketchItem* item : items->Items()) {
        auto* element = dynamic_cast<SketchDuctElement*>(item);
        if (element == nullptr || element->Deleted() || element->RoutingSystem() != this) {
            continue;
        }
        // Items whose data element is not a node are put off to the second pass. That includes an
        // item with no element at all, whose own Refresh then returns without drawing.
        if (dynamic_cast<RoutingNode*>(element->DataElement()) != nullptr) {
            element->Refresh();
        } else {
            sections.push_back(element);
        }
    }
    for (SketchDuctElement* section : sections) {
        section->Refresh();
    }
    // Highlighting is restored only once the preview holds neither nodes nor sections, so an edit
    // still in progress keeps its present look.
    if (Preview().Nodes().empty() && Preview().Sections().empty()) {
        RestoreHighlighted();
    }
}

// Fills in the parts common to both systems. The caller supplies an empty snapshot of the right
// derived class, and the same pointer is handed back. The routing data goes through its serialised
// text and is parsed into ordered JSON.
std::shared_ptr<descriptors::SketchSystemSnapshot> SketchDuctSystem::MakeSnapshot(
    std::shared_ptr<descriptors::SketchSystemSnapshot> snapshot) {
    snapshot->ObjectId = Uid();
    snapshot->Name = BaseSystem().ToString();
    snapshot->RoutingData = core::OrderedJson::parse(BaseSystem().Serialize());
    return snapshot;
}

// --- SketchHvacSystem ----------------------------------------------------------------------------------

SketchHvacSystem::SketchHvacSystem(ISketchRoutingHost& host,
                                   std::function<std::shared_ptr<routing::BaseRoutingSystem>()> create,
                                   std::function<void(const routing::BaseRoutingSystem&)> destroy)
    : SketchDuctSystem(host, T::HvacSystem, T::HvacNode, T::HvacSection, std::move(create),
                       std::move(destroy)) {}

// Typed access to the routing system, which also applies the starting profile on first use. Code
// that reads or saves the profile has to come through here, or it could see the system before that
// profile is set.
routing::HvacSystem& SketchHvacSystem::Hvac() {
    auto* system = dynamic_cast<routing::HvacSystem*>(&BaseSystem());
    if (system == nullptr) {
        throw std::logic_error("The sketch's HVAC system is not an HVAC system");
    }
    if (!_profileSet) {
        // A new sketch's ducts start as rectangles of 0.3 by 0.2.
        _profileSet = true;
        system->SetCurrentProfile({routing::HVACType::Rectangle, 0.3F, 0.2F});
    }
    return *system;
}

routing::HVACProfile SketchHvacSystem::CurrentProfile() {
    return Hvac().CurrentProfile();
}

// On the first call Hvac() writes the starting profile and the given one then replaces it, so the
// caller's choice is what remains.
void SketchHvacSystem::SetCurrentProfile(const routing::HVACProfile& profile) {
    Hvac().SetCurrentProfile(profile);
}

// Ducts have one profile for the whole system, so the section makes no difference to the answer.
routing::HVACProfile SketchHvacSystem::GetSectionProfile(const RoutingSection* /*section*/) {
    return CurrentProfile();
}

// A null node, or one the container does not hold, yields an empty list. CalculateNode then draws
// it as a plain cube.
std::vector<RoutingSection*> SketchHvacSystem::GetSections(const RoutingNode* node) {
    if (node == nullptr || !Container().Contains(node)) {
        return {};
    }
    return Container().GetLinked(node);
}

Quaternion SketchHvacSystem::GetSectionOrientation(const RoutingSection& section) {
    return TurnOnto(section);
}

// Works out the size of the box drawn at a node, and through the reference its rotation. In the
// result x runs along the first linked section, y takes Size2 and z takes Size1, the same layout
// as the box of a section. The rotation is written on every path, so the caller may pass it in
// unset.
Vector3 SketchHvacSystem::CalculateNode(const RoutingNode* node, Quaternion& rotation) {
    const routing::HVACProfile profile = CurrentProfile();
    const float s1 = profile.Size1;
    const float s2 = profile.Size2;
    rotation = Quaternion::identity;
    const std::vector<RoutingSection*> sections = GetSections(node);
    // With nothing linked there is no direction to follow, so the node is an unrotated cube of the
    // larger side: a 0.3 by 0.2 profile gives 0.3 on each edge.
    if (sections.empty()) {
        const float m = std::max(s1, s2);
        return {m, m, m};
    }
    const RoutingSection& first = *sections.front();
    rotation = GetSectionOrientation(first);
    // A free end is closed by a plate just 0.001 thick that covers the whole cross section.
    if (sections.size() == 1) {
        return {0.001F, s2, s1};
    }
    // The joint starts as long as the larger side and is cut down below where a crossing duct
    // shows how much room it takes. A straight run keeps this starting length.
    Vector3 size{std::max(s1, s2), s2, s1};
    const Vector3 firstDirection = first.Direction();
    for (std::size_t i = 1; i < sections.size(); ++i) {
        const RoutingSection& other = *sections[i];
        // Sections in line with the first one say nothing about the length needed along it, so
        // they are passed over.
        if (math::Math3D::CheckParallelism(other.Direction(), firstDirection, 0.0001F) != 0) {
            continue;
        }
        // The first direction seen in the other duct's frame tells which side of that duct lies
        // along the first one. For a 0.3 by 0.2 profile, a match with up means its Size2 side, so
        // x becomes 0.2, and a match with forward means its Size1 side, so x becomes 0.3. With
        // several crossing ducts the last match wins, and an oblique one changes nothing.
        const Vector3 local = Quaternion::Inverse(GetSectionOrientation(other)) * firstDirection;
        if (math::Math3D::CheckParallelism(local, Vector3::up, 0.0001F) != 0) {
            size.x = s2;
        } else if (math::Math3D::CheckParallelism(local, Vector3::forward, 0.0001F) != 0) {
            size.x = s1;
        }
    }
    return size;
}

std::shared_ptr<descriptors::SketchSystemSnapshot> SketchHvacSystem::GetSnapshot() {
    // Called for its side effect: the starting profile must be in the system before it is
    // serialised.
    Hvac();
    return MakeSnapshot(std::make_shared<descriptors::SketchHvacSystemSnapshot>());
}

// --- SketchCablewaysSystem -----------------------------------------------------------------------------

SketchCablewaysSystem::SketchCablewaysSystem(
    ISketchRoutingHost& host, std::function<std::shared_ptr<routing::BaseRoutingSystem>()> create,
    std::function<void(const routing::BaseRoutingSystem&)> destroy)
    : SketchDuctSystem(host, T::CablewaysSystem, T::CablewaysNode, T::CablewaysSection, std::move(create),
                       std::move(destroy)) {}

routing::CablewaysSystem& SketchCablewaysSystem::Cableways() {
    auto* system = dynamic_cast<routing::CablewaysSystem*>(&BaseSystem());
    if (system == nullptr) {
        throw std::logic_error("The sketch's cable tray system is not a cable tray system");
    }
    return *system;
}

// The system must hold a current profile, as its pointer is dereferenced here. The result is a
// reference to the system's own object, not a copy.
const routing::CablewayProfile& SketchCablewaysSystem::CurrentProfile() {
    return *Cableways().CurrentProfile();
}

// Unlike the duct version this also counts preview sections, so a tray node can show its bend
// while the run is still being drawn.
std::vector<RoutingSection*> SketchCablewaysSystem::GetLinkedSections(const RoutingNode* node) {
    return node != nullptr ? BaseSystem().GetLinkedSectionsWithPreview(node) : std::vector<RoutingSection*>{};
}

// Looks for the profile in three places in turn: the section itself, the real section that a
// preview section refers to, and the system's current profile. A null section falls through to the
// last. The reference points into whichever object supplied it, so it must not outlive that
// object.
const routing::CablewayProfile& SketchCablewaysSystem::GetSectionProfile(const RoutingSection* section) {
    if (const auto* tray = dynamic_cast<const routing::CablewaysSection*>(section);
        tray != nullptr && tray->Profile) {
        return *tray->Profile;
    }
    if (const auto* preview = dynamic_cast<const routing::RoutingPreviewSection*>(section)) {
        if (const auto* tray = dynamic_cast<const routing::CablewaysSection*>(preview->RefSection());
            tray != nullptr && tray->Profile) {
            return *tray->Profile;
        }
    }
    return CurrentProfile();
}

std::shared_ptr<descriptors::SketchSystemSnapshot> SketchCablewaysSystem::GetSnapshot() {
    return MakeSnapshot(std::make_shared<descriptors::SketchCablewaysSystemSnapshot>());
}

// --- Items ---------------------------------------------------------------------------------------------

bool SketchDuctElement::IsPreviewItem() const {
    const routing::IRoutingElement* element = DataElement();
    return dynamic_cast<const routing::RoutingPreviewNode*>(element) != nullptr ||
           dynamic_cast<const routing::RoutingPreviewSection*>(element) != nullptr;
}

// Adds the element's debug id to the scene object's name, for example "HvacNode (7)", so that an
// object in the scene can be matched to its routing element.
void SketchDuctElement::Bind(routing::IRoutingElement& element, std::string_view name) {
    SketchRoutingElementBase::Bind(element);
    sceneObject().setName(std::string(name) + " (" + std::to_string(element.DebugId()) + ")");
}

// Finds a child solid by its place among the children, or null if there are too few. The true
// argument takes in inactive children as well; without it, hiding one solid would shift the index
// of those after it.
items::RenderInformation* SketchDuctElement::RenderObject(std::size_t index) const {
    const auto infos = sceneObject().GetComponentsInChildren<items::RenderInformation>(true);
    return index < infos.size() ? infos[index] : nullptr;
}

void SketchHvacNode::SetData(RoutingNode& node) {
    Bind(node, "HvacNode");
    Refresh();
}

void SketchHvacNode::Refresh() {
    auto* system = dynamic_cast<SketchHvacSystem*>(RoutingSystem());
    RoutingNode* node = Data();
    if (system == nullptr || node == nullptr) {
        return;
    }
    // CalculateNode fills this in before it is used.
    Quaternion rotation;
    const Vector3 size = system->CalculateNode(node, rotation);
    transform().setRotation(rotation);
    transform().setPosition(node->Position());
    // The box is set back by half its length so that it centres on the node: a size.x of 0.3 gives
    // an x of -0.15. The same point goes to the render object and to the shape definition.
    const Vector3D at(-size.x / 2.0, 0.0, 0.0);
    Place(RenderObject(0), at, Vector3D::Zero,
          std::make_shared<math::BoxShapeDefinition>(0, size.x, size.y, size.z, Vector3D::Zero, at));
}

void SketchHvacSection::SetData(RoutingSection* section) {
    if (section == nullptr) {
        core::Logger().LogWarning("IRoutingSection is null");
        return;
    }
    Bind(*section, "HvacSection");
    Refresh();
}

// Draws the duct as one box between its end nodes. It returns early while either node is missing,
// because the midpoint is reckoned from the first node and the direction spans both.
void SketchHvacSection::Refresh() {
    auto* system = dynamic_cast<SketchHvacSystem*>(RoutingSystem());
    RoutingSection* section = Data();
    if (system == nullptr || section == nullptr || section->FromNode() == nullptr ||
        section->ToNode() == nullptr) {
        return;
    }
    const Vector3 direction = section->Direction();
    // The item sits at the middle of the section and the solid is set back by half the length.
    // From (0, 0, 0) with direction (4, 0, 0), the item is at x 2 and the solid at local x -2.
    transform().setPosition(section->FromNode()->Position() + direction * 0.5F);
    transform().setRotation(SketchHvacSystem::GetSectionOrientation(*section));
    const double length = direction.magnitude();
    const routing::HVACProfile profile = system->GetSectionProfile(section);
    const Vector3D at(-length / 2.0, 0.0, 0.0);
    Place(RenderObject(0), at, Vector3D::Zero,
          std::make_shared<math::BoxShapeDefinition>(0, length, profile.Size2, profile.Size1, Vector3D::Zero,
                                                     at));
}

void SketchCablewaysNode::SetData(RoutingNode& node) {
    Bind(node, "CablewaysNode");
    Refresh();
}

// Names the bend from the second section's direction, given in the first section's frame. Forward
// and back swap sides with toNode, because the node is turned half round about y when the first
// section leaves it; up and down are not affected by that turn. So forward gives right when the
// first section ends at the node and left when it starts there. A direction that matches none of
// the four axes within 0.0001 gives right.
ElbowDirection SketchCablewaysNode::GetDirection(const Vector3& v, bool toNode) {
    const auto near = [&](const Vector3& axis) { return routing::ApproximatelyEqual(v, axis, 0.0001F); };
    if (near(Vector3::forward)) {
        return toNode ? ElbowDirection::right : ElbowDirection::left;
    }
    if (near(Vector3::back)) {
        return toNode ? ElbowDirection::left : ElbowDirection::right;
    }
    if (near(Vector3::up)) {
        return ElbowDirection::up;
    }
    if (near(Vector3::down)) {
        return ElbowDirection::down;
    }
    return ElbowDirection::right;
}

// The floor's state stands for all three bend solids, so they must be switched together, and only
// through here. Switching the floor alone would make the next call skip the walls.
void SketchCablewaysNode::SetBendActive(bool active) {
    if (Floor() != nullptr && Floor()->sceneObject().activeSelf() != active) {
        SetSolidActive(Floor(), active);
        SetSolidActive(Wall1(), active);
        SetSolidActive(Wall2(), active);
    }
}

// Builds a bend in the plane of the tray's floor from three quarter rings: the floor and two
// walls. All share one centre of curvature, so the wall radii differ from the floor's by the
// wall's distance from the middle line.
void SketchCablewaysNode::GenerateHorizontalElbow(const routing::CablewayProfile& profile, bool right) {
    const double w = profile.Width;
    const double d = profile.Depth;
    const double t = profile.Thickness;
    const double r = w * RadiusModifier;
    // Distance from the middle line to the centre of a wall. With a width of 0.4 and a thickness
    // of 0.02 it is 0.19, which puts the wall's outer face at 0.2, flush with the edge of the
    // floor.
    const double side = (w - t) / 2.0;
    // The shape definition takes its angles in radians, while Place takes the same turn in
    // degrees.
    const auto bend = [&](double length1, double length2, double radius, const Vector3D& at, double turn) {
        return std::make_shared<math::RectangularTorusShapeDefinition>(
            1, kHalfPi, length1, length2, radius, Vector3D(0.0, 0.0, turn * M_PI / 180.0), at);
    };
    const double turn = right ? 0.0 : 90.0;
    // A left bend is the same ring turned by 90 degrees, so its offsets move from x to y. The z
    // offset keeps the floor's underside at half the depth: a depth of 0.1 and thickness of 0.02
    // give -0.04, with the floor reaching from -0.05 to -0.03.
    const Vector3D floorAt = right ? Vector3D(-r, 0.0, -(d - t) / 2.0) : Vector3D(0.0, -r, -(d - t) / 2.0);
    const Vector3D wall1At = right ? Vector3D(-r, side, 0.0) : Vector3D(-side, -r, 0.0);
    const Vector3D wall2At = right ? Vector3D(-r, -side, 0.0) : Vector3D(side, -r, 0.0);
    Place(Floor(), floorAt, {0.0, 0.0, turn}, bend(w, t, r, floorAt, turn));
    // Wall 1 is on the inside of the bend for both turns and wall 2 on the outside, hence the
    // smaller and the larger radius.
    Place(Wall1(), wall1At, {0.0, 0.0, turn}, bend(t, d, r - side, wall1At, turn));
    Place(Wall2(), wall2At, {0.0, 0.0, turn}, bend(t, d, r + side, wall2At, turn));
}

// Builds a bend out of the floor's plane by tipping the rings 90 degrees about x. The depth sets
// the radius here, since that is the dimension that lies across the curve. The tipping also swaps
// the two cross-section lengths passed for each ring compared with the horizontal elbow.
void SketchCablewaysNode::GenerateVerticalElbow(const routing::CablewayProfile& profile, bool up) {
    const double w = profile.Width;
    const double d = profile.Depth;
    const double t = profile.Thickness;
    const double rv = d * RadiusModifier;
    const double a = up ? 90.0 : -90.0;
    const double s = up ? 1.0 : -1.0;
    const double side = (w - t) / 2.0;
    const Vector3D angles(a, 0.0, 0.0);
    const auto bend = [&](double length1, double length2, double radius, const Vector3D& at) {
        return std::make_shared<math::RectangularTorusShapeDefinition>(1, kHalfPi, length1, length2, radius,
                                                                       angles * (M_PI / 180.0), at);
    };
    const Vector3D floorAt(-rv, 0.0, -(d - t) / 2.0);
    const Vector3D wall1At(-rv, side, 0.0);
    const Vector3D wall2At(-rv, -side, 0.0);
    // Going up, the floor is on the outside of the curve and needs the larger radius; going down,
    // it is on the inside. With a depth of 0.1 and a thickness of 0.02 the radius is rv plus or
    // minus 0.04. The walls stand side by side across the curve, so both keep rv.
    Place(Floor(), floorAt, angles, bend(t, w, rv + s * (d - t) / 2.0, floorAt));
    Place(Wall1(), wall1At, angles, bend(d, t, rv, wall1At));
    Place(Wall2(), wall2At, angles, bend(d, t, rv, wall2At));
}

// Shows a tray node according to the number of linked sections: one gives an end plate, two give a
// bend, and none or more than two leave all its solids hidden. Pose and profile come from the
// first linked section, so the order of that list matters.
void SketchCablewaysNode::Refresh() {
    auto* system = dynamic_cast<SketchCablewaysSystem*>(RoutingSystem());
    RoutingNode* node = Data();
    if (system == nullptr || node == nullptr) {
        return;
    }
    const std::vector<RoutingSection*> sections = system->GetLinkedSections(node);
    transform().setPosition(node->Position());
    if (sections.empty()) {
        // Nothing to close or to bend: the node shows nothing.
        SetBendActive(false);
        SetSolidActive(EndPlate(), false);
        return;
    }
    const RoutingSection& first = *sections.front();
    const routing::CablewayProfile& profile = system->GetSectionProfile(&first);
    const Quaternion q = TurnOnto(first);
    const bool toNode = first.ToNode() == node;
    // A first section that leaves the node points the opposite way to one that arrives. The half
    // turn about y makes the node face the same way relative to that section in both cases, so the
    // elbow shapes need no second form.
    transform().setRotation(toNode ? q : q * Quaternion::Euler(0.0F, 180.0F, 0.0F));
    if (sections.size() == 2) {
        SetBendActive(true);
        // Measured against q, without the half turn; GetDirection allows for that turn through
        // toNode. Normalising lets the result be compared with unit axes whatever the section's
        // length.
        const Vector3 second =
            (Quaternion::Inverse(q) * sections[1]->GetDirectionRelativeToNode(node)).normalized();
        switch (GetDirection(second, toNode)) {
            case ElbowDirection::right:
                GenerateHorizontalElbow(profile, true);
                break;
            case ElbowDirection::left:
                GenerateHorizontalElbow(profile, false);
                break;
            case ElbowDirection::up:
                GenerateVerticalElbow(profile, true);
                break;
            case ElbowDirection::down:
                GenerateVerticalElbow(profile, false);
                break;
        }
    } else {
        SetBendActive(false);
    }
    const double t = profile.Thickness;
    const Vector3D at(-t / 2.0, 0.0, 0.0);
    // The plate's shape is renewed even when it is hidden, so it is up to date as soon as one of
    // two sections is removed.
    SetSolidActive(EndPlate(), sections.size() == 1);
    Place(EndPlate(), at, Vector3D::Zero,
          std::make_shared<math::ExtrudedSolidShapeDefinition>(1, 1, t, profile.Profile, Vector3D::Zero, at));
}

void SketchCablewaysSection::SetData(RoutingSection* section) {
    if (section == nullptr) {
        core::Logger().LogWarning("IRoutingSection is null");
        return;
    }
    Bind(*section, "CablewaysSection");
    Refresh();
}

// Draws the tray as its profile extruded over the whole length, placed from the midpoint in the
// same way as a duct section. It needs both end nodes and returns early without them.
void SketchCablewaysSection::Refresh() {
    auto* system = dynamic_cast<SketchCablewaysSystem*>(RoutingSystem());
    RoutingSection* section = Data();
    if (system == nullptr || section == nullptr || section->FromNode() == nullptr ||
        section->ToNode() == nullptr) {
        return;
    }
    const Vector3 direction = section->Direction();
    transform().setPosition(section->FromNode()->Position() + direction * 0.5F);
    transform().setRotation(TurnOnto(*section));
    const double length = direction.magnitude();
    const Vector3D at(-length / 2.0, 0.0, 0.0);
    Place(RenderObject(0), at, Vector3D::Zero,
          std::make_shared<math::ExtrudedSolidShapeDefinition>(1, 1, length, system->CurrentProfile().Profile,
                                                               Vector3D::Zero, at));
}

// --- DuctItemFactory -----------------------------------------------------------------------------------

SketchDuctSystem* DuctItemFactory::SystemOf(SketchItemType type) const {
    // Maps an item type to the system that owns it. Null marks a type this factory does not deal
    // with, and callers test for it.
    if (type == T::HvacNode || type == T::HvacSection) {
        return &_facade.Hvac();
    }
    if (type == T::CablewaysNode || type == T::CablewaysSection) {
        return &_facade.Cableways();
    }
    return nullptr;
}

// Create mode ends whether or not the run could be made, so after a failure the user has to start
// the tool again.
SketchItem* DuctItemFactory::CreateRunAtCursor(SketchItemType nodeType, const Vector3& position) {
    SketchItem* result = CreateNewRun(nodeType, position, Host().CursorSurfaceNormal());
    Host().DeactivateCreateMode();
    return result;
}

// Refuses to start a run on top of an existing duct node or section, and leaves create mode in
// that case too. CablewaysNodeFactory makes the matching test in CanCreate instead.
SketchItem* HvacNodeFactory::CreateStandardItem(const Vector3& position, SketchItemType type) {
    const SketchItem* hovered = Host().HoveredSketchItem();
    if (type != T::HvacNode || dynamic_cast<const SketchHvacNode*>(hovered) != nullptr ||
        dynamic_cast<const SketchHvacSection*>(hovered) != nullptr) {
        Host().DeactivateCreateMode();
        return nullptr;
    }
    return CreateRunAtCursor(T::HvacNode, position);
}

// A duct section cannot be placed by itself from a cursor position; it comes into being together
// with its two nodes in CreateNewRun.
SketchItem* HvacSectionFactory::CreateStandardItem(const Vector3& /*position*/, SketchItemType /*type*/) {
    throw base::NotImplementedError("");
}

bool CablewaysNodeFactory::CanCreate(SketchItemType /*type*/, const SketchItem* hovered) const {
    return dynamic_cast<const SketchCablewaysNode*>(hovered) == nullptr &&
           dynamic_cast<const SketchCablewaysSection*>(hovered) == nullptr;
}

SketchItem* CablewaysNodeFactory::CreateStandardItem(const Vector3& position, SketchItemType /*type*/) {
    return CreateRunAtCursor(T::CablewaysNode, position);
}

// Makes the shortest complete run: two nodes joined by a section. Each step may fail, and the
// nodes created so far are then deleted, so a failed call leaves no stray nodes in the container.
// Returns the section's item, or null.
SketchItem* DuctItemFactory::CreateNewRun(SketchItemType type, const Vector3& position,
                                          const Vector3& normal) {
    SketchDuctSystem* system = SystemOf(type);
    if (system == nullptr) {
        return nullptr;
    }
    routing::RoutingContainer& container = system->Container();
    auto a = container.CreateNode(position);
    if (!a) {
        return nullptr;
    }
    const float length =
        system == &_facade.Hvac() ? HvacNodeFactory::InitialHvacLength : CablewaysNodeFactory::InitialLength;
    // The second node lies one starting length away along the axis derived from the surface
    // normal. If that axis is (0, 1, 0) and the length 2, a start at (1, 0, 0) puts it at (1, 2,
    // 0).
    auto b = container.CreateNode(position + CorrectNormalToAxe(normal) * length);
    if (!b) {
        container.DeleteNode(a.get());
        return nullptr;
    }
    auto section = container.CreateSection(a.get(), b.get());
    if (!section) {
        container.DeleteNode(a.get());
        container.DeleteNode(b.get());
        return nullptr;
    }
    // Both nodes and the section go in as one set of changes, nodes first because the section
    // refers to them.
    routing::RoutingContainerChanges changes;
    changes.AddNew(a);
    changes.AddNew(b);
    changes.AddNew(section);
    system->ApplyChanges(changes, false);
    // Looked up only after ApplyChanges, as the freshly created section has no item of its own
    // before that.
    return ItemOf<SketchDuctElement>(section.get());
}

// Builds the scene object under the current view: one item component on the object itself and one
// or more child solids that hold the geometry. The shapes are not set here but by the item's first
// Refresh. Without a current view nothing is created.
SketchItem* DuctItemFactory::CreateSceneObject(descriptors::SketchItemClass /*itemClass*/,
                                               const factories::ISketchItemDescriptor& descriptor) {
    engine::SceneObject* view = Host().CurrentViewObject();
    if (view == nullptr) {
        return nullptr;
    }
    auto* object = engine::SceneObject::Create(
        items::ToString(descriptor.Type) + " " + std::to_string(Host().NextCreateCounter()), view);
    object->transform().setLocalPosition(descriptor.Position.ToVector3());
    SketchDuctElement* item = nullptr;
    const bool tray = descriptor.Type == T::CablewaysNode || descriptor.Type == T::CablewaysSection;
    switch (descriptor.Type) {
        case T::HvacNode:
            item = object->AddComponent<SketchHvacNode>();
            break;
        case T::HvacSection:
            item = object->AddComponent<SketchHvacSection>();
            break;
        case T::CablewaysNode:
            item = object->AddComponent<SketchCablewaysNode>();
            break;
        case T::CablewaysSection:
            item = object->AddComponent<SketchCablewaysSection>();
            break;
        default:
            ThrowInvalidType(descriptor.Type);
    }
    // The render component must suit the shapes that Refresh will hand over: extruded for tray
    // sections and end plates, torus for tray bends, box for ducts.
    const auto addSolid = [&](const char* name, bool extruded) {
        auto* solid = engine::SceneObject::Create(name, object);
        solid->AddComponent<engine::MeshFilter>();
        solid->AddComponent<engine::MeshRenderer>();
        items::RenderInformation* information = nullptr;
        if (extruded) {
            information = solid->AddComponent<items::ExtrudedSolidRenderInformation>();
        } else if (tray) {
            information = solid->AddComponent<items::RectangularTorusRenderInformation>();
        } else {
            information = solid->AddComponent<items::BoxRenderInformation>();
        }
        information->setServices(Host().RenderServices());
        information->InitialColor = tray ? kTrayColor : kDuctColor;
        return information;
    };
    if (descriptor.Type == T::CablewaysNode) {
        // The order of these calls fixes each solid's place among the children, which is how
        // RenderObject finds them.
        addSolid("Bend floor", false);
        addSolid("Bend wall 1", false);
        addSolid("Bend wall 2", false);
        // A U round an open middle: a click anywhere on the tray's end meets it, as on a duct's end.
        addSolid("End plate", true)->PickedWithinBounds = true;
    } else {
        addSolid("Solid", descriptor.Type == T::CablewaysSection);
    }
    // Sets the owner from the type alone. MakeItem sets it again to the system that asked for the
    // item.
    item->setRoutingSystem(SystemOf(descriptor.Type));
    return item;
}

// Nodes and sections are modified in different ways, so each gets its own behaviour, tied to the
// item and its system. An item of another type or class is left unchanged.
void DuctItemFactory::InitializeModificationBehaviour(SketchItem& item) {
    auto* element = dynamic_cast<SketchDuctElement*>(&item);
    SketchDuctSystem* system = SystemOf(item.Type);
    if (element == nullptr || system == nullptr) {
        return;
    }
    if (IsNodeType(item.Type)) {
        item.Target = std::make_shared<RoutingNodeModificationBehaviour>(*element, *system,
                                                                         Host().ModifierEnvironment());
    } else {
        item.Target = std::make_shared<RoutingSectionModificationBehaviour>(*element, *system,
                                                                            Host().ModifierEnvironment());
    }
}

// The generic set-up runs first, then the property component for the type is added. Tray nodes and
// tray sections share one component, because both show the same three profile values.
void DuctItemFactory::InitialiseSketchItemProperties(SketchItem& item,
                                                     const descriptors::DynamicPropertyMap& attributes) {
    GenericSketchItemFactory::InitialiseSketchItemProperties(item, attributes);
    switch (item.Type) {
        case T::HvacNode:
            item.sceneObject().AddComponent<SketchHvacNodeProperties>();
            break;
        case T::HvacSection:
            item.sceneObject().AddComponent<SketchHvacSectionProprties>();
            break;
        default:
            item.sceneObject().AddComponent<SketchCablewayProperties>();
            break;
    }
}

// --- Properties ----------------------------------------------------------------------------------------

void SketchHvacNodeProperties::Initialise() {
    InitiatePosition(true);
}

// The node's own position serves as its bottom; without an item a default vector is returned.
Vector3 SketchHvacNodeProperties::BottomPosition() const {
    return Item() != nullptr ? Item()->transform().position() : Vector3();
}

void SketchHvacSectionProprties::OnAwake() {
    _section = GetComponent<SketchHvacSection>();
}

SketchItem* SketchHvacSectionProprties::Item() const {
    return _section;
}

// Creates the attributes that Refresh fills in. Until this has run the pointers are null, and
// Refresh tests _editableLength on behalf of all five.
void SketchHvacSectionProprties::Initialise() {
    _editableLength = &MakeRoutingAttribute(*_store, properties::SketchPropertyKeys::Length,
                                            properties::SketchPropertyUtils::InputUnsignedFloat(), true);
    _profileType = &MakeRoutingAttribute(*_store, "Cross Section Type", {}, true);
    _profileX = &MakeRoutingAttribute(*_store, "Cross Section X",
                                      properties::SketchPropertyUtils::InputUnsignedFloat(), true);
    _profileY = &MakeRoutingAttribute(*_store, "Cross Section Y",
                                      properties::SketchPropertyUtils::InputUnsignedFloat(), true);
    _rotate = &MakeRoutingAttribute(*_store, "Cross Section Rotation",
                                    properties::SketchPropertyUtils::InputFloat(), true);
}

// Copies the current duct data into the attributes. It stops after the base refresh if the item,
// its system, its section data or the attributes are not there yet.
void SketchHvacSectionProprties::Refresh() {
    properties::SketchProperties::Refresh();
    auto* system = _section != nullptr ? dynamic_cast<SketchHvacSystem*>(_section->RoutingSystem()) : nullptr;
    if (system == nullptr || _section->Data() == nullptr || _editableLength == nullptr) {
        return;
    }
    const routing::HVACProfile profile = system->GetSectionProfile(_section->Data());
    _editableLength->SetValueSilently(
        properties::SketchPropertyUtils::Format(_section->Data()->Direction().magnitude()));
    _profileType->SetValueSilently(profile.Type == routing::HVACType::Round ? "Round" : "Rectangle");
    _profileX->SetValueSilently(properties::SketchPropertyUtils::Format(profile.Size1));
    _profileY->SetValueSilently(properties::SketchPropertyUtils::Format(profile.Size2));
    // TurnOnto swings x onto the section's direction after the orientation is applied, so the x
    // angle is the duct's turn about its own length.
    _rotate->SetValueSilently(
        properties::SketchPropertyUtils::Format(_section->Data()->Orientation().eulerAngles().x));
}

// Looks for the common base class, which lets this component sit on a tray node as well as on a
// tray section.
void SketchCablewayProperties::OnAwake() {
    _item = GetComponent<SketchDuctElement>();
}

SketchItem* SketchCablewayProperties::Item() const {
    return _item;
}

void SketchCablewayProperties::Initialise() {
    _width = &MakeRoutingAttribute(*_store, properties::SketchPropertyKeys::Width,
                                   properties::SketchPropertyUtils::InputUnsignedFloat(), true);
    _depth = &MakeRoutingAttribute(*_store, properties::SketchPropertyKeys::Depth,
                                   properties::SketchPropertyUtils::InputUnsignedFloat(), true);
    _thickness = &MakeRoutingAttribute(*_store, properties::SketchPropertyKeys::Thickness,
                                       properties::SketchPropertyUtils::InputUnsignedFloat(), true);
}

// Shows the profile of the whole tray system. Testing _width covers the other two attributes,
// since Initialise creates all three together.
void SketchCablewayProperties::Refresh() {
    properties::SketchProperties::Refresh();
    auto* system = _item != nullptr ? dynamic_cast<SketchCablewaysSystem*>(_item->RoutingSystem()) : nullptr;
    if (system == nullptr || _width == nullptr) {
        return;
    }
    const routing::CablewayProfile& profile = system->CurrentProfile();
    _width->SetValueSilently(properties::SketchPropertyUtils::Format(profile.Width));
    _depth->SetValueSilently(properties::SketchPropertyUtils::Format(profile.Depth));
    _thickness->SetValueSilently(properties::SketchPropertyUtils::Format(profile.Thickness));
}

// Chooses the drag handles in the same way as InitializeModificationBehaviour chooses the target:
// by node or section, with other items left unchanged.
void DuctItemFactory::InitialiseHandleBehaviour(SketchItem& item) {
    auto* element = dynamic_cast<SketchDuctElement*>(&item);
    SketchDuctSystem* system = SystemOf(item.Type);
    if (element == nullptr || system == nullptr) {
        return;
    }
    if (IsNodeType(item.Type)) {
        item.setHandleBehaviour(std::make_shared<SketchRoutingNodeHandleBehaviour>(*element, *system));
    } else {
        item.setHandleBehaviour(std::make_shared<SketchRoutingSectionHandleBehaviour>(*element, *system));
    }
}

}  // namespace qzr::sketches::sketchrouting
