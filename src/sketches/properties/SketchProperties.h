#pragma once

// The properties of a sketch item: attributes in the item's own attribute store (name, colour, position,
// sizes, rotation, and each kind's own) that show the item's state and turn a user's edit into a change
// of the item, one undo step each, and the item's property entries (labels and buttons). Each kind has its
// property set, a component on the item's scene object.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "attributes/changeable/ElementAttributeStore.h"
#include "engine/scene/Component.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"
#include "sketches/items/SketchItem.h"
#include "sketches/properties/SketchItemProperty.h"

namespace qzr::sketches::catalogue {
class SymbolDesignerDefinition;
}

namespace qzr::sketches::piping {
class PipingSpecification;
enum class EndPreparationType;
}  // namespace qzr::sketches::piping

namespace qzr::sketches::routing {
class RoutingNode;
class RoutingSection;
}  // namespace qzr::sketches::routing

namespace qzr::sketches::items {
class RenderInformation;
class SketchPlatform;
class SketchCustomOBJProxy;
}  // namespace qzr::sketches::items

namespace qzr::sketches::properties {

using attributes::IAttributeValueProvider;
class SketchProperties;

// The attribute store of one sketch item: keys compared without regard to case, in the order they came.
class SketchItemAttributeStore final : public attributes::IElementAttributeProvider {
public:
    explicit SketchItemAttributeStore(model::elements::ElementIdentifier element) : _objectId(element) {}
    const model::elements::ElementIdentifier& ObjectId() const override { return _objectId; }
    attributes::AttributeValues Get() const override;
    void Set(const std::string& key, const std::optional<std::string>& value) override;
    // The attribute of that key, made when it is not there yet.
    IAttributeValueProvider& CreateAttribute(const std::string& key) override;
    const attributes::AttributeProviderMap& Attributes() const override { return _attributes; }
    model::AttributeSource GetAttributeSource() const override { return model::AttributeSource::Default; }
    // The values that are saved with the item.
    attributes::AttributeValues Serialize() const override;
    void RegisterCustomValue(const std::string& key, const std::optional<std::string>& value) override;
    void Delete(const IAttributeValueProvider& provider) override {
        TryRemoveAttribute(provider.AttributeKey());
    }
    IAttributeValueProvider* Find(const std::string& key) const;
    // The attribute leaves the store; whoever holds it keeps it.
    bool TryRemoveAttribute(const std::string& key);
    // Raised with the key of an attribute whose value changed (by either setter).
    core::Event<const std::string&> ValueStored;

private:
    model::elements::ElementIdentifier _objectId;
    attributes::AttributeProviderMap _attributes;
    std::vector<std::shared_ptr<IAttributeValueProvider>> _removed;
};

// What the property sets need of the sketch that shows the item.
class ISketchPropertiesContext {
public:
    virtual ~ISketchPropertiesContext() = default;
    // One undo step of the item as it is now.
    virtual void RecordChange(items::SketchItem& item) = 0;
    virtual void RequestResponsiveUpdate() = 0;
    // The handles of the selected item follow it.
    virtual void RepositionHandles(items::SketchItem& item) = 0;
    // Whether the model has laser scans (only then may an item be clipped against them).
    virtual bool HasLaserscanAspect() const = 0;
    // The definition of the symbol workbook at that package path, once the catalogue has read it.
    virtual std::shared_ptr<catalogue::SymbolDesignerDefinition> SymbolDefinition(
        const std::string& /*excelPath*/) const {
        return nullptr;
    }
};

// The recipes of the attributes: numbers with two decimals, numbers not below 0, whole numbers not below
// 0, and choices.
namespace SketchPropertyUtils {
attributes::CustomAttributeDefinition InputFloat();
attributes::CustomAttributeDefinition InputUnsignedFloat();
attributes::CustomAttributeDefinition InputInt();
attributes::CustomAttributeDefinition Choice(const std::vector<std::string>& names);
attributes::CustomAttributeDefinition GetSteelProfilesDefinition();
// A number as the properties write it: two decimals in the interface's culture.
std::string Format(double value);
// Creates (or takes) the attribute: a length not below 0 in the user's unit, with the value, not
// deletable, saved with the item.
IAttributeValueProvider& CreateUnsignedFloat(SketchItemAttributeStore& store, const std::string& key,
                                             const std::string& value);
// The "Profile" attribute of steel members and platforms: a choice of the steel profiles, the item's own
// for columns and platforms ("HEB300" for other kinds until their first refresh), not deletable, saved
// with the item. A chosen profile reshapes the item as one undo step; a name of no profile changes nothing.
IAttributeValueProvider& InititializeSteelProfilesAttribute(SketchProperties& properties,
                                                           attributes::CustomAttributeDefinition definition);
// A choice of the pipe size table's nominal diameters by name, showing the size of `diameter`; not
// saved with the item, not deletable.
IAttributeValueProvider& CreateDiameter(SketchItemAttributeStore& store, const std::string& key,
                                        const piping::PipingSpecification& specification, float diameter);
// The name of the table's first nominal size within 0.0001 of the diameter; empty when none is.
std::string FindDiameterEntry(const piping::PipingSpecification& specification, float diameter);
// A choice of the end preparations ("Male", "Female", "Bolted") showing `type`; not saved with the item,
// not deletable.
IAttributeValueProvider& CreateEndPreparation(SketchItemAttributeStore& store, const std::string& key,
                                              piping::EndPreparationType type);
std::string EndPreparationName(piping::EndPreparationType type);
// The node two pipes share: the second's start when the first has it, else the second's end when the
// first has that; none otherwise.
routing::RoutingNode* GetMutualNode(const routing::RoutingSection& s1, const routing::RoutingSection& s2);
// The bend between two pipes at a node (their shared one when none is given), in degrees: 0 for a
// straight run, 90 for a square elbow; 0, with an error logged, for pipes that share no node.
float CalcSectionsAngle(const routing::RoutingSection& s1, const routing::RoutingSection& s2,
                        const routing::RoutingNode* node);

// What an input field of an attribute lets the user type: free text, decimal numbers (with or without a
// minus sign) or whole numbers.
enum class InputFilter { None, Decimal, UnsignedDecimal, Integer };
InputFilter FilterOf(const attributes::CustomAttributeDefinition& definition);
// The text without the characters the filter refuses.
std::string ApplyFilter(InputFilter filter, std::string_view text);
// The attribute's value as the user reads it: lengths in the user's unit, two decimals.
std::string ToShown(const IAttributeValueProvider& attribute);
// A typed text as the attribute stores it: rounded to the definition's decimals, not below its smallest
// value, lengths back in metres. A text that is no number is passed on as it is (the edit ignores it).
std::string FromShown(const IAttributeValueProvider& attribute, const std::string& text);
}  // namespace SketchPropertyUtils

// The laser-scan clipping mode of an item, which its "LaserscanClippingMode" attribute shows and edits.
namespace SketchClippingAttributes {
using items::LaserscanClippingMode;
// Makes the clipping attribute in the store: a choice of the clipping modes, not deletable, "Ignore" at
// first.
IAttributeValueProvider& GetClippingAttributeProvider(SketchItemAttributeStore& store);
}  // namespace SketchClippingAttributes

class SketchProperties : public engine::Component {
public:
    IAttributeValueProvider* Task = nullptr;
    IAttributeValueProvider* ClippingAttribute = nullptr;
    SketchPropertiesList PropertyList;

    void setContext(std::shared_ptr<ISketchPropertiesContext> context) { _context = std::move(context); }
    ISketchPropertiesContext* Context() const { return _context.get(); }
    const std::shared_ptr<ISketchPropertiesContext>& SharedContext() const { return _context; }
    SketchItemAttributeStore& Attributes() { return *_store; }

    virtual items::SketchItem* Item() const = 0;
    virtual void OnAwake() {}
    // Builds the attributes and entries; once, after the item's saved attributes are in the store.
    virtual void Initialise() = 0;
    // Writes the item's state into the attributes without running their handlers.
    virtual void Refresh();
    bool IsDirty() const { return PropertyList.IsDirty; }
    void SetIsDirty(bool value) { PropertyList.IsDirty = value; }

    // After Initialise: the attributes that are saved with the item are kept in its dynamic properties,
    // which its record carries.
    void FollowSavedAttributes();

    void InitiateTask();
    void InitiateClippingAttributes();
    void OnClippingAttributeChanged(const std::string& text);

    // Raised after a refresh, for the views that show the values.
    core::Event<> Refreshed;

protected:
    void Awake() override;
    void OnDestroy() override;
    // The attribute's handler for the user's edits; it stays until the store goes.
    void Subscribe(IAttributeValueProvider& attribute, std::function<void(const std::string&)> handler);
    void RecordChange();
    void RequestResponsiveUpdate();

    std::unique_ptr<SketchItemAttributeStore> _store;

private:
    std::shared_ptr<ISketchPropertiesContext> _context;
    std::uint64_t _itemChanges = 0;
};

// The property set of the plain items and the base of the kinds' own sets: name, colour, deactivated
// state, position, sizes and rotation in engineering values.
class SketchDefaultProperties : public SketchProperties {
public:
    IAttributeValueProvider* Deactivated = nullptr;
    IAttributeValueProvider* ColorAttribute = nullptr;
    IAttributeValueProvider* Name = nullptr;
    IAttributeValueProvider* PositionX = nullptr;
    IAttributeValueProvider* PositionY = nullptr;
    IAttributeValueProvider* PositionZ = nullptr;
    IAttributeValueProvider* ScaleX = nullptr;
    IAttributeValueProvider* ScaleY = nullptr;
    IAttributeValueProvider* ScaleZ = nullptr;
    IAttributeValueProvider* RotationX = nullptr;
    IAttributeValueProvider* RotationY = nullptr;
    IAttributeValueProvider* RotationZ = nullptr;

    items::SketchItem* Item() const override { return _item; }
    void OnAwake() override;
    void Initialise() override;
    void Refresh() override;

    // The local scale of the item's first solid, or the item's own without one.
    virtual math::types::Vector3 CurrentScale() const;
    // The item's position lowered by half the height of its drawn objects.
    virtual math::types::Vector3 BottomPosition() const;
    // The pivot for imported models and symbols, the bottom for every other kind.
    math::types::Vector3 GetBottomPosition() const;

    void InitiateDeactivated();
    void InitiateColor();
    void InitiateName();
    // The writers of one axis of an edit: a scene size's component, an engineering position's.
    using Vector3OutAction = void (*)(math::types::Vector3& vector, float value);
    using Vector3DOutAction = void (*)(math::Vector3D& vector, double value);

    void InitiatePosition(bool readOnly);
    void InititiateScale();
    // "Scale X"; its edits are left to the caller with `omitValueChanged`.
    void InitiateScaleX(bool omitValueChanged);
    void InitiateRotation();
    // One position attribute (a length in the user's unit) and one rotation attribute (degrees).
    IAttributeValueProvider& CreatePosition(const std::string& key, const std::string& text);
    IAttributeValueProvider& CreateRotation(const std::string& key, const std::string& text);
    // Removes the attribute from the store (its field keeps it).
    void RemoveAttribute(IAttributeValueProvider*& attribute, bool forget = false);

    // The edits, as the attributes' handlers run them.
    void DeactivatedOnValueChanged(const std::string& text);
    void ColorOnValueChanged(const std::string& text);
    void NameOnValueChanged(const std::string& text);
    // Moves the item's bottom to the typed value on the axis `setter` writes (engineering coordinates).
    void SetDirectionValue(const std::string& text, Vector3DOutAction setter, const math::Vector3D& direction,
                           bool finish);
    // Resizes the item to the typed size on the scene axis `setter` writes.
    virtual void SetScaleValue(const std::string& text, Vector3OutAction setter, bool finish);
    void ApplyRotation();

protected:
    // The item's first solid, or none.
    items::RenderInformation* Shape() const;
    // Resizes the item to the scene size `size` (its first solid's local scale, or its own).
    void ScaleTo(const math::types::Vector3& size, const math::types::Vector3& delta);
    void SetPositionValue(const math::Vector3D& engineering);
    void SetScaleValue(const math::types::Vector3& scale);
    void SetRotationValue(const math::Vector3D& angles);
    IAttributeValueProvider& CreateNumber(const std::string& key,
                                          attributes::CustomAttributeDefinition definition,
                                          const std::string& value, bool considerUserUnits);

    items::SketchItem* _item = nullptr;
};

// Equipment: a diameter and a height (standing) or a length (lying) instead of the three sizes.
class SketchEquipmentProperties final : public SketchDefaultProperties {
public:
    IAttributeValueProvider* Length = nullptr;
    IAttributeValueProvider* Diameter = nullptr;
    IAttributeValueProvider* Height = nullptr;
    void Initialise() override;
    void Refresh() override;
    void SetRadiusValue(const std::string& text);
    void SetHeightValue(const std::string& text);

private:
    void Scale(const math::types::Vector3& delta, bool scaleHeight);
    bool _isHorizontalEquipment = false;
};

// A platform: its steel profile, columns and rows, and buttons that add or take away one.
class SketchPlatformProperties final : public SketchDefaultProperties {
public:
    void Initialise() override;
    void Refresh() override;
    items::SketchPlatform* Platform() const;
    // "Scale X" and "Scale Y" set the grid's extent along engineering X and Y, "Scale Z" the height: the
    // columns grow and the slabs rise with their tops while the platform keeps its bottom and its turn;
    // one undo step each.
    void SetScaleValue(const std::string& text, Vector3OutAction setter, bool finish) override;
    // "Scale X", "Scale Y" (the scene's z) and "Scale Z" (the height); texts that are no size, or below
    // 0.0001, change nothing.
    void SetPlatformLengthX(const std::string& text);
    void SetPlatformLengthZ(const std::string& text);
    void SetPlatformHeight(const std::string& text);
    // After the rotation edit of "Rotation Z": the platform finishes the turn through its own rotation.
    void SetRotationZ(const std::string& text);
    // The size of the platform's bounds as if it were not turned.
    math::types::Vector3 GetDimensions();
    void ChangeCount(bool columns, int by);
    // Runs the action once the next two frames have been drawn (at once when no frames run); nothing when
    // the property set is gone by then. A typed "Columns" or "Rows" waits so, while the field still
    // holds the keyboard.
    void DelayAction(std::function<void()> action);

    // Through the platform's modification behaviour: the grid grows by the change (in the unturned
    // platform's axes) and the platform moves by half of it turned by `rotation`.
    void Scale(const math::types::Vector3& delta, const math::types::Quaternion& rotation,
               const math::types::Vector3& handleDirection);

private:
    void SetPlatformLength(const std::string& text, const math::types::Vector3& axis);

    IAttributeValueProvider* _columns = nullptr;
    IAttributeValueProvider* _rows = nullptr;
    IAttributeValueProvider* _steelProfile = nullptr;
    attributes::CustomAttributeDefinition _definition;
    std::unique_ptr<SketchItemButtonProperty> _columnUp, _columnDown, _rowUp, _rowDown, _editPlatform;
};

// Columns and braces: the profile, and "Scale X" as the length.
class SketchSteelProperties final : public SketchDefaultProperties {
public:
    IAttributeValueProvider* SteelProfile = nullptr;
    IAttributeValueProvider* Length = nullptr;
    void Initialise() override;
    void Refresh() override;
    // "Profile": the choice of steel profiles, the member's own.
    void IntitializeSteelProfileAttribute();
    void SetSteelLength(const std::string& text);

private:
    attributes::CustomAttributeDefinition _definition;
};

class SketchSphereProperties final : public SketchDefaultProperties {
public:
    IAttributeValueProvider* Diameter = nullptr;
    void Initialise() override;
    void Refresh() override;
};

// Imported models: their size, read only.
class SketchCustomObjProperties final : public SketchDefaultProperties {
public:
    IAttributeValueProvider* Height = nullptr;
    IAttributeValueProvider* Length = nullptr;
    IAttributeValueProvider* Width = nullptr;
    void Initialise() override;
    void Refresh() override;
};

// The stand-in of an imported model whose file could not be loaded: its placement read only, and the path.
class SketchProxyCubeProperties final : public SketchDefaultProperties {
public:
    std::unique_ptr<SketchItemActionProperty> ModelPathErrorMessage;
    void OnAwake() override;
    void Initialise() override;
    void Refresh() override;
    items::SketchCustomOBJProxy* ProxyCube() const;
    // The entry "Unable to load file" with the model's stored path.
    void InitialiseMembers();
};

// Containers: how many items and containers they hold.
class SketchContainerProperties final : public SketchDefaultProperties {
public:
    IAttributeValueProvider* ChildContainers = nullptr;
    IAttributeValueProvider* ChildItems = nullptr;
    void Initialise() override;
    void Refresh() override;
    math::types::Vector3 BottomPosition() const override;
};

// Parametric symbols: their parameters redraw the symbol when edited.
class SketchParametricSymbolProperties final : public SketchDefaultProperties {
public:
    // The default attributes without sizes; each parameter of the symbol ("Symbol Attributes/…") stays
    // and an edit of one draws the symbol again from all of them, in its colour, as one undo step.
    void Initialise() override;
    // The symbol drawn again from its parameters as they stand (written without change notices, as an
    // animation frame writes them).
    void RecalculateShapesFromProperties() { RecalculateShapes(true); }

private:
    // With `draw`, the symbol's solids are made again and the edit recorded; without, only the computed
    // values are brought up to date.
    void RecalculateShapes(bool draw);
};

// Planes and ground plates have no height.
class SketchPlaneProperties : public SketchDefaultProperties {
public:
    void Initialise() override;
};
class SketchGroundplateProperties final : public SketchPlaneProperties {};
class SketchSlabProperties final : public SketchDefaultProperties {};

// The item's property set, made and initialised the first time it is asked for; none for kinds without
// one (selection groups).
SketchProperties* PropertiesOf(items::SketchItem& item,
                               const std::shared_ptr<ISketchPropertiesContext>& context);

}  // namespace qzr::sketches::properties
