/*
 * Keeps the program's GUI settings in a map by ConfigKey and announces each change to listeners
 * before and after it is stored. Toggle and ApplyConfigValue both end in Set, where the changing
 * event may cancel or replace the value, the map is updated, and the changed event is sent at once
 * or queued while a transaction is open. The outermost transaction to end sends the queue. A store
 * registers itself as the one instance, whereas the two events are function statics, so listeners
 * may subscribe before a store exists and remain after it is gone.
 */
#include "core/state/GuiStateHandler.h"

#include <limits>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"

namespace qzr::core {
namespace {

// Does not own the store: the constructor sets it and the destructor clears it, so whoever makes
// the store decides how long it lives.
GuiStateHandler* gInstance = nullptr;

// A key without a name is shown as its number, so that the log line still identifies it.
std::string KeyText(ConfigKey key) {
    const std::string_view name = ToString(key);
    return name.empty() ? std::to_string(static_cast<std::int32_t>(key)) : std::string(name);
}

}  // namespace

namespace detail {

void LogGuiStateConversionFailed(ConfigKey key, const Value& value, std::string_view targetType) {
    Logger().LogWarning("GUI state " + KeyText(key) + ": can't convert value '" + value.ToString() +
                        "' of type " + value.TypeName() + " to " + std::string(targetType));
}

void LogGuiStateListenerFailed(std::string_view what) {
    Logger().LogError("GUI state listener failed: " + std::string(what));
}

}  // namespace detail

// Takes over a count that GetTransaction has already added to the depth; constructing the object
// does not count by itself.
GuiStateHandler::Transaction::Transaction(GuiStateHandler* handler, std::weak_ptr<const void> alive)
    : _handler(handler), _alive(std::move(alive)) {}

// The source is left with a null handler, so its destructor ends nothing and the depth is lowered
// once for the pair.
GuiStateHandler::Transaction::Transaction(Transaction&& other) noexcept
    : _handler(std::exchange(other._handler, nullptr)), _alive(std::move(other._alive)) {}

GuiStateHandler::Transaction& GuiStateHandler::Transaction::operator=(Transaction&& other) noexcept {
    if (this != &other) {
        // The transaction held so far ends first; otherwise its count would never be taken back
        // and later changed events would stay queued.
        End();
        _handler = std::exchange(other._handler, nullptr);
        _alive = std::move(other._alive);
    }
    return *this;
}

GuiStateHandler::Transaction::~Transaction() {
    End();
}

void GuiStateHandler::Transaction::End() {
    // Clearing the pointer before the call makes a second End, or the destructor after End, do
    // nothing, even when a listener gets back here while the queue is being sent.
    GuiStateHandler* handler = std::exchange(_handler, nullptr);
    // A transaction that outlives the store has nothing left to send.
    if (handler != nullptr && !_alive.expired()) {
        handler->EndTransaction();
    }
}

GuiStateHandler::GuiStateHandler() {
    // Throwing before gInstance is touched leaves the first store registered, and the destructor
    // does not run for an object whose constructor threw.
    if (gInstance != nullptr) {
        throw base::InvalidOperationError("The GUI state store exists already");
    }
    // The defaults go straight into the map, not through Set, so loading them sends no events.
    for (const auto& [key, value] : DefaultConfig()) {
        _values[key] = value;
    }
    gInstance = this;
    _initialized = true;
}

GuiStateHandler::~GuiStateHandler() {
    if (gInstance == this) {
        gInstance = nullptr;
    }
}

GuiStateHandler* GuiStateHandler::Instance() {
    return gInstance;
}

bool GuiStateHandler::IsInitialized() {
    return gInstance != nullptr && gInstance->_initialized;
}

void GuiStateHandler::Set(ConfigKey key, Value value) {
    // A copy, because Get returns a reference into the map and a listener's write to the same key
    // would change what it refers to.
    Value oldValue = Get(key);
    if (value == oldValue) {
        return;
    }
    // From here on changing.NewValue is what counts: value has been moved from, and listeners edit
    // the event object in place.
    GuiStateChangingEventArgs changing{key, oldValue, std::move(value), false};
    OnGuiStateChanging().Invoke(changing);
    if (changing.Abort) {
        return;
    }
    // A changing listener may have written the key itself, or put back the value that is stored.
    oldValue = Get(key);
    // With "perspective" stored, a listener that replaces "orthographic" by "perspective" makes
    // the write end here: nothing is stored and no changed event follows.
    if (changing.NewValue == oldValue) {
        return;
    }
    // Clearing removes the entry and does not bring the default back; Get then answers none, as
    // for a key that never had a value.
    if (changing.NewValue.IsNone()) {
        _values.erase(key);
    } else {
        // Copied, not moved, because the changed event below still needs the value.
        _values[key] = changing.NewValue;
    }
    // The event owns both values, so while it waits in the queue it keeps describing its own
    // write, whatever is written to the key later.
    GuiStateChangedEventArgs changed{key, std::move(oldValue), std::move(changing.NewValue)};
    if (_transactionDepth > 0) {
        _queued.push_back(std::move(changed));
    } else {
        SendChanged(changed);
    }
}

// The static none gives absent keys something lasting to refer to. A reference to a stored value
// shows later writes to its key and dangles once the key is cleared, so copy it before anything
// can write.
const Value& GuiStateHandler::Get(ConfigKey key) const {
    static const Value none;
    const auto found = _values.find(key);
    return found == _values.end() ? none : found->second;
}

bool GuiStateHandler::Is(ConfigKey key) {
    const GuiStateHandler* store = Instance();
    return store != nullptr && store->GetValue<bool>(key);
}

// Stores a bool whatever kind was there before: a value that is absent or does not convert counts
// as false and becomes true. A changing listener can still refuse the write.
void GuiStateHandler::Toggle(ConfigKey key) {
    Set(key, !GetValue<bool>(key));
}

GuiStateHandler::Transaction GuiStateHandler::GetTransaction() {
    ++_transactionDepth;
    // The weak copy of _alive expires together with the store, which is how the transaction learns
    // that its handler pointer is no longer usable.
    return Transaction(this, _alive);
}

void GuiStateHandler::EndTransaction() {
    // With two transactions open, the inner end lowers the depth from 2 to 1 and returns; the
    // outer one reaches 0 and goes on to send. Depth 0 is tested first so that the count can't
    // become negative.
    if (_transactionDepth == 0 || --_transactionDepth > 0) {
        return;
    }
    // Listeners may write again while the queue is sent; those writes are sent at once (or queue in a
    // transaction of their own), after the ones already waiting.
    std::vector<GuiStateChangedEventArgs> queued;
    // Emptying _queued before any listener runs lets a transaction opened by a listener fill a
    // queue of its own without growing the vector being walked.
    queued.swap(_queued);
    // A listener may destroy the store during the loop, so the test needs a local copy that does
    // not go away with the members.
    const std::weak_ptr<const void> alive = _alive;
    for (const auto& args : queued) {
        if (alive.expired()) {
            return;
        }
        SendChanged(args);
    }
}

void GuiStateHandler::SendChanged(const GuiStateChangedEventArgs& args) {
    OnGuiStateChanged().Invoke(*this, args);
}

// Turns one configuration entry into a Set, so listeners can cancel or replace it like any other
// write. For FarClipPlane, whose default is a float, the text "20000" is stored as 20000.0f.
void GuiStateHandler::ApplyConfigValue(std::string_view keyName, const Value& value) {
    static constexpr std::string_view kCantParse = "Can't parse Config Value with Key {0}, {1}, {2}";
    const auto key = ConfigKeyFromName(keyName);
    if (!key) {
        Logger().LogError(Format(kCantParse, keyName, value.ToString(), "ConfigKey"));
        return;
    }
    const auto& defaults = DefaultConfig();
    const auto found = defaults.find(*key);
    // Without a default there is no kind to convert to, so the value is written as given, and none
    // clears the key.
    if (found == defaults.end() || found->second.IsNone()) {
        Set(*key, value);
        return;
    }
    // None counts as a failed conversion, so an entry can't clear a key that has a default.
    auto converted = value.IsNone() ? std::nullopt : value.ConvertLike(found->second);
    if (!converted) {
        Logger().LogError(Format(kCantParse, keyName, value.ToString(), found->second.TypeName()));
        return;
    }
    Set(*key, std::move(*converted));
}

// Values keep the kind in which they are stored, and a key without a value still takes its place
// in the list as none.
std::vector<std::pair<std::string, Value>> GuiStateHandler::GetGuiStatesToSave() const {
    std::vector<std::pair<std::string, Value>> states;
    states.reserve(KeysToSave().size());
    for (const ConfigKey key : KeysToSave()) {
        states.emplace_back(std::string(ToString(key)), Get(key));
    }
    return states;
}

// A key left out of this list does not reach the saved states. A listed key needs no default:
// SkyColor has none and is saved as none until something writes it.
const std::vector<ConfigKey>& GuiStateHandler::KeysToSave() {
    static const std::vector<ConfigKey> keys = {
        ConfigKey::AutomaticLabeling,
        ConfigKey::AutomaticLabelingObjectsCount,
        ConfigKey::HighlightStyle,
        ConfigKey::BackgroundItemStyle,
        ConfigKey::BackgroundItemOpacity,
        ConfigKey::SorviPidBackgroundColorOpacity,
        ConfigKey::SorviPidMarkerOpacity,
        ConfigKey::SorviPidHighlightOpacity,
        ConfigKey::SorviPidSelectionOpacity,
        ConfigKey::DrawingBackgroundColor,
        ConfigKey::FlightMode,
        ConfigKey::CommonViews,
        ConfigKey::PrintCameraISOPerspective,
        ConfigKey::CameraMode,
        ConfigKey::OldCameraRotationBehavior,
        ConfigKey::ShowEmptyAttributes,
        ConfigKey::FarClipPlane,
        ConfigKey::NearClipPlane,
        ConfigKey::GlobalMeasureUnit,
        ConfigKey::LodTrianglesLimit,
        ConfigKey::ModelMemoryCacheSize,
        ConfigKey::MeshMemoryCacheSize,
        ConfigKey::PreviewAttributesLimit,
        ConfigKey::SorviPidPreviewAttributesLimit,
        ConfigKey::SkyColor,
        ConfigKey::FloorColor,
        ConfigKey::SorviPidHighlightColor,
        ConfigKey::SorviPidSelectionColor,
        ConfigKey::SorviPidBackgroundColor,
        ConfigKey::SorviPidMarkerColor,
        ConfigKey::SorviPidMaxOpenTabs,
        ConfigKey::SorviPidMaxGapSize,
        ConfigKey::SorviPidVerticalTextOffset,
        ConfigKey::SorviPidMarkerWidth,
        ConfigKey::ClashDetectionDatabase,
        ConfigKey::AdditionalObjectsMinimumElevation,
        ConfigKey::AttributePanelFontSize,
        ConfigKey::UIScale,
        ConfigKey::AttributesPanelLinkColor,
        ConfigKey::ProjectionSphere,
        ConfigKey::HideMovementIndicators,
        ConfigKey::SorviPidLegendTextFontSize,
    };
    return keys;
}

// The kind of a default matters as much as its value, because ApplyConfigValue converts to it: 10
// makes an integer setting, 10000.0f a float one. The 64-bit limits spell out std::int64_t since a
// bare 1000000 would be an int.
const std::map<ConfigKey, Value>& GuiStateHandler::DefaultConfig() {
    using K = ConfigKey;
    static const std::map<ConfigKey, Value> defaults = {
        // Labels and highlighting.
        {K::AutomaticLabeling, false},
        {K::AutomaticLabelingObjectsCount, 10},
        {K::AutomaticLabelingFontSize, 4},
        {K::AutomaticLabelingColor, "#000000"},
        {K::HighlightLinkedObjects, false},
        {K::HighlightStyle, "#ff0000"},
        {K::BackgroundItemStyle, "#7f7f7f"},
        {K::BackgroundItemOpacity, 26},
        {K::DrawingBackgroundColor, "#ffffff"},
        // Camera and view.
        {K::FlightMode, "orbit"},
        {K::CameraMode, "perspective"},
        {K::OldCameraRotationBehavior, false},
        {K::FarClipPlane, 10000.0f},
        {K::NearClipPlane, 0.1f},
        {K::CommonViews, true},
        {K::CommonViewsCubeMode, false},
        {K::PrintCameraISOPerspective, "NorthUp"},
        {K::ProjectionSphere, false},
        {K::HideMovementIndicators, false},
        {K::AdditionalObjectsMinimumElevation, -std::numeric_limits<float>::infinity()},
        {K::RenderMode, "Normal"},
        {K::RenderModeHeightMap, false},
        {K::RenderQualityLevel, "Low"},
        // Menus and panels.
        {K::RightMenuVisible, true},
        {K::RightMenuAnchorX, -211.0f},
        {K::ShowEmptyAttributes, false},
        {K::PreviewAttributesLimit, 5},
        // Report CSV cells are written as they are unless the user asks for formulas to be kept as text.
        {K::ReportCsvFormulasAsText, false},
        {K::AttributePanelFontSize, 3},
        {K::UIScale, 0.0f},
        {K::AttributesPanelLinkColor, "#8799FFFF"},
        // Measuring and clipping.
        {K::Measure, false},
        {K::GridMeasure, false},
        {K::GridMeasureEditMode, false},
        {K::GlobalMeasureUnit, "m"},
        {K::LineTrackingActivation, false},
        {K::LineTrackingDisabled, true},
        {K::CenterOfGravity, false},
        {K::LockMeasureAxisX, false},
        {K::LockMeasureAxisY, false},
        {K::LockMeasureAxisZ, false},
        {K::MeasureNodeSnap, true},
        {K::VolumeClippingEditMode, false},
        {K::VolumeClippingApply, false},
        {K::VolumeClippingOffset, 0.0f},
        {K::VolumeClipToggleAutofit, true},
        {K::SorviClippingApply, false},
        {K::SorviClippingEditMode, false},
        {K::SorviClippingOffset, -1.0f},
        {K::ClashDetectionDatabase, "Clashes"},
        // Memory limits.
        {K::LodTrianglesLimit, std::int64_t{1000000}},
        {K::ModelMemoryCacheSize, std::int64_t{52428800}},
        {K::MeshMemoryCacheSize, std::int64_t{0}},
        // P&ID sheets.
        {K::SorviPidBackgroundColor, "#FFFFFF"},
        {K::SorviPidSelectionColor, "#00FFFF"},
        {K::SorviPidHighlightColor, "#00FF00"},
        {K::SorviPidMarkerColor, "#FF000032"},
        {K::SorviPidBackgroundElementColor, "#C0C0C0"},
        {K::SorviPidBackgroundColorOpacity, 100},
        {K::SorviPidMarkerOpacity, 20},
        {K::SorviPidHighlightOpacity, 100},
        {K::SorviPidSelectionOpacity, 100},
        {K::SorviPidMaxOpenTabs, 5},
        {K::SorviPidMaxGapSize, 10},
        {K::SorviPidVerticalTextOffset, 0},
        {K::SorviPidMarkerWidth, 5},
        {K::SorviPidLegendTextFontSize, 5},
        {K::SorviPidTabActive, false},
        {K::SorviPidDefaultLegendPositionActive, false},
        {K::SorviPidUseReferenceObjectCenterForLeaderLinePosition, false},
        {K::SorviPidCustomAttributePlaceLegend, false},
        {K::SorviPidCustomAttributeShowOnlyActive, true},
        {K::SorviPidLayerPlaceLegend, false},
        {K::SorviPidDisplayStylePlaceLegend, false},
        {K::SorviPidAutoLabeling, false},
    };
    return defaults;
}

// Built on first use and kept for the run, so subscriptions carry over from one store to the next.
GuiStateHandler::ChangingEvent& GuiStateHandler::OnGuiStateChanging() {
    static ChangingEvent event;
    return event;
}

GuiStateHandler::ChangedEvent& GuiStateHandler::OnGuiStateChanged() {
    static ChangedEvent event;
    return event;
}

}  // namespace qzr::core
