/*
 * Ties markup drawings to the view they were made on: the 3D scene, a P&ID sheet or a page. Each
 * target converts points between screen, canvas, its own coordinates and the stored form, and
 * remembers a view to which the camera or viewer can be brought back. Cameras, viewers and tab
 * switches are reached through optional hooks in a shared environment, so conversions have a
 * fallback for a view that isn't there. Stored targets are read by type name through a table of
 * readers, whose keys must match those written by CreatePersistenceTarget.
 */
#include "annotations/markup/Targets.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "annotations/markup/RenderCommands.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/RectTransform.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/render/RenderController.h"
#include "pid/controller/PdfDrawingView.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "shell/Texts.h"

namespace qzr::annotations {

using math::types::Quaternion;
using math::types::Vector2;
using math::types::Vector3;
using ordered_json = core::OrderedJson;

// Declared in this namespace and not inside Targets, so that the calls below refer to
// qzr::annotations::ReadVector3D.
math::Vector3D ReadVector3D(const ordered_json& json);

namespace Targets {

namespace {

// Gives null both when the hook is unset and when it returns no camera, so callers need just one
// check.
engine::Camera* ModelCamera(const TargetEnvironment& environment) {
    return environment.MainCamera ? environment.MainCamera() : nullptr;
}

engine::Camera* SheetCamera(const TargetEnvironment& environment) {
    return environment.SorviPidCamera ? environment.SorviPidCamera() : nullptr;
}

ordered_json Vector3Json(const math::Vector3D& v) {
    return ordered_json{{"X", v.X}, {"Y", v.Y}, {"Z", v.Z}};
}

ordered_json Vector2Json(const Vector2& v) {
    return ordered_json{{"X", static_cast<double>(v.x)}, {"Y", static_cast<double>(v.y)}};
}

// Treats a missing key and an explicit null alike. The pointer leads into the given JSON, so it is
// valid only while that object lives unchanged.
const ordered_json* Find(const ordered_json& json, const char* key) {
    const auto it = json.find(key);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

// Each component falls back on its own: {"X": 3} gives (3, 0), and a missing vector gives (0, 0).
Vector2 ReadVector2(const ordered_json& json, const char* key) {
    const ordered_json* value = Find(json, key);
    if (value == nullptr) {
        return {};
    }
    const ordered_json* x = Find(*value, "X");
    const ordered_json* y = Find(*value, "Y");
    return {x != nullptr ? static_cast<float>(x->get<double>()) : 0.0F,
            y != nullptr ? static_cast<float>(y->get<double>()) : 0.0F};
}

template <class T>
T Read(const ordered_json& json, const char* key, T fallback) {
    // The fallback covers a missing or null value only; a value of the wrong kind is still passed
    // to get().
    const ordered_json* value = Find(json, key);
    return value != nullptr ? value->get<T>() : fallback;
}

// Turns the stored engineering position and angles into scene values. A missing part is read as a
// zero vector and still goes through the conversion.
std::pair<Vector3, Quaternion> ReadPose(const ordered_json& json) {
    const ordered_json* position = Find(json, "ViewPosition");
    const ordered_json* rotation = Find(json, "ViewRotation");
    const Vector3 scenePosition = math::Extensions::ToSmallSceneCoordinates(
        position != nullptr ? ReadVector3D(*position) : math::Vector3D());
    const Quaternion sceneRotation = Quaternion::Euler(
        math::Extensions::ToSceneRotation(rotation != nullptr ? ReadVector3D(*rotation) : math::Vector3D()));
    return {scenePosition, sceneRotation};
}

// A missing, null or unreadable identifier ends in nullopt; each caller decides what that means.
std::optional<core::Guid> ReadGuid(const ordered_json& json) {
    const ordered_json* value = Find(json, "Identifier");
    return value != nullptr ? core::Guid::TryParse(value->get<std::string>()) : std::nullopt;
}

// FNV-1a over lower-cased bytes, wrapping at 32 bits. Lowering first gives "A.pid" and "a.PID" the
// same hash, which the group comparison ignoring case relies on.
std::int32_t HashIgnoreCase(const std::string& text) {
    std::uint32_t hash = 2166136261U;
    for (char c : text) {
        hash = (hash ^ static_cast<std::uint8_t>(base::Ascii::Lower(c))) * 16777619U;
    }
    return static_cast<std::int32_t>(hash);
}

}  // namespace

// Hands out a shared empty environment when none was given, so methods can test a hook directly
// without checking the pointer first.
const TargetEnvironment& EnvironmentTarget::Env() const {
    static const TargetEnvironment none;
    return _environment != nullptr ? *_environment : none;
}

namespace {

// The stored pose members, when both are there, for writing them again as read.
template <class T>
std::shared_ptr<T> KeepingPose(std::shared_ptr<T> target, const ordered_json& json) {
    // Scene poses are floats, so converting one back could change the stored digits. The original
    // members are therefore kept as text and written back by PersistedPose. With only one of them
    // present nothing is kept, and the pose is computed on writing.
    const ordered_json* position = Find(json, "ViewPosition");
    const ordered_json* rotation = Find(json, "ViewRotation");
    if (position != nullptr && rotation != nullptr) {
        target->KeepReadPose(ordered_json{{"ViewPosition", *position}, {"ViewRotation", *rotation}}.dump());
    }
    return target;
}

TargetPtr ReadThreeD(const ordered_json& json, TargetEnvironmentPtr environment) {
    const auto [position, rotation] = ReadPose(json);
    return KeepingPose(std::make_shared<ThreeD>(position, rotation, std::move(environment)), json);
}

TargetPtr ReadSketch(const ordered_json& json, TargetEnvironmentPtr environment) {
    const auto [position, rotation] = ReadPose(json);
    // Without a usable identifier the sketch gets a default Guid and still loads.
    return KeepingPose(std::make_shared<Sketch>(ReadGuid(json).value_or(core::Guid()), position, rotation,
                                                std::move(environment)),
                       json);
}

TargetPtr ReadSorviPid(const ordered_json& json, TargetEnvironmentPtr environment) {
    // A missing ZoomLevel becomes 0, which MoveCamera takes as "leave the zoom as it is".
    return std::make_shared<SorviPid>(ReadVector2(json, "ViewPosition"),
                                      static_cast<float>(Read<double>(json, "ZoomLevel", 0.0)),
                                      Read<std::string>(json, "SorviPidPath", {}), std::move(environment));
}

// A page target; with a path key the page names its file, without one its tree object's identifier.
template <TargetType Kind>
TargetPtr ReadPage(const ordered_json& json, TargetEnvironmentPtr environment) {
    // For DrawingSvg, Screenshot and Photo the key is null: Path stays empty and Identifier is
    // read instead. The choice is made at compile time from Kind.
    constexpr const char* pathKey = Kind == TargetType::DocumentPdf  ? "DocumentPath"
                                    : Kind == TargetType::DrawingPdf ? "DrawingPath"
                                                                     : nullptr;
    return std::make_shared<PdfBase>(
        Kind, ReadVector2(json, "ViewPosition"), static_cast<float>(Read<double>(json, "ZoomLevel", 0.0)),
        Read<std::int32_t>(json, "PdfPage", 0),
        pathKey != nullptr ? Read<std::string>(json, pathKey, {}) : std::string(),
        pathKey != nullptr ? std::nullopt : ReadGuid(json), std::move(environment));
}

}  // namespace

TargetBindingDescriptor::Binding TargetBindingDescriptor::GetBinding(const std::string& typeName) {
    // The names are stored data and are matched exactly, including case. A new kind of target
    // needs an entry here and the same text as "Type" in its CreatePersistenceTarget, or it can't
    // be read back.
    static constexpr std::pair<std::string_view, Binding> kBindings[] = {
        {"3D", &ReadThreeD},
        {"Sketch", &ReadSketch},
        {"SorviPid", &ReadSorviPid},
        {"DrawingPdf", &ReadPage<TargetType::DrawingPdf>},
        {"DocumentPdf", &ReadPage<TargetType::DocumentPdf>},
        {"DrawingSvg", &ReadPage<TargetType::DrawingSvg>},
        {"Screenshot", &ReadPage<TargetType::Screenshot>},
        {"Photo", &ReadPage<TargetType::Photo>},
    };
    for (const auto& [name, binding] : kBindings) {
        if (name == typeName) {
            return binding;
        }
    }
    return nullptr;
}

// Returns null for an unknown type name, so callers have to check the result before use.
TargetPtr CreateFromPersistence(const std::string& type, const ordered_json& json,
                                TargetEnvironmentPtr environment) {
    const TargetBindingDescriptor::Binding binding = TargetBindingDescriptor::GetBinding(type);
    return binding != nullptr ? binding(json, std::move(environment)) : nullptr;
}

// ---- The 3D view ----------------------------------------------------------------------------------

ThreeDBase::~ThreeDBase() = default;

// A target coordinate of the 3D view is a direction from the camera, not a point in the scene.
// Without a camera it is plain forward.
Vector3 ThreeDBase::ConvertScreenToTargetCoordinate(const Vector2& screen) const {
    const engine::Camera* camera = ModelCamera(Env());
    if (camera == nullptr) {
        return Vector3::forward;
    }
    return camera->ScreenPointToRay(Vector3(screen.x, screen.y, 0.0F)).direction();
}

Vector2 ThreeDBase::ConvertTargetToScreenCoordinate(const Vector3& point) const {
    const engine::Camera* camera = ModelCamera(Env());
    if (camera == nullptr) {
        return {point.x, point.y};
    }
    // Adding the camera position puts the direction back onto its ray, so the projected pixel
    // depends on the camera's rotation and lens but not on where it stands.
    const Vector3 screen = camera->WorldToScreenPoint(camera->transform().position() + point);
    return {screen.x, screen.y};
}

// The screen canvas is centred on the screen, one unit per pixel.
Vector2 ThreeDBase::ConvertScreenToCanvasPosition(const Vector2& screen) const {
    // On a view of 1920 x 1080 the pixel (960, 540) becomes (0, 0) and (1920, 1080) becomes (960,
    // 540). ConvertCanvasToScreenPosition adds the same half size back, so the two must change
    // together.
    const engine::Camera* camera = ModelCamera(Env());
    if (camera == nullptr) {
        return screen;
    }
    return {screen.x - static_cast<float>(camera->pixelWidth()) * 0.5F,
            screen.y - static_cast<float>(camera->pixelHeight()) * 0.5F};
}

// The camera is looked up once for all points of the stroke.
void ThreeDBase::ConvertTargetToCanvasPositions(const std::vector<Vector3>& points,
                                                std::vector<Vector2>& canvas) const {
    const engine::Camera* camera = ModelCamera(Env());
    if (camera == nullptr) {
        ITarget::ConvertTargetToCanvasPositions(points, canvas);
        return;
    }
    const Vector3 eye = camera->transform().position();
    const Vector2 centre(static_cast<float>(camera->pixelWidth()) * 0.5F,
                         static_cast<float>(camera->pixelHeight()) * 0.5F);
    // The output is replaced, not extended. Each point gets the value that
    // ConvertTargetToScreenCoordinate followed by ConvertScreenToCanvasPosition would give, so a
    // change to either belongs here too.
    canvas.clear();
    canvas.reserve(points.size());
    for (const Vector3& point : points) {
        const Vector3 screen = camera->WorldToScreenPoint(eye + point);
        canvas.emplace_back(screen.x - centre.x, screen.y - centre.y);
    }
}

Vector2 ThreeDBase::ConvertCanvasToScreenPosition(const Vector2& canvas) const {
    const engine::Camera* camera = ModelCamera(Env());
    if (camera == nullptr) {
        return canvas;
    }
    return {canvas.x + static_cast<float>(camera->pixelWidth()) * 0.5F,
            canvas.y + static_cast<float>(camera->pixelHeight()) * 0.5F};
}

// Stored directions have Y and Z swapped against the scene: (1, 2, 3) is written as X 1, Y 3, Z 2.
// ConvertPersistenceToTargetCoordinate swaps them back, whatever the version.
math::Vector3D ThreeDBase::ConvertTargetToPersistenceCoordinate(const Vector3& point) const {
    return {point.x, point.z, point.y};
}

Vector3 ThreeDBase::ConvertPersistenceToTargetCoordinate(const math::Vector3D& point,
                                                         const std::optional<ViewerVersion>&) {
    return {static_cast<float>(point.X), static_cast<float>(point.Z), static_cast<float>(point.Y)};
}

// Measures how large an angle one pixel covers at the middle of the view and scales inversely to
// it. If 20 pixels span an angle of 1, one pixel covers 0.05 and the scale is 0.1 / 0.05 * 2 = 4;
// at half that angle per pixel it is 8.
float ThreeDBase::CalculateSizeScale() const {
    const engine::Camera* camera = ModelCamera(Env());
    if (camera == nullptr) {
        return 1.0F;
    }
    // The lower bound of 2 keeps the centre away from zero for a view that has no size yet.
    const float width = static_cast<float>(std::max(camera->pixelWidth(), 2));
    const float height = static_cast<float>(std::max(camera->pixelHeight(), 2));
    const Vector3 centre(width * 0.5F, height * 0.5F, 0.0F);
    const Vector3 a = camera->ScreenPointToRay(centre).direction();
    const Vector3 b = camera->ScreenPointToRay(centre + Vector3(0.0F, 20.0F, 0.0F)).direction();
    const float perPixel = Vector3::Angle(a, b) / 20.0F;
    // Guards the division below: two rays that practically coincide give a scale of 0 instead of a
    // huge or infinite one.
    if (std::fabs(perPixel) < 1e-6F) {
        return 0.0F;
    }
    return 0.1F / perPixel * 2.0F;
}

// Small deviations are tolerated, so rounding in the camera's pose doesn't count as movement.
// Without a camera nothing has moved, which also keeps HandleUpdate idle.
bool ThreeDBase::HasCameraMoved() const {
    const engine::Camera* camera = ModelCamera(Env());
    if (camera == nullptr) {
        return false;
    }
    return Vector3::Distance(camera->transform().position(), ViewPosition) > 0.01F ||
           Quaternion::Angle(camera->transform().rotation(), ViewRotation) > 0.1F;
}

// The SetCameraPose hook takes precedence; the camera's transform is written directly only when
// the hook is unset. A redraw is requested in either case.
void ThreeDBase::MoveCamera() {
    if (Env().SetCameraPose) {
        Env().SetCameraPose(ViewPosition, ViewRotation);
    } else if (engine::Camera* camera = ModelCamera(Env())) {
        camera->transform().setPosition(ViewPosition);
        camera->transform().setRotation(ViewRotation);
    }
    RequireRedraw();
}

void ThreeDBase::HandleMarkupOpening() {
    // Lets go of an earlier handle before asking for a new one; assigning straight away would hold
    // both for a moment. The new one is kept until HandleMarkupClosed.
    _haltHandle.reset();
    if (Env().HaltCameraMovement) {
        _haltHandle = Env().HaltCameraMovement();
    }
    MoveCamera();
}

void ThreeDBase::HandleMarkupClosed() {
    _haltHandle.reset();
}

// Holds the view in place while a markup is open, since strokes are directions seen from the
// stored pose. When the camera has left that pose, the user gets a status text and the camera is
// put back.
void ThreeDBase::HandleUpdate() {
    if (!HasCameraMoved()) {
        return;
    }
    if (Env().ShowStatus) {
        Env().ShowStatus(shell::Localize("Markup/TXT_CameraMovementBlocked"));
    }
    MoveCamera();
}

void ThreeDBase::MoveContainer(engine::SceneObject& container) {
    // Without a ScreenCanvas hook the container gets a null parent; the layer is set regardless.
    engine::SceneObject* canvas = Env().ScreenCanvas ? Env().ScreenCanvas() : nullptr;
    container.SetParent(canvas, false);
    container.setLayer(MarkupScreenLayer);
}

// The 3D view and sketches both store a camera pose in the same scene, so drawings can pass
// between them.
bool ThreeDBase::IsConvertible(const ITarget& other) const {
    return other.Type() == TargetType::ThreeD || other.Type() == TargetType::Sketch;
}

ordered_json ThreeDBase::PersistedPose() const {
    // A kept pose wins over ViewPosition and ViewRotation for as long as _readPose holds text.
    // Code that changes the pose of a loaded target won't see the change written unless it also
    // deals with _readPose.
    if (!_readPose.empty()) {
        return ordered_json::parse(_readPose);
    }
    return ordered_json{
        {"ViewPosition", Vector3Json(math::Extensions::ToLargeEngineeringCoordinates(ViewPosition))},
        {"ViewRotation", Vector3Json(math::Extensions::ToEngineeringRotation(ViewRotation))}};
}

// Captures the current camera pose. Without an environment or camera the target starts at the
// origin with no rotation.
std::shared_ptr<ThreeD> ThreeD::Create(TargetEnvironmentPtr environment) {
    const engine::Camera* camera = environment != nullptr ? ModelCamera(*environment) : nullptr;
    if (camera == nullptr) {
        return std::make_shared<ThreeD>(Vector3::zero, Quaternion::identity, std::move(environment));
    }
    return std::make_shared<ThreeD>(camera->transform().position(), camera->transform().rotation(),
                                    std::move(environment));
}

void ThreeD::ChangeTarget(std::function<void()> success) {
    if (Env().SwitchTo3DTab) {
        Env().SwitchTo3DTab(std::move(success));
    } else {
        // With no tab to switch, the continuation runs at once. It is called unchecked, so callers
        // must pass a function that isn't empty.
        success();
    }
}

ordered_json ThreeD::CreatePersistenceTarget() const {
    ordered_json json = PersistedPose();
    json["Type"] = "3D";
    return json;
}

// Takes the pose of the other target but keeps this one's environment. Pose text kept from reading
// isn't carried over, so the result writes a computed pose.
TargetPtr ThreeD::ConvertTarget(const ITarget& other) const {
    const auto* pose = dynamic_cast<const ThreeDBase*>(&other);
    if (pose == nullptr || !IsConvertible(other)) {
        throw base::ArgumentError("Target is not compatible");
    }
    return std::make_shared<ThreeD>(pose->ViewPosition, pose->ViewRotation, Environment());
}

std::shared_ptr<Sketch> Sketch::Create(TargetEnvironmentPtr environment, core::Guid identifier) {
    // The environment is copied here and moved only in the next statement, because both calls need
    // it.
    const std::shared_ptr<ThreeD> pose = ThreeD::Create(environment);
    return std::make_shared<Sketch>(identifier, pose->ViewPosition, pose->ViewRotation,
                                    std::move(environment));
}

// The identifier alone decides the group; sketches seen from different poses still belong
// together.
bool Sketch::EqualGroup(const ITarget& other) const {
    const auto* sketch = dynamic_cast<const Sketch*>(&other);
    return sketch != nullptr && sketch->Identifier == Identifier;
}

// Built from the identifier only, as in EqualGroup, so that equal groups always give equal hashes.
std::int32_t Sketch::GetGroupHashcode() const {
    return Identifier.GetHashCode() ^ 794;
}

ordered_json Sketch::CreatePersistenceTarget() const {
    ordered_json json{{"Identifier", Identifier.ToString()}};
    // Adds the pose members after Identifier; "Type" follows last.
    json.update(PersistedPose());
    json["Type"] = "Sketch";
    return json;
}

// Only the pose comes from the other target. The result keeps this sketch's Identifier, even when
// the other is a different sketch.
TargetPtr Sketch::ConvertTarget(const ITarget& other) const {
    const auto* pose = dynamic_cast<const ThreeDBase*>(&other);
    if (pose == nullptr || !IsConvertible(other)) {
        throw base::ArgumentError("Target is not compatible");
    }
    return std::make_shared<Sketch>(Identifier, pose->ViewPosition, pose->ViewRotation, Environment());
}

// ---- P&ID sheets ----------------------------------------------------------------------------------

std::shared_ptr<SorviPid> SorviPid::Create(TargetEnvironmentPtr environment, const std::string& path) {
    const engine::Camera* camera = environment != nullptr ? SheetCamera(*environment) : nullptr;
    if (camera == nullptr) {
        // A zoom of 0 marks a view that was never captured.
        return std::make_shared<SorviPid>(Vector2::zero, 0.0F, path, std::move(environment));
    }
    const Vector3 position = camera->transform().position();
    return std::make_shared<SorviPid>(Vector2(position.x, position.y), camera->orthographicSize(), path,
                                      std::move(environment));
}

// Sheet coordinates are world coordinates of the sheet camera, with the depth removed. Without a
// camera the pixel values pass through unchanged.
Vector3 SorviPid::ConvertScreenToTargetCoordinate(const Vector2& screen) const {
    const engine::Camera* camera = SheetCamera(Env());
    if (camera == nullptr) {
        return {screen.x, screen.y, 0.0F};
    }
    return ZeroZAxis(camera->ScreenToWorldPoint(Vector3(screen.x, screen.y, 0.0F)));
}

Vector2 SorviPid::ConvertTargetToScreenCoordinate(const Vector3& point) const {
    const engine::Camera* camera = SheetCamera(Env());
    if (camera == nullptr) {
        return {point.x, point.y};
    }
    const Vector3 screen = camera->WorldToScreenPoint(point);
    return {screen.x, screen.y};
}

// The canvas shares the sheet's world coordinates, so this is the target conversion without z, and
// the way back is the target's projection to the screen.
Vector2 SorviPid::ConvertScreenToCanvasPosition(const Vector2& screen) const {
    const Vector3 world = ConvertScreenToTargetCoordinate(screen);
    return {world.x, world.y};
}

Vector2 SorviPid::ConvertCanvasToScreenPosition(const Vector2& canvas) const {
    return ConvertTargetToScreenCoordinate(Vector3(canvas.x, canvas.y, 0.0F));
}

math::Vector3D SorviPid::ConvertTargetToPersistenceCoordinate(const Vector3& point) const {
    return {point.x, point.y, point.z};
}

Vector3 SorviPid::ConvertPersistenceToTargetCoordinate(const math::Vector3D& point,
                                                       const std::optional<ViewerVersion>& version) {
    // Reading a point also notes that the data is old: with no version, or a major version from 1
    // to 5, the flag is raised, while 6 leaves it alone. The point itself is returned unscaled;
    // the scaling waits for Upgrade, so that has to run after the points are read.
    if (!version || (version->Major() >= 1 && version->Major() <= 5)) {
        _requiresUpgrade = true;
    }
    return {static_cast<float>(point.X), static_cast<float>(point.Y), static_cast<float>(point.Z)};
}

void SorviPid::HandleMarkupApplying(bool anyChanges) {
    const engine::Camera* camera = SheetCamera(Env());
    // Opening and closing without an edit keeps the stored view; only a real change replaces it
    // with what the camera shows now.
    if (!anyChanges || camera == nullptr) {
        return;
    }
    const Vector3 position = camera->transform().position();
    ViewPosition = {position.x, position.y};
    ZoomLevel = camera->orthographicSize();
}

void SorviPid::MoveCamera() {
    if (engine::Camera* camera = SheetCamera(Env())) {
        const Vector3 position = camera->transform().position();
        // Only x and y move. The camera keeps its own z, because the stored view knows nothing of
        // its depth.
        camera->transform().setPosition(Vector3(ViewPosition.x, ViewPosition.y, position.z));
        // Zero stands for an unknown zoom, from a missing ZoomLevel or a target made without a
        // camera, and would be no usable orthographic size.
        if (ZoomLevel > 0.0F) {
            camera->setOrthographicSize(ZoomLevel);
        }
    }
    RequireRedraw();
}

// Moves the camera only; ViewPosition stays, so a later MoveCamera returns to the stored view.
void SorviPid::CenterOnTargetCoordinate(const Vector3& point) {
    if (engine::Camera* camera = SheetCamera(Env())) {
        const Vector3 position = camera->transform().position();
        camera->transform().setPosition(Vector3(point.x, point.y, position.z));
        model::render::RenderController::ForceScreenUpdate(
            model::render::RenderController::UpdateType::Responsive);
    }
    RequireRedraw();
}

bool SorviPid::IsInFront() const {
    return Env().CurrentSheetPath && base::Ascii::EqualsIgnoreCase(Env().CurrentSheetPath(), SorviPidPath);
}

void SorviPid::ChangeTarget(std::function<void()> success) {
    // The continuation is handed to the hook. Without one nothing opens and success isn't called,
    // unlike in the 3D view.
    if (Env().OpenPid) {
        Env().OpenPid(SorviPidPath, std::move(success));
    }
}

void SorviPid::MoveContainer(engine::SceneObject& container) {
    // The container hangs under no parent, which fits canvas positions that are already world
    // coordinates.
    container.SetParent(static_cast<engine::SceneObject*>(nullptr), false);
    container.setLayer(pid::SorviPidElementHighlighter::SorviPidLayer);
}

bool SorviPid::EqualGroup(const ITarget& other) const {
    const auto* sheet = dynamic_cast<const SorviPid*>(&other);
    return sheet != nullptr && base::Ascii::EqualsIgnoreCase(sheet->SorviPidPath, SorviPidPath);
}

std::int32_t SorviPid::GetGroupHashcode() const {
    // Hashes the path ignoring case to agree with EqualGroup: paths that differ in case only must
    // land in the same bucket.
    return SorviPidPath.empty() ? 1191 : (1191 ^ HashIgnoreCase(SorviPidPath));
}

ordered_json SorviPid::CreatePersistenceTarget() const {
    return ordered_json{{"ViewPosition", Vector2Json(ViewPosition)},
                        {"ZoomLevel", static_cast<double>(ZoomLevel)},
                        {"SorviPidPath", SorviPidPath},
                        {"Type", "SorviPid"}};
}

bool SorviPid::IsConvertible(const ITarget& other) const {
    const auto* sheet = dynamic_cast<const SorviPid*>(&other);
    return sheet != nullptr && sheet->SorviPidPath == SorviPidPath;
}

TargetPtr SorviPid::ConvertTarget(const ITarget& other) const {
    if (!IsConvertible(other)) {
        throw base::ArgumentError("Target is not compatible");
    }
    const auto& sheet = dynamic_cast<const SorviPid&>(other);
    return std::make_shared<SorviPid>(sheet.ViewPosition, sheet.ZoomLevel, sheet.SorviPidPath, Environment());
}

// Applies the base scale to one point; without the hook the factor is 1 and the point stays as it
// was.
Vector3 SorviPid::UpgradeTargetCoordinate(const Vector3& point) const {
    const float scale = Env().SorviPidBaseScale ? Env().SorviPidBaseScale() : 1.0F;
    return point * scale;
}

// Brings a drawing read from old data to the present scale, once. Each command returns its
// upgraded form, so the list passed in stays untouched. With a scale of 2, a ViewPosition of (3,
// 4) becomes (6, 8).
RenderCommandList SorviPid::Upgrade(const RenderCommandList& commands) {
    if (!_requiresUpgrade) {
        return commands;
    }
    RenderCommandList upgraded;
    upgraded.reserve(commands.size());
    for (const RenderCommandPtr& command : commands) {
        upgraded.push_back(command->UpgradeVersion(*this));
    }
    const float scale = Env().SorviPidBaseScale ? Env().SorviPidBaseScale() : 1.0F;
    ViewPosition = ViewPosition * scale;
    // Cleared so that a second call returns its commands as given and doesn't scale ViewPosition
    // again.
    _requiresUpgrade = false;
    return upgraded;
}

// ---- Pages ------------------------------------------------------------------------------------------

namespace {

pid::PdfDrawingView* Viewer(const TargetEnvironment& environment) {
    return environment.PdfViewer ? environment.PdfViewer() : nullptr;
}

bool IsPdfPage(TargetType type) {
    return type == TargetType::DocumentPdf || type == TargetType::DrawingPdf;
}

// The pages named by their object's identifier: pictures and generated drawings.
bool IsPicture(TargetType type) {
    return type == TargetType::Screenshot || type == TargetType::Photo || type == TargetType::DrawingSvg;
}

}  // namespace

std::shared_ptr<PdfBase> PdfBase::Create(TargetEnvironmentPtr environment, TargetType type,
                                         const std::string& path, std::optional<core::Guid> identifier) {
    const pid::PdfDrawingView* viewer = environment != nullptr ? Viewer(*environment) : nullptr;
    // A page must be nameable to be opened again later: a PDF needs a path, a picture or generated
    // drawing an identifier. Any other type counts as unnamed. Callers get null in these cases and
    // must check for it.
    const bool named = IsPdfPage(type) ? !path.empty() : IsPicture(type) && identifier.has_value();
    if (viewer == nullptr || !named) {
        return nullptr;
    }
    const std::int32_t page = viewer->CurrentPage();
    // Stores the page position at the middle of the screen, the same reference point that
    // HandleMarkupApplying uses and HandleMarkupOpening centres on. Only the name that suits the
    // type is kept.
    return std::make_shared<PdfBase>(type, viewer->GetPagePosition(page, {0.5F, 0.5F}), viewer->CurrentZoom(),
                                     page, IsPdfPage(type) ? path : std::string(),
                                     IsPdfPage(type) ? std::nullopt : identifier, std::move(environment));
}

Vector3 PdfBase::ConvertScreenToTargetCoordinate(const Vector2& screen) const {
    const pid::PdfDrawingView* viewer = Viewer(Env());
    if (viewer == nullptr) {
        return {screen.x, screen.y, 0.0F};
    }
    const Vector2 size = viewer->ScreenSize();
    // The viewer takes fractions of the screen: on 800 x 600 the pixel (400, 150) is passed as
    // (0.5, 0.25). The page is the target's own, not the one currently in view.
    const Vector2 page = viewer->GetPagePosition(PdfPage, {screen.x / size.x, screen.y / size.y});
    return {page.x, page.y, 0.0F};
}

Vector2 PdfBase::ConvertTargetToScreenCoordinate(const Vector3& point) const {
    const pid::PdfDrawingView* viewer = Viewer(Env());
    if (viewer == nullptr) {
        return {point.x, point.y};
    }
    const Vector2 size = viewer->ScreenSize();
    const Vector2 fraction = viewer->GetScreenFraction(PdfPage, {point.x, point.y});
    // Scales the fraction back to pixels, the reverse of the division in
    // ConvertScreenToTargetCoordinate.
    return {fraction.x * size.x, fraction.y * size.y};
}

// The drawing lies on the pages element, in its own units.
Vector2 PdfBase::ConvertScreenToCanvasPosition(const Vector2& screen) const {
    const pid::PdfDrawingView* viewer = Viewer(Env());
    return viewer != nullptr ? viewer->ScreenToLocal(screen) : screen;
}

Vector2 PdfBase::ConvertCanvasToScreenPosition(const Vector2& canvas) const {
    const pid::PdfDrawingView* viewer = Viewer(Env());
    return viewer != nullptr ? viewer->LocalToScreen(canvas) : canvas;
}

// Puts the viewer into drawing mode. The greyed pages and the disabled pointer tools last until
// HandleMarkupClosed, so each opening needs its closing call.
void PdfBase::HandleMarkupOpening() {
    pid::PdfDrawingView* viewer = Viewer(Env());
    if (viewer == nullptr) {
        return;
    }
    // The view lays itself out when it is made, so the stored view is brought back at once.
    viewer->ZoomTo(ZoomLevel);
    viewer->CenterOn(PdfPage, ViewPosition);
    RequireRedraw();
    viewer->GreyOutPagesExcept(PdfPage, true);
    // The left button draws now; the wheel still zooms, and the drawing follows the pages.
    viewer->SetPointerTools(false);
}

// Takes back the greying and the pointer lock only; zoom and scroll position stay as the user left
// them.
void PdfBase::HandleMarkupClosed() {
    if (pid::PdfDrawingView* viewer = Viewer(Env())) {
        viewer->GreyOutPagesExcept(PdfPage, false);
        viewer->SetPointerTools(true);
    }
}

void PdfBase::HandleMarkupApplying(bool anyChanges) {
    const pid::PdfDrawingView* viewer = Viewer(Env());
    // As with sheets, the stored view is replaced only when something was changed.
    if (!anyChanges || viewer == nullptr) {
        return;
    }
    ViewPosition = viewer->GetPagePosition(PdfPage, {0.5F, 0.5F});
    ZoomLevel = viewer->CurrentZoom();
}

// success goes along only when a page can be asked for. With no hook, or a picture without an
// identifier, nothing is opened and it isn't called.
void PdfBase::ChangeTarget(std::function<void()> success) {
    if (!Env().OpenPage) {
        return;
    }
    if (IsPdfPage(_type)) {
        Env().OpenPage(_type, Path, std::move(success));
    } else if (IsPicture(_type) && Identifier) {
        Env().OpenPage(_type, Identifier->ToString(), std::move(success));
    }
}

void PdfBase::MoveContainer(engine::SceneObject& container) {
    pid::PdfDrawingView* viewer = Viewer(Env());
    if (viewer == nullptr) {
        // Without a viewer there are no pages to attach to, so the container keeps its present
        // parent and layer.
        return;
    }
    container.SetParent(&viewer->Pages().sceneObject(), false);
    container.setLayer(pid::PdfDrawingView::PdfLayer);
}

ordered_json PdfBase::CreatePersistenceTarget() const {
    ordered_json json{{"ViewPosition", Vector2Json(ViewPosition)},
                      {"ZoomLevel", static_cast<double>(ZoomLevel)},
                      {"PdfPage", PdfPage}};
    // The key that names the page depends on the type and must stay the one ReadPage looks for:
    // DocumentPath, DrawingPath or Identifier.
    switch (_type) {
        case TargetType::DocumentPdf:
            json["DocumentPath"] = Path;
            json["Type"] = "DocumentPdf";
            break;
        case TargetType::DrawingPdf:
            json["DrawingPath"] = Path;
            json["Type"] = "DrawingPdf";
            break;
        default:
            // A picture without an identifier is written with a default Guid, so the key is always
            // present.
            json["Identifier"] = Identifier.value_or(core::Guid()).ToString();
            json["Type"] = _type == TargetType::DrawingSvg ? "DrawingSvg"
                           : _type == TargetType::Photo    ? "Photo"
                                                           : "Screenshot";
            break;
    }
    return json;
}

// Both targets must show the same page of the same thing. PDFs are matched by path ignoring case,
// the other types by identifier, where two absent identifiers count as equal.
bool PdfBase::IsConvertible(const ITarget& other) const {
    const auto* page = dynamic_cast<const PdfBase*>(&other);
    if (page == nullptr || page->_type != _type || page->PdfPage != PdfPage) {
        return false;
    }
    if (_type == TargetType::DocumentPdf || _type == TargetType::DrawingPdf) {
        return base::Ascii::EqualsIgnoreCase(page->Path, Path);
    }
    return page->Identifier == Identifier;
}

TargetPtr PdfBase::ConvertTarget(const ITarget& other) const {
    if (!IsConvertible(other)) {
        throw base::ArgumentError("Target is not compatible");
    }
    return std::make_shared<PdfBase>(_type, ViewPosition, ZoomLevel, PdfPage, Path, Identifier,
                                     Environment());
}

}  // namespace Targets
}  // namespace qzr::annotations
