#pragma once

#include <cstdint>
#include <span>

#include "core/messages/Event.h"
#include "core/text/Value.h"
#include "engine/scene/Component.h"

namespace qzr::model::render {

// Turns the chosen render quality, the VR display mode and the suspended-rendering state into the
// engine's global render settings (multisampling, vertical sync, target frame rate, shadows). One for
// the whole run, made with the start scene's rendering, which hands it to the settings: it survives model
// changes and keeps its three inputs.
class QualityController : public engine::Component {
public:
    enum class QualityLevel : std::int32_t { Low = 0, Medium = 1, High = 2 };

    QualityController();
    ~QualityController() override;

    // Raised after settings were applied with notification.
    static core::Event<>& OnQualitySettingsChanged();

    QualityLevel QualityMode() const { return _qualityMode; }
    // A different level is stored, applied with notification and mirrored into the GUI state key
    // RenderQualityLevel (when the store exists).
    void SetQualityMode(QualityLevel level);
    bool VrModeEnabled() const { return _vrModeEnabled; }
    void SetVrModeEnabled(bool enabled);
    bool SuspendRenderingEnabled() const { return _suspendRenderingEnabled; }
    // Applied without notification: pausing never makes the renderer rebuild its targets.
    void SetSuspendRenderingEnabled(bool enabled);

    void UpdateQualitySettings(bool notify);

    // This program never runs inside an engine editor.
    static constexpr bool IsEditor = false;

private:
    bool _vrModeEnabled = false;
    bool _suspendRenderingEnabled = false;
    QualityLevel _qualityMode = QualityLevel::Low;
};

// The level shows and parses by its name ("Low", "Medium", "High") in the GUI state and the settings.
std::span<const core::EnumName> EnumNames(QualityController::QualityLevel);

}  // namespace qzr::model::render
