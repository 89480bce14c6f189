/*
 * Keeps a sketch item and its text attributes in step in both directions. An edited attribute runs
 * a handler that turns the text into a change of the item, while a change of the item comes back
 * through Refresh, which writes the attributes silently so that no handler answers it.
 * PropertiesOf is the way in: it picks the set for the item's kind, and Attach then runs context,
 * Initialise, FollowSavedAttributes and Refresh in an order the steps depend on. The attribute
 * store made in Awake is shared by all of them, and the attribute pointers in the fields refer to
 * attributes created there. Scene vectors have y as the height and engineering values have Z, so
 * sizes swap their last two components on the way between the two.
 */
#include "sketches/properties/SketchProperties.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/Globals.h"
#include "core/units/UnitSystemConverter.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/conversions/CoordinateConversions.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchSteel.h"
#include "sketches/modifiers/ModifierInformation.h"
#include "sketches/modifiers/SketchModifierTarget.h"
#include "sketches/properties/SketchPropertyHelpers.h"

namespace qzr::sketches::properties {

using SketchPropertyUtils::Format;

// --- Base -------------------------------------------------------------------------------------------

void SketchProperties::Awake() {
    // OnAwake has to come first: the derived set finds its item there, and until then Item() is
    // null, which would give the store a default identifier and skip everything below.
    OnAwake();
    _store = std::make_unique<SketchItemAttributeStore>(
        Item() != nullptr ? Item()->ElementId : model::elements::ElementIdentifier());
    if (items::SketchItem* item = Item()) {
        // The attributes the sketch file stored for the item come first; the property set takes them up.
        for (const auto& [key, value] : item->DynamicProperties.Items()) {
            // No handler is attached yet at this point, so loading the saved values can't be
            // mistaken for edits. Initialise later meets these attributes again under the same
            // keys.
            _store->CreateAttribute(key).SetValue(value);
        }
        // A change made outside the properties (a drag, an undo, a recolour) is shown again.
        _itemChanges = item->PropertyChanged.Subscribe([this, item](const std::string& name) {
            // An empty name stands for a change of the item as a whole and rereads everything. A
            // named change touches at most the one attribute of that name, and only if the item
            // holds a stored value for it.
            if (name.empty()) {
                Refresh();
                return;
            }
            // An attribute the item changed itself (a symbol parameter dragged by its handle) is shown
            // without being taken for an edit of the panel's.
            if (IAttributeValueProvider* attribute = _store->Find(name);
                attribute != nullptr && item->DynamicProperties.contains(name)) {
                attribute->SetValueSilently(item->DynamicProperties.at(name));
            }
        });
    }
}

// Must run after Initialise, because the flag that keeps an attribute out of the saved values is
// set there. Called earlier, it could copy values such as position or colour, which the item
// already holds itself, into its dynamic properties.
void SketchProperties::FollowSavedAttributes() {
    items::SketchItem* item = Item();
    if (item == nullptr) {
        return;
    }
    // What is saved with the item follows its attributes from now on.
    auto save = [this, item](const std::string& key) {
        // The attribute is looked up by key on each call instead of being captured, so a key whose
        // attribute has since been removed from the store is simply skipped.
        const IAttributeValueProvider* attribute = _store->Find(key);
        if (attribute != nullptr && !attribute->SerializeDisabled()) {
            item->DynamicProperties.insert_or_assign(key, attribute->Value());
        }
    };
    // This first pass saves what is already there, including defaults that Initialise has just
    // set; the subscription below only hears of later changes.
    for (const auto& [key, attribute] : _store->Attributes()) {
        save(key);
    }
    _store->ValueStored.Subscribe(save);
}

void SketchProperties::OnDestroy() {
    // The item may be torn down before its properties, so its event is touched only while its
    // scene object still lives. The handler captures this and the item, so it must not stay
    // subscribed once this component is gone.
    if (items::SketchItem* item = Item(); item != nullptr && !item->sceneObject().isDestroyed()) {
        item->PropertyChanged.Unsubscribe(_itemChanges);
    }
}

void SketchProperties::Subscribe(IAttributeValueProvider& attribute,
                                 std::function<void(const std::string&)> handler) {
    // An attribute without a value reaches the handler as an empty string, so handlers must cope
    // with empty text.
    attribute.ValueChanged().Subscribe(
        [handler = std::move(handler)](const std::optional<std::string>& value) {
            handler(value.value_or(""));
        });
}

void SketchProperties::RecordChange() {
    if (_context != nullptr && Item() != nullptr) {
        _context->RecordChange(*Item());
    }
}

void SketchProperties::RequestResponsiveUpdate() {
    if (_context != nullptr) {
        _context->RequestResponsiveUpdate();
    }
}

// The clipping attribute exists only if the context reported laser scans, hence the null check. If
// the item's mode matches no entry of the name table, the attribute keeps the text it had.
void SketchProperties::Refresh() {
    if (ClippingAttribute != nullptr && Item() != nullptr) {
        for (const core::EnumName& entry : kClippingNames) {
            if (entry.value == static_cast<std::int64_t>(Item()->LaserscanClippingMode)) {
                ClippingAttribute->SetValueSilently(std::string(entry.name));
            }
        }
    }
    Refreshed.Invoke();
}

// A task restored from the item's saved attributes wins; the default is written only when the
// store has none. Setting it unconditionally would overwrite the saved task each time the
// properties are built.
void SketchProperties::InitiateTask() {
    if (IAttributeValueProvider* found = _store->Find(K::Task)) {
        Task = found;
    } else {
        Task = &_store->CreateAttribute(K::Task);
        Task->SetValue(std::string(K::Sketching));
    }
    Task->SetDeletable(false);
}

IAttributeValueProvider& SketchClippingAttributes::GetClippingAttributeProvider(
    SketchItemAttributeStore& store) {
    std::vector<std::string> names;
    for (const core::EnumName& entry : kClippingNames) {
        names.emplace_back(entry.name);
    }
    IAttributeValueProvider& attribute = store.CreateAttribute(K::ClippingAttribute);
    attribute.SetDeletable(false);
    attribute.SetDefinition(SketchPropertyUtils::Choice(names));
    // The first entry of the table is the starting value, so the table must not be empty.
    attribute.SetValue(names.front());
    return attribute;
}

// Needs the context to be set beforehand. The handler is attached only after the attribute has its
// starting value, so that value isn't written to the item; the Refresh at the end of Attach then
// shows the item's real mode.
void SketchProperties::InitiateClippingAttributes() {
    if (_context == nullptr || !_context->HasLaserscanAspect()) {
        return;
    }
    ClippingAttribute = &SketchClippingAttributes::GetClippingAttributeProvider(*_store);
    Subscribe(*ClippingAttribute, [this](const std::string& text) { OnClippingAttributeChanged(text); });
}

// The text must equal a table name exactly, case included. Other text leaves the mode as it is and
// records nothing.
void SketchProperties::OnClippingAttributeChanged(const std::string& text) {
    for (const core::EnumName& entry : kClippingNames) {
        if (entry.name == text && Item() != nullptr) {
            Item()->LaserscanClippingMode = static_cast<items::LaserscanClippingMode>(entry.value);
            RecordChange();
        }
    }
}

// --- Default ----------------------------------------------------------------------------------------

void SketchDefaultProperties::OnAwake() {
    _item = GetComponent<items::SketchItem>();
}

// Attributes keep the order in which they enter the store, so the order of these calls also
// settles the order of those not already restored from the saved values.
void SketchDefaultProperties::Initialise() {
    InitiateTask();
    InitiateDeactivated();
    InitiateColor();
    InitiateName();
    InitiatePosition(false);
    InititiateScale();
    InitiateRotation();
    InitiateClippingAttributes();
}

// Common recipe for numbers that mirror the item's geometry. They are not saved as attributes,
// since the item's transform already holds them and a second copy could disagree with it. The
// value is set before the caller subscribes a handler, so building the field doesn't move or
// resize the item.
IAttributeValueProvider& SketchDefaultProperties::CreateNumber(
    const std::string& key, attributes::CustomAttributeDefinition definition, const std::string& value,
    bool considerUserUnits) {
    IAttributeValueProvider& attribute = _store->CreateAttribute(key);
    attribute.SetConsiderUserUnits(considerUserUnits);
    attribute.SetDefinition(std::move(definition));
    attribute.SetDeletable(false);
    attribute.SetSerializeDisabled(true);
    attribute.SetValue(value);
    return attribute;
}

void SketchDefaultProperties::InitiateDeactivated() {
    Deactivated = &_store->CreateAttribute(K::Deactivated);
    Deactivated->SetValue(std::string(_item->Deactivated() ? "true" : "false"));
    Deactivated->SetSerializeDisabled(true);
    Deactivated->SetDeletable(false);
    // Hidden, yet it keeps its handler, so a value set by code still switches the item.
    Deactivated->SetHidden(true);
    Subscribe(*Deactivated, [this](const std::string& text) { DeactivatedOnValueChanged(text); });
}

void SketchDefaultProperties::InitiateColor() {
    ColorAttribute = &_store->CreateAttribute(K::Color);
    ColorAttribute->Definition().Mode = attributes::CustomAttributeDataType::Color;
    ColorAttribute->SetValue(Hex(_item->GetColor()));
    ColorAttribute->SetSerializeDisabled(true);
    ColorAttribute->SetDeletable(false);
    Subscribe(*ColorAttribute, [this](const std::string& text) { ColorOnValueChanged(text); });
}

void SketchDefaultProperties::InitiateName() {
    Name = &_store->CreateAttribute(K::Name);
    Name->SetValue(_item->Name());
    Name->SetSerializeDisabled(true);
    Name->SetDeletable(false);
    Subscribe(*Name, [this](const std::string& text) { NameOnValueChanged(text); });
}

IAttributeValueProvider& SketchDefaultProperties::CreatePosition(const std::string& key,
                                                                 const std::string& text) {
    return CreateNumber(key, SketchPropertyUtils::InputFloat(), text, true);
}

// Angles are left out of the user's length units and carry their own quantity and default unit,
// degrees.
IAttributeValueProvider& SketchDefaultProperties::CreateRotation(const std::string& key,
                                                                 const std::string& text) {
    IAttributeValueProvider& attribute = CreateNumber(key, SketchPropertyUtils::InputFloat(), text, false);
    attribute.SetQuantityName(std::string("plane angle"));
    attribute.SetDefaultUnit(attributes::DefaultUnits::Deg);
    return attribute;
}

// Shows the point returned by GetBottomPosition, not always the pivot. SetDirectionValue starts
// from the same point, so the number shown and the number typed mean the same place.
void SketchDefaultProperties::InitiatePosition(bool readOnly) {
    const Vector3D at = Extensions::ToLargeEngineeringCoordinates(GetBottomPosition());
    PositionX = &CreatePosition(K::PositionX, Format(at.X));
    PositionY = &CreatePosition(K::PositionY, Format(at.Y));
    PositionZ = &CreatePosition(K::PositionZ, Format(at.Z));
    Subscribe(*PositionX,
              [this](const std::string& text) { SetDirectionValue(text, WriteX, Vector3D::Right, true); });
    Subscribe(*PositionY,
              [this](const std::string& text) { SetDirectionValue(text, WriteY, Vector3D::Forward, true); });
    Subscribe(*PositionZ,
              [this](const std::string& text) { SetDirectionValue(text, WriteZ, Vector3D::Up, true); });
    for (IAttributeValueProvider* position : {PositionX, PositionY, PositionZ}) {
        position->Definition().ReadOnly = readOnly;
    }
}

// With omitValueChanged the field shows the size but edits do nothing until the caller subscribes
// a handler of its own; subscribing both would resize the item twice for one edit.
void SketchDefaultProperties::InitiateScaleX(bool omitValueChanged) {
    const items::RenderInformation* shape = Shape();
    ScaleX = &CreateNumber(K::ScaleX, SketchPropertyUtils::InputUnsignedFloat(),
                           shape != nullptr ? Format(shape->transform().localScale().x) : "1.00", true);
    if (!omitValueChanged) {
        Subscribe(*ScaleX, [this](const std::string& text) { SetScaleValue(text, WriteSceneX, true); });
    }
}

void SketchDefaultProperties::InititiateScale() {
    InitiateScaleX(false);
    const items::RenderInformation* shape = Shape();
    const Vector3 scale = shape != nullptr ? shape->transform().localScale() : Vector3{1, 1, 1};
    // Engineering Y is the scene's z and engineering Z the scene's y. A solid with local scale (2,
    // 3, 5) shows Scale X 2, Scale Y 5 and Scale Z 3, and the writers below cross over in the same
    // way.
    ScaleY = &CreateNumber(K::ScaleY, SketchPropertyUtils::InputUnsignedFloat(),
                           shape != nullptr ? Format(scale.z) : "1.00", true);
    ScaleZ = &CreateNumber(K::ScaleZ, SketchPropertyUtils::InputUnsignedFloat(),
                           shape != nullptr ? Format(scale.y) : "1.00", true);
    Subscribe(*ScaleY, [this](const std::string& text) { SetScaleValue(text, WriteSceneZ, true); });
    Subscribe(*ScaleZ, [this](const std::string& text) { SetScaleValue(text, WriteSceneY, true); });
}

void SketchDefaultProperties::InitiateRotation() {
    const Vector3D angles = Extensions::ToEngineeringRotation(transform().localRotation());
    RotationX = &CreateRotation(K::RotationX, Format(angles.X));
    RotationY = &CreateRotation(K::RotationY, Format(angles.Y));
    RotationZ = &CreateRotation(K::RotationZ, Format(angles.Z));
    // All three fields share one handler that ignores its text, because the rotation is rebuilt
    // from the three angles together.
    for (IAttributeValueProvider* rotation : {RotationX, RotationY, RotationZ}) {
        Subscribe(*rotation, [this](const std::string&) { ApplyRotation(); });
    }
}

// Takes the field by reference so that forget can clear it. Without forget the pointer stays set
// although the store no longer lists the attribute, so a later Refresh still writes to it; with
// forget, the null checks in the setters skip it.
void SketchDefaultProperties::RemoveAttribute(IAttributeValueProvider*& attribute, bool forget) {
    if (attribute != nullptr) {
        _store->TryRemoveAttribute(attribute->AttributeKey());
        if (forget) {
            attribute = nullptr;
        }
    }
}

items::RenderInformation* SketchDefaultProperties::Shape() const {
    return GetComponentInChildren<items::RenderInformation>(true);
}

Vector3 SketchDefaultProperties::CurrentScale() const {
    const items::RenderInformation* shape = Shape();
    return shape != nullptr ? shape->transform().localScale() : transform().localScale();
}

// Assumes the pivot sits at half the height of the bounds: with the pivot at y = 4 and bounds 3
// high, the bottom is at 2.5.
Vector3 SketchDefaultProperties::BottomPosition() const {
    const math::types::Bounds bounds = edit::CalculateTotalBounds(sceneObject());
    Vector3 position = transform().position();
    position.y -= bounds.size().y / 2.0F;
    return position;
}

// These three kinds are placed by their pivot, so half the height must not be taken off. The other
// kinds go through the virtual BottomPosition, which a set may override.
Vector3 SketchDefaultProperties::GetBottomPosition() const {
    switch (_item->Type) {
        case items::SketchItemType::CustomObj:
        case items::SketchItemType::ProxyCube:
        case items::SketchItemType::ParametricSymbol:
            return transform().position();
        default:
            return BottomPosition();
    }
}

// Fields may be null, as a set need not build all three; those are passed over. The silent setter
// keeps this from running SetDirectionValue and moving the item again.
void SketchDefaultProperties::SetPositionValue(const Vector3D& engineering) {
    IAttributeValueProvider* fields[] = {PositionX, PositionY, PositionZ};
    const double values[] = {engineering.X, engineering.Y, engineering.Z};
    for (int axis = 0; axis < 3; ++axis) {
        if (fields[axis] != nullptr) {
            fields[axis]->SetValueSilently(Format(values[axis]));
        }
    }
}

// Expects the sizes in engineering order, with the height last. The caller has to swap a scene
// vector first, as Refresh does.
void SketchDefaultProperties::SetScaleValue(const Vector3& scale) {
    IAttributeValueProvider* fields[] = {ScaleX, ScaleY, ScaleZ};
    for (int axis = 0; axis < 3; ++axis) {
        if (fields[axis] != nullptr) {
            fields[axis]->SetValueSilently(Format(AxisValue(scale, axis)));
        }
    }
}

void SketchDefaultProperties::SetRotationValue(const Vector3D& angles) {
    IAttributeValueProvider* fields[] = {RotationX, RotationY, RotationZ};
    const double values[] = {angles.X, angles.Y, angles.Z};
    for (int axis = 0; axis < 3; ++axis) {
        if (fields[axis] != nullptr) {
            fields[axis]->SetValueSilently(Format(values[axis]));
        }
    }
}

void SketchDefaultProperties::Refresh() {
    SketchProperties::Refresh();
    if (ColorAttribute != nullptr) {
        ColorAttribute->SetValueSilently(Hex(_item->GetColor()));
    }
    SetPositionValue(Extensions::ToLargeEngineeringCoordinates(GetBottomPosition()));
    const Vector3 scale = CurrentScale();
    SetScaleValue(Vector3{scale.x, scale.z, scale.y});
    SetRotationValue(Extensions::ToEngineeringRotation(transform().localRotation()));
}

// Accepts "true" and "false" in either case and with surrounding blanks; anything else is ignored.
// The sense is inverted on the way, since SetState takes whether the item is active: "false" calls
// SetState(true).
void SketchDefaultProperties::DeactivatedOnValueChanged(const std::string& text) {
    const std::string value = Lower(Trimmed(text));
    if (value != "true" && value != "false") {
        return;
    }
    _item->SetState(value == "false");
    RequestResponsiveUpdate();
}

void SketchDefaultProperties::ColorOnValueChanged(const std::string& text) {
    // Bare digits such as FF8800 are tried with a leading # first. Text that brings its own # or
    // is written in another form gets its chance in the second attempt, and if both fail the
    // colour stays.
    std::optional<math::types::Color> color = attributes::ParseHtmlColor("#" + text);
    if (!color) {
        color = attributes::ParseHtmlColor(text);
    }
    if (color) {
        _item->ChangeColor(color, false, true);
        RecordChange();
        RequestResponsiveUpdate();
    }
}

void SketchDefaultProperties::NameOnValueChanged(const std::string& text) {
    _item->setName(text);
    RecordChange();
}

void SketchDefaultProperties::SetDirectionValue(const std::string& text, Vector3DOutAction setter,
                                                const Vector3D& /*direction*/, bool /*finish*/) {
    const auto value = Parse(text);
    if (!value) {
        return;
    }
    // The typed value replaces one axis of the bottom point in engineering coordinates, and the
    // result goes back to the scene. Only the difference between the two points is applied, so the
    // pivot need not be known: if it lies 1.5 above the bottom, both move by the same delta and
    // the 1.5 remains.
    const Vector3 bottom = GetBottomPosition();
    Vector3D large = Extensions::ToLargeEngineeringCoordinates(bottom);
    setter(large, *value);
    const Vector3 delta = Extensions::ToSmallSceneCoordinates(large) - bottom;
    if (modifiers::SketchModifierTarget* target = TargetOf(*_item)) {
        target->StartTransformation();
        target->MoveDelta(delta);
    } else {
        _item->transform().setPosition(_item->transform().position() + delta);
    }
    // Recorded only after the move, because the undo step takes the item as it is at the time of
    // the call.
    RecordChange();
    if (Context() != nullptr) {
        Context()->RepositionHandles(*_item);
    }
    RequestResponsiveUpdate();
}

// Here size is the wanted size in full and delta its difference from the present one; both are
// needed, and they must agree. Recording, handles and refresh are left to the caller.
void SketchDefaultProperties::ScaleTo(const Vector3& size, const Vector3& delta) {
    items::RenderInformation* shape = Shape();
    const Vector3 handle = Normalized(Positive(delta));
    if (shape == nullptr) {
        // The height has to be measured before the scale changes. Growing from 2 to 5 makes the
        // halves 1 and 2.5, so the item is raised by 1.5 and its bottom stays put. A change only
        // in x or z skips the shift.
        const float halfBefore = edit::CalculateTotalBounds(sceneObject()).size().y / 2.0F;
        const Vector3 p0 = transform().localPosition();
        transform().setLocalScale(size);
        if (std::abs(delta.y) >= kMinimumSize) {
            const float halfAfter = edit::CalculateTotalBounds(sceneObject()).size().y / 2.0F;
            transform().setLocalPosition(p0 + Vector3{0, halfAfter - halfBefore, 0});
        }
        return;
    }
    if (modifiers::SketchModifierTarget* target = TargetOf(*_item)) {
        // The modifier target does the sizing in three steps whose order matters: start, scale,
        // finish. The finishing call gets a fresh information object with the same handle
        // direction, without the delta.
        modifiers::ScaleInformation info(*_item, handle);
        info.Delta = delta;
        target->StartTransformation();
        target->ScaleDelta(size, info);
        modifiers::ScaleInformation finish(*_item, handle);
        target->FinishScale(finish);
    } else {
        // Without a modifier target the solid is sized in place, its bottom kept.
        const float halfBefore = edit::CalculateTotalBounds(sceneObject()).size().y / 2.0F;
        shape->transform().setLocalScale(size);
        // The shape is brought up to date before the bounds are measured again, so the second half
        // height belongs to the new size.
        shape->SetShapeFromSketchItem();
        const float halfAfter = edit::CalculateTotalBounds(sceneObject()).size().y / 2.0F;
        transform().setPosition(transform().position() + Vector3{0, halfAfter - halfBefore, 0});
    }
}

void SketchDefaultProperties::SetScaleValue(const std::string& text, Vector3OutAction setter,
                                            bool /*finish*/) {
    const auto value = ParseSize(text);
    if (!value) {
        return;
    }
    // The item is turned upright while it is measured and resized. Bounds lie along the scene
    // axes, so an item of 2 by 5 turned by 90 degrees about the vertical would otherwise measure 5
    // by 2 and the wrong side would change. Each path past this point has to reach the line that
    // restores the rotation.
    const Quaternion kept = _item->transform().localRotation();
    _item->transform().setLocalRotation(Quaternion::identity);
    Vector3 size = edit::CalculateTotalBounds(_item->sceneObject()).size();
    // The solid's own scale is its size; the item's bounds stand in for an item without one.
    if (Shape() != nullptr) {
        size = Shape()->transform().localScale();
    }
    // Starting from the present size means that only the axis the setter writes differs. With size
    // (2, 3, 5) and 4 typed for the scene's y, wanted is (2, 4, 5) and the delta (0, 1, 0).
    Vector3 wanted = size;
    setter(wanted, static_cast<float>(*value));
    ScaleTo(wanted, wanted - size);
    // Restored before the handles are placed and the change is recorded; otherwise both would take
    // the item in its unturned state.
    _item->transform().setLocalRotation(kept);
    if (Context() != nullptr) {
        Context()->RepositionHandles(*_item);
    }
    RecordChange();
    RequestResponsiveUpdate();
    // Resizing can also shift the item, so all fields are read back, not only the edited one. The
    // writes are silent and don't start another resize.
    Refresh();
}

// Reads the three fields, not the edited text alone, since the new value is already stored in its
// attribute when the handler runs. If one field is missing or can't be parsed, the rotation is
// left alone, even when the other two are valid.
void SketchDefaultProperties::ApplyRotation() {
    const auto x = RotationX != nullptr ? Parse(RotationX->Value().value_or("")) : std::optional<double>();
    const auto y = RotationY != nullptr ? Parse(RotationY->Value().value_or("")) : std::optional<double>();
    const auto z = RotationZ != nullptr ? Parse(RotationZ->Value().value_or("")) : std::optional<double>();
    if (!x || !y || !z) {
        return;
    }
    const Vector3 scene = Extensions::ToSceneRotation(*x, *y, *z);
    if (modifiers::SketchModifierTarget* target = TargetOf(*_item)) {
        target->SetRotation(scene);
    } else {
        _item->transform().setLocalEulerAngles(scene);
    }
    _item->UpdateSketchItemProperties();
    RecordChange();
    RequestResponsiveUpdate();
}

// --- Which set each kind gets ---------------------------------------------------------------------------

namespace {
// The order is binding. The store made in Awake must exist before Initialise creates attributes in
// it, and the context must be set because the clipping attribute asks it about laser scans. Saved
// attributes are followed once their flags are set, and the final Refresh replaces starting values
// with the item's actual state.
template <class Set>
SketchProperties* Attach(items::SketchItem& item, const std::shared_ptr<ISketchPropertiesContext>& context) {
    auto* made = item.sceneObject().AddComponent<Set>();
    made->setContext(context);
    made->Initialise();
    made->FollowSavedAttributes();
    made->Refresh();
    return made;
}
}  // namespace

// Safe to call repeatedly for the same item: a set that already exists only gets the new context
// and is not initialised again, which would attach its handlers a second time. The set belongs to
// the item's scene object, not to the caller, who must expect null for selection containers.
SketchProperties* PropertiesOf(items::SketchItem& item,
                               const std::shared_ptr<ISketchPropertiesContext>& context) {
    if (auto* existing = item.GetComponent<SketchProperties>()) {
        existing->setContext(context);
        return existing;
    }
    // Tested before the switch, so a selection container gets no set whatever its type value says.
    if (dynamic_cast<items::SketchSelectionContainer*>(&item) != nullptr) {
        return nullptr;
    }
    using T = items::SketchItemType;
    switch (item.Type) {
        case T::EquipmentHorizontal:
        case T::EquipmentVertical:
            return Attach<SketchEquipmentProperties>(item, context);
        case T::Platform:
            return Attach<SketchPlatformProperties>(item, context);
        case T::Column:
        case T::Brace:
            return Attach<SketchSteelProperties>(item, context);
        case T::Sphere:
            return Attach<SketchSphereProperties>(item, context);
        case T::CustomObj:
            return Attach<SketchCustomObjProperties>(item, context);
        case T::ProxyCube:
            return Attach<SketchProxyCubeProperties>(item, context);
        case T::ParametricSymbol:
            return Attach<SketchParametricSymbolProperties>(item, context);
        case T::GroundPlate:
            return Attach<SketchGroundplateProperties>(item, context);
        case T::Slab:
            return Attach<SketchSlabProperties>(item, context);
        default:
            break;
    }
    // Reached only by types without a case above, so the type value takes precedence over the
    // class. Whatever is neither listed nor a container gets the default set.
    if (dynamic_cast<items::SketchItemContainer*>(&item) != nullptr) {
        return Attach<SketchContainerProperties>(item, context);
    }
    return Attach<SketchDefaultProperties>(item, context);
}

}  // namespace qzr::sketches::properties
