#pragma once

// The HVAC and cable tray disciplines of a sketch view. Every duct is drawn as a box of the system's
// current profile, and every duct node as a box that closes the corner between its ducts (a thin plate at
// a duct end). A tray section is its profile extruded along the section; a tray node is an end plate at a
// run's end or, between two trays, a bend of a curved floor and two curved walls turning right, left, up or
// down. The items are read-only mirrors of the routing elements: they are edited through the route's handles
// and saved in the system's snapshot.
//
// Geometry is stated in engineering axes (x along the route, y across, z up) and turned into scene axes
// (y and z swapped) where the scene objects are placed.

#include <functional>
#include <memory>
#include <string_view>

#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"
#include "sketches/factories/SketchItemFactory.h"
#include "sketches/properties/SketchProperties.h"
#include "sketches/routing/RoutingSystem.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/sketchrouting/SketchRoutingSystem.h"

namespace qzr::sketches::items {
class RenderInformation;
}

namespace qzr::sketches::sketchrouting {

class SketchRoutingSystemFacade;

// What the HVAC and tray systems share: one item kind per node and per section, refreshed all together.
class SketchDuctSystem : public SketchRoutingSystem {
public:
    void Refresh(UpdatedElements& updated) override;
    using SketchRoutingSystem::Refresh;

protected:
    using SketchRoutingSystem::SketchRoutingSystem;
    items::SketchItem* MakeItem(routing::IRoutingElement& element, items::SketchItemType type) override;
    items::SketchItem* NodeItem(const routing::RoutingNode* node) const override;
    items::SketchItem* SectionItem(const routing::RoutingSection* section) const override;
    void RefreshItem(items::SketchItem& item) override;
    bool IsPreviewItem(const items::SketchItem& item) const override;
    // The snapshot record of the discipline, with the routing system's record in it.
    std::shared_ptr<descriptors::SketchSystemSnapshot> MakeSnapshot(
        std::shared_ptr<descriptors::SketchSystemSnapshot> snapshot);
};

class SketchHvacSystem final : public SketchDuctSystem {
public:
    SketchHvacSystem(ISketchRoutingHost& host,
                     std::function<std::shared_ptr<routing::BaseRoutingSystem>()> create,
                     std::function<void(const routing::BaseRoutingSystem&)> destroy);

    routing::HvacSystem& Hvac();
    routing::HVACProfile CurrentProfile();
    void SetCurrentProfile(const routing::HVACProfile& profile);
    // Every duct is drawn with the current profile.
    routing::HVACProfile GetSectionProfile(const routing::RoutingSection* section);
    std::vector<routing::RoutingSection*> GetSections(const routing::RoutingNode* node);
    // The turn of the x axis onto the section's direction, followed by its own roll.
    static math::types::Quaternion GetSectionOrientation(const routing::RoutingSection& section);
    // The node's box (length along its x axis, then the two cross-section sizes) and its rotation.
    math::types::Vector3 CalculateNode(const routing::RoutingNode* node, math::types::Quaternion& rotation);

    std::shared_ptr<descriptors::SketchSystemSnapshot> GetSnapshot() override;

private:
    bool _profileSet = false;
};

class SketchCablewaysSystem final : public SketchDuctSystem {
public:
    SketchCablewaysSystem(ISketchRoutingHost& host,
                          std::function<std::shared_ptr<routing::BaseRoutingSystem>()> create,
                          std::function<void(const routing::BaseRoutingSystem&)> destroy);

    routing::CablewaysSystem& Cableways();
    const routing::CablewayProfile& CurrentProfile();
    // The node's sections as an edit in progress shows them.
    std::vector<routing::RoutingSection*> GetLinkedSections(const routing::RoutingNode* node);
    // A tray's own profile (a preview section's: that of the tray it stands for); else the current one.
    const routing::CablewayProfile& GetSectionProfile(const routing::RoutingSection* section);

    std::shared_ptr<descriptors::SketchSystemSnapshot> GetSnapshot() override;
};

// A node or section item of the HVAC or tray system.
class SketchDuctElement : public SketchRoutingElementBase {
public:
    bool IsPreviewItem() const override;
    void Bind(routing::IRoutingElement& element, std::string_view name);

protected:
    // The render object of the index (0 the item's own solid); none when the item has fewer.
    items::RenderInformation* RenderObject(std::size_t index) const;
};

class SketchHvacNode final : public SketchDuctElement {
public:
    routing::RoutingNode* Data() const { return static_cast<routing::RoutingNode*>(DataElement()); }
    void SetData(routing::RoutingNode& node);
    void Refresh() override;
};

class SketchHvacSection final : public SketchDuctElement {
public:
    routing::RoutingSection* Data() const { return static_cast<routing::RoutingSection*>(DataElement()); }
    void SetData(routing::RoutingSection* section);
    void Refresh() override;
};

enum class ElbowDirection { right = 0, left = 1, up = 2, down = 3 };

class SketchCablewaysNode final : public SketchDuctElement {
public:
    static constexpr float RadiusModifier = 1.5F;

    routing::RoutingNode* Data() const { return static_cast<routing::RoutingNode*>(DataElement()); }
    void SetData(routing::RoutingNode& node);
    void Refresh() override;
    // The bend a second section in the direction (scene axes, in the node's frame) makes.
    static ElbowDirection GetDirection(const math::types::Vector3& direction, bool toNode);
    // The bend floor (1), its two walls (2, 3) and the end plate (4).
    items::RenderInformation* Floor() const { return RenderObject(0); }
    items::RenderInformation* Wall1() const { return RenderObject(1); }
    items::RenderInformation* Wall2() const { return RenderObject(2); }
    items::RenderInformation* EndPlate() const { return RenderObject(3); }

private:
    void GenerateHorizontalElbow(const routing::CablewayProfile& profile, bool right);
    void GenerateVerticalElbow(const routing::CablewayProfile& profile, bool up);
    void SetBendActive(bool active);
};

class SketchCablewaysSection final : public SketchDuctElement {
public:
    routing::RoutingSection* Data() const { return static_cast<routing::RoutingSection*>(DataElement()); }
    void SetData(routing::RoutingSection* section);
    void Refresh() override;
};

// A duct node: its place, read only (the route's handles move it).
class SketchHvacNodeProperties final : public properties::SketchDefaultProperties {
public:
    void Initialise() override;
    math::types::Vector3 BottomPosition() const override;
};

// A duct: its length and the system's cross-section, read only.
class SketchHvacSectionProprties final : public properties::SketchProperties {
public:
    items::SketchItem* Item() const override;
    void Initialise() override;
    void Refresh() override;

protected:
    void OnAwake() override;

private:
    SketchHvacSection* _section = nullptr;
    properties::IAttributeValueProvider* _editableLength = nullptr;
    properties::IAttributeValueProvider* _profileType = nullptr;
    properties::IAttributeValueProvider* _profileX = nullptr;
    properties::IAttributeValueProvider* _profileY = nullptr;
    properties::IAttributeValueProvider* _rotate = nullptr;
};

// A tray node or section: the system's tray width, depth and wall thickness, read only.
class SketchCablewayProperties final : public properties::SketchProperties {
public:
    items::SketchItem* Item() const override;
    void Initialise() override;
    void Refresh() override;

protected:
    void OnAwake() override;

private:
    SketchDuctElement* _item = nullptr;
    properties::IAttributeValueProvider* _width = nullptr;
    properties::IAttributeValueProvider* _depth = nullptr;
    properties::IAttributeValueProvider* _thickness = nullptr;
};

// What the duct and tray factories share: the items' scene objects, their property sets, handles and
// modification behaviours, and a new run of two nodes and one section (1 m along the axis the clicked
// surface faces most). Sections come only with their nodes.
class DuctItemFactory : public factories::GenericSketchItemFactory {
public:
    DuctItemFactory(factories::SketchItemFactory& registry, SketchRoutingSystemFacade& facade)
        : GenericSketchItemFactory(registry), _facade(facade) {}

    // Routing items stay where the route puts them.
    void HandleSpecialPositioning(items::SketchItem& /*item*/) override {}
    // A new run of the discipline of the node type; its section's item, or none.
    items::SketchItem* CreateNewRun(items::SketchItemType type, const math::types::Vector3& position,
                                    const math::types::Vector3& normal);

protected:
    items::SketchItem* CreateSceneObject(descriptors::SketchItemClass itemClass,
                                         const factories::ISketchItemDescriptor& descriptor) override;
    void InitializeModificationBehaviour(items::SketchItem& item) override;
    void InitialiseSketchItemProperties(items::SketchItem& item,
                                        const descriptors::DynamicPropertyMap& attributes) override;
    void InitialiseHandleBehaviour(items::SketchItem& item) override;
    void SetColor(items::SketchItem& /*item*/,
                  const factories::ISketchItemDescriptor& /*descriptor*/) override {}
    // A new run at the cursor (its section's item, or none); create mode ends either way.
    items::SketchItem* CreateRunAtCursor(items::SketchItemType nodeType, const math::types::Vector3& position);

private:
    SketchDuctSystem* SystemOf(items::SketchItemType type) const;
    SketchRoutingSystemFacade& _facade;
};

// A create click with a duct node starts a new run, unless it is on a duct item.
class HvacNodeFactory final : public DuctItemFactory {
public:
    static constexpr float InitialHvacLength = 1.0F;
    using DuctItemFactory::DuctItemFactory;
    std::string_view ClassName() const override { return "HvacNodeFactory"; }
    items::SketchItem* CreateStandardItem(const math::types::Vector3& position,
                                          items::SketchItemType type) override;
};

// Duct sections come only with their nodes: a create request is a NotImplementedError.
class HvacSectionFactory final : public DuctItemFactory {
public:
    using DuctItemFactory::DuctItemFactory;
    std::string_view ClassName() const override { return "HvacSectionFactory"; }
    items::SketchItem* CreateStandardItem(const math::types::Vector3& position,
                                          items::SketchItemType type) override;
};

// A create click with a tray node starts a new tray run; no create cursor over a tray item.
class CablewaysNodeFactory final : public DuctItemFactory {
public:
    static constexpr float InitialLength = 1.0F;
    using DuctItemFactory::DuctItemFactory;
    std::string_view ClassName() const override { return "CablewaysNodeFactory"; }
    bool CanCreate(items::SketchItemType type, const items::SketchItem* hovered) const override;
    items::SketchItem* CreateStandardItem(const math::types::Vector3& position,
                                          items::SketchItemType type) override;
};

// Tray sections come only with their nodes: a create request makes nothing.
class CablewaysSectionFactory final : public DuctItemFactory {
public:
    using DuctItemFactory::DuctItemFactory;
    std::string_view ClassName() const override { return "CablewaysSectionFactory"; }
    items::SketchItem* CreateStandardItem(const math::types::Vector3& /*position*/,
                                          items::SketchItemType /*type*/) override {
        return nullptr;
    }
};

}  // namespace qzr::sketches::sketchrouting
