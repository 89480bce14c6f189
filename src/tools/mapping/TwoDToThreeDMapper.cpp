/*
 * Fits 2D points to 3D points and shows orthogonal mappings as tiled page planes in the scene.
 * Convert2DTo3DSpace turns point pairs into a configuration. ApplyOrthogonalProjection asks the
 * controller for the page, and the callback leads to HandleProjectionPdfData, which builds the
 * planes, replaces the old ones and attaches drag handlers. Two tables keyed by entry identifier
 * hold the state: _activeProjections for the planes shown and _activeAxisPinningShifting for those
 * that can be dragged. Callbacks and routines that may run late hold a weak reference to _alive
 * and test it before they touch the mapper.
 */
#include "tools/mapping/TwoDToThreeDMapper.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/SceneObject.h"
#include "math/algebra/Helper.h"
#include "math/algebra/Matrix4D.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/render/RenderController.h"
#include "pid/view/PdfRenderer.h"
#include "shell/Texts.h"
#include "tools/mapping/PdfProjectionObject.h"
#include "tools/projection/Projection.h"

namespace qzr::tools {

using math::types::Vector3;
using UpdateType = model::render::RenderController::UpdateType;

namespace {

constexpr const char* TermArea = "Resources/Prefabs/UI/";

void ScreenUpdate(UpdateType type) {
    model::render::RenderController::ForceScreenUpdate(type);
}

Vector3 ToFloat(const math::Vector3D& v) {
    return Vector3(static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z));
}

}  // namespace

TwoDToThreeDMapper::TwoDToThreeDMapper(TwoDToThreeDController& controller, core::ExecutionController* jobs,
                                       RendererFactory makeRenderer)
    : _controller(controller), _jobs(jobs), _makeRenderer(std::move(makeRenderer)) {
    // Tests the member, not the parameter, which has been moved from by now. A caller may pass an
    // empty factory to get the standard renderer.
    if (!_makeRenderer) {
        _makeRenderer = [](std::shared_ptr<const std::vector<std::uint8_t>> pdf) {
            return std::make_shared<pid::PdfRenderer>(std::move(pdf), "mapping projection");
        };
    }
}

// The planes are scene objects that this class created, so they must be destroyed explicitly;
// dropping the table would leave them in the scene. A plane whose handle yields no object is
// skipped.
TwoDToThreeDMapper::~TwoDToThreeDMapper() {
    *_alive = false;
    for (auto& [identifier, projection] : _activeProjections) {
        for (const ProjectionPlane& plane : projection.ProjectionQuads) {
            if (engine::SceneObject* p = plane.Get()) {
                engine::Destroy(p);
            }
        }
    }
}

// The callback is optional. Without it a failed conversion shows only in the empty result.
void TwoDToThreeDMapper::Message(const std::string& term, bool isError) {
    if (ShowMessage) {
        ShowMessage(shell::Localize(std::string(TermArea) + term), isError);
    }
}

// --- Computing ------------------------------------------------------------------------------------------

void TwoDToThreeDMapper::HandleAxisPinning(MappingType mappingType, OrthogonalMappingAxisPinning axisPinning,
                                           std::vector<MappedCoordinates>& coordinates) {
    // Every pair gets a plain copy first, so the adjusted point is filled in for the other mapping
    // types and for no pinning as well.
    for (MappedCoordinates& pair : coordinates) {
        pair.ThreeDAxisPinningAdjusted = pair.ThreeD;
    }
    if (mappingType != MappingType::Orthogonal || coordinates.empty()) {
        return;
    }
    // The first pair sets the pinned plane. The two axes named by the pinning stay free and the
    // third is taken from this point: with XY and a first point at Z = 2, a point at Z = 2.3 is
    // adjusted to Z = 2. ThreeD itself stays as measured.
    const math::Vector3D p0 = coordinates.front().ThreeD;
    for (MappedCoordinates& pair : coordinates) {
        switch (axisPinning) {
            case OrthogonalMappingAxisPinning::XY:
                pair.ThreeDAxisPinningAdjusted.Z = p0.Z;
                break;
            case OrthogonalMappingAxisPinning::XZ:
                pair.ThreeDAxisPinningAdjusted.Y = p0.Y;
                break;
            case OrthogonalMappingAxisPinning::YZ:
                pair.ThreeDAxisPinningAdjusted.X = p0.X;
                break;
            case OrthogonalMappingAxisPinning::None:
                break;
        }
    }
}

// Turns picture fractions into viewing angles in degrees, measured from the picture's centre. With
// 3000 x 2000 pixels and f = 24, the point (0, 1) has h = 0.5 * 1.5 = 0.75 and v = 0.5, which
// gives atan(0.75) = 36.87 and -atan(0.5 / 1.25) = -21.8. The height must not be zero;
// Convert2DTo3DSpace checks that before the call.
std::vector<MappedCoordinates> TwoDToThreeDMapper::AnglesFromPictureCoordinates(
    const std::vector<MappedCoordinates>& input, int width, int height, double focalLength35Mm) {
    // A focal length of zero or less counts as unknown and is replaced by 26. PictureScale must
    // use the same fallback, or the angles and the scale would describe different lenses.
    const double f = focalLength35Mm > 0 ? focalLength35Mm : 26.0;
    std::vector<MappedCoordinates> angles;
    angles.reserve(input.size());
    for (const MappedCoordinates& pair : input) {
        // The cast keeps the aspect ratio from being an integer division: 3000 / 2000 would give
        // 1, not 1.5.
        const double h = (0.5 - pair.TwoD.X) * (static_cast<double>(width) / height) * 24.0 / f;
        const double v = (pair.TwoD.Y - 0.5) * 24.0 / f;
        MappedCoordinates made;
        made.ThreeD = pair.ThreeD;
        // The second angle is measured against the length of the horizontal ray, sqrt(h * h + 1),
        // and not against the picture's axis. Without that divisor, points near the left and right
        // edges would get too steep an angle.
        made.TwoD = math::Vector2D(math::Helper::ToDeg(std::atan(h)),
                                   math::Helper::ToDeg(-std::atan(v / std::sqrt(h * h + 1))));
        angles.push_back(made);
    }
    return angles;
}

// The vertical opening angle as a share of 180 degrees. For f = 26 the angle is 2 * atan(24 / 52)
// = 49.55 degrees, so the result is about 0.275.
double TwoDToThreeDMapper::PictureScale(double focalLength35Mm) {
    const double f = focalLength35Mm > 0 ? focalLength35Mm : 26.0;
    return 2.0 * std::atan(24.0 / (2.0 * f)) / std::numbers::pi;
}

// Each refusal shows a message and returns none, so a caller need not report the failure again.
// The entry parameter is not used.
std::optional<ProjectionConfiguration> TwoDToThreeDMapper::Convert2DTo3DSpace(
    const Converter2DTo3DParameter& parameter, const ProjectionMappingConfigurationEntry&) {
    // Three pairs are the minimum for every mapping type; the normal of a plane needs as many.
    if (parameter.Coordinates.size() <= 2) {
        Message("TXT_MappingWithLessThanThreeMeasurementNodes", true);
        return std::nullopt;
    }
    std::optional<ProjectionConfiguration> result;
    if (parameter.MappingType == MappingType::Orthogonal ||
        parameter.MappingType == MappingType::Picture360) {
        // Works on a copy, since the pinning writes into the pairs and the parameter must stay as
        // it was given.
        std::vector<MappedCoordinates> coordinates = parameter.Coordinates;
        HandleAxisPinning(parameter.MappingType, parameter.AxisPinning, coordinates);
        result = Projection::Convert2DTo3DSpace(parameter.MappingType, coordinates, parameter.Bounds, 1.0,
                                                parameter.SeedOrigin3d);
        if (!result) {
            Message("TXT_MappingFailedInvalidParameter", true);
            return std::nullopt;
        }
    } else if (parameter.MappingType == MappingType::Picture) {
        // The angles depend on the aspect ratio, so a picture of unknown size cannot be mapped;
        // this also prevents a division by zero.
        if (parameter.Width < 1 || parameter.Height < 1) {
            Message("TXT_PictureMappingWithoutExif", true);
            return std::nullopt;
        }
        const std::vector<MappedCoordinates> angles = AnglesFromPictureCoordinates(
            parameter.Coordinates, parameter.Width, parameter.Height, parameter.FocalLength35mm);
        result =
            Projection::Convert2DTo3DSpace(MappingType::Picture, angles, parameter.Bounds,
                                           PictureScale(parameter.FocalLength35mm), parameter.SeedOrigin3d);
        if (!result) {
            Message("TXT_MappingFailedInvalidParameter", true);
            return std::nullopt;
        }
        // The stored pairs keep the picture fractions the user set, not the angles.
        if (result->MappedCoordinates) {
            // Pairs are matched by position, and the double bound keeps the loop inside both lists
            // if their lengths differ.
            for (std::size_t k = 0; k < result->MappedCoordinates->size() && k < parameter.Coordinates.size();
                 ++k) {
                (*result->MappedCoordinates)[k].TwoD = parameter.Coordinates[k].TwoD;
            }
        }
    } else {
        Message("TXT_MappingFailedInvalidParameter", true);
        return std::nullopt;
    }
    // The solver receives neither of these values, only the pairs that are already pinned, so they
    // are added to the result here for storing and display.
    result->AxisPinning = parameter.AxisPinning;
    result->AxisOffset = parameter.AxisOffset;
    return result;
}

// --- The table of projections shown ---------------------------------------------------------------------

bool TwoDToThreeDMapper::ProjectionActive(const core::Guid& identifier) const {
    return identifier != core::Guid() && _activeProjections.contains(identifier);
}

// Registers an entry without planes. An active entry is left alone, because replacing its record
// would lose the list of planes that RemoveProjection needs to destroy them.
void TwoDToThreeDMapper::AddProjection(const ProjectionMappingConfigurationEntry& entry) {
    if (!ProjectionActive(entry.Identifier)) {
        AddProjectionEntry(entry, {});
    }
}

// Replaces an existing record without destroying its planes, so a caller with new planes must call
// RemoveProjection first.
void TwoDToThreeDMapper::AddProjectionEntry(const ProjectionMappingConfigurationEntry& entry,
                                            std::vector<ProjectionPlane> planes) {
    ActiveOrthogonalProjection projection;
    projection.Identifier = entry.Identifier;
    projection.ProjectionQuads = std::move(planes);
    if (entry.ProjectionConfiguration) {
        projection.AxisPinning = entry.ProjectionConfiguration->AxisPinning;
        projection.AxisOffset = entry.ProjectionConfiguration->AxisOffset;
    }
    _activeProjections.insert_or_assign(entry.Identifier, std::move(projection));
}

void TwoDToThreeDMapper::RemoveProjection(const core::Guid& identifier) {
    const auto found = _activeProjections.find(identifier);
    if (found != _activeProjections.end()) {
        // The list is taken out before the erase, because the planes are still needed for the last
        // step. The identifier must not refer into the record itself, as it is read again after
        // the erase.
        const std::vector<ProjectionPlane> planes = std::move(found->second.ProjectionQuads);
        _activeProjections.erase(found);
        // With the record already gone, the toggle can only switch dragging off, not on. It runs
        // before the planes are destroyed, so the handlers can still be found on them.
        if (IsOffsetShiftActive(identifier)) {
            ToggleProjectionOffsetShift(identifier, nullptr);
        }
        for (const ProjectionPlane& plane : planes) {
            if (engine::SceneObject* p = plane.Get()) {
                engine::Destroy(p);
            }
        }
    }
    // Requested even when nothing was found.
    RedrawCamera();
}

// --- Orthogonal projections -----------------------------------------------------------------------------

void TwoDToThreeDMapper::ApplyOrthogonalProjection(const ProjectionMappingConfigurationEntry& entry,
                                                   float alpha, const ProjectionConfiguration* custom) {
    // The page may arrive long after this call, when the caller's configuration may be gone, so
    // the callback carries its own copy.
    std::optional<ProjectionConfiguration> configuration;
    if (custom != nullptr) {
        configuration = *custom;
    }
    // The entry stays in the controller's collection while its mapping object lives; a late page for an
    // entry that went meanwhile is dropped.
    const core::Guid identifier = entry.Identifier;
    auto deliver = [this, alive = std::weak_ptr<bool>(_alive), identifier, alpha,
                    configuration](std::optional<std::vector<std::uint8_t>> pdf) {
        // This test must come first: once the mapper is gone, reading the controller through it
        // would be invalid.
        if (alive.expired()) {
            return;
        }
        for (const auto& candidate : _controller.Configuration().Values) {
            if (candidate->Identifier == identifier) {
                HandleProjectionPdfData(*candidate, std::move(pdf), alpha, configuration);
                return;
            }
        }
    };
    // Each source fetches its page in its own way, but all share one callback. Without a path,
    // without file data or with an undefined source nothing is requested, and the projection shown
    // so far stays.
    switch (entry.Source) {
        case ProjectionMappingConfigurationEntry::SourceType::Drawing:
        case ProjectionMappingConfigurationEntry::SourceType::Document:
            if (const auto path = entry.RequestPath(_controller.Sources())) {
                _controller.LoadFile(*path, deliver);
            }
            break;
        case ProjectionMappingConfigurationEntry::SourceType::File:
            if (entry.PictureFileData) {
                _controller.JpgToPdfCallback(*entry.PictureFileData, deliver, false);
            }
            break;
        case ProjectionMappingConfigurationEntry::SourceType::Picture:
            _controller.PictureTextureProjection(entry, deliver, false);
            break;
        case ProjectionMappingConfigurationEntry::SourceType::Undefined:
            break;
    }
}

// Chooses about one tile per 25 metres of projected length. A page of 0.84 m at scale 100 covers
// 84 m, and 84 * 0.04 = 3.36 gives 3 tiles if MaximumTiles allows it; 10 m gives 0.4, which is
// raised to 1. The inner clamp comes before the cast because converting a double too large for an
// int is undefined.
int TwoDToThreeDMapper::TileCount(double pageMetres, double scale) {
    const double wanted = std::nearbyint(pageMetres * scale * 0.04);
    return std::clamp(static_cast<int>(std::clamp(wanted, 0.0, 100.0)), 1, MaximumTiles);
}

engine::SceneObject* TwoDToThreeDMapper::MakePlane() {
    return PdfProjectionObject::CreatePlane("MappingProjectionPlane", _quad);
}

// Builds the new planes completely before the old ones are removed. The early returns therefore
// leave the present projection untouched when the page is missing or the configuration cannot be
// shown.
void TwoDToThreeDMapper::HandleProjectionPdfData(const ProjectionMappingConfigurationEntry& entry,
                                                 std::optional<std::vector<std::uint8_t>> pdfBytes,
                                                 float alpha,
                                                 const std::optional<ProjectionConfiguration>& custom) {
    if (!pdfBytes) {
        return;
    }
    // A configuration given by the caller takes precedence over the stored one, which lets an
    // unsaved mapping be displayed.
    const ProjectionConfiguration* chosen =
        custom ? &*custom : (entry.ProjectionConfiguration ? &*entry.ProjectionConfiguration : nullptr);
    // Planes need the plane's normal, which three pairs give; a stored mapping with fewer builds nothing.
    if (chosen == nullptr || !chosen->MappedCoordinates || chosen->MappedCoordinates->size() < 3) {
        return;
    }
    const ProjectionConfiguration c = *chosen;
    // One renderer is shared by all tiles, each of which draws its own crop of the page.
    const std::shared_ptr<pid::IPdfRenderer> renderer =
        _makeRenderer(std::make_shared<const std::vector<std::uint8_t>>(std::move(*pdfBytes)));
    const math::Vector2D size = c.ViewPort2d.Size();
    const math::Vector2D m = c.ViewPort2d.Min();
    const double s = c.Scale;
    const int columns = TileCount(size.X, s);
    const int rows = TileCount(size.Y, s);
    const double w = size.X / columns;
    const double h = size.Y / rows;
    const math::Matrix4D rotation(math::Helper::ToRad(c.Rotation.X), math::Helper::ToRad(c.Rotation.Y),
                                  math::Helper::ToRad(c.Rotation.Z), 0, 0, 0);
    // The plane's axes in the scene: its local y along the page's y, and its local x against the page's x,
    // which the mirrored x scale turns round again.
    const Vector3 pageX =
        math::Extensions::ToSceneCoordinates(rotation.Rotate(math::Vector3D(0, 1, 0))).normalized();
    const Vector3 pageY =
        math::Extensions::ToSceneCoordinates(rotation.Rotate(math::Vector3D(0, 0, 1))).normalized();
    math::types::Quaternion orientation =
        math::types::Quaternion::LookRotation(Vector3::Cross(pageX, pageY), pageY);
    // If the local x axis came out along the page's x, looking the opposite way turns it round
    // while y stays up. The negative x scale below depends on this.
    if (Vector3::Dot(orientation * Vector3::right, pageX) > 0) {
        orientation = math::types::Quaternion::LookRotation(Vector3::Cross(pageY, pageX), pageY);
    }
    const Vector3 offset = CalculateAxisOffset(c);
    std::vector<ProjectionPlane> planes;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            engine::SceneObject* plane = MakePlane();
            auto* projection = plane->AddComponent<PdfProjectionObject>();
            // The crop is measured on the unscaled page and then converted to points. With w = 0.4
            // and m.X = 0.05, the tile i = 1 starts at 0.45 m.
            const math::types::Rect crop(static_cast<float>(i * w + m.X) * MetresToPoints,
                                         static_cast<float>(j * h + m.Y) * MetresToPoints,
                                         static_cast<float>(w) * MetresToPoints,
                                         static_cast<float>(h) * MetresToPoints);
            projection->Initialize(renderer, crop, s);
            plane->transform().setRotation(orientation);
            plane->transform().setLocalScale(
                Vector3(static_cast<float>(-w * s), static_cast<float>(h * s), 1.0F));
            // The tile's centre relative to the page origin, in real size. With w = 0.4, s = 100,
            // Origin2d.X = 0.1 and m.X = 0, the first two tiles lie at 100 * (0.2 - 0.1) = 10 and
            // 100 * (0.6 - 0.1) = 50.
            const math::Vector3D local(0, s * ((i + 0.5) * w - c.Origin2d.X + m.X),
                                       s * ((j + 0.5) * h - c.Origin2d.Y + m.Y));
            const math::Vector3D engineering = c.Origin3d + rotation.Rotate(local);
            plane->transform().setPosition(math::Extensions::ToSmallSceneCoordinates(engineering) + offset);
            planes.push_back(plane);
        }
    }
    // Must precede AddProjectionEntry, which would overwrite the old list and leave its planes in
    // the scene. It also ends dragging on those planes.
    RemoveProjection(entry.Identifier);
    AddProjectionEntry(entry, std::move(planes));
    // The next toggle is meant to switch dragging on, but it would switch it off if the identifier
    // were still marked as draggable, so any leftover mark is cleared first.
    if (IsOffsetShiftActive(entry.Identifier)) {
        ToggleProjectionOffsetShift(entry.Identifier, nullptr);
    }
    ToggleProjectionOffsetShift(entry.Identifier, &c);
    ShowProjectionOffsetShiftMessage();
    // An alpha of zero or less counts as not given and shows the planes at 1.
    SetAlpha(entry.Identifier, alpha > 0 ? alpha : 1.0F);
    RedrawCamera();
}

// Reaches only planes that exist already, so it has to follow AddProjectionEntry. Planes without a
// renderer or material are passed over.
void TwoDToThreeDMapper::SetAlpha(const core::Guid& identifier, float alpha) {
    const auto found = _activeProjections.find(identifier);
    if (found == _activeProjections.end()) {
        return;
    }
    for (const ProjectionPlane& plane : found->second.ProjectionQuads) {
        if (auto* renderer = plane ? plane->GetComponent<engine::MeshRenderer>() : nullptr) {
            if (const auto material = renderer->material()) {
                material->SetFloat("_AlphaModifier", alpha);
            }
        }
    }
    ScreenUpdate(UpdateType::Responsive);
}

// Takes the cross product of the two edges from the first pair and swaps Y and Z for the scene's
// axis order. The points (0,0,0), (1,0,0) and (0,1,0) give (0,0,1) and return (0,1,0). The result
// is not normalised, and it is zero when there are fewer than three pairs.
Vector3 TwoDToThreeDMapper::GetNormalVector(const ProjectionConfiguration* c) {
    if (c == nullptr || !c->MappedCoordinates || c->MappedCoordinates->size() < 3) {
        return Vector3::zero;
    }
    const auto& pairs = *c->MappedCoordinates;
    // Subtracting in double before narrowing keeps small distances between large coordinates: as
    // floats, 3500000.0 and 3500000.1 would be the same number.
    const Vector3 a = ToFloat(pairs[1].ThreeDAxisPinningAdjusted - pairs[0].ThreeDAxisPinningAdjusted);
    const Vector3 b = ToFloat(pairs[2].ThreeDAxisPinningAdjusted - pairs[0].ThreeDAxisPinningAdjusted);
    const Vector3 n = Vector3::Cross(a, b);
    return Vector3(n.x, n.z, n.y);
}

Vector3 TwoDToThreeDMapper::CalculateAxisOffset(const ProjectionConfiguration& c) {
    // The axis offset is in centimetres and the scene shift in metres: 25 moves the planes 0.25
    // along the unit normal.
    return GetNormalVector(&c).normalized() * (c.AxisOffset / 100.0F);
}

// Shifts the existing planes in place, without loading the page again. An explicit configuration
// comes before the stored one, and an entry that is not shown is ignored.
void TwoDToThreeDMapper::UpdateActiveProjectionOffset(const ProjectionMappingConfigurationEntry& entry,
                                                      const ProjectionConfiguration* configuration) {
    const ProjectionConfiguration* c =
        configuration != nullptr
            ? configuration
            : (entry.ProjectionConfiguration ? &*entry.ProjectionConfiguration : nullptr);
    const auto found = _activeProjections.find(entry.Identifier);
    if (c == nullptr || found == _activeProjections.end()) {
        return;
    }
    ActiveOrthogonalProjection& p = found->second;
    // Must be read before the two fields below change, as the planes move by the difference
    // between the old and the new offset.
    const Vector3 old = p.AxisPinningOffset();
    p.AxisOffset = c->AxisOffset;
    p.AxisPinning = c->AxisPinning;
    for (const ProjectionPlane& plane : p.ProjectionQuads) {
        if (engine::SceneObject* o = plane.Get()) {
            o->transform().setPosition(o->transform().position() - old + p.AxisPinningOffset());
        }
    }
}

// --- Dragging along the normal --------------------------------------------------------------------------

void TwoDToThreeDMapper::ToggleProjectionOffsetShift(const core::Guid& identifier,
                                                     const ProjectionConfiguration* configuration) {
    const auto active = _activeProjections.find(identifier);
    // Switches off in two cases: dragging is already on, or the projection is no longer in the
    // table. RemoveProjection relies on the second one.
    if (active == _activeProjections.end() || IsOffsetShiftActive(identifier)) {
        // Only this projection's planes lose their handles; the others stay draggable.
        if (const auto found = _activeAxisPinningShifting.find(identifier);
            found != _activeAxisPinningShifting.end()) {
            for (const ProjectionPlane& plane : found->second) {
                DestroyShifterScripts(plane);
            }
            _activeAxisPinningShifting.erase(found);
        }
    } else {
        const std::vector<ProjectionPlane>& planes = active->second.ProjectionQuads;
        // The configuration matters only for switching on. Null is fine for switching off, but
        // here it would give the handlers a zero normal.
        const Vector3 n = GetNormalVector(configuration);
        for (const ProjectionPlane& plane : planes) {
            if (engine::SceneObject* p = plane.Get()) {
                CreateShifterScripts(*p, n, planes);
            }
        }
        // Keeps a list of its own, so the handlers can still be taken off after the projection's
        // record has been erased.
        _activeAxisPinningShifting[identifier] = planes;
    }
    ScreenUpdate(UpdateType::Idle);
}

void TwoDToThreeDMapper::CreateShifterScripts(engine::SceneObject& plane, const Vector3& normal,
                                              const std::vector<ProjectionPlane>& planes) {
    auto* handler = plane.AddComponent<AxisPinningOffsetDragHandler>();
    // Each handler receives the projection's whole list of planes, not just the one it sits on.
    handler->Init(normal, planes, false);
    // The handler sits on a scene object and may outlive the controller, so the controller's
    // lifetime is tested before its offset is changed. The offset adds up over successive calls.
    handler->AddAxisOffset = [controller = &_controller, life = _controller.Lifetime()](float centimetres) {
        if (!life.expired()) {
            controller->AxisOffset += centimetres;
        }
    };
}

// Removes only the drag handler; the plane stays in the scene.
void TwoDToThreeDMapper::DestroyShifterScripts(const ProjectionPlane& plane) {
    engine::SceneObject* p = plane.Get();
    if (p == nullptr) {
        return;
    }
    if (auto* handler = p->GetComponent<AxisPinningOffsetDragHandler>()) {
        engine::Destroy(handler);
    }
}

// --- Redrawing ------------------------------------------------------------------------------------------

bool TwoDToThreeDMapper::AllQuadsLoaded() const {
    for (const auto& [identifier, projection] : _activeProjections) {
        for (const ProjectionPlane& plane : projection.ProjectionQuads) {
            const engine::SceneObject* p = plane.Get();
            if (const auto* pdf = p != nullptr ? p->GetComponent<PdfProjectionObject>() : nullptr;
                pdf != nullptr && pdf->IsJobRunning()) {
                return false;
            }
        }
    }
    return true;
}

void TwoDToThreeDMapper::RedrawCamera() {
    ScreenUpdate(UpdateType::Responsive);
    // One routine is enough for all projections, because it checks the whole table on each pass. A
    // call made while it runs needs only the immediate update above.
    if (_redrawingCamera || _jobs == nullptr) {
        return;
    }
    _redrawingCamera = true;
    core::ExecutionController::StartRoutine(
        [](TwoDToThreeDMapper* self, std::weak_ptr<bool> alive) -> core::Routine {
            while (true) {
                co_yield core::WaitForSeconds{RedrawCameraRate};
                // The mapper may have been destroyed during the wait, so this test must follow
                // each wait and precede any use of self.
                if (alive.expired()) {
                    co_return;
                }
                // The update comes before the test, so the pass that finds everything loaded has
                // already requested its redraw.
                ScreenUpdate(UpdateType::Idle);
                if (self->AllQuadsLoaded()) {
                    self->_redrawingCamera = false;
                    co_return;
                }
            }
        }(this, _alive));
}

// Shows the hint about dragging and then holds it back for five seconds, so several projections
// applied in quick succession do not repeat it.
void TwoDToThreeDMapper::ShowProjectionOffsetShiftMessage() {
    if (!_projectionOffsetShiftMessageShowable) {
        return;
    }
    _projectionOffsetShiftMessageShowable = false;
    if (ShowMessage) {
        ShowMessage(shell::Localize("Resources/Prefabs/UI/TwoDToThreeDMapping/TXT_ProjectionOffsetShiftInfo"),
                    false);
    }
    // Without an execution controller nothing here lifts the block again, so the hint appears
    // once.
    if (_jobs == nullptr) {
        return;
    }
    core::ExecutionController::StartRoutine(
        [](TwoDToThreeDMapper* self, std::weak_ptr<bool> alive) -> core::Routine {
            co_yield core::WaitForSeconds{5.0F};
            // Only the flag is set after the wait, and only if the mapper still exists.
            if (!alive.expired()) {
                self->_projectionOffsetShiftMessageShowable = true;
            }
        }(this, _alive));
}

}  // namespace qzr::tools
