/*
 * Colours elements by their value in a chosen custom attribute, using the colours of its code
 * list. BuildOptions offers the attributes that have colours; ColorBy picks one and starts
 * InitColorMapping, which loads the attribute's set and fills a fresh ElementStyles for GetColor
 * and GetStyle to read. Later value changes patch that table through UpdateMapping or rebuild it.
 * The loads run as routines that may resume after the controller is gone or reset, so after each
 * wait they check a shared alive flag and the current attribute.
 */
#include "attributes/customattributes/CustomAttributeColorController.h"

#include <algorithm>

#include "attributes/keys_and_sets/AttributeSetLoader.h"
#include "attributes/keys_and_sets/CustomAttributeSet.h"
#include "attributes/sets/AttributeSet.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "model/render/MeshController.h"

namespace qzr::attributes {

namespace {

// The result comes back through a shared slot that the callback owns jointly with the waiting
// routine, so a late callback still has somewhere to write. The slot stays null when no set
// arrives, and callers test for that.
core::Routine LoadSet(const std::string& name, AttributeSource source,
                      std::shared_ptr<std::shared_ptr<IAttributeSet>> out) {
    auto loader = std::make_shared<AttributeSetLoader>(
        [out](std::shared_ptr<IAttributeSet> set) { *out = std::move(set); }, name, source, true);
    co_yield RunJob(loader);
}

}  // namespace

// Set and Get take index 0 as no style, so a usable style needs a position of 1 or more. Appending
// keeps the indices already handed out valid.
std::uint32_t ElementStyles::AddStyle(const DisplayStyle& style) {
    _styles.push_back(style);
    return static_cast<std::uint32_t>(_styles.size() - 1);
}

// ThreeD elements with an id of 0 or more sit in an array indexed by id; the rest go into a map.
void ElementStyles::Set(const ElementIdentifier& element, std::uint32_t style) {
    if (element.Source == model::elements::ElementSource::ThreeD && element.Id() >= 0) {
        const auto index = static_cast<std::size_t>(element.Id());
        if (index >= _threeD.size()) {
            // Get reads a slot past the end as 0, so clearing one needs no growth.
            if (style == 0) {
                return;
            }
            // At least doubles, so rising ids don't cause a resize each time: with 100 slots, id
            // 100 gives 200 and id 500 gives 501.
            _threeD.resize(std::max(index + 1, _threeD.size() * 2), 0);
        }
        _threeD[index] = style;
        return;
    }
    if (style == 0) {
        _others.erase(element);
    } else {
        _others[element] = style;
    }
}

const DisplayStyle* ElementStyles::Get(const ElementIdentifier& element) const {
    std::uint32_t style = 0;
    if (element.Source == model::elements::ElementSource::ThreeD && element.Id() >= 0) {
        const auto index = static_cast<std::size_t>(element.Id());
        style = index < _threeD.size() ? _threeD[index] : 0;
    } else if (const auto it = _others.find(element); it != _others.end()) {
        style = it->second;
    }
    return style == 0 ? nullptr : &_styles[style];
}

AbstractColorController::AbstractColorController(AttributeSource source,
                                                 std::shared_ptr<CustomAttributeStore> store)
    : _source(source), _store(std::move(store)) {
    _definitionSubscription = _store->DefinitionChanged.Subscribe([this] { BuildOptions(); });
}

// Only the initial mapping routine has a handle to stop; routines started by value changes find
// the flag false when they resume. Both subscriptions capture this and so have to end here.
AbstractColorController::~AbstractColorController() {
    *_alive = false;
    core::ExecutionController::StopRoutine(_initColorMapping);
    Unsubscribe();
    _store->DefinitionChanged.Unsubscribe(_definitionSubscription);
}

// Needs _currentAttribute to be still the one subscribed to, so callers run it before they switch
// attributes. An id of 0 stands for no subscription.
void AbstractColorController::Unsubscribe() {
    if (_currentAttribute && _valueSubscription != 0) {
        _currentAttribute->OnCustomValueChanged.Unsubscribe(_valueSubscription);
    }
    _valueSubscription = 0;
}

bool AbstractColorController::HasColorDefinition(const ICustomAttribute* attribute) {
    if (attribute == nullptr || !attribute->Definition().CodeList) {
        return false;
    }
    const auto& entries = attribute->Definition().CodeList->Entries;
    return std::any_of(entries.begin(), entries.end(),
                       [](const auto& entry) { return entry->Color.has_value(); });
}

void AbstractColorController::SetCurrentAttribute(std::shared_ptr<ChangeableCustomAttribute> attribute) {
    if (attribute == _currentAttribute) {
        return;
    }
    _currentAttribute = std::move(attribute);
    // Index 0 is the None option and stays selected when no option carries the attribute's key.
    _selectedColorIndex = 0;
    if (_currentAttribute) {
        for (std::size_t i = 0; i < _colorOptions.size(); ++i) {
            if (_colorOptions[i].Text == _currentAttribute->Key()) {
                _selectedColorIndex = static_cast<int>(i);
                break;
            }
        }
    }
    SelectedCustomAttributeChanged();
}

// Colouring is switched off first, since the current attribute may no longer be among the new
// options. Each option's closure holds a shared pointer to its attribute, which therefore lives at
// least until the options are replaced.
void AbstractColorController::BuildOptions() {
    Reset();
    _selectedColorIndex = 0;
    std::vector<ColorOption> options;
    options.push_back({"None", [this] { Reset(); }});
    for (const auto& attribute : _store->GetCustomAttributes()) {
        auto changeable = std::dynamic_pointer_cast<ChangeableCustomAttribute>(attribute);
        if (changeable && HasColorDefinition(changeable.get())) {
            options.push_back({changeable->Key(), [this, changeable] { ColorBy(changeable); }});
        }
    }
    _colorOptions = std::move(options);
    ColorOptionsChanged();
}

void AbstractColorController::ColorBy(const std::shared_ptr<ChangeableCustomAttribute>& attribute) {
    // Choosing the attribute already in use turns the colouring off.
    if (!HasColorDefinition(attribute.get()) || attribute == _currentAttribute) {
        Reset();
        return;
    }
    core::Logger().Log("Coloring by CustomAttribute: " + attribute->Key());
    Unsubscribe();
    _valueSubscription = attribute->OnCustomValueChanged.Subscribe(
        [this](ChangeableCustomAttribute&, const void*, const std::optional<std::string>& sourceValue,
               const std::optional<std::string>& customValue) {
            if (!IsEnabled()) {
                return;
            }
            // A notification with neither value stands for many changes, so the whole table is
            // rebuilt.
            if (sourceValue || customValue) {
                core::ExecutionController::StartRoutine(UpdateMapping(customValue));
            } else {
                core::ExecutionController::StartRoutine(InitColorMapping(false));
            }
        });
    core::ExecutionController::StopRoutine(_initColorMapping);
    _elementColors.reset();
    // _valueSubscription already belongs to the new attribute, so that one must become current
    // before Unsubscribe runs again.
    SetCurrentAttribute(attribute);
    _initColorMapping = core::ExecutionController::StartRoutine(InitColorMapping(true));
}

void AbstractColorController::Reset() {
    core::Logger().Log("Reset CustomAttribute color to default");
    core::ExecutionController::StopRoutine(_initColorMapping);
    Unsubscribe();
    _elementColors.reset();
    SetCurrentAttribute(nullptr);
    UpdateColors(true);
}

void AbstractColorController::ApplyAttributeSet(const IAttributeSet& set) {
    auto colors = std::make_shared<ElementStyles>();
    std::unordered_map<std::string, std::uint32_t> styles;
    if (_currentAttribute && _currentAttribute->Definition().CodeList) {
        for (const auto& entry : _currentAttribute->Definition().CodeList->Entries) {
            // The first coloured entry for a value wins. With A red, B uncoloured and A blue,
            // elements of A turn red and those of B get no style.
            if (entry->Color && !styles.contains(entry->Value)) {
                styles.emplace(entry->Value,
                               colors->AddStyle(DisplayStyle{entry->Color, entry->LineWidthFactor}));
            }
        }
    }
    const auto colour = [&](const std::string& value, ElementListView elements) {
        const auto style = styles.find(value);
        if (style == styles.end()) {
            return;
        }
        for (const auto& element : elements) {
            colors->Set(element, style->second);
        }
    };
    // A custom attribute's values come from one pass over its source sets, not a lookup of each of
    // their values.
    if (const auto* custom = dynamic_cast<const CustomAttributeSet*>(&set)) {
        custom->CustomValues().ForEachInOnePass(colour);
    } else {
        set.AttributeValueIds().ForEach([&](const AttributeValue& value, ElementListView elements) {
            if (value) {
                colour(*value, elements);
            }
        });
    }
    // Put in place only when complete, so readers get either the previous state or the full new
    // table.
    _elementColors = std::move(colors);
}

// The flag kept tells whether this run's handle is in _initColorMapping. Only such a run clears it
// at the end; a rebuild after bulk changes would otherwise drop the handle of an initial run still
// loading, and Reset could no longer stop it.
core::Routine AbstractColorController::InitColorMapping(bool kept) {
    const auto alive = _alive;
    co_yield nullptr;
    // The flag is tested first, through the local copy, because members can't be read once the
    // controller is destroyed.
    if (!*alive || !_currentAttribute) {
        co_return;
    }
    auto set = std::make_shared<std::shared_ptr<IAttributeSet>>();
    co_yield LoadSet(_currentAttribute->Key(), _source, set);
    if (!*alive || !_currentAttribute || !*set) {
        co_return;
    }
    ApplyAttributeSet(**set);
    UpdateColors(false);
    if (kept) {
        _initColorMapping = {};
    }
}

core::Routine AbstractColorController::UpdateMapping(std::optional<std::string> customValue) {
    const auto alive = _alive;
    if (!_currentAttribute) {
        co_return;
    }
    auto set = std::make_shared<std::shared_ptr<IAttributeSet>>();
    co_yield LoadSet(_currentAttribute->Key(), _source, set);
    if (!*alive || !_currentAttribute || !*set || !_elementColors || !customValue) {
        co_return;
    }
    const auto& list = _currentAttribute->Definition().CodeList;
    const CodeListEntry* entry = list ? list->Find(*customValue) : nullptr;
    if (entry == nullptr) {
        co_return;
    }
    // An entry without a colour gives 0, which takes the style off its elements.
    const std::uint32_t style =
        entry->Color ? _elementColors->AddStyle(DisplayStyle{entry->Color, entry->LineWidthFactor}) : 0;
    ElementList elements;
    (*set)->AttributeValueIds().TryGetValue(*customValue, elements);
    for (const auto& element : elements) {
        _elementColors->Set(element, style);
    }
    UpdateColors(false);
}

std::optional<math::types::Color> AbstractColorController::GetColor(const ElementIdentifier& element) const {
    if (!_elementColors) {
        return std::nullopt;
    }
    const DisplayStyle* style = _elementColors->Get(element);
    return style == nullptr ? std::nullopt : style->Color;
}

std::optional<DisplayStyle> AbstractColorController::GetStyle(const ElementIdentifier& element) const {
    if (!_elementColors) {
        return std::nullopt;
    }
    const DisplayStyle* style = _elementColors->Get(element);
    return style == nullptr ? std::nullopt : std::optional<DisplayStyle>(*style);
}

DefaultColorController::DefaultColorController(std::shared_ptr<CustomAttributeStore> store,
                                               std::function<model::render::MeshController*()> meshes)
    : AbstractColorController(AttributeSource::Default, std::move(store)), _meshes(std::move(meshes)) {
    // Runs here and not in the base constructor, as it reaches UpdateColors through Reset, and a
    // virtual call made while the base is being built doesn't get to this class.
    BuildOptions();
}

void DefaultColorController::UpdateColors(bool) {
    // The mesh controller is asked for anew on each update and may be absent; ColorsUpdated is
    // called either way.
    if (auto* meshes = _meshes ? _meshes() : nullptr) {
        meshes->UpdateColors();
    }
    if (ColorsUpdated) {
        ColorsUpdated();
    }
}

}  // namespace qzr::attributes
