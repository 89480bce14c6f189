#pragma once

// One plane of an orthogonal mapping's page in the 3D model: it keeps the plane's texture, its rectangle
// of the page drawn in the background at a resolution that follows the camera's distance (20 × scale dpi
// up to 1 m, 20 × scale / d beyond, never below scale / 30, drawn within 32 to 512 dpi), drawn again when
// that resolution changes. At most five renders are in flight over all planes. A finished render frees
// its slot in the next frame whether or not the plane is seen, so that hidden planes never hold the
// slots of visible ones.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "math/types/Rect.h"
#include "pid/view/IPdfRenderer.h"

namespace qzr::engine {
class MaterialPropertyBlock;
class Mesh;
class SceneObject;
class Renderer;
class Texture2D;
}  // namespace qzr::engine

namespace qzr::tools {

class PdfProjectionObject final : public engine::Component {
public:
    static constexpr std::int32_t _maximalParallelRenderJobs = 5;
    static constexpr std::int32_t MinimumDpi = 32;
    static constexpr std::int32_t MaximumDpi = 512;

    using engine::Component::Component;
    ~PdfProjectionObject() override;

    // The page renderer (shared by the planes of one projection, not owned), the plane's crop box on the
    // page in points from its lower-left corner, and the projection's scale.
    void Initialize(std::shared_ptr<pid::IPdfRenderer> pdfRenderer, const math::types::Rect& siRect,
                    double scale);

    bool IsJobRunning() const { return _jobIsRunning; }
    const std::shared_ptr<engine::Texture2D>& CurrentTexture() const { return _currentTexture; }
    void SetCurrentTexture(std::shared_ptr<engine::Texture2D> texture);
    std::int32_t LastAppliedResolution() const { return _lastAppliedResolution; }
    // The resolution wanted at `distance` metres from the camera for a projection of `scale`, before it is
    // held within 32 to 512.
    static std::int32_t WantedResolution(double scale, float distance);
    // A scene object showing a unit square in its local x-y plane (its picture the right way up) with the
    // material of PDF planes, ready for a PdfProjectionObject; `quad` keeps the square for the next one.
    static engine::SceneObject* CreatePlane(const std::string& name, std::shared_ptr<engine::Mesh>& quad);

    // How the resolution follows the camera, for planes of another kind: the rule (scale, distance) →
    // dpi and the bounds the render is held within (by default the mapping's rule within 32 to 512).
    using ResolutionRule = std::function<std::int32_t(double scale, float distance)>;
    void SetResolutionRule(ResolutionRule rule, std::int32_t minimumDpi, std::int32_t maximumDpi);
    // Renders in flight over all planes.
    static std::int32_t RunningJobs() { return _runningJobs; }

    // The renderer's completion (on its thread): the result waits for the main thread.
    void SetTextureAsync(pid::AsyncTextureCreatorInfo result);
    void ApplyTexture(std::shared_ptr<engine::Texture2D> texture);

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // What the renderer's thread hands over; shared so that a render outliving the plane writes nowhere
    // it should not.
    struct Results {
        std::mutex Lock;
        std::vector<pid::AsyncTextureCreatorInfo> List;
    };

    void ReleaseSlot();

    static std::int32_t _runningJobs;
    static std::shared_ptr<engine::MaterialPropertyBlock> _materialPropertyBlock;

    std::int32_t _lastAppliedResolution = 0;
    std::int32_t _requestedResolution = 0;
    bool _jobIsRunning = false;
    // The render in flight counts among the five.
    bool _holdsSlot = false;
    std::shared_ptr<Results> _asyncTextures = std::make_shared<Results>();
    engine::Renderer* _render = nullptr;
    std::shared_ptr<engine::Texture2D> _currentTexture;
    std::shared_ptr<pid::IPdfRenderer> _pdfRenderer;
    pid::PartialPageRenderInfo _renderInfo{0, 1, 0, 0};
    math::types::Rect _siRect;
    double _scale = 0;
    ResolutionRule _rule;
    std::int32_t _minimumDpi = MinimumDpi;
    std::int32_t _maximumDpi = MaximumDpi;
};

}  // namespace qzr::tools
