/*
 * Carries colour choices from callers and the GUI state to the places that hold them: markup
 * colours go to the element registry, the highlight colour to the selection controller, and the
 * background grey with its membership test to static state of MeshController. Each component
 * connects itself in Start, and other services may appear later or be absent, so they are observed
 * or looked up when needed. Changes to the GUI state arrive as events, and some handlers write
 * defaults back to the same store, which raises further events. After changing the highlighted set
 * or the grey, the background component asks the mesh controller to recolour.
 */
#include "model/render/ColorControllers.h"

#include <algorithm>
#include <cmath>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Extensions.h"
#include "math/text/NumberText.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/ISelectionController.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"
#include "shared/collections/StringComparer.h"
#include "shared/colors/ColorHelper.h"

namespace qzr::model::render {

namespace {

// Seven entries to a row: index = row * 7 + column, and column 6 holds the strong colour, so
// "#ff0000" is at 1 * 7 + 6 = 13. The grey "#7f7f7f" stands at both 5 and 7, so a colour text does
// not identify one position. The empty trailing comments keep a formatter from joining the rows.
constexpr std::array<const char*, 70> kAvailableColors = {
    "#ffffff", "#f2f2f2", "#d8d8d8", "#bfbfbf", "#a5a5a5", "#7f7f7f", "#c00000",  //
    "#7f7f7f", "#595959", "#3f3f3f", "#262626", "#0c0c0c", "#000000", "#ff0000",  //
    "#eeece1", "#ddd9c3", "#c4bd97", "#938953", "#494429", "#1d1b10", "#ffc000",  //
    "#c6d9f0", "#8db3e2", "#548dd4", "#1f497d", "#17365d", "#0f243e", "#ffff00",  //
    "#dbe5f1", "#b8cce4", "#95b3d7", "#4f81bd", "#366092", "#244061", "#92d050",  //
    "#f2dcdb", "#e5b9b7", "#d99694", "#c0504d", "#953734", "#632423", "#00b050",  //
    "#ebf1dd", "#d7e3bc", "#c3d69b", "#9bbb59", "#76923c", "#4f6128", "#00b0f0",  //
    "#e5e0ec", "#ccc1d9", "#b2a2c7", "#8064a2", "#5f497a", "#3f3151", "#0070c0",  //
    "#dbeef3", "#b7dde8", "#92cddc", "#4bacc6", "#31859b", "#205867", "#002060",  //
    "#fdeada", "#fbd5b5", "#fac08f", "#f79646", "#e36c09", "#974806", "#7030a0",  //
};

// Looked up anew on each call because the selection controller can come and go while these
// components live; callers must expect null.
ISelectionController* Selection() {
    return core::InstanceLocator::Resolve<ISelectionController>();
}

math::types::Color WithAlpha(const math::types::Color& color, float alpha) {
    // The clamp keeps a stored percentage outside 0 to 100 from giving an invalid alpha: 150 / 100
    // = 1.5 becomes 1.
    return {color.r, color.g, color.b, std::clamp(alpha, 0.0F, 1.0F)};
}

std::optional<std::string> TextOf(const core::GuiStateChangedEventArgs& args) {
    if (const std::string* text = args.NewValue.AsString()) {
        return *text;
    }
    return std::nullopt;
}

void ForceResponsiveUpdate() {
    RenderController::ForceScreenUpdate(RenderController::UpdateType::Responsive);
}

}  // namespace

const std::array<const char*, 70>& ColorController::AvailableColors() {
    return kAvailableColors;
}

void ColorController::UpdateAllObjectsColor() {
    if (MeshController* meshes = core::InstanceLocator::Resolve<MeshController>()) {
        meshes->UpdateColors();
    }
}

MarkupColorController::~MarkupColorController() {
    core::InstanceLocator::UnregisterInstance(this);
}

void MarkupColorController::Start() {
    // The registry may not exist yet when this runs. Until the callback has set the pointer,
    // SetColorForObject throws, while SetMarkupOpacity returns without effect.
    core::InitializationObserver::Observe<elements::MasterElementStorage>(
        [this](elements::MasterElementStorage* storage) { _masterElementStorage = storage; },
        lifetimeToken());
    core::InstanceLocator::RegisterInstance<MarkupColorController>(this, true);
}

void MarkupColorController::SetMarkupColor(const std::optional<math::types::Color>& color) {
    ISelectionController* selection = Selection();
    if (selection == nullptr) {
        return;
    }
    for (const elements::ElementIdentifier& id : selection->SelectedObjectIds()) {
        SetColorForObject(id, color ? std::optional(math::types::Color32(*color)) : std::nullopt);
    }
}

void MarkupColorController::SetMarkupColor(const std::optional<std::string>& text) {
    if (!text) {
        // The type is spelled out because a bare std::nullopt would fit both overloads and not
        // compile.
        SetMarkupColor(std::optional<math::types::Color>());
        return;
    }
    SetMarkupColor(std::optional(shared::ColorHelper::GetColorFromHex(*text)));
}

std::optional<math::types::Color> MarkupColorController::SetColorForObject(
    const elements::ElementIdentifier& identifier, const std::optional<math::types::Color32>& color) {
    if (_masterElementStorage == nullptr) {
        throw base::InvalidOperationError("The element registry is not there yet");
    }
    const std::optional<math::types::Color32> previous = _masterElementStorage->GetFilledColor(identifier);
    if (!color) {
        _masterElementStorage->SetFilledColor(identifier, std::nullopt);
    } else if (previous) {
        // Colour and opacity are set independently: an element that already has a markup colour
        // keeps its alpha, and the alpha of the new colour is ignored. With a previous alpha of
        // 128, opaque red is stored as (255, 0, 0, 128).
        _masterElementStorage->SetFilledColor(identifier,
                                              core::Extensions::ReplaceAlpha(*color, previous->a));
    } else {
        _masterElementStorage->SetFilledColor(identifier, color);
    }
    if (!previous) {
        return std::nullopt;
    }
    return math::types::Color(*previous);
}

void MarkupColorController::SetMarkupOpacity(std::int32_t opacity) {
    // Checked before the selection is looked up, so a bad value is reported even when nothing is
    // selected.
    if (opacity < 0 || opacity > 100) {
        throw base::ArgumentOutOfRangeError("opacity");
    }
    // Percent to byte, with ties going to the even neighbour: 50 gives 127.5 and then 128, 30
    // gives 76.5 and then 76, 70 gives 178.5 and then 178. The product is formed in float on
    // purpose of landing on these ties; another type or rounding can shift the result by one.
    const float scaled = static_cast<float>(opacity) * 2.55F;
    const auto alpha = static_cast<std::uint8_t>(math::RoundHalfEven(static_cast<double>(scaled)));
    ISelectionController* selection = Selection();
    if (selection == nullptr || _masterElementStorage == nullptr) {
        return;
    }
    for (const elements::ElementIdentifier& id : selection->SelectedObjectIds()) {
        if (const auto filled = _masterElementStorage->GetFilledColor(id)) {
            if (filled->a != alpha) {
                _masterElementStorage->SetFilledColor(id, core::Extensions::ReplaceAlpha(*filled, alpha));
            }
        } else if (opacity != 100) {
            // An element without a markup colour has nothing to carry an alpha, so its current
            // primary colour becomes its markup colour. At 100 percent this is skipped, since it
            // would only pin the colour the element already shows. An element that has a markup
            // colour keeps it at 100 percent, with alpha 255.
            if (const auto primary = _masterElementStorage->CalculateCurrentPrimaryColor(id)) {
                _masterElementStorage->SetFilledColor(id, core::Extensions::ReplaceAlpha(*primary, alpha));
            }
        }
    }
}

void HighlightColorController::Start() {
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [](core::GuiStateHandler& store, const core::GuiStateChangedEventArgs& args) {
            ISelectionController* selection = Selection();
            if (selection == nullptr) {
                return;
            }
            // Errors from reading or parsing a setting are logged here, so that they do not reach
            // whoever changed the GUI state.
            try {
                if (args.Key == core::ConfigKey::HighlightOpacity) {
                    const auto value = args.GetNewValue<std::int32_t>();
                    selection->SetHighlightColor(
                        WithAlpha(selection->HighlightColor(), static_cast<float>(value) / 100.0F));
                    ForceResponsiveUpdate();
                } else if (args.Key == core::ConfigKey::HighlightStyle) {
                    const std::optional<std::string> text = TextOf(args);
                    if (text) {
                        selection->SetHighlightColor(shared::ColorHelper::GetColorFromHex(*text));
                    } else {
                        selection->ResetHighlightColor();
                    }
                    ForceResponsiveUpdate();
                    // Unsetting the style also puts the defaults into the store, so that the
                    // settings show what is in force. The first write raises a change of the same
                    // key, but now with a text, so it takes the branch above and does not come
                    // back here. A value that is neither text nor none resets the colour without
                    // this write.
                    if (args.NewValue.IsNone()) {
                        store.Set(core::ConfigKey::HighlightStyle,
                                  core::Extensions::ToHexString(selection->DefaultHighlightColor(), false));
                        store.Set(core::ConfigKey::HighlightOpacity, std::int32_t{100});
                    }
                }
            } catch (const std::exception& error) {
                core::Logger().LogError(error.what());
            }
        },
        lifetimeToken());
}

BackgroundColorController::~BackgroundColorController() {
    core::InstanceLocator::UnregisterInstance(this);
    // The function installed in Start captures this component and sits in static state, so it must
    // be removed before the object is gone.
    MeshController::SetBackgroundColorAffected({});
}

void BackgroundColorController::Start() {
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler& store, const core::GuiStateChangedEventArgs& args) {
            if (args.Key == core::ConfigKey::BackgroundItemOpacity ||
                args.Key == core::ConfigKey::BackgroundItemStyle) {
                ApplySettings(store);
            }
        },
        lifetimeToken());
    // The grey of the rest is the one of the settings in force from the start, not only after a change.
    if (core::GuiStateHandler* store = _guiState) {
        // The subscription above already exists at this point, so a default style written back by
        // ApplySettings is handled like any other change.
        ApplySettings(*store);
    }
    // The selection controller may come after this component.
    core::InitializationObserver::Observe<ISelectionController>(
        [this](ISelectionController* selection) {
            _selection = selection;
            // The selection's event may outlive both its controller and this component.
            _selectionToken = selection->OnSelectionChanged().Subscribe([this, alive = lifetimeToken()] {
                if (!alive.expired()) {
                    UpdateButtonState();
                }
            });
        },
        lifetimeToken());
    // With no set present the test is false for each element. It reads the member at call time, so
    // replacing the set needs no new registration.
    MeshController::SetBackgroundColorAffected(
        [this](const elements::ElementIdentifier& id) { return _affected && _affected->contains(id); });
    core::InstanceLocator::RegisterInstance<BackgroundColorController>(this, true);
}

void BackgroundColorController::OnDestroy() {
    // Only from the one subscribed to, while it is still there.
    if (_selection != nullptr && Selection() == _selection) {
        _selection->OnSelectionChanged().Unsubscribe(_selectionToken);
    }
    _selection = nullptr;
}

// Creates an empty set on first use so that a reference can be returned. ClearHighlight destroys
// the set, so the reference must not be kept across that call.
const std::unordered_set<elements::ElementIdentifier>& BackgroundColorController::Affected() {
    if (!_affected) {
        _affected.emplace();
    }
    return *_affected;
}

bool BackgroundColorController::Active() const {
    return MeshController::UseBackgroundColor();
}
void BackgroundColorController::SetActive(bool value) {
    MeshController::SetUseBackgroundColor(value);
}

void BackgroundColorController::UpdateButtonState() {
    ISelectionController* selection = Selection();
    const bool nothingSelected = selection == nullptr || !selection->HasSelectedObject();
    if (core::GuiStateHandler* store = _guiState) {
        // The button stays usable while the mode is on, even with nothing selected, so that the
        // mode can be switched off again.
        store->Set(core::ConfigKey::HighlightButtonDisabled, !Active() && nothingSelected);
    }
}

void BackgroundColorController::SetHighlightSet(std::unordered_set<elements::ElementIdentifier> objects) {
    SetActive(true);
    if (core::GuiStateHandler* store = _guiState) {
        store->Set(core::ConfigKey::Highlight, true);
    }
    _affected = std::move(objects);
    // Has to follow the assignment of the new set, because the recolouring asks the installed
    // function which elements belong to it.
    UpdateAllObjectsColor();
    UpdateButtonState();
}

void BackgroundColorController::ClearHighlight() {
    SetActive(false);
    if (core::GuiStateHandler* store = _guiState) {
        store->Set(core::ConfigKey::Highlight, false);
    }
    _affected.reset();
    UpdateAllObjectsColor();
    UpdateButtonState();
}

void BackgroundColorController::ApplySettings(core::GuiStateHandler& store) {
    try {
        const std::string* style = store.Get(core::ConfigKey::BackgroundItemStyle).AsString();
        math::types::Color color = style != nullptr
                                       ? shared::ColorHelper::GetColorFromHex(*style)
                                       : math::types::Color(MeshController::DefaultBackgroundColor);
        // The opacity is a setting of its own: a colour chosen alone keeps it.
        if (!store.Get(core::ConfigKey::BackgroundItemOpacity).IsNone()) {
            color = WithAlpha(
                color,
                static_cast<float>(store.GetValue<std::int32_t>(core::ConfigKey::BackgroundItemOpacity)) /
                    100.0F);
        }
        // Reached only when both settings have been read without an exception; a failure before
        // this leaves the former grey in place.
        MeshController::SetBackgroundColor(math::types::Color32(color));
        if (Active()) {
            UpdateAllObjectsColor();
        }
        // Writing the default raises a change of the same key and so runs this method again. That
        // inner run finds a text and does not write, which ends the recursion.
        if (style == nullptr) {
            store.Set(core::ConfigKey::BackgroundItemStyle,
                      core::Extensions::ToHexString(MeshController::DefaultBackgroundColor, false));
        }
    } catch (const std::exception& error) {
        core::Logger().LogError(error.what());
    }
}

bool DictionaryEqualityComparer::Equals(const Dictionary* x, const Dictionary* y) const {
    if (x == nullptr || y == nullptr) {
        return x == nullptr && y == nullptr;
    }
    if (x->size() != y->size()) {
        return false;
    }
    const shared::IgnoreCaseEqual same;
    // The sizes are equal and keys are unique, so finding each key of x in y is enough; y cannot
    // hold an extra one.
    for (const auto& [key, value] : *x) {
        auto found = y->find(key);
        if (found == y->end() || !same(found->second, value)) {
            return false;
        }
    }
    return true;
}

std::int32_t DictionaryEqualityComparer::GetHashCode(const Dictionary* dictionary) const {
    if (dictionary == nullptr) {
        return -1;
    }
    const shared::IgnoreCaseHash hash;
    // Unsigned, because signed overflow would be undefined. Ignoring the case of keys is coarser
    // than Equals, which is allowed: {"Line"} and {"line"} as keys share a hash yet compare
    // unequal, while equal dictionaries always share one. An empty dictionary gives 0.
    std::uint32_t sum = 0;
    for (const auto& [key, value] : *dictionary) {
        sum += static_cast<std::uint32_t>(hash(key)) + static_cast<std::uint32_t>(hash(value));
    }
    return static_cast<std::int32_t>(sum);
}

}  // namespace qzr::model::render
