/*
 * Redraws a page rectangle in the background as the camera moves and puts the finished picture on
 * a plane. Each Update works out the wanted resolution, asks the renderer if a slot is free, and
 * then collects whatever results have arrived. Results cross from the renderer's thread through a
 * locked list, while textures are made and applied in Update. The slot count, property block and
 * material are shared by the planes, so a plane must give back its slot exactly once.
 */
#include "tools/mapping/PdfProjectionObject.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/text/NumberText.h"

namespace qzr::tools {

// Not atomic and not locked: Update and ReleaseSlot change it, the render callback does not, and
// it should stay that way.
std::int32_t PdfProjectionObject::_runningJobs = 0;
std::shared_ptr<engine::MaterialPropertyBlock> PdfProjectionObject::_materialPropertyBlock;

PdfProjectionObject::~PdfProjectionObject() = default;

void PdfProjectionObject::Initialize(std::shared_ptr<pid::IPdfRenderer> pdfRenderer,
                                     const math::types::Rect& siRect, double scale) {
    _pdfRenderer = std::move(pdfRenderer);
    _siRect = siRect;
    _scale = scale;
}

engine::SceneObject* PdfProjectionObject::CreatePlane(const std::string& name,
                                                      std::shared_ptr<engine::Mesh>& quad) {
    // The caller's pointer doubles as the cache: the mesh is built when it is empty and reused for
    // later planes.
    if (!quad) {
        // A unit square in its local x-y plane, its picture the right way up.
        quad = std::make_shared<engine::Mesh>("PdfPlane");
        quad->SetVertices({{-0.5F, -0.5F, 0}, {0.5F, -0.5F, 0}, {0.5F, 0.5F, 0}, {-0.5F, 0.5F, 0}});
        quad->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
        const math::types::Color32 white(255, 255, 255, 255);
        quad->SetColors32({white, white, white, white});
        quad->SetUVs(0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        // The corner order makes both triangles' edge cross products point along negative z like
        // the normals; swapping two indices would turn a triangle's face round.
        static constexpr std::int32_t kTriangles[] = {0, 2, 1, 0, 3, 2};
        quad->SetTriangles(kTriangles);
        quad->RecalculateBounds();
    }
    auto& resources = engine::ResourceLocator::Instance().PdfProjection;
    if (!resources.Material) {
        resources.Material = std::make_shared<engine::Material>("Unlit/PdfProjection");
    }
    engine::SceneObject* plane = engine::SceneObject::Create(name);
    plane->AddComponent<engine::MeshFilter>()->setSharedMesh(quad);
    plane->AddComponent<engine::MeshRenderer>();
    return plane;
}

void PdfProjectionObject::SetResolutionRule(ResolutionRule rule, std::int32_t minimumDpi,
                                            std::int32_t maximumDpi) {
    _rule = std::move(rule);
    _minimumDpi = minimumDpi;
    // Keeps the upper bound from falling below the lower one, which std::clamp in Update requires:
    // bounds of 200 and 100 become 200 and 200.
    _maximumDpi = std::max(minimumDpi, maximumDpi);
}

void PdfProjectionObject::Awake() {
    // If no renderer is found here, _render stays null and Update asks for no pages.
    _render = GetComponent<engine::Renderer>();
    if (_render != nullptr) {
        if (const auto& material = engine::ResourceLocator::Instance().PdfProjection.Material) {
            _render->setSharedMaterial(material);
        }
    }
    if (!_materialPropertyBlock) {
        _materialPropertyBlock = std::make_shared<engine::MaterialPropertyBlock>();
    }
}

// With scale 3000 at 1000 m, a is 100 and b is 60000 / 1000 = 60; as 100 is more than 60, the
// result is 100. Distances up to 1 are not divided by, so coming closer than that raises nothing.
std::int32_t PdfProjectionObject::WantedResolution(double scale, float distance) {
    const double a = scale / 30.0;
    double b = a * 600.0;
    if (distance > 1.0F) {
        b /= distance;
    }
    double r = math::RoundHalfEven(b);
    if (a > r) {
        r = math::RoundHalfEven(a);
    }
    // Converting a double outside the integer's range is undefined, so the value is clamped before
    // the cast.
    return static_cast<std::int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

void PdfProjectionObject::Update() {
    const bool visible = _render != nullptr && _render->isActiveAndEnabled();
    std::int32_t r = _lastAppliedResolution;
    if (visible) {
        const engine::Camera* camera = engine::Camera::main();
        // Without a main camera the distance counts as 0, which WantedResolution treats like any
        // distance up to 1.
        const float d = camera != nullptr ? math::types::Vector3::Distance(transform().position(),
                                                                           camera->transform().position())
                                          : 0.0F;
        r = _rule ? _rule(_scale, d) : WantedResolution(_scale, d);
        // The comparison uses the unclamped resolution, as does the value stored at the end.
        // _lastAppliedResolution starts at 0, so a wanted resolution of 0 asks for nothing.
        if (r != _lastAppliedResolution && !_jobIsRunning && _runningJobs < _maximalParallelRenderJobs &&
            _pdfRenderer) {
            // The slot and flags are set before the call, so a renderer that answers at once
            // leaves a consistent state, and its result is taken up further down in this same
            // Update.
            ++_runningJobs;
            _holdsSlot = true;
            _jobIsRunning = true;
            _requestedResolution = r;
            const std::int32_t dpi = std::clamp(r, _minimumDpi, _maximumDpi);
            _pdfRenderer->RenderPartialPageToTexture2DAsynchronous(
                0, dpi, _siRect, _renderInfo,
                [results = _asyncTextures](pid::AsyncTextureCreatorInfo result) {
                    std::lock_guard lock(results->Lock);
                    results->List.push_back(std::move(result));
                });
        }
    }
    std::vector<pid::AsyncTextureCreatorInfo> taken;
    {
        // Swapping empties the shared list under a short lock; the texture work below then runs
        // without holding up the renderer's thread.
        std::lock_guard lock(_asyncTextures->Lock);
        taken.swap(_asyncTextures->List);
    }
    if (taken.empty()) {
        return;
    }
    // Does nothing if OnDisable has already given the slot back while this render was running.
    ReleaseSlot();
    _jobIsRunning = false;
    if (_pdfRenderer) {
        // The oldest result is used; others waiting with it are dropped. A null texture clears
        // _currentTexture but leaves the renderer's property block as it was.
        ApplyTexture(_pdfRenderer->CreateTexture(taken.front()));
    }
    // What was asked for counts as applied (a resolution outside the bounds once rendered at the bound, so
    // the plane does not render every frame): when the camera moved meanwhile, the next frame asks again.
    _lastAppliedResolution = _requestedResolution;
}

void PdfProjectionObject::SetTextureAsync(pid::AsyncTextureCreatorInfo result) {
    std::lock_guard lock(_asyncTextures->Lock);
    _asyncTextures->List.push_back(std::move(result));
}

void PdfProjectionObject::SetCurrentTexture(std::shared_ptr<engine::Texture2D> texture) {
    _currentTexture = std::move(texture);
}

void PdfProjectionObject::ApplyTexture(std::shared_ptr<engine::Texture2D> texture) {
    SetCurrentTexture(std::move(texture));
    if (!_currentTexture) {
        return;
    }
    _currentTexture->setFilterMode(engine::FilterMode::Trilinear);
    _currentTexture->setAnisoLevel(8);
    _currentTexture->Apply(true);
    if (_render != nullptr && _materialPropertyBlock) {
        // The block is shared by the planes, so what another plane put in it is cleared first.
        _materialPropertyBlock->Clear();
        _materialPropertyBlock->SetTexture("_MainTex", _currentTexture);
        _render->SetPropertyBlock(*_materialPropertyBlock);
    }
}

// The flag lets OnDisable, OnDestroy and Update each call this in any order while the count goes
// down once per render.
void PdfProjectionObject::ReleaseSlot() {
    if (_holdsSlot) {
        --_runningJobs;
        _holdsSlot = false;
    }
}

void PdfProjectionObject::OnDisable() {
    // A plane switched off gets no frames: its render's slot goes to the others meanwhile, and its
    // result is taken up when it is on again.
    ReleaseSlot();
}

// A render still running keeps its own share of the result list, so its late answer lands there
// and touches nothing of this plane.
void PdfProjectionObject::OnDestroy() {
    SetCurrentTexture(nullptr);
    ReleaseSlot();
    _jobIsRunning = false;
}

}  // namespace qzr::tools
