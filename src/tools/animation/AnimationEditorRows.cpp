// The animation editor's rows: the sketch and item rows with their attribute rows, the attributes
// offered by their values, the selection of rows and of the scene's items, and the rows' value fields.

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
#include "tools/animation/AnimationEditorSupport.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "tools/animation/ParametricSymbolAnimation.h"

namespace qzr::tools::animation {

using editing::FirstWord;
using editing::Join;
using editing::RawValue;
using editing::Split;

namespace {

// A whole value of eight upper-case hexadecimal digits with at least one letter (a colour, not a number).
bool LooksLikeColor(const std::string& value) {
    if (value.size() != 8) {
        return false;
    }
    bool letter = false;
    // Each character must be a digit or A to F, so lower-case letters fail. FF00AA00 passes;
    // 12345678 has eight valid digits but no letter and stays a number.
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

}  // namespace

// Drops characters instead of replacing them, so "a<b>:1" becomes "ab1" and two different names
// can end up equal. Text made up of forbidden characters gives an empty string.
std::string AnimationEditorController::CleanSketchName(const std::string& text) {
    std::string clean;
    for (const char c : text) {
        // The cast matters where char is signed: bytes above 127, as in UTF-8 letters, would
        // otherwise compare as negative, count as control characters and be lost.
        const bool forbidden = static_cast<unsigned char>(c) < 32 || c == '<' || c == '>' || c == ':' ||
                               c == '"' || c == '/' || c == '\\' || c == '|' || c == '?' || c == '*';
        if (!forbidden) {
            clean += c;
        }
    }
    return clean;
}

// Finds the sketch's entry by its identifier, or appends one. A found entry keeps its stored
// source, whatever is passed in. The reference points into the Sketches vector, so it must not be
// used after another entry is added or removed.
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

// Offers the given item, or with null each item of the scene's selection. Attributes are sorted by
// their present value into numeric, boolean and colour rows through AddParameter; then the group
// rows that hold the item get their summaries rebuilt.
void AnimationEditorController::AddSketchItem(IAnimatableItem* item) {
    std::vector<IAnimatableItem*> candidates;
    if (item != nullptr) {
        candidates.push_back(item);
    } else {
        candidates = _scene.Selection();
    }
    Edit([&] {
        for (IAnimatableItem* candidate : candidates) {
            // The providers are collected first because AddParameter can rename the item and start
            // an animation; the loop over the rows then does not depend on the attribute container
            // staying unchanged.
            std::vector<std::shared_ptr<attributes::IAttributeValueProvider>> providers;
            for (const auto& [key, provider] : candidate->Attributes().Attributes()) {
                providers.push_back(provider);
            }
            for (const auto& provider : providers) {
                // Only the first word has to parse, so a number followed by a unit still counts as
                // numeric. The two key checks below are reached when the attribute is hidden,
                // read-only or not a number.
                const std::string word = FirstWord(RawValue(*provider));
                const bool numeric =
                    !word.empty() && math::TryParseDouble(word, math::NumberStyles::Any).has_value();
                if (!provider->Hidden() && !provider->Definition().ReadOnly && numeric) {
                    // Numeric attributes alone ask for initial values, so they get a first
                    // animation at time zero. The boolean and colour rows start without one.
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
                // Folds an item row that has at least two attribute rows. A sketch row has no stem
                // and so stays open, even when it holds a single item.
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

// Prepares the parameter and the item's name in the configuration, then lets ViewAddParameter
// build the rows or find the existing one. The result is the parameter actually on the row, which
// for an attribute already offered is the older one. It is null without a provider.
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
    // The caller's flag, the attribute's declared type or the look of its value is each enough for
    // a colour row. An attribute with another key and the value FF00AA00 therefore still gets a
    // colour field.
    isColor = isColor || provider->Definition().Mode == attributes::CustomAttributeDataType::Color ||
              LooksLikeColor(RawValue(*provider));
    SketchDependency& dependency = DependencyFor(_scene.SketchOf(item), sketchName);
    std::string elementName;
    // The item's identifier decides whether it is known, so an item keeps the name stored for it
    // on first use, and its rows and animations are found again under that name.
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
        // Appends a counter until no item of this sketch has the name: with "Arrow" and "Arrow(1)"
        // taken, the next one becomes "Arrow(2)". The result is written back to the item, so that
        // the scene and the configuration agree; RemoveParameter later looks the entry up by the
        // item's name.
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
    // A zero token means the row has no subscription yet. When an attribute is added a second
    // time, the existing row comes back, and binding it again would run its handlers twice for
    // each change.
    if (made->Input != nullptr && made->ProviderToken == 0) {
        BindInputField(*made);
    }
    // A row that already has animations keeps them; the starting animation is added just to an
    // empty one.
    if (setInitialValues && made->TargetAnimations().empty()) {
        AddAnimation(made, core::TimeSpan());
        ReSetTime();
    }
    RowsChanged.Invoke();
    return made;
}

// Makes the parameter behind a sketch or item row. It has no attribute provider, which is how
// UpdateTimeline and RemoveParameter tell a group from an attribute row. Its placeholder field
// goes to _values and the group itself to _parameters; the tree row keeps plain pointers to both.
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

// Finds or creates the three levels sketch, item and attribute, each matched by name within its
// parent. The tree owns the rows, _values the fields and _parameters the parameters, and the links
// between them are plain pointers. Those stay valid when the vectors grow because each object is
// held by its own unique_ptr.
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
    // An item is listed once per group, however many of its attributes are added. These lists tell
    // which scene items a row selects and removes.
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
            // The attribute already has a row, so its parameter is returned and the newly prepared
            // one is destroyed on leaving. The caller must go on with the returned pointer.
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
    // Colour wins over boolean, and boolean over numeric. The angle type below replaces numeric
    // only, so a colour or boolean field keeps its type even on an angle attribute.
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
    // The plain pointer is taken before the move, since the unique_ptr is empty afterwards and the
    // timeline entry still has to be linked.
    AnimationParameter* made = parameter.get();
    _parameters.push_back(std::move(parameter));
    made->Entry = &_timeline.AddEntry(made, ValueTypes::Numeric, 0);
    row.Entry = made->Entry;
    UpdateTree();
    SelectParameter(made);
    return made;
}

// Flattens the tree depth first into _data, each parent before its branches. A sketch with item A
// (rows X and Y) and item B gives indices 0 to 4 for sketch, A, X, Y, B, with depths 0, 1, 2, 2,
// 1. Since _data holds plain pointers, it has to be rebuilt whenever rows are added or removed.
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

// Shows or hides the rows below the item, not the item itself, and keeps the timeline entries in
// step with the tree.
void AnimationEditorController::NodeToggle(ItemTree& item, bool expanded) {
    item.IsExpanded = expanded;
    std::function<void(ItemTree&, bool)> enable = [&](ItemTree& node, bool shown) {
        for (const auto& branch : node.Branches) {
            branch->IsVisible = shown;
            if (branch->Entry != nullptr) {
                branch->Entry->Visible = shown;
            }
            // Hiding goes down to the last level, while showing stops at a branch that is itself
            // folded. The branches' own IsExpanded is left alone, so a folded item row inside a
            // sketch is still folded when the sketch is opened again.
            if (!shown || branch->IsExpanded) {
                enable(*branch, shown);
            }
        }
    };
    enable(item, expanded);
    Notify();
}

// Walks the whole tree and rebuilds the summary of each row that has child parameters. Attribute
// rows and groups without children are passed over.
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

// Takes one row out of the timeline, the fields and the tree. The parameter stays in _parameters
// with its pointers cleared, and RemoveParameter later recognises it by the null Entry. Rows below
// are destroyed with the item, so their parameters must be dealt with first.
void AnimationEditorController::RemoveTreeItem(ItemTree& item) {
    AnimationParameter* parameter = item.Parameter;
    if (parameter != nullptr) {
        _timeline.RemoveEntry(parameter->Entry);
        std::erase_if(_values, [parameter](const auto& value) { return value.get() == parameter->Input; });
        // Cleared only now, because the calls above still need the pointers to find the entry and
        // the field.
        parameter->Entry = nullptr;
        parameter->Input = nullptr;
        parameter->TreeViewItem = nullptr;
    }
    ItemTree* stem = item.Stem;
    auto& siblings = stem != nullptr ? stem->Branches : _root;
    // This destroys the item together with its branches, so neither the reference nor a pointer to
    // it may be used afterwards. Callers read the stem beforehand.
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
    // Removes item rows left without attributes. The climb stops at the sketch row, which has no
    // stem, so an emptied sketch row remains. The next stem is read before the current one is
    // destroyed.
    while (stem != nullptr && stem->Stem != nullptr && stem->Branches.empty()) {
        ItemTree* next = stem->Stem;
        RemoveTreeItem(*stem);
        stem = next;
    }
    UpdateTree();
}

// Removes a row with its children, its names in the configuration and its animations. It calls
// itself for the children, and _removeDepth marks the outermost call, which alone sweeps up
// leftover rows, refreshes the summaries and restores the time.
void AnimationEditorController::RemoveParameter(AnimationParameter* parameter) {
    if (parameter == nullptr) {
        return;
    }
    ++_removeDepth;
    Edit([&] {
        // The removal runs at time zero. Nested calls return before the restoring step, so the
        // time stays at zero until the outermost call puts the remembered one back.
        const core::TimeSpan remembered = CurrentTime();
        SetCurrentTime(core::TimeSpan());
        const std::size_t children = parameter->ChildParameters.size();
        // Taking the front works because DropParameter removes the finished child from this list,
        // so the next child moves up. The count taken beforehand limits the number of rounds.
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
            // A sketch is dropped from the configuration once none of its items is named there.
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
            // The member is cleared before the item is deleted, so that code running during the
            // deletion does not find a pointer to an item on its way out.
            _cameraItem = nullptr;
            _scene.DeleteItem(camera);
        }
        ViewRemoveParameter(*parameter);
        if (parameter->AttributeProvider) {
            auto& animations = _configuration->ResolvedAnimations.Animations;
            const auto it = animations.find(parameter->ElementName);
            if (it != animations.end()) {
                const std::string attribute = parameter->AttributeName();
                // The matching elements are collected first, since removing them while walking
                // Elements() would change the container under the loop.
                std::vector<const AnimateBase*> going;
                for (const auto& element : it->second.Elements()) {
                    if (element->AttributeName == attribute) {
                        going.push_back(element.get());
                    }
                }
                for (const AnimateBase* element : going) {
                    it->second.Remove(element);
                }
                // The element's entry goes when this removal took its last animation. Other
                // attributes of the same item share the entry, so it must stay while any animation
                // is left.
                if (!going.empty() && it->second.Count() == 0) {
                    animations.erase(parameter->ElementName);
                }
            }
        }
        DropParameter(parameter);
        // Sweeping in a nested call could destroy a parameter an outer call still uses: removing
        // an item's last attribute also removes the item row and clears its Entry, while the call
        // for that item is still running. The return leaves just the lambda, so the depth is still
        // counted down.
        if (_removeDepth > 1) {
            return;  // the outermost removal drops the rows that went with it
        }
        // Rows whose timeline row went with their item or sketch row.
        for (std::size_t i = 0; i < _parameters.size(); ++i) {
            if (_parameters[i]->Entry == nullptr || !_timeline.Contains(_parameters[i]->Entry)) {
                DropParameter(_parameters[i].get());
                // Dropping shifts the following rows down by one, so the index is taken back to
                // look at the same place again. At 0 the unsigned index wraps round and the loop's
                // increment brings it back to 0.
                --i;
            }
        }
        // Done after the sweep, so that the summaries are built from the child rows that remain.
        UpdateSummaries();
        SetCurrentTime(remembered);
    });
    --_removeDepth;
    RowsChanged.Invoke();
    Notify();
}

// Clears the links to a parameter and then destroys it. The erase at the end frees the object, so
// the caller's pointer is dangling on return.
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
    // The provider's handler holds a plain pointer to this parameter and must be unsubscribed
    // before the parameter is destroyed, because the provider can outlive the row.
    if (parameter->AttributeProvider && parameter->ProviderToken != 0) {
        parameter->AttributeProvider->UpdateInputfieldValue().Unsubscribe(parameter->ProviderToken);
    }
    if (_selected == parameter) {
        _selected = nullptr;
    }
    std::erase_if(_parameters, [parameter](const auto& owned) { return owned.get() == parameter; });
}

// Sets the selection mark on timeline entries and value fields in one pass, so at most one row is
// marked. Null matches no row and clears the selection.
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

// Selects the row that owns the field. A field without a row leaves the selection as it was.
void AnimationEditorController::SelectParameter(const ValueInput& field) {
    for (const auto& candidate : _parameters) {
        if (candidate->Input == &field) {
            SelectParameter(candidate.get());
            return;
        }
    }
}

// Takes a selection made in the scene over to the editor, using the first selected item and the
// item rows of the first sketch row. An empty selection keeps the current row.
void AnimationEditorController::SceneSelectionChanged(const std::vector<IAnimatableItem*>& items) {
    if (_selectionFromEditor || items.empty() || _root.empty()) {
        return;
    }
    for (const auto& row : _root.front()->Branches) {
        if (row->SketchItem == items.front() && row->Parameter != nullptr) {
            // While this flag is set, ItemSelected returns at once, so the row's selection is not
            // sent back to the scene. Restoring the former value instead of false keeps the flag
            // right when calls are nested.
            const bool wasFromScene = std::exchange(_selectionFromScene, true);
            SelectParameter(row->Parameter);
            _selectionFromScene = wasFromScene;
            return;
        }
    }
}

// The opposite direction of SceneSelectionChanged: selects the row, then its items in the scene.
// The flag set here makes the scene's answer be ignored. A row without sketch items leaves the
// scene's selection alone.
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

// Connects field and attribute both ways. Edits in the field go to ValueListInputChanged, and
// updates from the provider are written to the field. Two flags stop a change from returning to
// where it came from. The handlers keep plain pointers, hence the token that DropParameter uses to
// unsubscribe.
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
    // The first fill is marked as coming from the attribute; otherwise it would count as an edit
    // and be written to the attribute and the highlighted keyframes.
    _valueChangedBackwards = true;
    field->SetDisplayValue(GetValue(*parameter.AttributeProvider, field->Type));
    _valueChangedBackwards = false;
}

// Passes an edit in the field to the attribute and then to the highlighted keyframes. Changes that
// came from the attribute itself are turned away by the first check.
void AnimationEditorController::ValueListInputChanged(AnimationParameter& parameter) {
    if (_valueChangedBackwards || parameter.Input == nullptr) {
        return;
    }
    _valueChangedForwards = true;
    const ValueInput& field = *parameter.Input;
    std::string text = field.AccurateValue();
    if (field.Type == ValueTypes::Angle &&
        parameter.AttributeProvider->DefaultUnit() != attributes::DefaultUnits::Deg) {
        // For an attribute not kept in degrees, the field's text is read as radians and handed
        // over as degrees with the unit. The text 1.5708 gives about 90.0002, which rounds to 90
        // and goes out as "90 deg". The keyframes get the field's own text, not this converted
        // one.
        const double degrees =
            math::RoundHalfAwayFromZero(math::Helper::ToDeg(math::Helper::DoubleParseInvariant(text)), 2);
        text = math::FormatDouble(degrees) + " deg";
    }
    parameter.AttributeProvider->SetValue(text);
    SetAnimationValue(field);
    _valueChangedForwards = false;
    Notify();
}

// Writes the field's value into the highlighted keyframes that belong to its row, either on the
// timeline entry or among the keys of the curve view. Keyframes without an animation are skipped.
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
    // Leaving here means that Edit is not entered when no keyframe would change.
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
            // The null check has to come before the iterator comparison, because without a
            // parameter the iterator is just a default one that belongs to no container. The type
            // check is what permits the cast to Animate below.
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
            // Other animations keep their values in one joined text. With values 0, 5, 10, index 1
            // and a new value of 7, the list is rejoined as 0, 7, 10. An index outside the list
            // changes nothing.
            auto values = Split(element.Values);
            if (keyframe->ValueIndex >= 0 && static_cast<std::size_t>(keyframe->ValueIndex) < values.size()) {
                values[keyframe->ValueIndex] = value;
                element.Values = Join(values);
            }
        }
    });
}

}  // namespace qzr::tools::animation
