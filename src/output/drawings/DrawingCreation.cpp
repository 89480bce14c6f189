/*
 * Turns a set of meshes into a finished drawing page, in one coroutine that hands control back
 * between its stages. The areas inside the input are the shared state: they are measured, scaled,
 * given an edge picture and traced in place, so the order of the stages matters. A rough pass over
 * bounding boxes feeds the memory check, a second pass over vertices or clipped triangles gives
 * the real view boxes, and only then are cameras derived from the areas. Each area is rendered
 * either from the objects' meshes or through the borrowed main camera, and its outlines are
 * collected for the page.
 */
#include "output/drawings/DrawingCreation.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "core/logging/IDebugLogger.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "math/conversions/CoordinateConversions.h"
#include "output/drawings/DrawingText.h"
#include "output/drawings/SvgDrawing.h"

namespace qzr::output::drawings {

namespace {

using math::Vector3D;
using math::types::Quaternion;
using math::types::Vector3;

Vector3D Engineering(const Vector3& scene) {
    return math::Extensions::ToEngineeringCoordinates(scene);
}

// The placed mesh's bounds in engineering coordinates: the box about the corners of its own bounds.
math::BoundsD PlacedBounds(const ObjectMesh& mesh) {
    // The mesh must not be null here; both callers skip such meshes first.
    const auto& b = mesh.Mesh->bounds();
    const Vector3 min = b.min();
    const Vector3 max = b.max();
    constexpr double kMax = std::numeric_limits<double>::max();
    // The limits start inverted so that the first corner replaces both. The lowest double is
    // -kMax; numeric_limits::min() would be a tiny positive number and go wrong for negative
    // coordinates.
    Vector3D low(kMax, kMax, kMax);
    Vector3D high(-kMax, -kMax, -kMax);
    // Each bit of the counter picks min or max on one axis: corner 5 (binary 101) is max.x, min.y,
    // max.z. All eight are needed because under a rotation any corner can become the extreme one.
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 local((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y,
                            (corner & 4) ? max.z : min.z);
        DrawingArea::WidenBounds(Engineering(mesh.Matrix.MultiplyPoint3x4(local)), high, low);
    }
    math::BoundsD box;
    box.SetMinMax(low, high);
    return box;
}

// Widens every area by every mesh's placed bounds, or their part inside the clip box (a quick first
// view box for sizing).
void WidenByBounds(std::vector<DrawingArea>& areas, const std::vector<DrawingObjectData>& objects,
                   const std::optional<math::BoundsD>& clip, std::int64_t& triangles) {
    for (const DrawingObjectData& object : objects) {
        for (const ObjectMesh& mesh : object.Meshes) {
            if (mesh.Mesh == nullptr) {
                continue;
            }
            for (std::int32_t sub = 0; sub < mesh.Mesh->subMeshCount(); ++sub) {
                // Counted once per mesh, not per area, and without regard to the clip box: 36
                // indices add 12 triangles.
                triangles += mesh.Mesh->GetSubMesh(sub).indexCount / 3;
            }
            const math::BoundsD box = PlacedBounds(mesh);
            for (DrawingArea& area : areas) {
                area.CalculateBoundFast(box, clip);
            }
        }
    }
}

// The placed mesh's triangles in engineering coordinates.
math::PseudoMesh PlacedTriangles(const ObjectMesh& mesh) {
    std::vector<Vector3D> vertices;
    for (const Vector3& vertex : mesh.Mesh->vertices()) {
        vertices.push_back(Engineering(mesh.Matrix.MultiplyPoint3x4(vertex)));
    }
    std::vector<std::int32_t> triangles;
    for (std::int32_t sub = 0; sub < mesh.Mesh->subMeshCount(); ++sub) {
        // Other topologies are left out, since their indices would be misread as groups of three.
        if (mesh.Mesh->GetTopology(sub) == engine::MeshTopology::Triangles) {
            const std::vector<std::int32_t> indices = mesh.Mesh->GetIndices(sub);
            // The indices can be joined unchanged because the vertices were copied one to one, in
            // order, and all submeshes refer to that one list.
            triangles.insert(triangles.end(), indices.begin(), indices.end());
        }
    }
    return math::PseudoMesh(std::move(vertices), std::move(triangles));
}

// Widens every area by the placed vertices of every mesh (the exact view box); with a clip box, by the
// vertices of the meshes cut to it, so that only what lies inside the volume is measured.
void WidenByVertices(std::vector<DrawingArea>& areas, const std::vector<DrawingObjectData>& objects,
                     const std::optional<math::BoundsD>& clip) {
    for (const DrawingObjectData& object : objects) {
        for (const ObjectMesh& mesh : object.Meshes) {
            if (mesh.Mesh == nullptr) {
                continue;
            }
            if (clip) {
                const math::BoundsD box = PlacedBounds(mesh);
                std::optional<math::PseudoMesh> placed;
                for (DrawingArea& area : areas) {
                    // The cheap box test comes first; an area for which it answers true needs no
                    // triangles of this mesh.
                    if (area.IsInTheBounds(box, clip)) {
                        continue;
                    }
                    // Built for the first area that needs it and reused for the rest, so a mesh
                    // settled by its box in every area is never converted.
                    if (!placed) {
                        placed = PlacedTriangles(mesh);
                    }
                    area.CalculateBound(*placed, clip);
                }
                continue;
            }
            // Without a clip box the single vertices suffice; each is transformed once and handed
            // to all areas.
            for (const Vector3& vertex : mesh.Mesh->vertices()) {
                const Vector3D point = Engineering(mesh.Matrix.MultiplyPoint3x4(vertex));
                for (DrawingArea& area : areas) {
                    area.AddPoint(point);
                }
            }
        }
    }
}

}  // namespace

DrawingCamera AreaCamera(const DrawingArea& area, double bearing) {
    const math::CameraInfo& info = area.Camera();
    const Vector3D size = area.ViewBox().Size();
    // The right factor acts first: the view's own turn, then the bearing about the scene's
    // vertical y axis. The bearing comes in radians and AngleAxis takes degrees, so pi / 2 becomes
    // 90.
    const Quaternion rotation =
        Quaternion::AngleAxis(static_cast<float>(bearing * 180.0 / std::numbers::pi), Vector3(0, 1, 0)) *
        Quaternion::Euler(static_cast<float>(info.SceneEuler.X), static_cast<float>(info.SceneEuler.Y),
                          static_cast<float>(info.SceneEuler.Z));
    const Vector3 centre = math::Extensions::ToSceneCoordinates(area.ViewBox().Center);
    // Far enough back that the whole depth of the box lies between the clip planes.
    const float back = static_cast<float>(size.X) + 1.0F;
    DrawingCamera camera;
    camera.Rotation = rotation;
    // The rotated z axis is the viewing direction, so subtracting it moves the camera back from
    // the box's centre.
    camera.Position = centre - rotation * Vector3(0, 0, 1) * back;
    camera.OrthographicHeight = area.OrthographicCameraHeight();
    camera.NearClipPlane = 0.05F;
    // For a depth of 10, back is 11 and the far plane 23, while the box spans 6 to 16 in front of
    // the camera. A depth of 0 still leaves the content at 1, between 0.05 and 3.
    camera.FarClipPlane = back * 2.0F + 1.0F;
    camera.Width = area.PictureWidth();
    camera.Height = area.PictureHeight();
    camera.DistancePerPixel = area.MetersPerPixel();
    return camera;
}

// The camera is taken by reference and read while the routine runs, so the caller must keep it
// alive until then. A temporary inside a co_yield expression qualifies: it lives until that
// expression has finished.
core::Routine RenderModelFromCamera(std::vector<model::elements::ElementIdentifier> objects,
                                    const DrawingCamera& camera,
                                    std::function<void(Grid<std::uint32_t>)> resultAction,
                                    std::shared_ptr<core::CancellationToken> cancellationToken,
                                    ScreenShotServices services) {
    // Checked before anything is changed, so there is nothing to put back on this path.
    if (services.Camera == nullptr) {
        throw base::InvalidOperationError("There is no main camera to draw the model with");
    }
    interaction::IMainCameraInterface& main = *services.Camera;
    // The container carries the camera (the controllers move it the same way); set directly, a top view
    // is not turned back by a controller that keeps the camera upright.
    engine::Transform& container = main.CameraContainer();
    // Lives in the coroutine's frame, so its destructor runs when the routine ends, throws or is
    // destroyed while suspended. Halt is a member and is released after the destructor's body,
    // when the pose is already back. The braces below are evaluated left to right, before the
    // setters touch the camera.
    struct Restore {
        interaction::IMainCameraInterface& Main;
        engine::Transform& Container;
        Vector3 Position;
        Quaternion Rotation;
        float Near;
        float Far;
        std::unique_ptr<interaction::LockCounter::HaltHandle> Halt;
        ~Restore() {
            Container.setPosition(Position);
            Container.setRotation(Rotation);
            Main.SetNearClipPlane(Near);
            Main.SetFarClipPlane(Far);
        }
    } restore{main,
              container,
              container.position(),
              container.rotation(),
              main.NearClipPlane(),
              main.FarClipPlane(),
              main.HaltCameraMovement()};
    container.setPosition(camera.Position);
    container.setRotation(camera.Rotation);
    main.SetNearClipPlane(camera.NearClipPlane);
    main.SetFarClipPlane(camera.FarClipPlane);
    // Pose and clip planes are not passed on here; they are already set on the main camera, which
    // stays placed during the yield because the guard is still alive.
    ModelView view;
    view.Width = camera.Width;
    view.Height = camera.Height;
    view.OrthographicHeight = camera.OrthographicHeight;
    view.DistancePerPixel = camera.DistancePerPixel;
    co_yield ObjectRendering::RenderModel(std::move(objects), std::move(resultAction), view,
                                          std::move(cancellationToken), std::move(services));
}

// Hands the condition back and reports the stop itself, so a caller that gets false must return at
// once; going on could call `done` a second time.
bool SvgImporterAndExporter::CanDrawingProcessContinue(
    bool condition, const std::function<void(std::optional<DrawingResult>)>& done) {
    if (!condition) {
        done(std::nullopt);
    }
    return condition;
}

core::Routine SvgImporterAndExporter::CreateDrawing(DrawingInput input, DrawingProgress progress,
                                                    std::function<void(std::optional<DrawingResult>)> done) {
    // Refers into the parameter, which was taken by value and therefore survives every yield in
    // the coroutine's frame.
    std::vector<DrawingArea>& areas = input.Areas;
    const std::size_t areaCount = areas.size();
    if (!CanDrawingProcessContinue(progress("Calculating bounds ...", 0.0F), done)) {
        co_return;
    }
    // A first view box from the meshes' bounds sizes the pictures for the memory check.
    std::int64_t triangles = 0;
    WidenByBounds(areas, input.Objects, input.ClipBounds, triangles);
    std::int64_t imageBytes = 0;
    for (DrawingArea& area : areas) {
        // CalculatePrintScale is only a trial here, so the area's own scale is saved and put back
        // for the real run. The trial also resets the content box, which lets the vertex pass
        // measure afresh instead of widening the rougher box.
        const double scale = area.PrintScale;
        area.CalculatePrintScale(input.MidLine, false, input.MaxTextureSize);
        // The maps, the pictures and their copies take about 40 bytes a pixel.
        imageBytes += area.GetApproximateImageSize() * 2;
        area.PrintScale = scale;
    }
    // An empty MemoryFits counts as a yes and must not be called, as an empty std::function
    // throws.
    if (!CanDrawingProcessContinue(!input.MemoryFits || input.MemoryFits(triangles, imageBytes), done)) {
        co_return;
    }
    if (!CanDrawingProcessContinue(progress({}, 0.1F), done)) {
        co_return;
    }
    // Yielding after each progress call lets the driver run before the next long step starts.
    co_yield nullptr;

    WidenByVertices(areas, input.Objects, input.ClipBounds);
    if (!CanDrawingProcessContinue(progress({}, 0.1F), done)) {
        co_return;
    }
    co_yield nullptr;
    // The largest scale among the sharing areas wins: 50 and 100 make both 100. It needs a loop of
    // its own, because the last area can still raise it before the first is rendered.
    double commonScale = 0.0;
    for (std::size_t i = 0; i < areaCount; ++i) {
        core::Logger().Log("Calculating: Bounds of area " + std::to_string(i));
        // CalculatePrintScale resets the content box: the other areas keep theirs until their turn.
        areas[i].CalculatePrintScale(input.MidLine, false, input.MaxTextureSize);
        if (areas[i].UseCommonScale) {
            commonScale = std::max(commonScale, areas[i].PrintScale);
        }
    }
    if (!CanDrawingProcessContinue(progress({}, 0.1F), done)) {
        co_return;
    }
    co_yield nullptr;

    DrawingResult result;
    std::string outlines;
    // With two areas a step is 0.1: each area adds it after its rendering and again before its
    // outlines, and passes it to CreateOutlineVhl. The check avoids dividing by zero areas.
    const float imageStep = areaCount > 0 ? 0.2F / static_cast<float>(areaCount) : 0.0F;
    // Exactly 10000 objects do not trigger the hint, 10001 do; for the bytes the limit itself
    // already counts.
    const std::string extra = input.Objects.size() > ManyObjects || imageBytes >= BigConsidered32BitImageSize
                                  ? ". This will take some time ..."
                                  : "";
    // Without objects the page is still written, with no pictures and no outlines.
    if (!input.Objects.empty()) {
        // Elements and objects must match one to one, because the rendered indices are looked up
        // in Objects for their colours. A differing count falls back to the meshes.
        const bool fromModel = input.Model.Camera != nullptr && input.Elements.size() == input.Objects.size();
        std::vector<std::vector<ObjectMesh>> meshes;
        if (!fromModel) {
            for (const DrawingObjectData& object : input.Objects) {
                meshes.push_back(object.Meshes);
            }
        }
        // One rendering serves all areas. It gets copies of the mesh lists, as the objects are
        // needed later for the colours.
        const std::optional<ObjectRendering> rendering =
            fromModel ? std::nullopt : std::optional<ObjectRendering>(std::in_place, std::move(meshes));
        for (std::size_t i = 0; i < areaCount; ++i) {
            DrawingArea& area = areas[i];
            core::Logger().Log("Calculating: VHL of area " + std::to_string(i));
            if (area.UseCommonScale) {
                area.PrintScale = commonScale;
            }
            if (!CanDrawingProcessContinue(
                    progress(Format("Creating renderings of area: {0}{1}", {std::to_string(i + 1), extra}),
                             0.0F),
                    done)) {
                co_return;
            }
            co_yield nullptr;
            // Fresh for each area: still empty after the rendering means that no image was
            // delivered. The callback writes to it by reference, which holds across the yield
            // because both live in this frame.
            std::optional<Grid<std::uint32_t>> edges;
            const auto keep = [&edges](Grid<std::uint32_t> image) { edges = std::move(image); };
            if (rendering) {
                co_yield rendering->Render(keep, AreaCamera(area, input.Bearing), nullptr);
            } else {
                // Elements and Model are copied, not moved, since the next area needs them again.
                co_yield RenderModelFromCamera(input.Elements, AreaCamera(area, input.Bearing), keep, nullptr,
                                               input.Model);
            }
            // Without an image progress is not even asked, and the drawing ends with no result.
            if (!CanDrawingProcessContinue(
                    edges && progress(Format("Finalizing images of area: {0}", {std::to_string(i + 1)}),
                                      imageStep),
                    done)) {
                co_return;
            }
            // The callback turns a pixel's object index into a colour: with two objects 0 and 1
            // have one, 2 and above have none. A colour 0x00C00000 becomes 0xFFC00000.
            area.SetEdgeImage(std::move(*edges),
                              [&input](std::uint32_t index) -> std::optional<std::uint32_t> {
                                  if (index >= input.Objects.size()) {
                                      return std::nullopt;
                                  }
                                  // Opaque, so that outlines spread over the empty pixels when they are
                                  // thickened.
                                  return input.Objects[index].Color | 0xFF000000u;
                              });
            co_yield nullptr;
            // The key counts from 0, whereas the progress texts count areas from 1.
            result.Png.emplace_back(std::to_string(i), area.GetImage());
            if (!CanDrawingProcessContinue(progress("Creating outline...", imageStep), done)) {
                co_return;
            }
            co_yield nullptr;
            if (!CanDrawingProcessContinue(area.CreateOutlineVhl(input.UseColors, imageStep, progress),
                                           done)) {
                co_return;
            }
            outlines += area.D;
            co_yield nullptr;
        }
    }
    if (!CanDrawingProcessContinue(progress("Creating SVG document ...", 0.0F), done)) {
        co_return;
    }
    co_yield nullptr;
    core::Logger().Log("Started: SVG creation");
    // Written after the loop, so the scale text sees the common scale where it was applied.
    result.Svg =
        SvgDrawing::WritePage(input.TemplatePage, input.Name, SvgDrawing::GetScaleString(areas), outlines);
    core::Logger().Log("Finished: SVG creation");
    const SvgDrawing::PageSize page = SvgDrawing::ReadPageSize(input.TemplatePage);
    result.PageWidth = page.Width;
    result.PageHeight = page.Height;
    // The answer is ignored: the result is complete and a cancel no longer has an effect.
    progress({}, 0.0F);
    done(std::move(result));
}

}  // namespace qzr::output::drawings
