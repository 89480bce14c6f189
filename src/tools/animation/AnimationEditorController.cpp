#include "tools/animation/AnimationEditorController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "attributes/changeable/ElementAttributeStore.h"
#include "base/Ascii.h"
#include "core/logging/IDebugLogger.h"
#include "core/time/TimeExtensions.h"
#include "math/algebra/Helper.h"
#include "math/text/NumberText.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "tools/animation/ParametricSymbolAnimation.h"

namespace qzr::tools::animation {

namespace {

std::vector<std::string> Split(std::string_view text, char separator = ';') {
    std::vector<std::string> parts;
    for (const auto part : SplitList(text, separator)) {
        parts.emplace_back(part);
    }
    return parts;
}

std::string Join(const std::vector<std::string>& parts, const char* separator = ";") {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += (i > 0 ? separator : "") + parts[i];
    }
    return text;
}

std::string FloatText(float value) {
    return math::ToInvariantString(value);
}

std::string FirstWord(const std::string& text) {
    const auto blank = text.find(' ');
    return blank == std::string::npos ? text : text.substr(0, blank);
}

std::string RawValue(const attributes::IAttributeValueProvider& provider) {
    return provider.Value().value_or(std::string());
}

// A whole value of eight upper-case hexadecimal digits with at least one letter (a colour, not a number).
bool LooksLikeColor(const std::string& value) {
    if (value.size() != 8) {
        return false;
    }
    bool letter = false;
    for (const char c : value) {
        const bool digit = c >= '0' && c <= '9';
        const bool hex = c >= 'A' && c <= 'F';
        if (!digit && !hex) {
            return false;
        }
        letter = letter || hex;
    }
    return letter;
}

bool Times(const ITimedAnimation& element, core::TimeSpan& begin, core::TimeSpan& duration) {
    const bool hasBegin = element.TryGetAnimationBeginValue(begin);
    const bool hasDuration = element.TryGetAnimationDurationValue(duration);
    return hasBegin && hasDuration;
}

}  // namespace

AnimationEditorController::AnimationEditorController(AnimationPersistenceManager& manager,
                                                     IAnimationScene& scene)
    : _manager(manager),
      _scene(scene),
      _configuration(std::make_shared<AnimationConfiguration>()),
      _timeline(*this) {
    _reportToken = _manager.ReportCallback.Subscribe([this](core::TimeSpan t) { PlayProgress(t); });
    _endToken = _manager.AnimationsEnded.Subscribe([this] { AnimationsEnded(); });
    _timeToken = _timeline.OnSetTime.Subscribe([this](float position) { SetTime(position, true); });
}

AnimationEditorController::~AnimationEditorController() {
    *_alive = false;
    _manager.ReportCallback.Unsubscribe(_reportToken);
    _manager.AnimationsEnded.Unsubscribe(_endToken);
    for (auto& parameter : _parameters) {
        if (parameter->AttributeProvider && parameter->ProviderToken != 0) {
            parameter->AttributeProvider->UpdateInputfieldValue().Unsubscribe(parameter->ProviderToken);
        }
    }
}

void AnimationEditorController::Start() {
    auto configuration = _manager.CurrentConfiguration();
    if (!configuration) {
        configuration = _manager.CreateNew();
        _manager.Load(configuration);
    }
    Configure(std::move(configuration));
}

void AnimationEditorController::Configure(std::shared_ptr<AnimationConfiguration> configuration) {
    _configuration = std::move(configuration);
    _undo.clear();
    _redo.clear();
    _scene.RestoreItems(*_configuration);
    auto& animations = _configuration->ResolvedAnimations.Animations;
    std::vector<std::string> names;
    for (const auto& [name, list] : animations) {
        names.push_back(name);
    }
    for (const std::string& name : names) {
        IAnimatableItem* item = nullptr;
        const SketchDependency* dependency = nullptr;
        for (const auto& sketch : _configuration->Sketches) {
            for (const auto& [uid, value] : sketch.Configuration) {
                if (value == name) {
                    item = _scene.FindItem(uid);
                    dependency = &sketch;
                    break;
                }
            }
            if (item != nullptr) {
                break;
            }
        }
        if (item == nullptr) {
            core::Logger().LogWarning("Can't find sketch item for animation:" + name +
                                      ", skipping animation.");
            continue;
        }
        const std::string sketchName =
            dependency != nullptr ? dependency->SketchName() : _scene.SketchDisplayName();
        if (CleanSketchName(item->Name()) == AnimatedCameraSketchName) {
            _cameraItem = item;
        }
        const std::string label = item->Label();
        std::vector<std::string> groups;
        for (const auto& element : animations.find(name)->second.Elements()) {
            if (std::find(groups.begin(), groups.end(), element->AttributeName) == groups.end()) {
                groups.push_back(element->AttributeName);
            }
        }
        for (const std::string& attribute : groups) {
            const auto& providers = item->Attributes().Attributes();
            const auto found = providers.find(attribute);
            if (found == providers.end()) {
                continue;
            }
            const auto provider = found->second;
            const std::string value = RawValue(*provider);
            const bool isBoolean =
                base::Ascii::EqualsIgnoreCase(value, "True") || base::Ascii::EqualsIgnoreCase(value, "False");
            const bool isColor = provider->Definition().Mode == attributes::CustomAttributeDataType::Color;
            auto parameter = std::make_unique<AnimationParameter>();
            parameter->SketchName = sketchName;
            parameter->ElementName = item->Name();
            parameter->ElementUid = item->Uid().ToString();
            parameter->AttributeProvider = provider;
            parameter->Configuration = _configuration.get();
            const std::string parameterName = provider->DisplayName().value_or(provider->AttributeKey());
            AnimationParameter* made = ViewAddParameter(sketchName, *item, label, parameterName,
                                                        std::move(parameter), isBoolean, isColor);
            if (made != nullptr) {
                BindInputField(*made);
            }
        }
    }
    UpdateTree();
    UpdateSummaries();
    _timeline.Fit();
    _timeline.RepopulateTimestamps();
    _timeline.Changed = true;
    _timeline.SnapAndSetTime(0.0F);
    RowsChanged.Invoke();
    Notify();
}

std::string AnimationEditorController::CleanSketchName(const std::string& text) {
    std::string clean;
    for (const char c : text) {
        const bool forbidden = static_cast<unsigned char>(c) < 32 || c == '<' || c == '>' || c == ':' ||
                               c == '"' || c == '/' || c == '\\' || c == '|' || c == '?' || c == '*';
        if (!forbidden) {
            clean += c;
        }
    }
    return clean;
}

SketchDependency& AnimationEditorController::DependencyFor(const core::Guid& sketch,
                                                           const std::string& source) {
    for (auto& dependency : _configuration->Sketches) {
        if (dependency.SketchIdentifier == sketch) {
            return dependency;
        }
    }
    SketchDependency dependency;
    dependency.Source = source;
    dependency.SketchIdentifier = sketch;
    _configuration->Sketches.push_back(std::move(dependency));
    return _configuration->Sketches.back();
}

void AnimationEditorController::AddSketchItem(IAnimatableItem* item) {
    std::vector<IAnimatableItem*> candidates;
    if (item != nullptr) {
        candidates.push_back(item);
    } else {
        candidates = _scene.Selection();
    }
    Edit([&] {
        for (IAnimatableItem* candidate : candidates) {
            std::vector<std::shared_ptr<attributes::IAttributeValueProvider>> providers;
            for (const auto& [key, provider] : candidate->Attributes().Attributes()) {
                providers.push_back(provider);
            }
            for (const auto& provider : providers) {
                const std::string word = FirstWord(RawValue(*provider));
                const bool numeric =
                    !word.empty() && math::TryParseDouble(word, math::NumberStyles::Any).has_value();
                if (!provider->Hidden() && !provider->Definition().ReadOnly && numeric) {
                    AddParameter(*candidate, provider, true, false, false);
                } else if (provider->AttributeKey() == "Deactivated") {
                    AddParameter(*candidate, provider, false, true, false);
                } else if (provider->AttributeKey() == "Color") {
                    AddParameter(*candidate, provider, false, false, true);
                }
            }
            for (const auto& parameter : _parameters) {
                const auto& items = parameter->SketchItems;
                if (parameter->Entry == nullptr ||
                    std::find(items.begin(), items.end(), candidate) == items.end()) {
                    continue;
                }
                _timeline.ConfigureSummary(*parameter->Entry, parameter->ChildParameters);
                if (items.size() == 1 && parameter->ChildParameters.size() > 1 &&
                    parameter->TreeViewItem != nullptr && parameter->TreeViewItem->Stem != nullptr) {
                    NodeToggle(*parameter->TreeViewItem, false);
                }
            }
        }
    });
    _timeline.Changed = true;
    RowsChanged.Invoke();
    ReSetTime();
}

AnimationParameter* AnimationEditorController::AddParameter(
    IAnimatableItem& item, std::shared_ptr<attributes::IAttributeValueProvider> provider,
    bool setInitialValues, bool isBoolean, bool isColor) {
    if (!provider) {
        return nullptr;
    }
    auto parameter = std::make_unique<AnimationParameter>();
    const std::string sketchName = _scene.SketchNameOf(item);
    parameter->SketchName = sketchName;
    parameter->AttributeProvider = provider;
    parameter->ElementUid = item.Uid().ToString();
    parameter->Configuration = _configuration.get();
    isColor = isColor || provider->Definition().Mode == attributes::CustomAttributeDataType::Color ||
              LooksLikeColor(RawValue(*provider));
    SketchDependency& dependency = DependencyFor(_scene.SketchOf(item), sketchName);
    std::string elementName;
    const auto known = dependency.Configuration.find(item.Uid());
    if (known != dependency.Configuration.end()) {
        elementName = known->second;
    } else {
        const std::string clean = CleanSketchName(item.Name());
        auto taken = [&](const std::string& name) {
            for (const auto& [uid, value] : dependency.Configuration) {
                if (value == name) {
                    return true;
                }
            }
            return false;
        };
        elementName = clean;
        for (int i = 1; taken(elementName); ++i) {
            elementName = clean + "(" + std::to_string(i) + ")";
        }
        item.SetName(elementName);
        dependency.Configuration[item.Uid()] = elementName;
    }
    parameter->ElementName = elementName;
    auto& animations = _configuration->ResolvedAnimations.Animations;
    if (!animations.contains(elementName)) {
        animations[elementName] = Animates();
    }
    const std::string parameterName = provider->DisplayName().value_or(provider->AttributeKey());
    AnimationParameter* made = ViewAddParameter(sketchName, item, elementName, parameterName,
                                                std::move(parameter), isBoolean, isColor);
    if (made == nullptr) {
        return nullptr;
    }
    if (made->Input != nullptr && made->ProviderToken == 0) {
        BindInputField(*made);
    }
    if (setInitialValues && made->TargetAnimations().empty()) {
        AddAnimation(made, core::TimeSpan());
        ReSetTime();
    }
    RowsChanged.Invoke();
    return made;
}

AnimationParameter& AnimationEditorController::NewGroup(ItemTree& item) {
    auto group = std::make_unique<AnimationParameter>();
    group->TreeViewItem = &item;
    group->Configuration = _configuration.get();
    auto value = std::make_unique<ValueInput>(ValueTypes::Placeholder);
    value->Parameter = group.get();
    group->Input = value.get();
    item.Input = value.get();
    _values.push_back(std::move(value));
    group->Entry = &_timeline.AddEntry(group.get(), ValueTypes::Placeholder, 0);
    item.Entry = group->Entry;
    item.Parameter = group.get();
    _parameters.push_back(std::move(group));
    return *_parameters.back();
}

AnimationParameter* AnimationEditorController::ViewAddParameter(const std::string& sketchName,
                                                                IAnimatableItem& item,
                                                                const std::string& elementName,
                                                                const std::string& parameterName,
                                                                std::unique_ptr<AnimationParameter> parameter,
                                                                bool isBoolean, bool isColor) {
    ItemTree* top = nullptr;
    for (const auto& candidate : _root) {
        if (candidate->Name == sketchName) {
            top = candidate.get();
            break;
        }
    }
    if (top == nullptr) {
        _root.push_back(std::make_unique<ItemTree>());
        top = _root.back().get();
        top->Name = sketchName;
        NewGroup(*top);
    }
    AnimationParameter& topGroup = *top->Parameter;
    auto addItem = [&item](AnimationParameter& group) {
        if (std::find(group.SketchItems.begin(), group.SketchItems.end(), &item) == group.SketchItems.end()) {
            group.SketchItems.push_back(&item);
        }
    };
    addItem(topGroup);
    ItemTree* itemRow = nullptr;
    for (const auto& branch : top->Branches) {
        if (branch->Name == elementName) {
            itemRow = branch.get();
            break;
        }
    }
    if (itemRow == nullptr) {
        top->Branches.push_back(std::make_unique<ItemTree>());
        itemRow = top->Branches.back().get();
        itemRow->Name = elementName;
        itemRow->Stem = top;
        itemRow->SketchItem = &item;
        AnimationParameter& group = NewGroup(*itemRow);
        topGroup.ChildParameters.push_back(&group);
    }
    AnimationParameter& itemGroup = *itemRow->Parameter;
    addItem(itemGroup);
    for (const auto& branch : itemRow->Branches) {
        if (branch->Name == parameterName) {
            UpdateTree();
            return branch->Parameter;
        }
    }
    itemRow->Branches.push_back(std::make_unique<ItemTree>());
    ItemTree& row = *itemRow->Branches.back();
    row.Name = parameterName;
    row.Stem = itemRow;
    row.Parameter = parameter.get();
    parameter->TreeViewItem = &row;
    auto value = std::make_unique<ValueInput>(
        isColor ? ValueTypes::Color : (isBoolean ? ValueTypes::Boolean : ValueTypes::Numeric));
    if (IsAngleAttribute(*parameter->AttributeProvider) && value->Type == ValueTypes::Numeric) {
        value->Type = ValueTypes::Angle;
    }
    value->StoresRadians = parameter->AttributeProvider->DefaultUnit() != attributes::DefaultUnits::Deg;
    value->Parameter = parameter.get();
    parameter->Input = value.get();
    row.Input = value.get();
    _values.push_back(std::move(value));
    itemGroup.ChildParameters.push_back(parameter.get());
    AnimationParameter* made = parameter.get();
    _parameters.push_back(std::move(parameter));
    made->Entry = &_timeline.AddEntry(made, ValueTypes::Numeric, 0);
    row.Entry = made->Entry;
    UpdateTree();
    SelectParameter(made);
    return made;
}

void AnimationEditorController::UpdateTree() {
    _data.clear();
    int index = 0;
    std::function<void(const std::vector<std::unique_ptr<ItemTree>>&, int)> populate =
        [&](const std::vector<std::unique_ptr<ItemTree>>& level, int depth) {
            for (const auto& item : level) {
                item->Depth = depth;
                item->Index = index++;
                _data.push_back(item.get());
                populate(item->Branches, depth + 1);
            }
        };
    populate(_root, 0);
}

void AnimationEditorController::NodeToggle(ItemTree& item, bool expanded) {
    item.IsExpanded = expanded;
    std::function<void(ItemTree&, bool)> enable = [&](ItemTree& node, bool shown) {
        for (const auto& branch : node.Branches) {
            branch->IsVisible = shown;
            if (branch->Entry != nullptr) {
                branch->Entry->Visible = shown;
            }
            if (!shown || branch->IsExpanded) {
                enable(*branch, shown);
            }
        }
    };
    enable(item, expanded);
    Notify();
}

void AnimationEditorController::UpdateSummaries() {
    std::function<void(const std::vector<std::unique_ptr<ItemTree>>&)> visit =
        [&](const std::vector<std::unique_ptr<ItemTree>>& level) {
            for (const auto& item : level) {
                if (item->Parameter != nullptr && !item->Parameter->ChildParameters.empty() &&
                    item->Entry != nullptr) {
                    _timeline.ConfigureSummary(*item->Entry, item->Parameter->ChildParameters);
                }
                visit(item->Branches);
            }
        };
    visit(_root);
}

void AnimationEditorController::UpdateTimeline(AnimationParameter& parameter) {
    if (parameter.Entry != nullptr && parameter.AttributeProvider) {
        _timeline.ConfigureEntry(*parameter.Entry, parameter);
    } else if (parameter.Entry != nullptr) {
        _timeline.ConfigureSummary(*parameter.Entry, parameter.ChildParameters);
    }
}

void AnimationEditorController::RemoveTreeItem(ItemTree& item) {
    AnimationParameter* parameter = item.Parameter;
    if (parameter != nullptr) {
        _timeline.RemoveEntry(parameter->Entry);
        std::erase_if(_values, [parameter](const auto& value) { return value.get() == parameter->Input; });
        parameter->Entry = nullptr;
        parameter->Input = nullptr;
        parameter->TreeViewItem = nullptr;
    }
    ItemTree* stem = item.Stem;
    auto& siblings = stem != nullptr ? stem->Branches : _root;
    std::erase_if(siblings, [&item](const auto& owned) { return owned.get() == &item; });
}

void AnimationEditorController::ViewRemoveParameter(AnimationParameter& parameter) {
    ItemTree* item = parameter.TreeViewItem;
    if (item == nullptr) {
        return;
    }
    ItemTree* stem = item->Stem;
    if (stem == nullptr && (_root.empty() || _root.front().get() != item)) {
        return;  // only the first top item goes with its own row
    }
    RemoveTreeItem(*item);
    while (stem != nullptr && stem->Stem != nullptr && stem->Branches.empty()) {
        ItemTree* next = stem->Stem;
        RemoveTreeItem(*stem);
        stem = next;
    }
    UpdateTree();
}

void AnimationEditorController::RemoveParameter(AnimationParameter* parameter) {
    if (parameter == nullptr) {
        return;
    }
    ++_removeDepth;
    Edit([&] {
        const core::TimeSpan remembered = CurrentTime();
        SetCurrentTime(core::TimeSpan());
        const std::size_t children = parameter->ChildParameters.size();
        for (std::size_t i = 0; i < children && !parameter->ChildParameters.empty(); ++i) {
            RemoveParameter(parameter->ChildParameters.front());
        }
        const std::vector<IAnimatableItem*> items = parameter->SketchItems;
        for (IAnimatableItem* item : items) {
            const std::string name = CleanSketchName(item->Name());
            for (auto& dependency : _configuration->Sketches) {
                for (auto it = dependency.Configuration.begin(); it != dependency.Configuration.end(); ++it) {
                    if (it->second == name) {
                        dependency.Configuration.erase(it->first);
                        break;
                    }
                }
            }
            std::erase_if(_configuration->Sketches, [](const SketchDependency& dependency) {
                return dependency.Configuration.empty();
            });
        }
        for (IAnimatableItem* item : items) {
            for (auto& other : _parameters) {
                if (other.get() != parameter) {
                    std::erase(other->SketchItems, item);
                }
            }
        }
        // The camera's item row (a loaded row is labelled with the symbol's variant, so the item decides).
        if (!parameter->AttributeProvider && _cameraItem != nullptr &&
            std::find(items.begin(), items.end(), _cameraItem) != items.end()) {
            IAnimatableItem* camera = _cameraItem;
            _cameraItem = nullptr;
            _scene.DeleteItem(camera);
        }
        ViewRemoveParameter(*parameter);
        if (parameter->AttributeProvider) {
            auto& animations = _configuration->ResolvedAnimations.Animations;
            const auto it = animations.find(parameter->ElementName);
            if (it != animations.end()) {
                const std::string attribute = parameter->AttributeName();
                std::vector<const AnimateBase*> going;
                for (const auto& element : it->second.Elements()) {
                    if (element->AttributeName == attribute) {
                        going.push_back(element.get());
                    }
                }
                for (const AnimateBase* element : going) {
                    it->second.Remove(element);
                }
                if (!going.empty() && it->second.Count() == 0) {
                    animations.erase(parameter->ElementName);
                }
            }
        }
        DropParameter(parameter);
        if (_removeDepth > 1) {
            return;  // the outermost removal drops the rows that went with it
        }
        // Rows whose timeline row went with their item or sketch row.
        for (std::size_t i = 0; i < _parameters.size(); ++i) {
            if (_parameters[i]->Entry == nullptr || !_timeline.Contains(_parameters[i]->Entry)) {
                DropParameter(_parameters[i].get());
                --i;
            }
        }
        UpdateSummaries();
        SetCurrentTime(remembered);
    });
    --_removeDepth;
    RowsChanged.Invoke();
    Notify();
}

void AnimationEditorController::DropParameter(AnimationParameter* parameter) {
    for (auto& other : _parameters) {
        std::erase(other->ChildParameters, parameter);
    }
    if (parameter->TreeViewItem != nullptr) {
        parameter->TreeViewItem->Parameter = nullptr;
    }
    if (parameter->Entry != nullptr) {
        _timeline.RemoveEntry(parameter->Entry);
    }
    if (parameter->Input != nullptr) {
        std::erase_if(_values, [parameter](const auto& value) { return value.get() == parameter->Input; });
    }
    if (parameter->AttributeProvider && parameter->ProviderToken != 0) {
        parameter->AttributeProvider->UpdateInputfieldValue().Unsubscribe(parameter->ProviderToken);
    }
    if (_selected == parameter) {
        _selected = nullptr;
    }
    std::erase_if(_parameters, [parameter](const auto& owned) { return owned.get() == parameter; });
}

void AnimationEditorController::SelectParameter(AnimationParameter* parameter) {
    for (const auto& candidate : _parameters) {
        const bool selected = candidate.get() == parameter;
        if (candidate->Entry != nullptr) {
            candidate->Entry->Selected = selected;
        }
        if (candidate->Input != nullptr) {
            candidate->Input->Selected = selected;
        }
    }
    _selected = parameter;
    Notify();
}

void AnimationEditorController::SelectParameter(const ValueInput& field) {
    for (const auto& candidate : _parameters) {
        if (candidate->Input == &field) {
            SelectParameter(candidate.get());
            return;
        }
    }
}

void AnimationEditorController::SceneSelectionChanged(const std::vector<IAnimatableItem*>& items) {
    if (_selectionFromEditor || items.empty() || _root.empty()) {
        return;
    }
    for (const auto& row : _root.front()->Branches) {
        if (row->SketchItem == items.front() && row->Parameter != nullptr) {
            const bool wasFromScene = std::exchange(_selectionFromScene, true);
            SelectParameter(row->Parameter);
            _selectionFromScene = wasFromScene;
            return;
        }
    }
}

void AnimationEditorController::ItemSelected(AnimationParameter* parameter) {
    if (_selectionFromScene) {
        return;
    }
    const bool wasFromEditor = std::exchange(_selectionFromEditor, true);
    SelectParameter(parameter);
    if (parameter != nullptr && !parameter->SketchItems.empty()) {
        _scene.Select(parameter->SketchItems);
    }
    _selectionFromEditor = wasFromEditor;
}

core::TimeSpan AnimationEditorController::CurrentTime() const {
    return _timeline.TimeByPosition(std::max(_previousPosition, 0.0F));
}

void AnimationEditorController::SetCurrentTime(core::TimeSpan t) {
    _timeline.SnapAndSetTime(_timeline.PositionByTime(t), true, true);
}

void AnimationEditorController::SetTime(float position, bool update) {
    if (position == _previousPosition && !_timeline.Changed) {
        return;
    }
    if (_isPlaying && update) {
        PlayPause();
    }
    const core::TimeSpan t = _timeline.TimeByPosition(position);
    for (Keyframe* keyframe : _highlightedKeyframes) {
        keyframe->Selected = false;
    }
    _highlightedKeyframes.clear();
    if (update) {
        if (_manager.CurrentConfiguration() == _configuration) {
            _manager.SetAnimation(t, 1.0F, false);
        }
        ApplyAnimationState(t);
    }
    const float sensitivity = AnimationTimeline::SnapSensitivity;
    for (const auto& parameter : _parameters) {
        bool found = false;
        if (_timeline.Mode() == EditorModes::Timeline) {
            if (parameter->Entry != nullptr && !parameter->Entry->isSummary) {
                for (const auto& keyframe : parameter->Entry->Keyframes) {
                    keyframe->Selected = std::fabs(keyframe->Position - position) < sensitivity;
                    if (keyframe->Selected) {
                        _highlightedKeyframes.push_back(keyframe.get());
                        found = true;
                    }
                }
            }
        } else if (parameter.get() == _selected) {
            for (Keyframe* keyframe : _curves.Keyframes()) {
                keyframe->Selected = std::fabs(keyframe->Position - position) < sensitivity;
                if (keyframe->Selected) {
                    _highlightedKeyframes.push_back(keyframe);
                    found = true;
                }
            }
        }
        if (parameter->Input != nullptr) {
            parameter->Input->SetHighlighted(found);
        }
    }
    for (TimelineEntry* entry : _timeline.SummaryEntries()) {
        for (const auto& keyframe : entry->Keyframes) {
            keyframe->Selected = sensitivity > std::fabs(keyframe->Position - position);
            if (keyframe->Selected) {
                _highlightedKeyframes.push_back(keyframe.get());
            }
        }
    }
    _previousPosition = position;
    _timeline.Changed = false;
    Notify();
}

bool AnimationEditorController::IsKeyframeHighlighted(const Keyframe* keyframe) const {
    return std::find(_highlightedKeyframes.begin(), _highlightedKeyframes.end(), keyframe) !=
           _highlightedKeyframes.end();
}

void AnimationEditorController::RemoveKeyframes(const std::vector<Keyframe*>& keyframes) {
    std::erase_if(_highlightedKeyframes, [&keyframes](Keyframe* keyframe) {
        return std::find(keyframes.begin(), keyframes.end(), keyframe) != keyframes.end();
    });
}

void AnimationEditorController::SetMode(EditorModes mode) {
    _mode = mode;
    _timeline.SetMode(mode);
    if (mode == EditorModes::Timeline) {
        _curves.Clear();
        ReconfigureAll();
    } else {
        _curves.Configure(_selected);
    }
    _timeline.Changed = true;
    ReSetTime();
}

std::string AnimationEditorController::GetValue(const attributes::IAttributeValueProvider& provider,
                                                ValueTypes type) {
    const std::string value = RawValue(provider);
    if (type == ValueTypes::Boolean || type == ValueTypes::Color) {
        return value;
    }
    const std::string result = EvaluateExpression(value);
    return result.find("Error:") != std::string::npos ? "0" : result;
}

void AnimationEditorController::ApplyAnimationState(core::TimeSpan t) {
    _applying = true;
    // The items shown at t are animated, not edited.
    std::vector<IAnimatableItem*> items;
    for (const auto& parameter : _parameters) {
        for (IAnimatableItem* item : parameter->SketchItems) {
            if (std::find(items.begin(), items.end(), item) == items.end()) {
                items.push_back(item);
            }
        }
    }
    for (IAnimatableItem* item : items) {
        item->SetAnimating(true);
    }
    for (const auto& parameter : _parameters) {
        if (!parameter->AttributeProvider) {
            continue;
        }
        const auto elements = parameter->TargetAnimations();
        if (elements.empty()) {
            continue;
        }
        // The element running at t, else the last one begun before it (it holds its end), else the first.
        const AnimateBase* shown = nullptr;
        double latest = -1.0;
        for (const AnimateBase* element : elements) {
            core::TimeSpan begin;
            core::TimeSpan duration;
            if (!Times(*element, begin, duration)) {
                continue;
            }
            if (begin <= t && t <= begin + duration) {
                shown = element;
                break;
            }
            if (begin <= t && begin.TotalSeconds() > latest) {
                latest = begin.TotalSeconds();
                shown = element;
            }
        }
        if (shown == nullptr) {
            shown = elements.front();
        }
        core::TimeSpan begin;
        shown->TryGetAnimationBeginValue(begin);
        const auto& provider = *parameter->AttributeProvider;
        try {
            const auto value = Animates::GetValue(std::max(t, begin), *shown, IsAngleAttribute(provider),
                                                  AttributeUnits(provider));
            if (value && provider.Value() != value) {
                parameter->AttributeProvider->SetValue(value);
            }
        } catch (const std::exception& error) {
            // An element whose texts do not read shows nothing; the other rows go on.
            core::Logger().LogError(std::string("Can't show animation of ") + parameter->AttributeName() +
                                    ": " + error.what());
        }
    }
    for (IAnimatableItem* item : items) {
        item->SetAnimating(false);
    }
    _applying = false;
}

void AnimationEditorController::BindInputField(AnimationParameter& parameter) {
    ValueInput* field = parameter.Input;
    if (field == nullptr || !parameter.AttributeProvider) {
        return;
    }
    AnimationParameter* bound = &parameter;
    field->OnValueChanged.Subscribe([this, bound] { ValueListInputChanged(*bound); });
    parameter.ProviderToken = parameter.AttributeProvider->UpdateInputfieldValue().Subscribe(
        [this, bound](const std::optional<std::string>&) {
            if (_valueChangedForwards || bound->Input == nullptr) {
                return;
            }
            _valueChangedBackwards = true;
            bound->Input->SetDisplayValue(GetValue(*bound->AttributeProvider, bound->Input->Type));
            _valueChangedBackwards = false;
        });
    _valueChangedBackwards = true;
    field->SetDisplayValue(GetValue(*parameter.AttributeProvider, field->Type));
    _valueChangedBackwards = false;
}

void AnimationEditorController::ValueListInputChanged(AnimationParameter& parameter) {
    if (_valueChangedBackwards || parameter.Input == nullptr) {
        return;
    }
    _valueChangedForwards = true;
    const ValueInput& field = *parameter.Input;
    std::string text = field.AccurateValue();
    if (field.Type == ValueTypes::Angle &&
        parameter.AttributeProvider->DefaultUnit() != attributes::DefaultUnits::Deg) {
        const double degrees =
            math::RoundHalfAwayFromZero(math::Helper::ToDeg(math::Helper::DoubleParseInvariant(text)), 2);
        text = math::FormatDouble(degrees) + " deg";
    }
    parameter.AttributeProvider->SetValue(text);
    SetAnimationValue(field);
    _valueChangedForwards = false;
    Notify();
}

void AnimationEditorController::SetAnimationValue(const ValueInput& field) {
    std::vector<Keyframe*> keys;
    for (const auto& parameter : _parameters) {
        if (parameter->Input != &field) {
            continue;
        }
        for (Keyframe* keyframe : _highlightedKeyframes) {
            const bool onRow =
                parameter->Entry != nullptr &&
                std::any_of(parameter->Entry->Keyframes.begin(), parameter->Entry->Keyframes.end(),
                            [keyframe](const auto& owned) { return owned.get() == keyframe; });
            const auto curveKeys = _curves.Keyframes();
            const bool onCurve = std::find(curveKeys.begin(), curveKeys.end(), keyframe) != curveKeys.end();
            if ((onRow || onCurve) && keyframe->Animate != nullptr) {
                keys.push_back(keyframe);
            }
        }
    }
    if (keys.empty()) {
        return;
    }
    Edit([&] {
        for (Keyframe* keyframe : keys) {
            AnimateBase& element = *keyframe->Animate;
            const std::string value = field.AccurateValue();
            const auto function = keyframe->Parameter != nullptr
                                      ? keyframe->Parameter->Function.find(&element)
                                      : decltype(keyframe->Parameter->Function.end()){};
            if (element.Type == AnimationType::Animate && keyframe->Parameter != nullptr &&
                function != keyframe->Parameter->Function.end() &&
                function->second == AnimationFunctions::FromTo) {
                auto& animate = static_cast<Animate&>(element);
                if (keyframe->ValueIndex == 0) {
                    animate.From = value;
                } else if (keyframe->ValueIndex == 1) {
                    animate.To = value;
                }
                continue;
            }
            auto values = Split(element.Values);
            if (keyframe->ValueIndex >= 0 && static_cast<std::size_t>(keyframe->ValueIndex) < values.size()) {
                values[keyframe->ValueIndex] = value;
                element.Values = Join(values);
            }
        }
    });
}

void AnimationEditorController::PlayPause() {
    const bool wasPlaying = _isPlaying;
    _isPlaying = !_isPlaying;
    if (_manager.CurrentConfiguration() != _configuration) {
        _manager.Load(_configuration);
    }
    core::TimeSpan from = wasPlaying ? _playProgress : CurrentTime();
    // Play with the playhead at or past the last change starts from the beginning, as a player does
    // (from there nothing would move).
    if (!wasPlaying && from >= LastAnimationEnd()) {
        from = _timeline.StartTime();
    }
    _manager.SetAnimation(from, 1.0F, _isPlaying);
    Notify();
}

core::TimeSpan AnimationEditorController::LastAnimationEnd() const {
    core::TimeSpan last = _timeline.StartTime();
    for (const auto& parameter : _parameters) {
        for (const ITimedAnimation* element : parameter->TargetAnimations()) {
            core::TimeSpan begin;
            core::TimeSpan duration;
            if (Times(*element, begin, duration) && begin + duration > last) {
                last = begin + duration;
            }
        }
    }
    return last;
}

void AnimationEditorController::PlayProgress(core::TimeSpan t) {
    if (!_isPlaying) {
        return;
    }
    _playProgress = t;
    const float position = FindPositionByTime(t);
    ApplyAnimationState(t);
    SetTime(position, false);
    _timeline.SnapAndSetTime(position, false, false);
}

void AnimationEditorController::AnimationsEnded() {
    _isPlaying = false;
    Notify();
}

bool AnimationEditorController::IsTimestampNameFree(const std::string& name) const {
    return !name.empty() && !_configuration->Timestamps.contains(name);
}

void AnimationEditorController::CreateTimestamp(const std::string& description, float position) {
    if (!IsTimestampNameFree(description)) {
        return;
    }
    Edit([&] { _configuration->Timestamps[description] = FindTimeByPosition(position); });
    _timeline.HidePositionHighlight();
    _timeline.RepopulateTimestamps();
    Notify();
}

void AnimationEditorController::DeleteTimestamp(const std::string& description) {
    Edit([&] { _configuration->Timestamps.erase(description); });
    _timeline.HidePositionHighlight();
    _timeline.RepopulateTimestamps();
    Notify();
}

void AnimationEditorController::UpdateTimestamp(const std::string& description, float position) {
    if (!_configuration->Timestamps.contains(description)) {
        return;
    }
    Edit([&] { _configuration->Timestamps[description] = FindTimeByPosition(position); });
    _timeline.HidePositionHighlight();
    _timeline.RepopulateTimestamps();
    Notify();
}

void AnimationEditorController::AddCamera() {
    if (_cameraItem != nullptr) {
        return;
    }
    IAnimatableItem* item = _scene.CreateCameraItem();
    if (item == nullptr) {
        return;
    }
    _cameraItem = item;
    CamToHere();
    AddSketchItem(item);
    ReSetTime();
}

void AnimationEditorController::CamToHere() {
    if (_cameraItem == nullptr) {
        return;
    }
    const auto place = _scene.MainCameraPlace();
    auto& providers = _cameraItem->Attributes().Attributes();
    for (std::size_t i = 0; i < 6; ++i) {
        const auto it = providers.find(CameraAttributeKeys[i]);
        if (it != providers.end()) {
            it->second->SetValue(math::FormatDouble(place[i]));
        }
    }
    _scene.StartFlyAnimation();
    Notify();
}

AnimateBase* AnimationEditorController::AddAnimation(AnimationParameter* parameter,
                                                     std::optional<core::TimeSpan> time) {
    if (parameter == nullptr) {
        parameter = _selected;
    }
    if (parameter == nullptr || !parameter->AttributeProvider) {
        return nullptr;
    }
    const ValueTypes type = parameter->Type();
    std::unique_ptr<AnimateBase> element;
    if (type == ValueTypes::Numeric || type == ValueTypes::Angle) {
        auto animate = std::make_unique<Animate>();
        animate->CalcMode = CalcMode::Linear;
        element = std::move(animate);
    } else if (type == ValueTypes::Boolean) {
        element = std::make_unique<AnimateVisibility>();
    } else if (type == ValueTypes::Color) {
        element = std::make_unique<AnimateColor>();
    } else {
        return nullptr;
    }
    const std::string value = type == ValueTypes::Color ? RawValue(*parameter->AttributeProvider)
                                                        : GetValue(*parameter->AttributeProvider, type);
    element->Restart = Restart::Never;
    element->RepeatCount = "0";
    element->Fill = Fill::Freeze;
    element->TargetElement = parameter->ElementUid;
    element->AttributeName = parameter->AttributeName();
    element->SetBegin(time.value_or(CurrentTime()));
    element->SetDuration(core::TimeSpan());
    element->Values = value + ";" + value;
    element->KeyTimes = "0;1";
    AnimateBase* made = element.get();
    Edit([&] {
        auto& animations = _configuration->ResolvedAnimations.Animations;
        if (!animations.contains(parameter->ElementName)) {
            animations[parameter->ElementName] = Animates();
        }
        animations[parameter->ElementName].Append(std::move(element));
        parameter->Function[made] = AnimationFunctions::ValuesTimed;
    });
    _timeline.Changed = true;
    UpdateTimeline(*parameter);
    return made;
}

void AnimationEditorController::RemoveAnimation(AnimationParameter* parameter) {
    if (parameter == nullptr) {
        parameter = _selected;
    }
    if (parameter == nullptr) {
        return;
    }
    AnimateBase* element = FindCurrentAnimation(*parameter, CurrentTime());
    Animates* list = parameter->Animations();
    if (element == nullptr || list == nullptr) {
        return;
    }
    Edit([&] { list->Remove(element); });
    _timeline.Changed = true;
    UpdateTimeline(*parameter);
    ReSetTime();
}

AnimateBase* AnimationEditorController::FindCurrentAnimation(const AnimationParameter& parameter,
                                                             core::TimeSpan t) const {
    const Animates* list = parameter.Animations();
    if (list == nullptr) {
        return nullptr;
    }
    const std::string name = parameter.AttributeName();
    for (const auto& element : list->Elements()) {
        core::TimeSpan begin;
        core::TimeSpan duration;
        if (element->AttributeName == name && Times(*element, begin, duration) && begin <= t &&
            t <= begin + duration) {
            return element.get();
        }
    }
    return nullptr;
}

float AnimationEditorController::FindPositionInAnimation(core::TimeSpan t, const AnimateBase& element) {
    core::TimeSpan begin;
    core::TimeSpan duration;
    if (!Times(element, begin, duration)) {
        return 0.0F;
    }
    const float position = static_cast<float>((t - begin).TotalSeconds() / duration.TotalSeconds());
    return std::isnan(position) ? 0.0F : position;
}

void AnimationEditorController::AddKeyframe(AnimationParameter* parameter,
                                            std::optional<core::TimeSpan> time) {
    if (parameter == nullptr) {
        parameter = _selected;
    }
    if (parameter == nullptr || !parameter->AttributeProvider) {
        return;
    }
    const core::TimeSpan t = time.value_or(CurrentTime());
    AnimateBase* element = FindCurrentAnimation(*parameter, t);
    if (element == nullptr) {
        return;
    }
    const float p = FindPositionInAnimation(t, *element);
    const std::string keyTime = FloatText(p);
    auto keyTimes = Split(element->KeyTimes);
    if (element->KeyTimes.empty()) {
        keyTimes.clear();
    }
    if (std::find(keyTimes.begin(), keyTimes.end(), keyTime) != keyTimes.end()) {
        return;
    }
    Edit([&] {
        std::size_t index = 0;
        for (const auto& k : keyTimes) {
            if (p >= math::Helper::FloatParseInvariant(k)) {
                ++index;
            }
        }
        const std::string value = GetValue(*parameter->AttributeProvider, parameter->Type());
        auto values = Split(element->Values);
        keyTimes.insert(keyTimes.begin() + static_cast<std::ptrdiff_t>(std::min(index, keyTimes.size())),
                        keyTime);
        values.insert(values.begin() + static_cast<std::ptrdiff_t>(std::min(index, values.size())), value);
        element->KeyTimes = Join(keyTimes);
        element->Values = Join(values);
        // Only an element with an interpolation mode has key splines to keep in step (a motion has none).
        if (auto* interpolated = dynamic_cast<IInterpolatedAnimation*>(element);
            interpolated != nullptr && interpolated->GetCalcMode() == CalcMode::Spline) {
            auto splines = interpolated->GetKeySplines().empty() ? std::vector<std::string>{}
                                                                 : Split(interpolated->GetKeySplines());
            splines.insert(splines.begin() + static_cast<std::ptrdiff_t>(std::min(index, splines.size())),
                           DefaultKeyspline);
            interpolated->SetKeySplines(Join(splines));
        }
        if (element->Type == AnimationType::Animate) {
            auto& interpolated = static_cast<Animate&>(*element);
            const auto function = parameter->Function.find(element);
            if (function != parameter->Function.end() && function->second == AnimationFunctions::FromTo) {
                element->Values =
                    interpolated.From + ";" + RawValue(*parameter->AttributeProvider) + ";" + interpolated.To;
                element->KeyTimes = "0;" + keyTime + ";1";
                interpolated.From.clear();
                interpolated.To.clear();
                parameter->Function[element] = AnimationFunctions::ValuesTimed;
            }
        }
    });
    _timeline.Changed = true;
    UpdateTimeline(*parameter);
}

void AnimationEditorController::RemoveKeyframe(AnimationParameter* parameter, const Keyframe* target) {
    if (parameter == nullptr) {
        parameter = _selected;
    }
    if (parameter == nullptr) {
        return;
    }
    Edit([&] {
        const std::vector<AnimationParameter*> children = parameter->ChildParameters;
        for (AnimationParameter* child : children) {
            RemoveKeyframe(child, nullptr);
        }
        if (parameter->Entry == nullptr) {
            return;
        }
        const Keyframe* marker = nullptr;
        for (const auto& keyframe : parameter->Entry->Keyframes) {
            if (IsKeyframeHighlighted(keyframe.get()) || keyframe.get() == target) {
                marker = keyframe.get();
                break;
            }
        }
        if (marker == nullptr || marker->Animate == nullptr) {
            return;
        }
        AnimateBase& element = *marker->Animate;
        auto values = Split(element.Values);
        if (values.size() <= 2) {
            // The marker's own element goes (not whichever spans the current time).
            if (Animates* list = parameter->Animations()) {
                list->Remove(&element);
            }
            _timeline.Changed = true;
            UpdateTimeline(*parameter);
            return;
        }
        auto keyTimes = element.KeyTimes.empty() ? std::vector<std::string>{} : Split(element.KeyTimes);
        const auto index = static_cast<std::size_t>(marker->ValueIndex);
        const KeyframePlacements placement = marker->Placement;
        if (index >= values.size()) {
            return;
        }
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(index));
        const bool timed = keyTimes.size() == values.size() + 1;
        if (timed) {
            keyTimes.erase(keyTimes.begin() + static_cast<std::ptrdiff_t>(index));
        }
        // The spline of the segment that went.
        if (auto* interpolated = dynamic_cast<IInterpolatedAnimation*>(&element);
            interpolated != nullptr && !interpolated->GetKeySplines().empty()) {
            auto splines = Split(interpolated->GetKeySplines());
            if (!splines.empty()) {
                const std::size_t segment = placement == KeyframePlacements::End
                                                ? splines.size() - 1
                                                : std::min(index, splines.size() - 1);
                splines.erase(splines.begin() + static_cast<std::ptrdiff_t>(segment));
                interpolated->SetKeySplines(Join(splines));
            }
        }
        const std::size_t n = keyTimes.size();
        if (timed && n >= 2 && placement == KeyframePlacements::Start) {
            const double s = math::Helper::DoubleParseInvariant(keyTimes[0]);
            keyTimes[0] = "0";
            for (std::size_t j = 1; j + 1 < n; ++j) {
                keyTimes[j] = FloatText(
                    static_cast<float>((math::Helper::DoubleParseInvariant(keyTimes[j]) - s) / (1 - s)));
            }
            core::TimeSpan begin;
            core::TimeSpan duration;
            if (Times(element, begin, duration)) {
                const auto d = core::Extensions::ToTimeSpan(duration.TotalSeconds() * s);
                element.SetBegin(begin + d);
                element.SetDuration(duration - d);
            } else {
                core::Logger().LogError("Can't move keyframe.");
            }
        } else if (timed && n >= 2 && placement == KeyframePlacements::End) {
            const double e = math::Helper::DoubleParseInvariant(keyTimes[n - 1]);
            keyTimes[n - 1] = "1";
            for (std::size_t j = 1; j + 1 < n; ++j) {
                keyTimes[j] =
                    FloatText(static_cast<float>(math::Helper::DoubleParseInvariant(keyTimes[j]) / e));
            }
            core::TimeSpan duration;
            if (element.TryGetAnimationDurationValue(duration)) {
                element.SetDuration(core::Extensions::ToTimeSpan(duration.TotalSeconds() * e));
            } else {
                core::Logger().LogError("Can't move keyframe.");
            }
        }
        element.Values = Join(values);
        if (timed) {
            element.KeyTimes = Join(keyTimes);
        }
        _timeline.Changed = true;
        UpdateTimeline(*parameter);
    });
}

void AnimationEditorController::AddKeyframeOrAnimation(AnimationParameter* parameter) {
    if (parameter == nullptr) {
        parameter = _selected;
    }
    if (parameter == nullptr) {
        return;
    }
    Edit([&] {
        if (!parameter->ChildParameters.empty()) {
            const std::vector<AnimationParameter*> children = parameter->ChildParameters;
            for (AnimationParameter* child : children) {
                AddKeyframeOrAnimation(child);
            }
            return;
        }
        const core::TimeSpan now = CurrentTime();
        bool inside = false;
        if (const Animates* list = parameter->Animations()) {
            for (const auto& element : list->Elements()) {
                core::TimeSpan begin;
                core::TimeSpan duration;
                if (element->AttributeName == parameter->AttributeName() &&
                    Times(*element, begin, duration) && begin <= now && now <= begin + duration) {
                    inside = true;
                    break;
                }
            }
        }
        if (inside) {
            AddKeyframe(parameter, now);
        } else {
            AddAnimation(parameter, now);
        }
    });
    ReSetTime();
}

void AnimationEditorController::RemoveKeyframeOrAnimation() {
    if (_selected == nullptr || _selected->Entry == nullptr) {
        return;
    }
    const bool any =
        std::any_of(_selected->Entry->Keyframes.begin(), _selected->Entry->Keyframes.end(),
                    [this](const auto& keyframe) { return IsKeyframeHighlighted(keyframe.get()); });
    if (any) {
        RemoveKeyframe();
    }
}

void AnimationEditorController::AddInitialKeyframes(IAnimatableItem& item) {
    const std::string name = CleanSketchName(item.Name());
    std::vector<AnimationParameter*> rows;
    for (const auto& parameter : _parameters) {
        if (parameter->ElementName == name && parameter->AttributeProvider) {
            rows.push_back(parameter.get());
        }
    }
    for (AnimationParameter* row : rows) {
        AddAnimation(row, core::TimeSpan());
    }
}

void AnimationEditorController::ConvertToValues(InterpolatedAnimate& element, AnimationParameter& parameter) {
    element.Values = element.From + ";" + element.To;
    element.From.clear();
    element.To.clear();
    parameter.Function[&element] = AnimationFunctions::Values;
}

void AnimationEditorController::ConvertToValuesTimed(AnimateBase& element, AnimationParameter& parameter) {
    Edit([&] {
        const std::size_t n = Split(element.Values).size();
        std::vector<std::string> keyTimes;
        for (std::size_t i = 0; i < n; ++i) {
            // A single value has its one key at the begin.
            keyTimes.push_back(n > 1 ? FloatText(static_cast<float>(i) * (1.0F / static_cast<float>(n - 1)))
                                     : "0");
        }
        element.KeyTimes = Join(keyTimes);
        parameter.Function[&element] = AnimationFunctions::ValuesTimed;
    });
    UpdateTimeline(parameter);
}

void AnimationEditorController::ConvertToSpline(InterpolatedAnimate& element,
                                                AnimationParameter& /*parameter*/) {
    const std::size_t n = Split(element.Values).size();
    std::vector<std::string> splines(n > 0 ? n - 1 : 0, DefaultKeyspline);
    element.KeySplines = Join(splines);
}

void AnimationEditorController::CalcModeChanged(int index) {
    if (_selected == nullptr) {
        return;
    }
    AnimateBase* element = FindCurrentAnimation(*_selected, CurrentTime());
    if (element == nullptr || element->Type != AnimationType::Animate) {
        return;
    }
    auto& animate = static_cast<Animate&>(*element);
    Edit([&] {
        const auto function = _selected->Function.find(element);
        if (function != _selected->Function.end() && function->second == AnimationFunctions::FromTo) {
            ConvertToValues(animate, *_selected);
            ConvertToValuesTimed(animate, *_selected);
        }
        if (index == 0) {
            animate.CalcMode = CalcMode::Linear;
        } else {
            animate.CalcMode = CalcMode::Spline;
            ConvertToSpline(animate, *_selected);
        }
    });
    _timeline.Changed = true;
    UpdateTimeline(*_selected);
    Notify();
}

bool AnimationEditorController::CalcModeAvailable() const {
    if (_selected == nullptr) {
        return false;
    }
    const core::TimeSpan now = CurrentTime();
    for (const AnimateBase* element : _selected->TargetAnimations()) {
        core::TimeSpan begin;
        core::TimeSpan duration;
        if (Times(*element, begin, duration) && begin <= now && now <= begin + duration) {
            return true;
        }
    }
    return false;
}

std::optional<int> AnimationEditorController::CalcModeShown() const {
    if (_selected == nullptr) {
        return std::nullopt;
    }
    const core::TimeSpan now = CurrentTime();
    for (const AnimateBase* element : _selected->TargetAnimations()) {
        core::TimeSpan begin;
        core::TimeSpan duration;
        if (Times(*element, begin, duration) && begin <= now && now <= begin + duration) {
            if (element->Type != AnimationType::Animate) {
                return std::nullopt;
            }
            const auto mode = static_cast<const Animate*>(element)->CalcMode;
            if (mode == CalcMode::Spline) {
                return 1;
            }
            return mode == CalcMode::Linear ? std::optional<int>(0) : std::nullopt;
        }
    }
    return std::nullopt;
}

void AnimationEditorController::AddMagic() {
    const auto selection = _scene.Selection();
    bool recorded = false;
    for (IAnimatableItem* item : selection) {
        const bool known = std::any_of(_parameters.begin(), _parameters.end(), [item](const auto& parameter) {
            return std::find(parameter->SketchItems.begin(), parameter->SketchItems.end(), item) !=
                   parameter->SketchItems.end();
        });
        if (known) {
            if (!recorded) {
                recorded = true;
                AddMagicKeyframe();
            }
        } else {
            AddSketchItem(item);
        }
    }
}

void AnimationEditorController::AddMagicKeyframe() {
    const core::TimeSpan t = CurrentTime();
    const core::TimeSpan delay = core::Extensions::ToTimeSpan(MagicKeyframeDelay.Seconds());
    const core::TimeSpan end = t + delay;
    Edit([&] {
        for (IAnimatableItem* item : _scene.Selection()) {
            const std::string name = CleanSketchName(item->Name());
            std::vector<AnimationParameter*> rows;
            for (const auto& parameter : _parameters) {
                if (parameter->AttributeProvider && !parameter->TargetAnimations().empty()) {
                    rows.push_back(parameter.get());
                }
            }
            for (AnimationParameter* parameter : rows) {
                const auto targets = parameter->TargetAnimations();
                AnimateBase* reference = nullptr;
                for (AnimateBase* element : targets) {
                    core::TimeSpan begin;
                    core::TimeSpan duration;
                    if (Times(*element, begin, duration) && begin <= t && t <= begin + duration) {
                        reference = element;
                        break;
                    }
                }
                if (reference == nullptr) {
                    double latest = 0.0;
                    for (AnimateBase* element : targets) {
                        double begin = 0.0;
                        if (element->TryGetAnimationBeginInSeconds(begin) && begin <= t.TotalSeconds() &&
                            (reference == nullptr || begin > latest)) {
                            reference = element;
                            latest = begin;
                        }
                    }
                }
                if (reference == nullptr) {
                    continue;
                }
                auto rebuild = [&] { UpdateTimeline(*parameter); };
                if (parameter->ElementName != name) {
                    rebuild();
                    continue;
                }
                const auto& provider = *parameter->AttributeProvider;
                const ValueTypes type = parameter->Type();
                std::optional<std::string> animated;
                bool equal = false;
                if (type == ValueTypes::Color) {
                    animated = Animates::GetValue(t, *reference, false, DefaultUnits::SI);
                    if (!animated || animated->empty()) {
                        rebuild();
                        continue;
                    }
                    equal = *animated == RawValue(provider);
                } else {
                    animated = Animates::GetValue(t, *reference, IsAngleAttribute(provider),
                                                  AttributeUnits(provider));
                    const std::string a = FirstWord(animated.value_or(std::string()));
                    const std::string b = FirstWord(GetValue(provider, type));
                    equal = math::Helper::DoubleParseInvariant(a) == math::Helper::DoubleParseInvariant(b);
                }
                if (equal) {
                    rebuild();
                    continue;
                }
                AnimateBase* changed = targets.front();
                bool readable = true;
                for (std::size_t i = 1; i < targets.size(); ++i) {
                    core::TimeSpan begin;
                    core::TimeSpan duration;
                    core::TimeSpan currentBegin;
                    if (!Times(*targets[i], begin, duration) ||
                        !changed->TryGetAnimationBeginValue(currentBegin)) {
                        core::Logger().LogError("Can't determine timespans.");
                        continue;
                    }
                    if (begin > currentBegin && begin + duration <= t) {
                        changed = targets[i];
                    }
                }
                core::TimeSpan begin;
                core::TimeSpan duration;
                readable = Times(*changed, begin, duration);
                if (!readable) {
                    rebuild();
                    continue;
                }
                const bool inside = begin < end && end < begin + duration;
                const bool endsNow = begin + duration == t;
                if (inside) {
                    AddKeyframe(parameter, end);
                } else if (endsNow) {
                    const auto function = parameter->Function.find(changed);
                    const bool timedValues =
                        (changed->Type == AnimationType::Animate && function != parameter->Function.end() &&
                         function->second == AnimationFunctions::ValuesTimed) ||
                        changed->Type == AnimationType::AnimateColor;
                    if (timedValues && !changed->KeyTimes.empty()) {
                        auto keyTimes = Split(changed->KeyTimes);
                        for (std::size_t i = 0; i + 1 < keyTimes.size(); ++i) {
                            keyTimes[i] = math::FormatDouble(
                                math::Helper::DoubleParseInvariant(keyTimes[i]) * duration.TotalSeconds() /
                                (duration.TotalSeconds() + delay.TotalSeconds()));
                        }
                        changed->KeyTimes = Join(keyTimes);
                    }
                    changed->SetDuration(duration + delay);
                    UpdateTimeline(*parameter);
                    AddKeyframe(parameter, t);
                } else {
                    if (type != ValueTypes::Boolean) {
                        AnimateBase* made = AddAnimation(parameter, t);
                        if (made != nullptr) {
                            made->Values = animated.value_or(std::string()) + ";" + GetValue(provider, type);
                            made->SetDuration(delay);
                        }
                    }
                    rebuild();
                    continue;
                }
                auto values = Split(changed->Values);
                if (values.size() < 3) {
                    values.back() = GetValue(provider, type);
                } else if (!inside) {
                    std::swap(values[values.size() - 1], values[values.size() - 2]);
                }
                changed->Values = Join(values);
                if (values.size() >= 3 && (type == ValueTypes::Numeric || type == ValueTypes::Color)) {
                    const bool same =
                        type == ValueTypes::Color
                            ? values[0] == values[1]
                            : std::fabs(math::Helper::DoubleParseInvariant(FirstWord(values[0])) -
                                        math::Helper::DoubleParseInvariant(FirstWord(values[1]))) < 0.0001;
                    if (same) {
                        UpdateTimeline(*parameter);
                        if (parameter->Entry != nullptr && !parameter->Entry->Keyframes.empty()) {
                            RemoveKeyframe(parameter, parameter->Entry->Keyframes.front().get());
                        }
                    }
                }
                rebuild();
            }
        }
    });
    _timeline.Changed = true;
    SetCurrentTime(end);
}

void AnimationEditorController::Edit(const std::function<void()>& change) {
    if (_editDepth == 0) {
        _undo.push_back(Take());
        if (_undo.size() > UndoLimit) {
            _undo.pop_front();
        }
        _redo.clear();
    }
    ++_editDepth;
    try {
        change();
    } catch (...) {
        --_editDepth;
        throw;
    }
    --_editDepth;
    if (_editDepth == 0) {
        Notify();
    }
}

AnimationEditorController::Snapshot AnimationEditorController::Take() const {
    return Snapshot{_configuration->ResolvedAnimations, _configuration->Timestamps};
}

void AnimationEditorController::Restore(const Snapshot& snapshot) {
    _configuration->ResolvedAnimations = snapshot.Definition;
    _configuration->Timestamps = snapshot.Timestamps;
    ReconfigureAll();
    _timeline.RepopulateTimestamps();
    _timeline.Changed = true;
    ReSetTime();
    Notify();
}

void AnimationEditorController::Undo() {
    if (_undo.empty()) {
        return;
    }
    _redo.push_back(Take());
    const Snapshot snapshot = std::move(_undo.back());
    _undo.pop_back();
    Restore(snapshot);
}

void AnimationEditorController::Redo() {
    if (_redo.empty()) {
        return;
    }
    _undo.push_back(Take());
    const Snapshot snapshot = std::move(_redo.back());
    _redo.pop_back();
    Restore(snapshot);
}

void AnimationEditorController::ReconfigureAll() {
    for (Keyframe* keyframe : _highlightedKeyframes) {
        keyframe->Selected = false;
    }
    _highlightedKeyframes.clear();
    _curves.Clear();
    for (const auto& parameter : _parameters) {
        parameter->Function.clear();
    }
    _timeline.ReconfigureRows();
    UpdateCurveEditor();
}

void AnimationEditorController::UpdateCurveEditor() {
    if (_mode == EditorModes::Curves) {
        _curves.Configure(_selected);
    }
}

void AnimationEditorController::CloseAnimation() {
    if (_isPlaying) {
        PlayPause();
    }
    _manager.CloseAnimation();
}

}  // namespace qzr::tools::animation
