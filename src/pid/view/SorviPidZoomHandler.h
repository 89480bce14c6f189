#pragma once

// Zoom and pan of a sheet on the shared orthographic camera: wheel and pinch zoom about the pointer (while
// the centre stays on the sheet), zoom steps within limits, fitting to the sheet, to elements and to a
// rectangle, the camera kept per sheet across tab switches, and drag panning.

#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/Component.h"
#include "math/types/Rect.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::engine {
class Camera;
}

namespace qzr::pid {

class SorviPidElementContainer;
class SorviPidIdContainer;
class SorviPidLinePath;
class SorviPidView;

// The frame's pointer movement as the sheet reads it (the 3D view's gesture in the running program).
struct SheetGesture {
    enum class Mode { None = 0, Rotate = 1, Pan = 2, Zoom = 3 };
    bool ShouldCameraMove = false;
    float DeltaY = 0.0F;
    float Zoom = 0.0F;
    Mode MoveMode = Mode::None;
    math::types::Vector2 ZoomPosition;
};

class ISheetGestureSource {
public:
    virtual ~ISheetGestureSource() = default;
    virtual SheetGesture CurrentGesture() const = 0;
    // Pan mode of the menu is on and the left button is held.
    virtual bool PanModeActive() const { return false; }
};

class SorviPidZoomHandler final : public engine::Component {
public:
    static inline math::types::Vector2 StandardCanvasOffset{0, 0};
    // The viewer's gesture the view was given; none outside the viewer.
    const ISheetGestureSource* GestureSource() const;

    SorviPidView* View = nullptr;
    float ZoomStep = 20.0F;
    float MinZoom = 5000.0F;
    float MaxZoom = 5.0F;
    bool StoreCameraForTab = true;

    engine::Camera* WorldCamera() const;
    void ZoomIn(std::optional<math::types::Vector3> zoomPosition, bool zoomCapCheck);
    void ZoomOut(std::optional<math::types::Vector3> zoomPosition, bool zoomCapCheck);
    void PerformZoom(float desiredZoom, std::optional<math::types::Vector3> zoomPosition, bool zoomCapCheck);
    void ValidateZoom();
    void ZoomToFit();
    void ZoomToElements(const std::vector<model::elements::ElementIdentifier>& elements);
    void ZoomToElement(const SorviPidIdContainer& element, float zoomValue);
    void SetViewSectionBestFit(const math::types::Rect& section, bool fitDrawing);
    // The orthographic size that shows `section` whole (a sheet's fit leaves more room around it).
    float FitSize(const math::types::Rect& section, bool fitDrawing) const;
    // The largest orthographic size the zoom allows: `MinZoom`, or the whole sheet's fit when that is larger.
    float LargestSize() const;
    void SetViewSection(float x, float y, float zoomLevel);
    std::optional<math::types::Rect> GetPidSize() const;
    math::types::Vector2 GetScreenPositionOnCanvas(const math::types::Vector3& screenPosition) const;
    static bool IsPositionInsidePid(SorviPidElementContainer* container,
                                    const math::types::Vector2& newPosition);
    void StoreCameraPosition(bool onTabSwitch);
    void RestoreCameraPosition(bool onTabSwitch);

    // Tells the sheet's strokes the scale the camera shows them at, rounded down to a power of two so that
    // their curves are drawn with other points only when the zoom halves or doubles that scale.
    void ApplyCurveDetail();
    // Gives one stroke the scale last told (a stroke made after the zoom told the others).
    void ApplyCurveDetail(SorviPidLinePath& path) const;
    float CurveUnitsPerPixel() const { return _curveUnitsPerPixel; }

protected:
    void Update() override;
    void LateUpdate() override;

private:
    float _curveUnitsPerPixel = 0.0F;
    float _storedCameraOrthographicSize = 300.0F;
    math::types::Vector3 _storedCameraPosition{0, 0, 0};
};

class SorviPidPanHandler final : public engine::Component {
public:
    SorviPidView* View = nullptr;

protected:
    void Update() override;

private:
    math::types::Vector3 _lastMousePosition;
    bool _mobileDevice = false;
};

// Zoom to a rectangle the user draws: while the mode is on, a left press sets the first corner, the
// selection fence follows the pointer, and the release zooms the sheet to the rectangle and ends the mode.
// The sheet's picking is off meanwhile, so the drag selects nothing.
class SorviPidZoomToSelection final : public engine::Component {
public:
    SorviPidView* View = nullptr;

    void ZoomToSelection();
    bool Active() const { return _zoomToSelectionActive; }

protected:
    void Update() override;

private:
    bool _zoomToSelectionActive = false;
    // (0, 0, 0) while there is no corner.
    math::types::Vector3 _startPoint{0, 0, 0};
};

}  // namespace qzr::pid
