/*
 * Builds the property attributes of the individual kinds of sketch item and turns edits of them
 * into changes of the item. Initialise creates the attributes in the item's store and subscribes
 * handlers; a handler parses the typed text, works out the difference from the current size and
 * applies it through the item's modifier target or, failing that, to the shape or transform
 * itself. Refresh then goes the other way: it reads the item and writes the values with
 * SetValueSilently, so that no handler runs again. The scene has y up while the attributes have z
 * up, which is why y and z change places between sizes and attributes. Attributes must exist
 * before they are subscribed to, and Refresh can meet pointers that are still null.
 */
#include "sketches/properties/SketchProperties.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "attributes/custom/CodeList.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/Globals.h"
#include "core/units/UnitSystemConverter.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/conversions/CoordinateConversions.h"
#include "sketches/catalogue/SymbolDesignerDefinition.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchParametricSymbol.h"
#include "sketches/items/SketchPlatform.h"
#include "sketches/items/SketchSteel.h"
#include "sketches/modifiers/ModifierInformation.h"
#include "sketches/modifiers/SketchModifierTarget.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/piping/PipingSpecification.h"
#include "sketches/properties/SketchPropertyHelpers.h"
#include "sketches/routing/RoutingElement.h"

namespace qzr::sketches::properties {

using SketchPropertyUtils::Format;

// --- Equipment --------------------------------------------------------------------------------------

void SketchEquipmentProperties::Initialise() {
    // The base creates the three scale attributes first; they are then taken away because
    // equipment is sized by a diameter and one length instead.
    SketchDefaultProperties::Initialise();
    RemoveAttribute(ScaleX, true);
    RemoveAttribute(ScaleY, true);
    RemoveAttribute(ScaleZ, true);
    auto create = [this](const char* key) -> IAttributeValueProvider& {
        IAttributeValueProvider& attribute = _store->CreateAttribute(key);
        attribute.SetConsiderUserUnits(true);
        attribute.SetDeletable(false);
        return attribute;
    };
    Diameter = &create(K::Diameter);
    // Has to be set before the closing Refresh, which uses it to choose between Length and Height.
    // Only one of the two is created here.
    _isHorizontalEquipment = _item->Type == items::SketchItemType::EquipmentHorizontal;
    if (_isHorizontalEquipment) {
        Length = &create(K::Length);
        Subscribe(*Length, [this](const std::string& text) {
            SketchDefaultProperties::SetScaleValue(text, WriteSceneX, true);
        });
        Subscribe(*Diameter, [this](const std::string& text) {
            SketchDefaultProperties::SetScaleValue(text, WriteSceneZ, true);
        });
    } else {
        // Standing equipment does not use the base class's scale setter: its height and diameter
        // go through this class's own Scale, which can also lift the item.
        Height = &create(K::Height);
        Subscribe(*Height, [this](const std::string& text) { SetHeightValue(text); });
        Subscribe(*Diameter, [this](const std::string& text) { SetRadiusValue(text); });
    }
    Refresh();
}

void SketchEquipmentProperties::Refresh() {
    SketchDefaultProperties::Refresh();
    // The solid lies along its own x (turned upright for standing equipment): x is the length or height,
    // y and z the diameter.
    const Vector3 scale = CurrentScale();
    if (IAttributeValueProvider* along = _isHorizontalEquipment ? Length : Height) {
        along->SetValueSilently(Format(scale.x));
    }
    // Null while the base part of Initialise runs, since Diameter is created only after it.
    if (Diameter != nullptr) {
        Diameter->SetValueSilently(Format(scale.y));
    }
}

// Takes a diameter, whatever the name says. The change is measured on y and given to y and z
// alike: with a diameter of 2, the text for 2.5 gives a delta of {0, 0.5, 0.5}. Text that cannot
// be parsed changes nothing.
void SketchEquipmentProperties::SetRadiusValue(const std::string& text) {
    const auto value = ParseSize(text);
    if (!value) {
        return;
    }
    const float d = static_cast<float>(*value) - CurrentScale().y;
    Scale({0, d, d}, false);
}

// The height is the solid's own x. Passing true makes Scale raise the centre by half the change,
// so the foot stays where it was: from 3 to 4 the delta is 1 and the centre rises by 0.5.
void SketchEquipmentProperties::SetHeightValue(const std::string& text) {
    const auto value = ParseSize(text);
    if (!value) {
        return;
    }
    Scale({static_cast<float>(*value) - CurrentScale().x, 0, 0}, true);
}

// Shared by the height and the diameter edit. With a modifier target the change runs as a full
// start, scale, finish sequence, otherwise the shape is scaled directly and then rebuilt from the
// item.
void SketchEquipmentProperties::Scale(const Vector3& delta, bool scaleHeight) {
    // `delta` is the change of the solid's own scale.
    const Vector3 wanted = CurrentScale() + delta;
    // Read before the target runs, so that a height edit ends at the starting position plus half
    // the change, even if the target has moved the item meanwhile.
    const Vector3 position = transform().localPosition();
    if (items::RenderInformation* shape = Shape()) {
        if (modifiers::SketchModifierTarget* target = TargetOf(*_item)) {
            modifiers::ScaleInformation info(*_item, Normalized(Positive(delta)));
            info.Delta = delta;
            target->StartTransformation();
            target->ScaleDelta(wanted, info);
            target->FinishScale(info);
        } else {
            shape->transform().setLocalScale(wanted);
            shape->SetShapeFromSketchItem();
        }
    }
    if (scaleHeight) {
        transform().setLocalPosition(position + Vector3{0, delta.x / 2.0F, 0});
    }
    // A standing vessel's height and diameter are not undo steps of their own.
    RequestResponsiveUpdate();
    Refresh();
}

// --- Platform ---------------------------------------------------------------------------------------

items::SketchPlatform* SketchPlatformProperties::Platform() const {
    // Null when the item is no platform; the methods below test for that before they touch it.
    return dynamic_cast<items::SketchPlatform*>(_item);
}

void SketchPlatformProperties::Initialise() {
    // The base Initialise is not called; the parts are set up one by one. Scale and rotation have
    // to come before the subscriptions below, which dereference ScaleX to RotationZ.
    InitiateDeactivated();
    InitiateColor();
    InitiateName();
    InititiateScale();
    InitiatePosition(false);
    InitiateRotation();
    InitiateTask();
    InitiateClippingAttributes();
    items::SketchPlatform* platform = Platform();
    _definition = SketchPropertyUtils::GetSteelProfilesDefinition();
    _steelProfile = &SketchPropertyUtils::InititializeSteelProfilesAttribute(*this, _definition);
    // The attributes have z up, the scene y up: ScaleY is therefore the length along the scene's
    // z, and ScaleZ the height.
    Subscribe(*ScaleX, [this](const std::string& text) { SetPlatformLengthX(text); });
    Subscribe(*ScaleY, [this](const std::string& text) { SetPlatformLengthZ(text); });
    Subscribe(*ScaleZ, [this](const std::string& text) { SetPlatformHeight(text); });
    Subscribe(*RotationZ, [this](const std::string& text) { SetRotationZ(text); });
    auto count = [this](const char* key, bool columns) {
        IAttributeValueProvider& attribute =
            CreateNumber(key, SketchPropertyUtils::InputInt(),
                         std::to_string(columns ? Platform()->Columns() : Platform()->Rows()), false);
        attribute.SetSerializeDisabled(false);
        Subscribe(attribute, [this, columns](const std::string& text) {
            const auto value = Parse(text);
            // Text that is no whole number counts as 0: "2.5" differs from its floor and gives 0,
            // "5" gives 5.
            const int wanted = value && std::floor(*value) == *value ? static_cast<int>(*value) : 0;
            // The wanted count is fixed now, but the difference is taken when the action runs. If
            // 5 was typed at 3 columns and a button makes it 4 in the meantime, the change is 1
            // and the result is still 5.
            DelayAction([this, columns, wanted] {
                items::SketchPlatform* platform = Platform();
                if (platform == nullptr) {
                    return;
                }
                ChangeCount(columns, wanted - (columns ? platform->Columns() : platform->Rows()));
            });
        });
        return &attribute;
    };
    // The count lambda dereferences Platform() for its initial text, so it may run only for a real
    // platform. Otherwise both pointers stay null and Refresh passes over them.
    if (platform != nullptr) {
        _columns = count(K::Columns, true);
        _rows = count(K::Rows, false);
    }
    using T = SketchItemPropertyType;
    _editPlatform = std::make_unique<SketchItemButtonProperty>(K::ReactivateItems, K::ReactivateItems,
                                                               "Activate", T::TextButton);
    _editPlatform->OnClick = [this](const std::string&) {
        if (Platform() != nullptr) {
            items::SketchItemContainer::ReactivateInactiveComponents(*Platform());
            RequestResponsiveUpdate();
        }
    };
    // The four buttons have an empty label and are told apart by their identity alone. The list
    // refuses a second entry with the same identity, so each needs its own.
    _columnUp = std::make_unique<SketchItemButtonProperty>("Col+", "", "+1 Column", T::TextButton);
    _columnDown = std::make_unique<SketchItemButtonProperty>("Col-", "", "-1 Column", T::TextButton);
    _rowUp = std::make_unique<SketchItemButtonProperty>("Row+", "", "+1 Row", T::TextButton);
    _rowDown = std::make_unique<SketchItemButtonProperty>("Row-", "", "-1 Row", T::TextButton);
    _columnUp->OnClick = [this](const std::string&) { ChangeCount(true, 1); };
    _columnDown->OnClick = [this](const std::string&) { ChangeCount(true, -1); };
    _rowUp->OnClick = [this](const std::string&) { ChangeCount(false, 1); };
    _rowDown->OnClick = [this](const std::string&) { ChangeCount(false, -1); };
    // The list keeps plain pointers; the unique_ptr members own the buttons and have to live as
    // long as the list shows them.
    for (SketchItemProperty* entry :
         {static_cast<SketchItemProperty*>(_editPlatform.get()),
          static_cast<SketchItemProperty*>(_columnUp.get()),
          static_cast<SketchItemProperty*>(_columnDown.get()), static_cast<SketchItemProperty*>(_rowUp.get()),
          static_cast<SketchItemProperty*>(_rowDown.get())}) {
        PropertyList.Add(entry);
    }
    Refresh();
}

namespace {

// Both parameters are taken by value because the coroutine outlives the call: references would
// dangle after the first yield. Each co_yield hands control back once, so the action runs on the
// third resumption.
core::Routine AfterTwoFrames(core::OwnerToken alive, std::function<void()> action) {
    co_yield nullptr;
    co_yield nullptr;
    // The properties object can be destroyed during the wait, and the action uses its `this`. The
    // expired token then drops the action.
    if (!alive.expired()) {
        action();
    }
}

}  // namespace

void SketchPlatformProperties::DelayAction(std::function<void()> action) {
    // Shared, because the routine takes its callable along even when it cannot be started. The
    // second reference keeps the action usable for the direct call below.
    auto pending = std::make_shared<std::function<void()>>(std::move(action));
    // Without an executor nothing waits for frames: the action runs at once.
    if (!core::ExecutionController::StartRoutine(
            AfterTwoFrames(lifetimeToken(), [pending] { (*pending)(); }))) {
        (*pending)();
    }
}

void SketchPlatformProperties::SetScaleValue(const std::string& /*text*/, Vector3OutAction /*setter*/,
                                             bool /*finish*/) {
    // The platform's sizes have handlers of their own.
}

// Handles the turn about the up axis. Unlike Scale, it does nothing when the item has no platform
// behaviour as its target.
void SketchPlatformProperties::SetRotationZ(const std::string& text) {
    const auto value = Parse(text);
    auto* target = dynamic_cast<modifiers::PlatformModificationBehaviour*>(_item->Target.get());
    if (!value || target == nullptr) {
        return;
    }
    // The turn about the scene's up axis still missing (none after the rotation edit itself, which ran
    // first) goes through the platform's own rotation, which lays the platform out again.
    const auto angle = [](IAttributeValueProvider* attribute) {
        // A missing attribute or unreadable text counts as an angle of 0.
        return attribute != nullptr ? Parse(attribute->Value().value_or("")).value_or(0.0) : 0.0;
    };
    // All three angles are converted together, with the new text standing in for the third; only
    // the turn about the scene's y is taken from the result.
    const float wanted = Extensions::ToSceneRotation(angle(RotationX), angle(RotationY), *value).y;
    // The remainder lies between -180 and 180, so the platform turns the shorter way: wanted 350
    // at a current 10 gives -20 and not 340.
    const float turn = std::remainder(wanted - transform().localEulerAngles().y, 360.0F);
    modifiers::RotationInformation info(*_item, Vector3::up);
    info.Delta = Vector3{0, turn, 0};
    target->StartTransformation();
    target->Rotate(info);
    target->FinishRotate(info);
    RequestResponsiveUpdate();
}

Vector3 SketchPlatformProperties::GetDimensions() {
    // The bounds lie along the axes, so a turned platform would be measured wrongly: one of 4 by 2
    // turned by 90 degrees would show as 2 by 4. The turn is taken off for the measurement and put
    // back before returning.
    const Quaternion kept = transform().localRotation();
    transform().setLocalRotation(Quaternion::identity);
    const Vector3 size = edit::CalculateTotalBounds(sceneObject()).size();
    transform().setLocalRotation(kept);
    return size;
}

void SketchPlatformProperties::SetPlatformLengthX(const std::string& text) {
    SetPlatformLength(text, Vector3::right);
}

void SketchPlatformProperties::SetPlatformLengthZ(const std::string& text) {
    SetPlatformLength(text, Vector3::forward);
}

// Changes one horizontal size. The axis picks the component of the measured size and also the
// direction of the change, so it must be a unit vector along x or z.
void SketchPlatformProperties::SetPlatformLength(const std::string& text, const Vector3& axis) {
    const auto value = ParseSize(text);
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // turned away together with sizes that are too small.
    if (Platform() == nullptr || !value || !(*value >= 0.0001)) {
        return;
    }
    // Measured on the unturned platform.
    const Vector3 size = GetDimensions();
    // GetDimensions has already restored the turn, so it is taken off again for the edit itself.
    // The kept turn goes along to Scale, which needs it to shift the centre.
    const Quaternion kept = transform().localRotation();
    transform().setLocalRotation(Quaternion::identity);
    const float delta = static_cast<float>(*value) - Vector3::Dot(size, axis);
    // At a measured 6, the value 8 gives a delta of 2 along the axis, and Scale moves the centre
    // by 1 along the turned axis. With no difference the direction is zero too, yet the edit is
    // still recorded.
    Scale(axis * delta, kept, delta == 0.0F ? Vector3::zero : axis);
    transform().setLocalRotation(kept);
    RecordChange();
    RequestResponsiveUpdate();
    Refresh();
}

// A platform 3 high on columns of 2.8 that is set to 2.5 gets a delta of -0.5 and columns of 2.3.
// Set to 0.1, the columns would come to -0.1, so the edit ends before anything is changed or
// recorded.
void SketchPlatformProperties::SetPlatformHeight(const std::string& text) {
    items::SketchPlatform* platform = Platform();
    const auto value = ParseSize(text);
    if (platform == nullptr || !value || !(*value >= 0.0001)) {
        return;
    }
    const float delta = static_cast<float>(*value) - GetDimensions().y;
    // The slabs stand on the columns: the columns take the whole change.
    if (!(platform->ColumnLength() + delta >= 0.0001F)) {
        return;
    }
    const Quaternion kept = transform().localRotation();
    transform().setLocalRotation(Quaternion::identity);
    Scale(Vector3{0, delta, 0}, kept, Vector3::up);
    transform().setLocalRotation(kept);
    RecordChange();
    RequestResponsiveUpdate();
    Refresh();
}

// Called while the platform is unturned. `rotation` is the turn the caller has kept and will put
// back, since the transform does not hold it at this moment.
void SketchPlatformProperties::Scale(const Vector3& delta, const Quaternion& rotation,
                                     const Vector3& handleDirection) {
    // The platform's own modification behaviour, as its handles drive it; a platform made without one
    // (outside a sketch view) gets one for this edit.
    auto* target = dynamic_cast<modifiers::PlatformModificationBehaviour*>(_item->Target.get());
    std::unique_ptr<modifiers::PlatformModificationBehaviour> own;
    if (target == nullptr) {
        // Owned outside this block so that it lives until FinishScale has run. Platform() must not
        // be null here; both callers have checked it.
        own = std::make_unique<modifiers::PlatformModificationBehaviour>(_item->transform(), *Platform(),
                                                                         nullptr);
        target = own.get();
    }
    modifiers::ScaleInformation info(*_item, handleDirection);
    info.Delta = delta;
    target->StartTransformation();
    target->Scale(info);
    target->FinishScale(info);
    // No handle was pulled: the side opposite the change is kept by moving half of it along the turn.
    transform().setLocalPosition(transform().localPosition() + rotation * (delta * 0.5F));
}

// `by` is relative and may be negative: the buttons pass 1 or -1, a typed count passes its
// difference from the current one. Limits are left to the platform's setters.
void SketchPlatformProperties::ChangeCount(bool columns, int by) {
    items::SketchPlatform* platform = Platform();
    if (platform == nullptr) {
        return;
    }
    if (columns) {
        platform->setColumns(platform->Columns() + by);
    } else {
        platform->setRows(platform->Rows() + by);
    }
    // One undo step even when the platform stays at its smallest.
    RecordChange();
    // Brings the shown properties up to date after the count has changed, as the buttons do not
    // write to the count attributes themselves.
    _item->UpdateSketchItemProperties();
    RequestResponsiveUpdate();
}

void SketchPlatformProperties::Refresh() {
    SketchDefaultProperties::Refresh();
    items::SketchPlatform* platform = Platform();
    if (platform == nullptr) {
        return;
    }
    if (_steelProfile != nullptr) {
        _steelProfile->SetValueSilently(ProfileName(platform->SteelProfile()));
    }
    if (_columns != nullptr) {
        _columns->SetValueSilently(std::to_string(platform->Columns()));
    }
    if (_rows != nullptr) {
        _rows->SetValueSilently(std::to_string(platform->Rows()));
    }
    // Measured after the base Refresh, so the overall size of the laid-out platform replaces what
    // the base has shown as scale. Scene y goes last because it is the height.
    const Vector3 size = GetDimensions();
    SketchDefaultProperties::SetScaleValue(Vector3{size.x, size.z, size.y});
}

// --- Steel ------------------------------------------------------------------------------------------

void SketchSteelProperties::IntitializeSteelProfileAttribute() {
    _definition = SketchPropertyUtils::GetSteelProfilesDefinition();
    SteelProfile = &SketchPropertyUtils::InititializeSteelProfilesAttribute(*this, _definition);
}

void SketchSteelProperties::Initialise() {
    // Checked before any attribute is created, so a wrong item type leaves the store as it was.
    if (_item->Type != items::SketchItemType::Column && _item->Type != items::SketchItemType::Brace) {
        throw std::out_of_range("Steel properties are for columns and braces, not " +
                                items::ToString(_item->Type));
    }
    IntitializeSteelProfileAttribute();
    InitiateName();
    InitiatePosition(false);
    InitiateRotation();
    InitiateTask();
    InitiateClippingAttributes();
    // The length is kept under the key of the x scale, because the shape's own x runs along the
    // member, for an upright column too.
    Length = &_store->CreateAttribute(K::ScaleX);
    Length->SetConsiderUserUnits(true);
    Length->SetDefinition(SketchPropertyUtils::InputUnsignedFloat());
    // Set before the handler is subscribed, so filling in the first value does not count as an
    // edit. Without a shape the length starts as 1.
    Length->SetValue(Shape() != nullptr ? Format(Shape()->transform().localScale().x) : "1");
    Subscribe(*Length, [this](const std::string& text) { SetSteelLength(text); });
}

void SketchSteelProperties::Refresh() {
    SketchDefaultProperties::Refresh();
    if (const auto* steel = dynamic_cast<const items::ISteelProfile*>(_item);
        steel != nullptr && SteelProfile) {
        SteelProfile->SetValueSilently(ProfileName(steel->SteelProfile()));
    }
    if (Length != nullptr) {
        // In the interface's culture, as every number here is read.
        Length->SetValueSilently(Format(CurrentScale().x));
    }
}

// Sets the shape's x scale to the typed length and leaves the cross section alone. From 4 to 5 the
// delta is 1; without a target the centre then moves by 0.5, along the item's own y for a column
// and its own x for a brace.
void SketchSteelProperties::SetSteelLength(const std::string& text) {
    const auto value = ParseSize(text);
    items::RenderInformation* shape = Shape();
    if (!value || shape == nullptr) {
        return;
    }
    Vector3 size = shape->transform().localScale();
    const float delta = static_cast<float>(*value) - size.x;
    size.x = static_cast<float>(*value);
    const Quaternion kept = transform().localRotation();
    // With a target, the position is left to it; only the other branch moves the centre here.
    if (modifiers::SketchModifierTarget* target = TargetOf(*_item)) {
        modifiers::ScaleInformation info(*_item, Vector3{1, 0, 0});
        info.Delta = {delta, 0, 0};
        target->StartTransformation();
        target->ScaleDelta(size, info);
        target->FinishScale(info);
    } else {
        shape->transform().setLocalScale(size);
        shape->SetShapeFromSketchItem();
        // The member grows along its own length axis: half the change moves its centre that way.
        const Vector3 along =
            _item->Type == items::SketchItemType::Column ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
        transform().setLocalPosition(transform().localPosition() + kept * (along * (delta / 2.0F)));
    }
    RequestResponsiveUpdate();
    Refresh();
}

// --- Sphere, imported models, proxies -----------------------------------------------------------------

void SketchSphereProperties::Initialise() {
    InitiateDeactivated();
    InitiateColor();
    InitiateName();
    InitiatePosition(false);
    InitiateTask();
    InitiateClippingAttributes();
    // y stands for the diameter, here and in Refresh, as an edit gives all three axes the same
    // size.
    Diameter = &SketchPropertyUtils::CreateUnsignedFloat(*_store, K::Diameter, Format(CurrentScale().y));
    Subscribe(*Diameter, [this](const std::string& text) {
        const auto value = ParseSize(text);
        if (!value) {
            return;
        }
        const float d = static_cast<float>(*value);
        const Vector3 size = CurrentScale();
        // Gets the new size as well as the change on each axis. From 2 to 3 that is {3, 3, 3} and
        // {1, 1, 1}.
        ScaleTo({d, d, d}, Vector3{d, d, d} - size);
        RecordChange();
        RequestResponsiveUpdate();
        Refresh();
    });
}

void SketchSphereProperties::Refresh() {
    SketchDefaultProperties::Refresh();
    if (Diameter != nullptr) {
        Diameter->SetValueSilently(Format(CurrentScale().y));
    }
}

void SketchCustomObjProperties::Initialise() {
    InitiateDeactivated();
    InitiateColor();
    InitiateName();
    InitiatePosition(false);
    InitiateRotation();
    InitiateTask();
    InitiateClippingAttributes();
    // The size of the item as it stands in the scene. The turn is not taken off first, as it is
    // for platforms, so turning the item can change the values shown.
    const Vector3 size = edit::CalculateTotalBounds(sceneObject()).size();
    auto create = [this](const char* key, float value) {
        IAttributeValueProvider& attribute =
            SketchPropertyUtils::CreateUnsignedFloat(*_store, key, Format(value));
        // An imported model's sizes are for display only, which is why no handler is subscribed to
        // them.
        attribute.Definition().ReadOnly = true;
        return &attribute;
    };
    Width = create(K::Width, size.x);
    Length = create(K::Length, size.z);
    Height = create(K::Height, size.y);
    // The attribute is made only when there is something to list. Two identities A and B give "A;
    // B", with no separator at the start or end.
    if (const auto* custom = dynamic_cast<const items::SketchCustomOBJ*>(_item);
        custom != nullptr && !custom->SourceObjectUids.empty()) {
        // The model objects the item was made from, "; " between them.
        std::string uids;
        for (const core::Guid& uid : custom->SourceObjectUids) {
            uids += (uids.empty() ? "" : "; ") + uid.ToString();
        }
        IAttributeValueProvider& reference = _store->CreateAttribute("ReferenceUids");
        // `auto` makes a copy here, so the read-only flag takes effect only through the
        // SetDefinition call that follows.
        auto definition = reference.Definition();
        definition.ReadOnly = true;
        reference.SetDefinition(definition);
        reference.SetValueSilently(uids);
        reference.SetDeletable(false);
    }
}

void SketchCustomObjProperties::Refresh() {
    SketchDefaultProperties::Refresh();
    const Vector3 size = edit::CalculateTotalBounds(sceneObject()).size();
    // The three sizes are created together in Initialise, so the test of Width stands for Length
    // and Height as well.
    if (Width != nullptr) {
        Width->SetValueSilently(Format(size.x));
        Length->SetValueSilently(Format(size.z));
        Height->SetValueSilently(Format(size.y));
    }
}

items::SketchCustomOBJProxy* SketchProxyCubeProperties::ProxyCube() const {
    return dynamic_cast<items::SketchCustomOBJProxy*>(_item);
}

void SketchProxyCubeProperties::OnAwake() {
    SketchDefaultProperties::OnAwake();
    // Creates the path entry that Initialise puts into the list and Refresh writes to without a
    // null test; it has to exist before either of them uses it.
    InitialiseMembers();
}

void SketchProxyCubeProperties::InitialiseMembers() {
    // The label carries the error text and the value the path of the model. If the item is no
    // proxy, the path is empty.
    const items::SketchCustomOBJProxy* proxy = ProxyCube();
    ModelPathErrorMessage = std::make_unique<SketchItemActionProperty>(
        K::FileErrorMessage, proxy != nullptr ? proxy->OriginalPath() : "", SketchItemPropertyType::Label);
}

void SketchProxyCubeProperties::Initialise() {
    SketchDefaultProperties::Initialise();
    // A proxy shows the placement stored for its model, so none of the nine values can be edited.
    for (IAttributeValueProvider* attribute :
         {PositionX, PositionY, PositionZ, RotationX, RotationY, RotationZ, ScaleX, ScaleY, ScaleZ}) {
        attribute->Definition().ReadOnly = true;
    }
    PropertyList.Add(ModelPathErrorMessage.get());
}

void SketchProxyCubeProperties::Refresh() {
    // The base writes the item's own placement first; the stored one then replaces it, so the
    // order matters.
    SketchDefaultProperties::Refresh();
    const items::SketchCustomOBJProxy* proxy = ProxyCube();
    if (proxy == nullptr) {
        return;
    }
    // The stored placement, written silently so that no edit handler runs.
    const Vector3D at = Extensions::ToLargeEngineeringCoordinates(proxy->OriginalPosition());
    SetPositionValue(at);
    // The stored scale is multiplied by the reference scale before it is shown, with y and z
    // exchanged for the attributes.
    const Vector3 scale = proxy->OriginalScale() * proxy->OriginalReferenceScale;
    SketchDefaultProperties::SetScaleValue(Vector3{scale.x, scale.z, scale.y});
    ModelPathErrorMessage->SetValue(proxy->OriginalPath());
}

// --- Containers, symbols, planes ----------------------------------------------------------------------

void SketchContainerProperties::Initialise() {
    SketchDefaultProperties::Initialise();
    RemoveAttribute(ScaleX, true);
    RemoveAttribute(ScaleY, true);
    RemoveAttribute(ScaleZ, true);
    auto create = [this](const char* key) {
        IAttributeValueProvider& attribute = _store->CreateAttribute(key);
        attribute.SetConsiderUserUnits(false);
        attribute.SetValue(std::string("0"));
        attribute.SetDeletable(false);
        // The counts follow from the contained items and are worked out again by Refresh, so they
        // are not stored with the sketch.
        attribute.SetSerializeDisabled(true);
        attribute.Definition().ReadOnly = true;
        return &attribute;
    };
    ChildItems = create(K::Objects);
    ChildContainers = create(K::Containers);
    Refresh();
}

void SketchContainerProperties::Refresh() {
    if (const auto* container = dynamic_cast<const items::SketchItemContainer*>(_item);
        container != nullptr && ChildItems != nullptr) {
        // An entry that is a container itself counts as a container and not as an object: five
        // entries with two containers among them show as 3 objects and 2 containers. The size is
        // made an int first, so the subtraction is signed.
        int containers = 0;
        for (const items::SketchItem* child : container->ContainedItems()) {
            containers += dynamic_cast<const items::SketchItemContainer*>(child) != nullptr ? 1 : 0;
        }
        ChildItems->SetValueSilently(
            std::to_string(static_cast<int>(container->ContainedItems().size()) - containers));
        ChildContainers->SetValueSilently(std::to_string(containers));
    }
    SketchDefaultProperties::Refresh();
}

Vector3 SketchContainerProperties::BottomPosition() const {
    // The middle of the underside of everything in the container, in scene coordinates: a centre
    // at y 2 with a height of 3 gives y 0.5.
    const math::types::Bounds bounds = edit::CalculateTotalBounds(sceneObject());
    Vector3 centre = bounds.center;
    centre.y -= bounds.size().y / 2.0F;
    return centre;
}

void SketchParametricSymbolProperties::Initialise() {
    InitiateDeactivated();
    InitiateColor();
    InitiateName();
    InitiatePosition(false);
    InitiateRotation();
    InitiateTask();
    InitiateClippingAttributes();
    // The symbol's parameters came with the item's stored attributes.
    std::vector<IAttributeValueProvider*> parameters;
    // Picks the symbol's parameters by their key prefix. They are gathered first, so that the
    // store's collection is not being walked while they are changed and subscribed to.
    for (const auto& [key, attribute] : _store->Attributes()) {
        if (key.starts_with(catalogue::kSymbolAttributes) && attribute != nullptr) {
            parameters.push_back(attribute.get());
        }
    }
    for (IAttributeValueProvider* parameter : parameters) {
        parameter->SetDeletable(false);
        Subscribe(*parameter, [this](const std::string&) { RecalculateShapes(true); });
    }
    // The values the symbol computes from them show beside them.
    RecalculateShapes(false);
}

// With `draw` false it only lets the workbook compute its values: no shapes are replaced, nothing
// is recorded, and a workbook that has not been read is passed over without a warning. Edits of a
// parameter pass true.
void SketchParametricSymbolProperties::RecalculateShapes(bool draw) {
    auto* symbol = dynamic_cast<items::SketchParametricSymbol*>(_item);
    if (symbol == nullptr || Context() == nullptr) {
        return;
    }
    const auto definition = Context()->SymbolDefinition(symbol->ExcelPath);
    if (!definition || definition->Symbol() == nullptr) {
        if (draw) {
            core::Logger().LogWarning("The symbol workbook " + symbol->ExcelPath +
                                      " has not been read: the symbol cannot be drawn again");
        }
        return;
    }
    catalogue::ParameterValues values;
    // The loop is finished before GetShapes receives the same store, so the values read are those
    // from before the calculation. Attributes without a value are left out.
    for (const auto& [key, attribute] : _store->Attributes()) {
        // The computed values are read-only: they are no parameters.
        if (key.starts_with(catalogue::kSymbolAttributes) && attribute != nullptr && attribute->Value() &&
            !attribute->Definition().ReadOnly) {
            values.Set(key, *attribute->Value());
            if (draw) {
                // The record of the undo step carries the new value.
                symbol->DynamicProperties.insert_or_assign(key, attribute->Value());
            }
        }
    }
    // The store's keys carry the symbol prefix, and it is taken off before the parameters are
    // handed to the definition.
    auto shapes =
        definition->GetShapes(catalogue::SymbolDesignerDefinition::RemovePrefix(values), _store.get());
    if (!draw) {
        return;
    }
    // The shapes have to be replaced before the handles are placed and the change is recorded, as
    // both rely on the new state of the symbol.
    symbol->RecalculateShapesFromProperties(shapes, symbol->GetColor());
    // The parameter handles follow the new shapes.
    Context()->RepositionHandles(*symbol);
    RecordChange();
    RequestResponsiveUpdate();
}

void SketchPlaneProperties::Initialise() {
    // The scale attributes exist only after the base has run. A plane keeps X and Y and loses Z,
    // the up direction of the attributes.
    SketchDefaultProperties::Initialise();
    RemoveAttribute(ScaleZ);
}

}  // namespace qzr::sketches::properties
