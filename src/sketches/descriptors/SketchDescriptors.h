#pragma once

// The plain records of sketch items: what a sketch file stores for an item, what the undo history and
// the copy buffer keep, and what the item factories build an item from. In memory a record holds its
// position and rotation in scene conventions (y up, scene Euler angles in degrees); in a sketch file in
// engineering conventions. ChangeToEngineeringSystem and ChangeToSceneSystem convert a record in place.
//
// Each record lists its JSON members in the order they are written: a class's data fields before its
// properties, the most derived class's members first. Readers do not depend on the order.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ids/Guid.h"
#include "core/json/JsonSerializerSettings.h"
#include "core/json/OrderedJson.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Color.h"
#include "math/types/Vector3.h"
#include "sketches/descriptors/SketchItemEnums.h"

namespace qzr::sketches::items {
class SketchItem;
}

namespace qzr::sketches::descriptors {

using items::CustomObjSource;
using items::LaserscanClippingMode;
using items::SketchItemType;
using items::SteelProfiles;

// Compares texts ordinally without regard to (ASCII) letter case.
struct IgnoreCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// An item's attribute values by name; names compare without regard to case. A value may be absent.
// (A class of its own rather than a map, so that only its converter reads it from JSON.)
class DynamicPropertyMap {
public:
    using Map = std::map<std::string, std::optional<std::string>, IgnoreCaseLess>;

    const Map& Items() const { return _values; }
    std::optional<std::string>& operator[](const std::string& name) { return _values[name]; }
    const std::optional<std::string>& at(std::string_view name) const;
    bool contains(std::string_view name) const { return _values.find(name) != _values.end(); }
    void insert_or_assign(std::string name, std::optional<std::string> value) {
        _values.insert_or_assign(std::move(name), std::move(value));
    }
    std::size_t size() const { return _values.size(); }
    bool empty() const { return _values.empty(); }
    friend bool operator==(const DynamicPropertyMap&, const DynamicPropertyMap&) = default;

private:
    Map _values;
};

class ISketchItemDescriptor;
class SketchSystemSnapshot;

// The item class a record asks its factory to build.
enum class SketchItemClass {
    SketchCube,
    SketchSlab,
    SketchEquipment,
    SketchSphere,
    SketchSteel,
    SketchParametricSymbol,
    SketchPlatform,
    SketchCustomOBJ,
    SketchConvertedOBJ,
    PipingSystemContainer,
    SketchPipingGroup,
    SketchItemContainer,
    SketchSelectionContainer,
    SketchPipingNode,
    SketchPipingSection,
};

std::string_view ToString(SketchItemClass itemClass);

// What records build their items through: the item factory registry of the open sketch.
class ISketchItemCreator {
public:
    virtual ~ISketchItemCreator() = default;
    // The new item of the class, built by the factory of the record's type; none when nothing was made.
    virtual items::SketchItem* CreateSketchItem(SketchItemClass itemClass,
                                                const ISketchItemDescriptor& descriptor) = 0;
    // A routing system's saved state, loaded into the sketch's system of its kind; nothing by default.
    virtual void LoadSystemSnapshot(const SketchSystemSnapshot& /*snapshot*/) {}
};

// What the factories read of every record.
class ISketchItemDescriptor {
public:
    virtual ~ISketchItemDescriptor() = default;

    SketchItemType Type = SketchItemType::None;
    // The item's persistent identity; the empty GUID asks the factory for a new one.
    core::Guid ObjectId;
    std::string Name;
    // The world position: scene position in memory, engineering coordinates in a file.
    math::Vector3D Position;
    // Euler angles in degrees: the world rotation in scene convention in memory, engineering rotation in a
    // file.
    math::Vector3D Rotation;
    math::types::Color Color{0.0F, 0.0F, 0.0F, 0.0F};
    bool Deactivated = false;
    DynamicPropertyMap DynamicProperties;
    items::LaserscanClippingMode LaserscanClippingMode = items::LaserscanClippingMode::Ignore;

    // Builds the record's item through the factory of its type. A type the record's class does not stand
    // for is an ArgumentOutOfRangeError.
    virtual items::SketchItem* CreateSketchItem(ISketchItemCreator& creator) const = 0;

protected:
    ISketchItemDescriptor() = default;
    ISketchItemDescriptor(const ISketchItemDescriptor&) = default;
    ISketchItemDescriptor& operator=(const ISketchItemDescriptor&) = default;
};

class BaseDescriptor : public ISketchItemDescriptor {
public:
    // The user has set the colour.
    bool ColorChanged = false;

    // Scene to engineering conventions, in place.
    virtual void ChangeToEngineeringSystem();
    // Engineering to scene conventions, in place.
    virtual void ChangeToSceneSystem();

    // A deep copy: a container's children are copied too.
    virtual std::shared_ptr<BaseDescriptor> Copy() const = 0;
    // The record's members as its own class writes them.
    virtual void WriteJson(core::OrderedJson& out, const core::JsonSerializerSettings& settings) const = 0;

    template <class V>
    static void VisitJsonFields(V& v) {
        v("Type", &BaseDescriptor::Type);
        v("ObjectId", &BaseDescriptor::ObjectId);
        v("Name", &BaseDescriptor::Name);
        v("Position", &BaseDescriptor::Position);
        v("Rotation", &BaseDescriptor::Rotation);
        v("Color", &BaseDescriptor::Color);
        v("Deactivated", &BaseDescriptor::Deactivated);
        v("ColorChanged", &BaseDescriptor::ColorChanged);
        v("DynamicProperties", &BaseDescriptor::DynamicProperties);
        v("LaserscanClippingMode", &BaseDescriptor::LaserscanClippingMode);
    }

protected:
    BaseDescriptor() = default;
    // Fails with an ArgumentOutOfRangeError naming the type and the record's class.
    [[noreturn]] void ThrowUnexpectedType(std::string_view className) const;
};

// Implements the copy and the JSON writing of a record class.
template <class Derived, class Base = BaseDescriptor>
class DescriptorOf : public Base {
public:
    std::shared_ptr<BaseDescriptor> Copy() const override { return std::make_shared<Derived>(self()); }
    void WriteJson(core::OrderedJson& out, const core::JsonSerializerSettings& settings) const override {
        settings.WriteFields(self(), out);
    }

private:
    const Derived& self() const { return static_cast<const Derived&>(*this); }
};

// No item class writes it; it only names the group of composite records.
class CompositeDescriptor : public BaseDescriptor {
protected:
    CompositeDescriptor() = default;
};

class BoxDescriptor final : public DescriptorOf<BoxDescriptor> {
public:
    // The box's edge lengths, in the order of the box shape's Length1..3: along the scene axes x, y (up), z
    // in memory, along the engineering X, Y, Z (up) in a file.
    double LengthX = 0.0;
    double LengthY = 0.0;
    double LengthZ = 0.0;

    // Cube gives a cube; GroundPlate and Slab a slab.
    items::SketchItem* CreateSketchItem(ISketchItemCreator& creator) const override;
    // The base conversion, then LengthY and LengthZ exchange places.
    void ChangeToEngineeringSystem() override;
    void ChangeToSceneSystem() override;

    template <class V>
    static void VisitJsonFields(V& v) {
        v("LengthX", &BoxDescriptor::LengthX);
        v("LengthY", &BoxDescriptor::LengthY);
        v("LengthZ", &BoxDescriptor::LengthZ);
        BaseDescriptor::VisitJsonFields(v);
    }
};

class CylinderDescriptor final : public DescriptorOf<CylinderDescriptor> {
public:
    double Diameter = 0.0;
    double Length = 0.0;

    // EquipmentHorizontal and EquipmentVertical give equipment.
    items::SketchItem* CreateSketchItem(ISketchItemCreator& creator) const override;

    template <class V>
    static void VisitJsonFields(V& v) {
        v("Diameter", &CylinderDescriptor::Diameter);
        v("Length", &CylinderDescriptor::Length);
        BaseDescriptor::VisitJsonFields(v);
    }
};

class SphereDescriptor final : public DescriptorOf<SphereDescriptor> {
public:
    double Diameter = 0.0;

    items::SketchItem* CreateSketchItem(ISketchItemCreator& creator) const override;

    template <class V>
    static void VisitJsonFields(V& v) {
        v("Diameter", &SphereDescriptor::Diameter);
        BaseDescriptor::VisitJsonFields(v);
    }
};

class SteelDescriptor final : public DescriptorOf<SteelDescriptor> {
public:
    SteelProfiles Profile = SteelProfiles::HEB100;
    double Length = 0.0;

    // Column, Beam and Brace give steel.
    items::SketchItem* CreateSketchItem(ISketchItemCreator& creator) const override;

    template <class V>
    static void VisitJsonFields(V& v) {
        v("Profile", &SteelDescriptor::Profile);
        v("Length", &SteelDescriptor::Length);
        BaseDescriptor::VisitJsonFields(v);
    }
};

class ParametricSymbolDescriptor final : public DescriptorOf<ParametricSymbolDescriptor> {
public:
    // The symbol definition workbook and the chosen variant.
    std::optional<std::string> ExcelPath;
    std::optional<std::string> UsedVariant;

    items::SketchItem* CreateSketchItem(ISketchItemCreator& creator) const override;

    template <class V>
    static void VisitJsonFields(V& v) {
        v("ExcelPath", &ParametricSymbolDescriptor::ExcelPath);
        v("UsedVariant", &ParametricSymbolDescriptor::UsedVariant);
        BaseDescriptor::VisitJsonFields(v);
    }
};

using DescriptorList = std::vector<std::shared_ptr<BaseDescriptor>>;

class ContainerDescriptorBase : public BaseDescriptor {
public:
    // The contained items' records, each with its own class's members; none for a new container. Children
    // hold absolute positions and rotations, not positions relative to the container.
    std::optional<DescriptorList> ChildItems;
    // The container's items are locked; containers write false, platforms their locked state.
    bool Locked = false;

    // The base conversion, then every child's own, in order (nested containers convert theirs too).
    void ChangeToEngineeringSystem() override;
    void ChangeToSceneSystem() override;

    template <class V>
    static void VisitProperties(V& v) {
        v("ChildItems", &ContainerDescriptorBase::ChildItems);
        v("Locked", &ContainerDescriptorBase::Locked);
        BaseDescriptor::VisitJsonFields(v);
    }

protected:
    ContainerDescriptorBase() = default;
    ContainerDescriptorBase(const ContainerDescriptorBase& other);
    ContainerDescriptorBase& operator=(const ContainerDescriptorBase& other);
};

class ContainerDescriptor final : public DescriptorOf<ContainerDescriptor, ContainerDescriptorBase> {
public:
    // PipingSystemContainer, PipingGroup, Container and SketchSelectionContainer give their containers.
    items::SketchItem* CreateSketchItem(ISketchItemCreator& creator) const override;

    template <class V>
    static void VisitJsonFields(V& v) {
        ContainerDescriptorBase::VisitProperties(v);
    }
};

class PlatformDescriptor final : public DescriptorOf<PlatformDescriptor, ContainerDescriptorBase> {
public:
    std::int32_t Columns = 0;
    std::int32_t Rows = 0;
    SteelProfiles Profile = SteelProfiles::HEB100;

    items::SketchItem* CreateSketchItem(ISketchItemCreator& creator) const override;

    template <class V>
    static void VisitJsonFields(V& v) {
        v("Columns", &PlatformDescriptor::Columns);
        v("Rows", &PlatformDescriptor::Rows);
        v("Profile", &PlatformDescriptor::Profile);
        ContainerDescriptorBase::VisitProperties(v);
    }
};

// Read from old files only: retired scaffolding runs, which load as cubes.
class SymbolScaffoldingRunDescriptor final
    : public DescriptorOf<SymbolScaffoldingRunDescriptor, ContainerDescriptorBase> {
public:
    float Length = 0.0F;
    float Height = 0.0F;
    float Width = 0.0F;
    bool Metric = false;
    std::optional<std::string> VariantName;

    // SymbolScaffold, FacadeScaffoldingRun and BirdcageScaffoldingRun give a cube.
    items::SketchItem* CreateSketchItem(ISketchItemCreator& creator) const override;

    template <class V>
    static void VisitJsonFields(V& v) {
        v("Length", &SymbolScaffoldingRunDescriptor::Length);
        v("Height", &SymbolScaffoldingRunDescriptor::Height);
        v("Width", &SymbolScaffoldingRunDescriptor::Width);
        v("Metric", &SymbolScaffoldingRunDescriptor::Metric);
        v("VariantName", &SymbolScaffoldingRunDescriptor::VariantName);
        ContainerDescriptorBase::VisitProperties(v);
    }
};

class CustomObjDescriptorBase : public BaseDescriptor {
public:
    // The item's local scale.
    math::types::Vector3 Scale{1.0F, 1.0F, 1.0F};
    CustomObjSource Source = CustomObjSource::Unknown;
    // The OBJ file: a path or URL, or the name of a file embedded in the sketch file.
    std::optional<std::string> Path;
    // The model objects the item was made from.
    std::vector<core::Guid> SelectedElements;
    // The item is a copy of model objects.
    bool Clone = false;
    // The model objects it was made from stay visible.
    bool ShowSourceObject = false;

    template <class V>
    static void VisitFields(V& v) {
        v("Scale", &CustomObjDescriptorBase::Scale);
        v("Source", &CustomObjDescriptorBase::Source);
    }
    template <class V>
    static void VisitProperties(V& v) {
        v("Path", &CustomObjDescriptorBase::Path);
        v("SelectedElements", &CustomObjDescriptorBase::SelectedElements);
        v("Clone", &CustomObjDescriptorBase::Clone);
        v("ShowSourceObject", &CustomObjDescriptorBase::ShowSourceObject);
        BaseDescriptor::VisitJsonFields(v);
    }

protected:
    CustomObjDescriptorBase() = default;
};

class CustomObjDescriptor final : public DescriptorOf<CustomObjDescriptor, CustomObjDescriptorBase> {
public:
    items::SketchItem* CreateSketchItem(ISketchItemCreator& creator) const override;

    template <class V>
    static void VisitJsonFields(V& v) {
        CustomObjDescriptorBase::VisitFields(v);
        CustomObjDescriptorBase::VisitProperties(v);
    }
};

// Written by converted model objects; replaced by a custom object made from a selection when read.
class ConvertedObjDescriptor final : public DescriptorOf<ConvertedObjDescriptor, CustomObjDescriptorBase> {
public:
    // The model objects that were converted.
    std::optional<std::vector<core::Guid>> ObjectUids;
    // Never filled; written as null.
    std::optional<std::vector<std::string>> ObjCommands;
    std::optional<std::vector<std::string>> MtlCommands;

    items::SketchItem* CreateSketchItem(ISketchItemCreator& creator) const override;

    template <class V>
    static void VisitJsonFields(V& v) {
        CustomObjDescriptorBase::VisitFields(v);
        v("ObjectUids", &ConvertedObjDescriptor::ObjectUids);
        v("ObjCommands", &ConvertedObjDescriptor::ObjCommands);
        v("MtlCommands", &ConvertedObjDescriptor::MtlCommands);
        CustomObjDescriptorBase::VisitProperties(v);
    }
};

// In memory only: how a routing system hands a node or section to its factory.
class SimpleRoutingDescriptor final : public DescriptorOf<SimpleRoutingDescriptor> {
public:
    // Always a NotImplementedError: routing elements are made by their routing systems.
    items::SketchItem* CreateSketchItem(ISketchItemCreator& creator) const override;

    template <class V>
    static void VisitJsonFields(V& v) {
        BaseDescriptor::VisitJsonFields(v);
    }
};

// The saved state of one routing system of a sketch: the discipline's routing record, kept as it was
// read. It makes no item of its own: building it loads it into the sketch's routing system of that
// discipline, whose items follow.
class SketchSystemSnapshot : public BaseDescriptor {
public:
    core::OrderedJson RoutingData;

    items::SketchItem* CreateSketchItem(ISketchItemCreator& creator) const override;

    template <class V>
    static void VisitJsonFields(V& v) {
        v("RoutingData", &SketchSystemSnapshot::RoutingData);
        BaseDescriptor::VisitJsonFields(v);
    }

protected:
    SketchSystemSnapshot() = default;
};

class SketchPipingSystemSnapshot final
    : public DescriptorOf<SketchPipingSystemSnapshot, SketchSystemSnapshot> {
public:
    SketchPipingSystemSnapshot() { Type = SketchItemType::PipingSystem; }
};
class SketchHvacSystemSnapshot final : public DescriptorOf<SketchHvacSystemSnapshot, SketchSystemSnapshot> {
public:
    SketchHvacSystemSnapshot() { Type = SketchItemType::HvacSystem; }
};
class SketchCablewaysSystemSnapshot final
    : public DescriptorOf<SketchCablewaysSystemSnapshot, SketchSystemSnapshot> {
public:
    SketchCablewaysSystemSnapshot() { Type = SketchItemType::CablewaysSystem; }
};

}  // namespace qzr::sketches::descriptors
