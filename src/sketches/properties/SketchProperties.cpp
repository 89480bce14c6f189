#include "sketches/properties/SketchProperties.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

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
#include "sketches/routing/RoutingElement.h"

namespace qzr::sketches::properties {

using math::Extensions;
using math::Vector3D;
using math::types::Quaternion;
using math::types::Vector3;
using Keys = std::string;
namespace K = SketchPropertyKeys;

namespace {
constexpr float kMinimumSize = 0.0001F;

// The names of the steel profiles and the clipping modes, in the order of their enumerations.
constexpr core::EnumName kProfileNames[] = {{0, "HEB100"}, {1, "HEB160"}, {2, "HEB200"}, {3, "HEB260"},
                                            {4, "HEB300"}, {5, "HEB400"}, {6, "HEB500"}, {7, "HEB600"},
                                            {8, "HEB800"}, {9, "HEB1000"}};
constexpr core::EnumName kClippingNames[] = {
    {0, "Ignore"}, {1, "Isolate"}, {2, "Delete"}, {3, "ClipOutside"}, {4, "Update"}};

std::optional<double> Parse(const std::string& text) {
    return edit::TryParseWithUiCulture(text);
}

// A parsed size, refused when it is no number or (almost) zero.
std::optional<double> ParseSize(const std::string& text) {
    const auto value = Parse(text);
    if (!value || std::abs(*value) < kMinimumSize) {
        return std::nullopt;
    }
    return value;
}

float AxisValue(const Vector3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

Vector3 Positive(const Vector3& v) {
    return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}
Vector3 Normalized(const Vector3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0F ? Vector3{v.x / length, v.y / length, v.z / length} : Vector3{};
}

std::string Hex(const math::types::Color& color) {
    auto byte = [](float c) { return static_cast<int>(std::lround(std::clamp(c, 0.0F, 1.0F) * 255.0F)); };
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b),
                  byte(color.a));
    return buffer;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

items::SteelProfiles* ProfileByName(const std::string& name, items::SteelProfiles& out) {
    for (const core::EnumName& entry : kProfileNames) {
        if (entry.name == name) {
            out = static_cast<items::SteelProfiles>(entry.value);
            return &out;
        }
    }
    return nullptr;
}

std::string ProfileName(items::SteelProfiles profile) {
    for (const core::EnumName& entry : kProfileNames) {
        if (entry.value == static_cast<std::int64_t>(profile)) {
            return std::string(entry.name);
        }
    }
    return "HEB300";
}

modifiers::SketchModifierTarget* TargetOf(items::SketchItem& item) {
    return dynamic_cast<modifiers::SketchModifierTarget*>(item.Target.get());
}
}  // namespace

// --- Attribute store --------------------------------------------------------------------------------

attributes::AttributeValues SketchItemAttributeStore::Get() const {
    attributes::AttributeValues values;
    for (const auto& [key, provider] : _attributes) {
        values.insert_or_assign(key, provider->Value());
    }
    return values;
}

void SketchItemAttributeStore::Set(const std::string& key, const std::optional<std::string>& value) {
    if (IAttributeValueProvider* attribute = Find(key)) {
        attribute->SetValue(value);
    }
}

IAttributeValueProvider& SketchItemAttributeStore::CreateAttribute(const std::string& key) {
    if (IAttributeValueProvider* found = Find(key)) {
        return *found;
    }
    auto provider = std::make_shared<attributes::AttributeValueProvider>(*this, key);
    IAttributeValueProvider& made = *provider;
    _attributes.insert_or_assign(key, std::move(provider));
    return made;
}

attributes::AttributeValues SketchItemAttributeStore::Serialize() const {
    attributes::AttributeValues values;
    for (const auto& [key, provider] : _attributes) {
        if (!provider->SerializeDisabled()) {
            values.insert_or_assign(key, provider->Value());
        }
    }
    return values;
}

void SketchItemAttributeStore::RegisterCustomValue(const std::string& key,
                                                   const std::optional<std::string>&) {
    ValueStored.Invoke(key);
}

IAttributeValueProvider* SketchItemAttributeStore::Find(const std::string& key) const {
    const auto found = _attributes.find(key);
    return found == _attributes.end() ? nullptr : found->second.get();
}

bool SketchItemAttributeStore::TryRemoveAttribute(const std::string& key) {
    const auto found = _attributes.find(key);
    if (found == _attributes.end()) {
        return false;
    }
    _removed.push_back(found->second);
    _attributes.erase(key);
    return true;
}

// --- Recipes ----------------------------------------------------------------------------------------

namespace SketchPropertyUtils {
attributes::CustomAttributeDefinition InputFloat() {
    attributes::CustomAttributeDefinition definition;
    definition.Mode = attributes::CustomAttributeDataType::Numeric;
    definition.Parameter3 = "2";
    definition.AttributeSource = model::AttributeSource::Default;
    return definition;
}

attributes::CustomAttributeDefinition InputUnsignedFloat() {
    attributes::CustomAttributeDefinition definition = InputFloat();
    definition.Parameter1 = "0";
    return definition;
}

attributes::CustomAttributeDefinition InputInt() {
    attributes::CustomAttributeDefinition definition;
    definition.Mode = attributes::CustomAttributeDataType::Numeric;
    definition.Parameter1 = "0";
    definition.AttributeSource = model::AttributeSource::Default;
    return definition;
}

attributes::CustomAttributeDefinition Choice(const std::vector<std::string>& names) {
    attributes::CustomAttributeDefinition definition;
    definition.Mode = attributes::CustomAttributeDataType::CodeList;
    definition.AttributeSource = model::AttributeSource::Default;
    auto list = std::make_shared<attributes::CodeList>("");
    for (const std::string& name : names) {
        list->Add(name)->Key = name;
    }
    definition.CodeList = std::move(list);
    return definition;
}

attributes::CustomAttributeDefinition GetSteelProfilesDefinition() {
    std::vector<std::string> names;
    for (const core::EnumName& entry : kProfileNames) {
        names.emplace_back(entry.name);
    }
    return Choice(names);
}

std::string Format(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", std::abs(value) < 0.005 ? 0.0 : value);
    std::string text = buffer;
    const std::string_view separator = core::Globals::UiCultureInformation().NumberDecimalSeparator;
    if (!separator.empty() && separator != ".") {
        if (const auto dot = text.find('.'); dot != std::string::npos) {
            text.replace(dot, 1, separator);
        }
    }
    return text;
}

InputFilter FilterOf(const attributes::CustomAttributeDefinition& definition) {
    if (definition.Mode != attributes::CustomAttributeDataType::Numeric) {
        return InputFilter::None;
    }
    if (definition.Parameter1 == "0") {
        return definition.Parameter3.empty() ? InputFilter::Integer : InputFilter::UnsignedDecimal;
    }
    return InputFilter::Decimal;
}

std::string ApplyFilter(InputFilter filter, std::string_view text) {
    if (filter == InputFilter::None) {
        return std::string(text);
    }
    std::string kept;
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        const bool sign = c == '-' && filter != InputFilter::UnsignedDecimal;
        const bool separator = (c == '.' || c == ',') && filter != InputFilter::Integer;
        if (digit || sign || separator) {
            kept.push_back(c);
        }
    }
    return kept;
}

IAttributeValueProvider& CreateUnsignedFloat(SketchItemAttributeStore& store, const std::string& key,
                                             const std::string& value) {
    IAttributeValueProvider& attribute = store.CreateAttribute(key);
    attribute.SetConsiderUserUnits(true);
    attribute.SetDefinition(InputUnsignedFloat());
    attribute.SetValue(value);
    attribute.SetDeletable(false);
    return attribute;
}

std::string FindDiameterEntry(const piping::PipingSpecification& specification, float diameter) {
    for (const piping::PipingDiameter& row : specification.NPDs) {
        if (std::fabs(row.Diameter - diameter) < 0.0001F) {
            return row.Name;
        }
    }
    return {};
}

IAttributeValueProvider& CreateDiameter(SketchItemAttributeStore& store, const std::string& key,
                                        const piping::PipingSpecification& specification, float diameter) {
    std::vector<std::string> names;
    for (const piping::PipingDiameter& row : specification.NPDs) {
        names.push_back(row.Name);
    }
    IAttributeValueProvider& attribute = store.CreateAttribute(key);
    attribute.SetDefinition(Choice(names));
    attribute.SetSerializeDisabled(true);
    attribute.SetDeletable(false);
    attribute.SetValueSilently(FindDiameterEntry(specification, diameter));
    return attribute;
}

std::string EndPreparationName(piping::EndPreparationType type) {
    switch (type) {
        case piping::EndPreparationType::Male:
            return "Male";
        case piping::EndPreparationType::Female:
            return "Female";
        case piping::EndPreparationType::Bolted:
            break;
    }
    return "Bolted";
}

IAttributeValueProvider& CreateEndPreparation(SketchItemAttributeStore& store, const std::string& key,
                                              piping::EndPreparationType type) {
    IAttributeValueProvider& attribute = store.CreateAttribute(key);
    attribute.SetDefinition(Choice({"Male", "Female", "Bolted"}));
    attribute.SetSerializeDisabled(true);
    attribute.SetDeletable(false);
    attribute.SetValueSilently(EndPreparationName(type));
    return attribute;
}

routing::RoutingNode* GetMutualNode(const routing::RoutingSection& s1, const routing::RoutingSection& s2) {
    if (s1.Contains(s2.FromNode())) {
        return s2.FromNode();
    }
    if (s1.Contains(s2.ToNode())) {
        return s2.ToNode();
    }
    return nullptr;
}

float CalcSectionsAngle(const routing::RoutingSection& s1, const routing::RoutingSection& s2,
                        const routing::RoutingNode* node) {
    if (node == nullptr) {
        node = GetMutualNode(s1, s2);
    }
    if (node == nullptr) {
        core::Logger().LogError("Sections " + s1.ToString() + " and " + s2.ToString() +
                                " don't contains mutual node!");
        return 0.0F;
    }
    const Vector3 a = s1.GetDirectionRelativeToNode(node);
    const Vector3 b = s2.GetDirectionRelativeToNode(node);
    // A pipe of no length has no direction to bend from.
    if (a.magnitude() < 0.0001F || b.magnitude() < 0.0001F) {
        return 0.0F;
    }
    return 180.0F - Vector3::Angle(a, b);
}

namespace {
std::string FormatPrecise(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    std::string text = buffer;
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    const std::string_view separator = core::Globals::UiCultureInformation().NumberDecimalSeparator;
    if (!separator.empty() && separator != ".") {
        if (const auto dot = text.find('.'); dot != std::string::npos) {
            text.replace(dot, 1, separator);
        }
    }
    return text;
}
}  // namespace

std::string ToShown(const IAttributeValueProvider& attribute) {
    const std::string value = attribute.Value().value_or("");
    if (!attribute.ConsiderUserUnits()) {
        return value;
    }
    const auto metres = edit::TryParseWithUiCulture(value);
    return metres ? Format(core::UnitSystemConverter::ConvertToUserDefinedUnitDouble(*metres)) : value;
}

std::string FromShown(const IAttributeValueProvider& attribute, const std::string& text) {
    const attributes::CustomAttributeDefinition& definition = attribute.Definition();
    if (definition.Mode != attributes::CustomAttributeDataType::Numeric) {
        return text;
    }
    auto value = edit::TryParseWithUiCulture(text);
    if (!value) {
        return text;
    }
    if (!definition.Parameter3.empty()) {
        const double scale = std::pow(10.0, std::stoi(definition.Parameter3));
        *value = std::round(*value * scale) / scale;
    }
    if (const auto smallest = edit::TryParseWithUiCulture(definition.Parameter1)) {
        *value = std::max(*value, *smallest);
    }
    if (definition.Parameter3.empty() && definition.Parameter1 == "0") {
        return std::to_string(static_cast<long long>(std::llround(*value)));
    }
    if (attribute.ConsiderUserUnits()) {
        *value = core::UnitSystemConverter::ConvertUIUnitToInternalUnit(*value);
    }
    return FormatPrecise(*value);
}
}  // namespace SketchPropertyUtils

using SketchPropertyUtils::Format;

// --- Base -------------------------------------------------------------------------------------------

void SketchProperties::Awake() {
    OnAwake();
    _store = std::make_unique<SketchItemAttributeStore>(
        Item() != nullptr ? Item()->ElementId : model::elements::ElementIdentifier());
    if (items::SketchItem* item = Item()) {
        // The attributes the sketch file stored for the item come first; the property set takes them up.
        for (const auto& [key, value] : item->DynamicProperties.Items()) {
            _store->CreateAttribute(key).SetValue(value);
        }
        // A change made outside the properties (a drag, an undo, a recolour) is shown again.
        _itemChanges = item->PropertyChanged.Subscribe([this, item](const std::string& name) {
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

void SketchProperties::FollowSavedAttributes() {
    items::SketchItem* item = Item();
    if (item == nullptr) {
        return;
    }
    // What is saved with the item follows its attributes from now on.
    auto save = [this, item](const std::string& key) {
        const IAttributeValueProvider* attribute = _store->Find(key);
        if (attribute != nullptr && !attribute->SerializeDisabled()) {
            item->DynamicProperties.insert_or_assign(key, attribute->Value());
        }
    };
    for (const auto& [key, attribute] : _store->Attributes()) {
        save(key);
    }
    _store->ValueStored.Subscribe(save);
}

void SketchProperties::OnDestroy() {
    if (items::SketchItem* item = Item(); item != nullptr && !item->sceneObject().isDestroyed()) {
        item->PropertyChanged.Unsubscribe(_itemChanges);
    }
}

void SketchProperties::Subscribe(IAttributeValueProvider& attribute,
                                 std::function<void(const std::string&)> handler) {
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
    attribute.SetValue(names.front());
    return attribute;
}

void SketchProperties::InitiateClippingAttributes() {
    if (_context == nullptr || !_context->HasLaserscanAspect()) {
        return;
    }
    ClippingAttribute = &SketchClippingAttributes::GetClippingAttributeProvider(*_store);
    Subscribe(*ClippingAttribute, [this](const std::string& text) { OnClippingAttributeChanged(text); });
}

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

// The writers of one axis of an edit: engineering X, Y, Z of a position; the scene axes of a size ("Scale
// Y" is the scene's z, "Scale Z" its y, up).
using Writer3D = SketchDefaultProperties::Vector3DOutAction;
using Writer = SketchDefaultProperties::Vector3OutAction;
constexpr Writer3D WriteX = [](Vector3D& v, double value) { v.X = value; };
constexpr Writer3D WriteY = [](Vector3D& v, double value) { v.Y = value; };
constexpr Writer3D WriteZ = [](Vector3D& v, double value) { v.Z = value; };
constexpr Writer WriteSceneX = [](Vector3& v, float value) { v.x = value; };
constexpr Writer WriteSceneY = [](Vector3& v, float value) { v.y = value; };
constexpr Writer WriteSceneZ = [](Vector3& v, float value) { v.z = value; };

IAttributeValueProvider& SketchDefaultProperties::CreatePosition(const std::string& key, const std::string& text) {
    return CreateNumber(key, SketchPropertyUtils::InputFloat(), text, true);
}

IAttributeValueProvider& SketchDefaultProperties::CreateRotation(const std::string& key, const std::string& text) {
    IAttributeValueProvider& attribute = CreateNumber(key, SketchPropertyUtils::InputFloat(), text, false);
    attribute.SetQuantityName(std::string("plane angle"));
    attribute.SetDefaultUnit(attributes::DefaultUnits::Deg);
    return attribute;
}

void SketchDefaultProperties::InitiatePosition(bool readOnly) {
    const Vector3D at = Extensions::ToLargeEngineeringCoordinates(GetBottomPosition());
    PositionX = &CreatePosition(K::PositionX, Format(at.X));
    PositionY = &CreatePosition(K::PositionY, Format(at.Y));
    PositionZ = &CreatePosition(K::PositionZ, Format(at.Z));
    Subscribe(*PositionX, [this](const std::string& text) { SetDirectionValue(text, WriteX, Vector3D::Right, true); });
    Subscribe(*PositionY, [this](const std::string& text) { SetDirectionValue(text, WriteY, Vector3D::Forward, true); });
    Subscribe(*PositionZ, [this](const std::string& text) { SetDirectionValue(text, WriteZ, Vector3D::Up, true); });
    for (IAttributeValueProvider* position : {PositionX, PositionY, PositionZ}) {
        position->Definition().ReadOnly = readOnly;
    }
}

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
    for (IAttributeValueProvider* rotation : {RotationX, RotationY, RotationZ}) {
        Subscribe(*rotation, [this](const std::string&) { ApplyRotation(); });
    }
}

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

Vector3 SketchDefaultProperties::BottomPosition() const {
    const math::types::Bounds bounds = edit::CalculateTotalBounds(sceneObject());
    Vector3 position = transform().position();
    position.y -= bounds.size().y / 2.0F;
    return position;
}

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

void SketchDefaultProperties::SetPositionValue(const Vector3D& engineering) {
    IAttributeValueProvider* fields[] = {PositionX, PositionY, PositionZ};
    const double values[] = {engineering.X, engineering.Y, engineering.Z};
    for (int axis = 0; axis < 3; ++axis) {
        if (fields[axis] != nullptr) {
            fields[axis]->SetValueSilently(Format(values[axis]));
        }
    }
}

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

void SketchDefaultProperties::DeactivatedOnValueChanged(const std::string& text) {
    const std::string value = Lower(Trimmed(text));
    if (value != "true" && value != "false") {
        return;
    }
    _item->SetState(value == "false");
    RequestResponsiveUpdate();
}

void SketchDefaultProperties::ColorOnValueChanged(const std::string& text) {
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
    RecordChange();
    if (Context() != nullptr) {
        Context()->RepositionHandles(*_item);
    }
    RequestResponsiveUpdate();
}

void SketchDefaultProperties::ScaleTo(const Vector3& size, const Vector3& delta) {
    items::RenderInformation* shape = Shape();
    const Vector3 handle = Normalized(Positive(delta));
    if (shape == nullptr) {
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
        shape->SetShapeFromSketchItem();
        const float halfAfter = edit::CalculateTotalBounds(sceneObject()).size().y / 2.0F;
        transform().setPosition(transform().position() + Vector3{0, halfAfter - halfBefore, 0});
    }
}

void SketchDefaultProperties::SetScaleValue(const std::string& text, Vector3OutAction setter, bool /*finish*/) {
    const auto value = ParseSize(text);
    if (!value) {
        return;
    }
    const Quaternion kept = _item->transform().localRotation();
    _item->transform().setLocalRotation(Quaternion::identity);
    Vector3 size = edit::CalculateTotalBounds(_item->sceneObject()).size();
    // The solid's own scale is its size; the item's bounds stand in for an item without one.
    if (Shape() != nullptr) {
        size = Shape()->transform().localScale();
    }
    Vector3 wanted = size;
    setter(wanted, static_cast<float>(*value));
    ScaleTo(wanted, wanted - size);
    _item->transform().setLocalRotation(kept);
    if (Context() != nullptr) {
        Context()->RepositionHandles(*_item);
    }
    RecordChange();
    RequestResponsiveUpdate();
    Refresh();
}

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

// --- Equipment --------------------------------------------------------------------------------------

void SketchEquipmentProperties::Initialise() {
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
    if (Diameter != nullptr) {
        Diameter->SetValueSilently(Format(scale.y));
    }
}

void SketchEquipmentProperties::SetRadiusValue(const std::string& text) {
    const auto value = ParseSize(text);
    if (!value) {
        return;
    }
    const float d = static_cast<float>(*value) - CurrentScale().y;
    Scale({0, d, d}, false);
}

void SketchEquipmentProperties::SetHeightValue(const std::string& text) {
    const auto value = ParseSize(text);
    if (!value) {
        return;
    }
    Scale({static_cast<float>(*value) - CurrentScale().x, 0, 0}, true);
}

void SketchEquipmentProperties::Scale(const Vector3& delta, bool scaleHeight) {
    // `delta` is the change of the solid's own scale.
    const Vector3 wanted = CurrentScale() + delta;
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
    return dynamic_cast<items::SketchPlatform*>(_item);
}

void SketchPlatformProperties::Initialise() {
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
            const int wanted = value && std::floor(*value) == *value ? static_cast<int>(*value) : 0;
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
    _columnUp = std::make_unique<SketchItemButtonProperty>("Col+", "", "+1 Column", T::TextButton);
    _columnDown = std::make_unique<SketchItemButtonProperty>("Col-", "", "-1 Column", T::TextButton);
    _rowUp = std::make_unique<SketchItemButtonProperty>("Row+", "", "+1 Row", T::TextButton);
    _rowDown = std::make_unique<SketchItemButtonProperty>("Row-", "", "-1 Row", T::TextButton);
    _columnUp->OnClick = [this](const std::string&) { ChangeCount(true, 1); };
    _columnDown->OnClick = [this](const std::string&) { ChangeCount(true, -1); };
    _rowUp->OnClick = [this](const std::string&) { ChangeCount(false, 1); };
    _rowDown->OnClick = [this](const std::string&) { ChangeCount(false, -1); };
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

core::Routine AfterTwoFrames(core::OwnerToken alive, std::function<void()> action) {
    co_yield nullptr;
    co_yield nullptr;
    if (!alive.expired()) {
        action();
    }
}

}  // namespace

void SketchPlatformProperties::DelayAction(std::function<void()> action) {
    if (core::ExecutionController::Instance() == nullptr) {
        action();
        return;
    }
    core::ExecutionController::StartRoutine(AfterTwoFrames(lifetimeToken(), std::move(action)));
}

void SketchPlatformProperties::SetScaleValue(const std::string& /*text*/, Vector3OutAction /*setter*/,
                                             bool /*finish*/) {
    // The platform's sizes have handlers of their own.
}

void SketchPlatformProperties::SetRotationZ(const std::string& text) {
    const auto value = Parse(text);
    auto* target = dynamic_cast<modifiers::PlatformModificationBehaviour*>(_item->Target.get());
    if (!value || target == nullptr) {
        return;
    }
    // The turn about the scene's up axis still missing (none after the rotation edit itself, which ran
    // first) goes through the platform's own rotation, which lays the platform out again.
    const auto angle = [](IAttributeValueProvider* attribute) {
        return attribute != nullptr ? Parse(attribute->Value().value_or("")).value_or(0.0) : 0.0;
    };
    const float wanted = Extensions::ToSceneRotation(angle(RotationX), angle(RotationY), *value).y;
    const float turn = std::remainder(wanted - transform().localEulerAngles().y, 360.0F);
    modifiers::RotationInformation info(*_item, Vector3::up);
    info.Delta = Vector3{0, turn, 0};
    target->StartTransformation();
    target->Rotate(info);
    target->FinishRotate(info);
    RequestResponsiveUpdate();
}

Vector3 SketchPlatformProperties::GetDimensions() {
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

void SketchPlatformProperties::SetPlatformLength(const std::string& text, const Vector3& axis) {
    const auto value = ParseSize(text);
    if (Platform() == nullptr || !value || !(*value >= 0.0001)) {
        return;
    }
    // Measured on the unturned platform.
    const Vector3 size = GetDimensions();
    const Quaternion kept = transform().localRotation();
    transform().setLocalRotation(Quaternion::identity);
    const float delta = static_cast<float>(*value) - Vector3::Dot(size, axis);
    Scale(axis * delta, kept, delta == 0.0F ? Vector3::zero : axis);
    transform().setLocalRotation(kept);
    RecordChange();
    RequestResponsiveUpdate();
    Refresh();
}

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

void SketchPlatformProperties::Scale(const Vector3& delta, const Quaternion& rotation,
                                     const Vector3& handleDirection) {
    // The platform's own modification behaviour, as its handles drive it; a platform made without one
    // (outside a sketch view) gets one for this edit.
    auto* target = dynamic_cast<modifiers::PlatformModificationBehaviour*>(_item->Target.get());
    std::unique_ptr<modifiers::PlatformModificationBehaviour> own;
    if (target == nullptr) {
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
    const Vector3 size = GetDimensions();
    SketchDefaultProperties::SetScaleValue(Vector3{size.x, size.z, size.y});
}

// --- Steel ------------------------------------------------------------------------------------------

IAttributeValueProvider& SketchPropertyUtils::InititializeSteelProfilesAttribute(
    SketchProperties& properties, attributes::CustomAttributeDefinition definition) {
    items::SketchItem* item = properties.Item();
    const auto* steel = dynamic_cast<const items::ISteelProfile*>(item);
    const bool ownProfile = item != nullptr && (item->Type == items::SketchItemType::Column ||
                                                item->Type == items::SketchItemType::Platform);
    IAttributeValueProvider& attribute = properties.Attributes().CreateAttribute(K::Profile);
    attribute.SetValue(ownProfile && steel != nullptr ? ProfileName(steel->SteelProfile()) : "HEB300");
    attribute.SetDefinition(std::move(definition));
    attribute.SetDeletable(false);
    attribute.ValueChanged().Subscribe([owner = &properties](const std::optional<std::string>& text) {
        items::SketchItem* changed = owner->Item();
        auto* member = dynamic_cast<items::ISteelProfile*>(changed);
        items::SteelProfiles profile{};
        if (member == nullptr || ProfileByName(text.value_or(""), profile) == nullptr) {
            return;
        }
        member->setSteelProfile(profile);
        changed->UpdateSketchItemProperties();
        if (owner->Context() != nullptr) {
            owner->Context()->RecordChange(*changed);
        }
    });
    return attribute;
}

void SketchSteelProperties::IntitializeSteelProfileAttribute() {
    _definition = SketchPropertyUtils::GetSteelProfilesDefinition();
    SteelProfile = &SketchPropertyUtils::InititializeSteelProfilesAttribute(*this, _definition);
}

void SketchSteelProperties::Initialise() {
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
    Length = &_store->CreateAttribute(K::ScaleX);
    Length->SetConsiderUserUnits(true);
    Length->SetDefinition(SketchPropertyUtils::InputUnsignedFloat());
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
    Diameter = &SketchPropertyUtils::CreateUnsignedFloat(*_store, K::Diameter, Format(CurrentScale().y));
    Subscribe(*Diameter, [this](const std::string& text) {
        const auto value = ParseSize(text);
        if (!value) {
            return;
        }
        const float d = static_cast<float>(*value);
        const Vector3 size = CurrentScale();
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
    const Vector3 size = edit::CalculateTotalBounds(sceneObject()).size();
    auto create = [this](const char* key, float value) {
        IAttributeValueProvider& attribute =
            SketchPropertyUtils::CreateUnsignedFloat(*_store, key, Format(value));
        attribute.Definition().ReadOnly = true;
        return &attribute;
    };
    Width = create(K::Width, size.x);
    Length = create(K::Length, size.z);
    Height = create(K::Height, size.y);
    if (const auto* custom = dynamic_cast<const items::SketchCustomOBJ*>(_item);
        custom != nullptr && !custom->SourceObjectUids.empty()) {
        // The model objects the item was made from, "; " between them.
        std::string uids;
        for (const core::Guid& uid : custom->SourceObjectUids) {
            uids += (uids.empty() ? "" : "; ") + uid.ToString();
        }
        IAttributeValueProvider& reference = _store->CreateAttribute("ReferenceUids");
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
    InitialiseMembers();
}

void SketchProxyCubeProperties::InitialiseMembers() {
    const items::SketchCustomOBJProxy* proxy = ProxyCube();
    ModelPathErrorMessage = std::make_unique<SketchItemActionProperty>(
        K::FileErrorMessage, proxy != nullptr ? proxy->OriginalPath() : "", SketchItemPropertyType::Label);
}

void SketchProxyCubeProperties::Initialise() {
    SketchDefaultProperties::Initialise();
    for (IAttributeValueProvider* attribute :
         {PositionX, PositionY, PositionZ, RotationX, RotationY, RotationZ, ScaleX, ScaleY, ScaleZ}) {
        attribute->Definition().ReadOnly = true;
    }
    PropertyList.Add(ModelPathErrorMessage.get());
}

void SketchProxyCubeProperties::Refresh() {
    SketchDefaultProperties::Refresh();
    const items::SketchCustomOBJProxy* proxy = ProxyCube();
    if (proxy == nullptr) {
        return;
    }
    // The stored placement, written silently so that no edit handler runs.
    const Vector3D at = Extensions::ToLargeEngineeringCoordinates(proxy->OriginalPosition());
    SetPositionValue(at);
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
    auto shapes =
        definition->GetShapes(catalogue::SymbolDesignerDefinition::RemovePrefix(values), _store.get());
    if (!draw) {
        return;
    }
    symbol->RecalculateShapesFromProperties(shapes, symbol->GetColor());
    // The parameter handles follow the new shapes.
    Context()->RepositionHandles(*symbol);
    RecordChange();
    RequestResponsiveUpdate();
}

void SketchPlaneProperties::Initialise() {
    SketchDefaultProperties::Initialise();
    RemoveAttribute(ScaleZ);
}

// --- Which set each kind gets ---------------------------------------------------------------------------

namespace {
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

SketchProperties* PropertiesOf(items::SketchItem& item,
                               const std::shared_ptr<ISketchPropertiesContext>& context) {
    if (auto* existing = item.GetComponent<SketchProperties>()) {
        existing->setContext(context);
        return existing;
    }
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
    if (dynamic_cast<items::SketchItemContainer*>(&item) != nullptr) {
        return Attach<SketchContainerProperties>(item, context);
    }
    return Attach<SketchDefaultProperties>(item, context);
}

}  // namespace qzr::sketches::properties
