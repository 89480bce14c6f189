#pragma once

// The mapping work behind the mapping controller: it turns the pins of a picture or page into a
// projection through the photogrammetric solver, lays an orthogonal projection (a PDF page, a JPEG file or
// a package picture) flat into the model as a grid of textured planes of at most 7 × 7, keeps the table of
// the projections shown, lets the user drag an orthogonal projection along its normal, and keeps the 3D
// view redrawing until every plane has drawn its part of the page. Projections of the sphere kinds are
// only recorded as shown; their spheres draw them. Everything runs on the main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "tools/mapping/ActiveOrthogonalProjection.h"
#include "tools/mapping/TwoDToThreeDController.h"

namespace qzr::engine {
class Material;
class Mesh;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::pid {
class IPdfRenderer;
}

namespace qzr::tools {

class TwoDToThreeDMapper final : public ITwoDToThreeDMapper {
public:
    static constexpr float RedrawCameraRate = 1.5F;
    // Page metres to PDF points, as a single-precision value.
    static constexpr float MetresToPoints = 2834.6458F;
    static constexpr int MaximumTiles = 7;

    using RendererFactory = std::function<std::shared_ptr<pid::IPdfRenderer>(
        std::shared_ptr<const std::vector<std::uint8_t>> pdf)>;

    // `controller` owns the mapper and converts pictures to pages; `jobs` runs the redraw and hint
    // routines (none: they do not run). `makeRenderer` opens a page renderer on a PDF (none: the PDF
    // drawing program).
    TwoDToThreeDMapper(TwoDToThreeDController& controller, core::ExecutionController* jobs,
                       RendererFactory makeRenderer = {});
    ~TwoDToThreeDMapper() override;
    TwoDToThreeDMapper(const TwoDToThreeDMapper&) = delete;
    TwoDToThreeDMapper& operator=(const TwoDToThreeDMapper&) = delete;

    // Status-bar messages (localised text, error flag).
    std::function<void(const std::string& text, bool isError)> ShowMessage;

    std::optional<ProjectionConfiguration> Convert2DTo3DSpace(
        const Converter2DTo3DParameter& parameter, const ProjectionMappingConfigurationEntry& entry) override;
    bool ProjectionActive(const core::Guid& identifier) const override;
    void AddProjection(const ProjectionMappingConfigurationEntry& entry) override;
    void AddProjectionEntry(const ProjectionMappingConfigurationEntry& entry,
                            std::vector<ProjectionPlane> planes);
    void RemoveProjection(const core::Guid& identifier) override;
    void ApplyOrthogonalProjection(const ProjectionMappingConfigurationEntry& entry, float alpha,
                                   const ProjectionConfiguration* custom) override;
    void HandleProjectionPdfData(const ProjectionMappingConfigurationEntry& entry,
                                 std::optional<std::vector<std::uint8_t>> pdfBytes, float alpha,
                                 const std::optional<ProjectionConfiguration>& custom);
    void SetAlpha(const core::Guid& identifier, float alpha) override;

    static math::types::Vector3 CalculateAxisOffset(const ProjectionConfiguration& configuration);
    static math::types::Vector3 GetNormalVector(const ProjectionConfiguration* configuration);
    void UpdateActiveProjectionOffset(const ProjectionMappingConfigurationEntry& entry,
                                      const ProjectionConfiguration* configuration);
    bool IsOffsetShiftActive(const core::Guid& identifier) const {
        return _activeAxisPinningShifting.contains(identifier);
    }
    void ToggleProjectionOffsetShift(const core::Guid& identifier,
                                     const ProjectionConfiguration* configuration);
    bool AllQuadsLoaded() const;
    bool RedrawingCamera() const { return _redrawingCamera; }

    // The tile grid of a visible page part W × H page metres at scale S: round(W·S·0.04) columns and
    // round(H·S·0.04) rows, halves to even, each within 1 to 7.
    static int TileCount(double pageMetres, double scale);
    // Each pair's point on the picture as viewing angles in degrees (left and up positive), for a picture
    // of `width` × `height` pixels and a 35 mm equivalent focal length (26 mm when none).
    static std::vector<MappedCoordinates> AnglesFromPictureCoordinates(
        const std::vector<MappedCoordinates>& input, int width, int height, double focalLength35Mm);
    // The vertical field of view of the 35 mm equivalent camera as a fraction of 180 degrees.
    static double PictureScale(double focalLength35Mm);
    static void HandleAxisPinning(MappingType mappingType, OrthogonalMappingAxisPinning axisPinning,
                                  std::vector<MappedCoordinates>& coordinates);

    const std::map<core::Guid, ActiveOrthogonalProjection>& ActiveProjections() const {
        return _activeProjections;
    }

private:
    void Message(const std::string& term, bool isError);
    void CreateShifterScripts(engine::SceneObject& plane, const math::types::Vector3& normal,
                              const std::vector<ProjectionPlane>& planes);
    void DestroyShifterScripts(const ProjectionPlane& plane);
    void RedrawCamera();
    void ShowProjectionOffsetShiftMessage();
    engine::SceneObject* MakePlane();

    TwoDToThreeDController& _controller;
    core::ExecutionController* _jobs;
    RendererFactory _makeRenderer;
    std::map<core::Guid, ActiveOrthogonalProjection> _activeProjections;
    bool _redrawingCamera = false;
    bool _projectionOffsetShiftMessageShowable = true;
    std::map<core::Guid, std::vector<ProjectionPlane>> _activeAxisPinningShifting;
    std::shared_ptr<engine::Mesh> _quad;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qzr::tools
