#pragma once

// Turns GUI state changes into effects on the 3D view and the P&ID viewer: the 3D mode switches five
// tools on or off in one transaction, the background, floor and sky colours change the sky (or, without a
// sky material, the scene camera's background), and the P&ID colour and opacity settings reach the P&ID
// viewer. Cleared colour settings get their defaults back, and a model whose project information asks for
// axis names switches the view cube's labels to them.

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/scene/Component.h"
#include "math/types/Color.h"

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::interaction::views {

// The colour setters of the P&ID viewer; the P&ID library registers its viewer under this interface.
class IPidViewerColors {
public:
    virtual ~IPidViewerColors() = default;
    virtual void SetBackgroundColor(const math::types::Color& color) = 0;
    virtual void SetSelectionColor(const math::types::Color& color) = 0;
    virtual void SetHighlightingColor(const math::types::Color& color) = 0;
    virtual void SetMarkerColor(const math::types::Color& color, bool useLastOpacity) = 0;
    virtual void SetBackgroundElementColor(const math::types::Color& color) = 0;
    virtual void SetBackgroundOpacity(float opacity) = 0;
    virtual void SetMarkerOpacity(float opacity) = 0;
    virtual void SetHighlightingOpacity(float opacity) = 0;
    virtual void SetSelectionOpacity(float opacity) = 0;
};

class GuiInteractionController final : public engine::Component {
public:
    // `camera`: the main camera the installer hands in (null without one); it outlives the component.
    // `pidViewer` gives the sheet viewer's colours while there is a viewer.
    GuiInteractionController(IMainCameraInterface* camera, std::function<IPidViewerColors*()> pidViewer)
        : _camera(camera), _pidViewer(std::move(pidViewer)) {}
    static constexpr const char* DefaultDrawingBackgroundColor = "#ffffff";

    // -1 outside 0..100, else the percentage as a fraction.
    static float GetOpacity(std::int32_t opacityPercentage);
    // Switches fit, centre, measure, camera toggle and grid measurement off (state false) or on in `gui`.
    static void Set3DMode(core::GuiStateHandler& gui, bool state);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    IMainCameraInterface* _camera;
    std::function<IPidViewerColors*()> _pidViewer;
    void OnChanged(const struct GuiStateChangeView& change);
    IPidViewerColors* PidViewer() const { return _pidViewer ? _pidViewer() : nullptr; }

    std::optional<std::uint64_t> _guiToken;
};

}  // namespace qzr::interaction::views
