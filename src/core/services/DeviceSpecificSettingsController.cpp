/*
 * Works out the device class from the screen's size in inches and, from it, the user-interface
 * scale. All methods share one state object holding the display provider, the cached diagonal, the
 * forced scale and the factor last read or announced. GetUIScalingFactor records what it returns,
 * and RefreshUIScaling later compares a fresh result with that record and raises the event when
 * they differ. Changes of the forced scale, the resolution or the UIScale setting all end in that
 * refresh.
 */
#include "core/services/DeviceSpecificSettingsController.h"

#include <cmath>
#include <optional>

#include "core/jobs/CustomThreadPool.h"
#include "core/state/ConfigKey.h"
#include "core/state/GuiStateHandler.h"

namespace qzr::core {

namespace {

constexpr double kDefaultDpi = 96.0;

// info is never null, since SetDisplayInfo replaces null with the default. An empty diagonal means
// it has to be computed again, and an empty seenScale that nobody has read a factor yet.
struct State {
    std::shared_ptr<const IDeviceDisplayInfo> info = std::make_shared<DefaultDeviceDisplayInfo>();
    std::optional<double> diagonal;
    float forcedScale = 0.0F;
    bool forceTouchInput = false;
    std::optional<float> seenScale;
    Event<float> scalingChanged;
};

State& GetState() {
    static State state;
    return state;
}

// A new UIScale setting changes the factor in force; the subscription lives as long as the program.
void WatchScaleSetting() {
    // The initialiser of a function-local static runs once, so repeated calls do not add further
    // subscriptions.
    static const bool subscribed = [] {
        GuiStateHandler::OnGuiStateChanged().Subscribe(
            [](GuiStateHandler&, const GuiStateChangedEventArgs& e) {
                if (e.Key == ConfigKey::UIScale) {
                    DeviceSpecificSettingsController::RefreshUIScaling();
                }
            });
        return true;
    }();
    (void)subscribed;
}

// For example, 1920 by 1080 pixels at 96 dpi is a diagonal of about 2203 pixels, or 22.9 inches,
// which is a desktop.
double ComputeDiagonal(const IDeviceDisplayInfo& info) {
    const double w = info.ScreenWidth();
    const double h = info.ScreenHeight();
    double dpi = info.ScreenDpi();
    if (dpi <= 0.0) {
        dpi = kDefaultDpi;
    }
    return std::sqrt(w * w + h * h) / dpi;
}

// Returns 0 when there is no state store yet, which ComputeScalingFactor treats as "not
// configured".
float ConfiguredScale() {
    const auto* store = GuiStateHandler::Instance();
    if (store == nullptr) {
        return 0.0F;
    }
    return store->GetValue<float>(ConfigKey::UIScale);
}

}  // namespace

// Raises no scaling event itself; a changed factor is announced by the next refresh, unless it has
// been read in the meantime.
void DeviceSpecificSettingsController::SetDisplayInfo(std::shared_ptr<const IDeviceDisplayInfo> info) {
    auto& state = GetState();
    state.info = info ? std::move(info) : std::make_shared<DefaultDeviceDisplayInfo>();
    state.diagonal.reset();
}

void DeviceSpecificSettingsController::ApplyDeviceClassToThreadPool() {
    // Read here on the main thread; the pool may be made on any thread.
    const bool handheld = IsHandheld();
    CustomThreadPool::SetHandheldProbe([handheld] { return handheld; });
}

// The reference is valid only while this provider stays installed, so it should not be kept across
// SetDisplayInfo.
const IDeviceDisplayInfo& DeviceSpecificSettingsController::DisplayInfo() {
    return *GetState().info;
}

double DeviceSpecificSettingsController::ScreenDiagonalInches() {
    auto& state = GetState();
    if (!state.diagonal) {
        state.diagonal = ComputeDiagonal(*state.info);
    }
    return *state.diagonal;
}

// The class limits are half open and meet without gaps: 9.0 is a tablet, 14.0 a desktop, 32.0 a
// large and 40.0 a very large display. Moving a limit means changing both neighbouring methods.
bool DeviceSpecificSettingsController::IsSmartphone() {
    return ScreenDiagonalInches() < 9.0;
}

bool DeviceSpecificSettingsController::IsTablet() {
    const double d = ScreenDiagonalInches();
    return d >= 9.0 && d < 14.0;
}

bool DeviceSpecificSettingsController::IsDesktop() {
    const double d = ScreenDiagonalInches();
    return d >= 14.0 && d < 32.0;
}

bool DeviceSpecificSettingsController::IsLargeDisplay() {
    const double d = ScreenDiagonalInches();
    return d >= 32.0 && d < 40.0;
}

bool DeviceSpecificSettingsController::IsVeryLargeDisplay() {
    return ScreenDiagonalInches() >= 40.0;
}

namespace {
float ComputeScalingFactor() {
    const auto& state = GetState();
    if (state.forcedScale > 0.0F) {
        return state.forcedScale;
    }
    if (const float configured = ConfiguredScale(); configured > 0.0F) {
        return configured;
    }
    using C = DeviceSpecificSettingsController;
    if (C::IsSmartphone()) {
        return 0.6F;
    }
    if (C::IsTablet()) {
        return 0.9F;
    }
    if (C::IsDesktop()) {
        return 1.0F;
    }
    if (C::IsLargeDisplay()) {
        return 1.5F;
    }
    if (C::IsVeryLargeDisplay()) {
        return 2.0F;
    }
    // A diagonal that is not a number (a provider reporting garbage) belongs to no class.
    return 1.0F;
}
}  // namespace

// Subscribes to the setting before computing, so a change made after this first read is noticed.
float DeviceSpecificSettingsController::GetUIScalingFactor() {
    WatchScaleSetting();
    const float factor = ComputeScalingFactor();
    GetState().seenScale = factor;
    return factor;
}

void DeviceSpecificSettingsController::SetForcedUIScalingFactor(float factor) {
    GetState().forcedScale = factor;
    RefreshUIScaling();
}

float DeviceSpecificSettingsController::ForcedUIScalingFactor() {
    return GetState().forcedScale;
}

void DeviceSpecificSettingsController::NotifyResolutionChanged() {
    // The cached diagonal has to go first, otherwise the refresh would compute the factor from the
    // old resolution.
    GetState().diagonal.reset();
    RefreshUIScaling();
}

void DeviceSpecificSettingsController::RefreshUIScaling() {
    auto& state = GetState();
    const float factor = ComputeScalingFactor();
    // Compared with the factor the interface last read: until something has read one, nothing was laid
    // out with the old factor.
    if (!state.seenScale || *state.seenScale == factor) {
        return;
    }
    // Stored before the event is raised, so a subscriber that reads the factor or refreshes again
    // finds it unchanged and causes no second event. Going from a desktop to a tablet size, for
    // instance, announces 0.9 once.
    state.seenScale = factor;
    state.scalingChanged.Invoke(factor);
}

Event<float>& DeviceSpecificSettingsController::OnUIScalingChanged() {
    return GetState().scalingChanged;
}

bool DeviceSpecificSettingsController::ForceTouchInput() {
    return GetState().forceTouchInput;
}

void DeviceSpecificSettingsController::SetForceTouchInput(bool force) {
    GetState().forceTouchInput = force;
}

bool DeviceSpecificSettingsController::TouchInputMode() {
    return !DisplayInfo().MousePresent() || ForceTouchInput();
}

bool DeviceSpecificSettingsController::MobileDisplayMode() {
    return !DisplayInfo().MousePresent();
}

}  // namespace qzr::core
