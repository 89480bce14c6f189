#pragma once

// The targets of markups: the 3D model view (points are the directions of the camera rays through the
// drawn pixels, from the camera pose the markup keeps and enforces while it is open), a 3D sketch (the
// same, bound to the sketch), a P&ID sheet (points are sheet world positions; the drawing lies in the
// sheet's world and follows its zoom and pan), and the pages of the document viewer (points are page
// fractions). What a target needs of the rest of the program it reaches through the `TargetEnvironment`
// it is given, which the markup installer makes and fills (and empties when it goes); tests make their own.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "annotations/markup/ITarget.h"
#include "core/ids/Guid.h"
#include "core/json/OrderedJsonFwd.h"
#include "interaction/camera/LockCounter.h"
#include "math/types/Quaternion.h"

namespace qzr::engine {
class Camera;
}

namespace qzr::pid {
class PdfDrawingView;
class SorviPidRepository;
}  // namespace qzr::pid
namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::trees {
class TreeManager;
}

namespace qzr::annotations {

class MarkupTargetHandler;

// The layer the screen-space drawing of 3D markups is drawn on, by its own overlay camera.
inline constexpr int MarkupScreenLayer = 27;

struct TargetEnvironment {
    // The camera that draws the model.
    std::function<engine::Camera*()> MainCamera;
    // Moves the model camera (through the camera controller when there is one).
    std::function<void(const math::types::Vector3&, const math::types::Quaternion&)> SetCameraPose;
    // A hold on camera movement by the user, or null.
    std::function<std::unique_ptr<interaction::LockCounter::HaltHandle>()> HaltCameraMovement;
    // The parent of screen-space drawings (drawn by the overlay camera), or null.
    std::function<engine::SceneObject*()> ScreenCanvas;
    std::function<engine::Camera*()> SorviPidCamera;
    std::function<float()> SorviPidBaseScale;
    // Opens the sheet in its tab and calls back once it is shown.
    std::function<void(const std::string& path, std::function<void()> shown)> OpenPid;
    std::function<void(std::function<void()> shown)> SwitchTo3DTab;
    // The path of the sheet in front, or empty.
    std::function<std::string()> CurrentSheetPath;
    // A message in the status bar for five seconds (an equal one is replaced).
    std::function<void(const std::string& text)> ShowStatus;
    // The view of the selected PDF drawing or document tab, or null.
    std::function<pid::PdfDrawingView*()> PdfViewer;
    // Opens the drawing (DrawingPdf) or document (DocumentPdf) of that path, or the screenshot or photo of
    // the object tree whose identifier the path is, in its tab and calls back once it is shown; never when
    // there is no such entry or object.
    std::function<void(TargetType type, const std::string& path, std::function<void()> shown)> OpenPage;
    // What the markup objects of the tree reach: the target handler while it lives, the object tree, the
    // package's sheets and the window's boxes (none while they are not there).
    std::function<MarkupTargetHandler*()> TargetHandler;
    std::function<trees::TreeManager*()> ObjectTree;
    std::function<pid::SorviPidRepository*()> Sheets;
    std::function<platform::IMessageBoxService*()> MessageBoxes;
};

namespace Targets {

// The table of saved target types: "3D", "Sketch", "SorviPid", "DrawingPdf", "DocumentPdf",
// "DrawingSvg", "Screenshot" and "Photo", each to the reader of its target class (letter case counts).
// Markups and the view targets of points of interest read their targets through it.
struct TargetBindingDescriptor {
    using Binding = TargetPtr (*)(const core::OrderedJson& json, TargetEnvironmentPtr environment);
    // The reader of `typeName`, or null for a type of no target class.
    static Binding GetBinding(const std::string& typeName);
    // The table has no state that could be wrong.
    static void CheckError() {}
};

// The target of a saved target object of the given "Type", or null for an unknown type; it is given
// `environment`.
TargetPtr CreateFromPersistence(const std::string& type, const core::OrderedJson& json,
                                TargetEnvironmentPtr environment);

// A target that reaches the program through the environment it was given (none: an empty one, so its
// views are neither moved nor opened).
class EnvironmentTarget : public ITarget {
public:
    TargetEnvironmentPtr Environment() const override { return _environment; }

protected:
    explicit EnvironmentTarget(TargetEnvironmentPtr environment) : _environment(std::move(environment)) {}
    const TargetEnvironment& Env() const;

private:
    TargetEnvironmentPtr _environment;
};

class ThreeDBase : public EnvironmentTarget {
public:
    ThreeDBase(math::types::Vector3 viewPosition, math::types::Quaternion viewRotation,
               TargetEnvironmentPtr environment = nullptr)
        : EnvironmentTarget(std::move(environment)), ViewPosition(viewPosition), ViewRotation(viewRotation) {}
    ~ThreeDBase() override;

    const math::types::Vector3 ViewPosition;
    const math::types::Quaternion ViewRotation;

    std::int32_t CanvasMode() const override { return 1; }
    std::optional<ScreenshotRenderMode> ScreenshotTarget() const override {
        return ScreenshotRenderMode::ThreeD;
    }
    math::types::Vector3 ConvertScreenToTargetCoordinate(const math::types::Vector2& screen) const override;
    math::types::Vector2 ConvertScreenToCanvasPosition(const math::types::Vector2& screen) const override;
    math::types::Vector2 ConvertTargetToScreenCoordinate(const math::types::Vector3& point) const override;
    math::types::Vector2 ConvertCanvasToScreenPosition(const math::types::Vector2& canvas) const override;
    void ConvertTargetToCanvasPositions(const std::vector<math::types::Vector3>& points,
                                        std::vector<math::types::Vector2>& canvas) const override;
    math::Vector3D ConvertTargetToPersistenceCoordinate(const math::types::Vector3& point) const override;
    math::types::Vector3 ConvertPersistenceToTargetCoordinate(
        const math::Vector3D& point, const std::optional<ViewerVersion>& version) override;
    float CalculateSizeScale() const override;
    void HandleMarkupOpening() override;
    void HandleMarkupClosed() override;
    void HandleMarkupApplying(bool) override {}
    void HandleUpdate() override;
    void MoveContainer(engine::SceneObject& container) override;
    math::types::Vector3 UpgradeTargetCoordinate(const math::types::Vector3& point) const override {
        return point;
    }
    RenderCommandList Upgrade(const RenderCommandList& commands) override { return commands; }
    bool IsConvertible(const ITarget& other) const override;

    // Within 0.01 and 0.1 degree of the kept pose.
    bool HasCameraMoved() const;
    void MoveCamera();

    // The pose as a file gave it (the JSON text of its two members): written again as it was, since
    // the pose never changes and its way through the scene's rotation would change its digits. Empty:
    // written from the pose.
    void KeepReadPose(std::string pose) { _readPose = std::move(pose); }

protected:
    core::OrderedJson PersistedPose() const;

private:
    std::unique_ptr<interaction::LockCounter::HaltHandle> _haltHandle;
    std::string _readPose;
};

class ThreeD final : public ThreeDBase {
public:
    using ThreeDBase::ThreeDBase;
    // From the model camera's current pose, as `environment` gives the camera.
    static std::shared_ptr<ThreeD> Create(TargetEnvironmentPtr environment);

    TargetType Type() const override { return TargetType::ThreeD; }
    void ChangeTarget(std::function<void()> success) override;
    bool EqualGroup(const ITarget& other) const override { return other.Type() == TargetType::ThreeD; }
    std::int32_t GetGroupHashcode() const override { return 1; }
    core::OrderedJson CreatePersistenceTarget() const override;
    TargetPtr ConvertTarget(const ITarget& other) const override;
};

class Sketch final : public ThreeDBase {
public:
    Sketch(core::Guid identifier, math::types::Vector3 viewPosition, math::types::Quaternion viewRotation,
           TargetEnvironmentPtr environment = nullptr)
        : ThreeDBase(viewPosition, viewRotation, std::move(environment)), Identifier(identifier) {}
    static std::shared_ptr<Sketch> Create(TargetEnvironmentPtr environment, core::Guid identifier);

    const core::Guid Identifier;

    TargetType Type() const override { return TargetType::Sketch; }
    // Sketch views are not part of this program yet: the view cannot be brought back.
    void ChangeTarget(std::function<void()>) override {}
    bool EqualGroup(const ITarget& other) const override;
    std::int32_t GetGroupHashcode() const override;
    core::OrderedJson CreatePersistenceTarget() const override;
    TargetPtr ConvertTarget(const ITarget& other) const override;
};

class SorviPid final : public EnvironmentTarget {
public:
    static constexpr float SizeScale = 0.5F;

    SorviPid(math::types::Vector2 viewPosition, float zoomLevel, std::string path,
             TargetEnvironmentPtr environment = nullptr)
        : EnvironmentTarget(std::move(environment)),
          ViewPosition(viewPosition),
          ZoomLevel(zoomLevel),
          SorviPidPath(std::move(path)) {}
    // From the sheet camera's current position and size, as `environment` gives the camera.
    static std::shared_ptr<SorviPid> Create(TargetEnvironmentPtr environment, const std::string& path);
    static math::types::Vector3 ZeroZAxis(const math::types::Vector3& p) { return {p.x, p.y, 0.0F}; }

    math::types::Vector2 ViewPosition;
    float ZoomLevel = 0.0F;
    const std::string SorviPidPath;

    TargetType Type() const override { return TargetType::SorviPid; }
    std::int32_t CanvasMode() const override { return 2; }
    std::optional<ScreenshotRenderMode> ScreenshotTarget() const override {
        return ScreenshotRenderMode::SorviPid;
    }
    math::types::Vector3 ConvertScreenToTargetCoordinate(const math::types::Vector2& screen) const override;
    math::types::Vector2 ConvertScreenToCanvasPosition(const math::types::Vector2& screen) const override;
    math::types::Vector2 ConvertTargetToScreenCoordinate(const math::types::Vector3& point) const override;
    math::types::Vector2 ConvertCanvasToScreenPosition(const math::types::Vector2& canvas) const override;
    math::Vector3D ConvertTargetToPersistenceCoordinate(const math::types::Vector3& point) const override;
    math::types::Vector3 ConvertPersistenceToTargetCoordinate(
        const math::Vector3D& point, const std::optional<ViewerVersion>& version) override;
    float CalculateSizeScale() const override { return SizeScale; }
    void HandleMarkupOpening() override { MoveCamera(); }
    void HandleMarkupClosed() override {}
    void HandleMarkupApplying(bool anyChanges) override;
    void HandleUpdate() override {}
    void ChangeTarget(std::function<void()> success) override;
    // Moves the sheet camera over the point, keeping its zoom.
    void CenterOnTargetCoordinate(const math::types::Vector3& point) override;
    // While its sheet is the one in front.
    bool IsInFront() const override;
    void MoveContainer(engine::SceneObject& container) override;
    bool EqualGroup(const ITarget& other) const override;
    std::int32_t GetGroupHashcode() const override;
    core::OrderedJson CreatePersistenceTarget() const override;
    bool IsConvertible(const ITarget& other) const override;
    TargetPtr ConvertTarget(const ITarget& other) const override;
    math::types::Vector3 UpgradeTargetCoordinate(const math::types::Vector3& point) const override;
    RenderCommandList Upgrade(const RenderCommandList& commands) override;
    bool RequiresUpgrade() const override { return _requiresUpgrade; }

    void MoveCamera();

private:
    bool _requiresUpgrade = false;
};

// A page of the document viewer (a PDF document or drawing, an SVG drawing, a photo, a screenshot): its
// points are positions on page `PdfPage` in fractions of the page's width and height from its top-left
// corner, and the drawing lies on the pages, so it follows their zoom and drag. PDF drawings and documents,
// screenshots and photos (one-page PDFs of their pictures, named by the picture's identifier) and generated
// SVG drawings (one-page PDFs of their pages, named by the drawing's identifier) open in this program's PDF
// views.
class PdfBase final : public EnvironmentTarget {
public:
    PdfBase(TargetType type, math::types::Vector2 viewPosition, float zoomLevel, std::int32_t page,
            std::string path, std::optional<core::Guid> identifier,
            TargetEnvironmentPtr environment = nullptr)
        : EnvironmentTarget(std::move(environment)),
          ViewPosition(viewPosition),
          ZoomLevel(zoomLevel),
          PdfPage(page),
          Path(std::move(path)),
          Identifier(identifier),
          _type(type) {}
    // From the shown PDF view's page at the screen centre and its zoom, as `environment` gives the view;
    // null without a shown view, or without the path of a drawing or document or the identifier of a
    // screenshot or photo.
    static std::shared_ptr<PdfBase> Create(TargetEnvironmentPtr environment, TargetType type,
                                           const std::string& path,
                                           std::optional<core::Guid> identifier = std::nullopt);

    math::types::Vector2 ViewPosition;
    float ZoomLevel = 0.0F;
    std::int32_t PdfPage = 1;
    const std::string Path;
    const std::optional<core::Guid> Identifier;

    TargetType Type() const override { return _type; }
    std::int32_t CanvasMode() const override { return 1; }
    std::optional<ScreenshotRenderMode> ScreenshotTarget() const override {
        return ScreenshotRenderMode::Pdf;
    }
    math::types::Vector3 ConvertScreenToTargetCoordinate(const math::types::Vector2& screen) const override;
    math::types::Vector2 ConvertScreenToCanvasPosition(const math::types::Vector2& screen) const override;
    math::types::Vector2 ConvertTargetToScreenCoordinate(const math::types::Vector3& point) const override;
    math::types::Vector2 ConvertCanvasToScreenPosition(const math::types::Vector2& canvas) const override;
    math::Vector3D ConvertTargetToPersistenceCoordinate(const math::types::Vector3& point) const override {
        return {point.x, point.y, point.z};
    }
    math::types::Vector3 ConvertPersistenceToTargetCoordinate(const math::Vector3D& point,
                                                              const std::optional<ViewerVersion>&) override {
        return {static_cast<float>(point.X), static_cast<float>(point.Y), static_cast<float>(point.Z)};
    }
    float CalculateSizeScale() const override { return 0.5F; }
    // Brings back the stored zoom and page position and greys out the other pages.
    void HandleMarkupOpening() override;
    void HandleMarkupClosed() override;
    void HandleMarkupApplying(bool anyChanges) override;
    void HandleUpdate() override {}
    void ChangeTarget(std::function<void()> success) override;
    void MoveContainer(engine::SceneObject& container) override;
    bool EqualGroup(const ITarget& other) const override { return other.Type() == _type; }
    std::int32_t GetGroupHashcode() const override {
        return (static_cast<std::int32_t>(_type) * 397) ^ static_cast<std::int32_t>(_type);
    }
    core::OrderedJson CreatePersistenceTarget() const override;
    bool IsConvertible(const ITarget& other) const override;
    TargetPtr ConvertTarget(const ITarget& other) const override;
    math::types::Vector3 UpgradeTargetCoordinate(const math::types::Vector3& point) const override {
        return point;
    }
    RenderCommandList Upgrade(const RenderCommandList& commands) override { return commands; }

private:
    TargetType _type;
};

}  // namespace Targets
}  // namespace qzr::annotations
