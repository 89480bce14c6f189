#include "tools/mapping/PdfProjectionObject.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/text/NumberText.h"

namespace qzr::tools {

std::int32_t PdfProjectionObject::_runningJobs = 0;
std::shared_ptr<engine::MaterialPropertyBlock> PdfProjectionObject::_materialPropertyBlock;

PdfProjectionObject::~PdfProjectionObject() = default;

void PdfProjectionObject::Initialize(std::shared_ptr<pid::IPdfRenderer> pdfRenderer,
                                     const math::types::Rect& siRect, double scale) {
    _pdfRenderer = std::move(pdfRenderer);
    _siRect = siRect;
    _scale = scale;
}

void PdfProjectionObject::Awake() {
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
    return static_cast<std::int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

void PdfProjectionObject::Update() {
    const bool visible = _render != nullptr && _render->isActiveAndEnabled();
    std::int32_t r = _lastAppliedResolution;
    if (visible) {
        const engine::Camera* camera = engine::Camera::main();
        const float d = camera != nullptr ? math::types::Vector3::Distance(transform().position(),
                                                                           camera->transform().position())
                                          : 0.0F;
        r = WantedResolution(_scale, d);
        if (r != _lastAppliedResolution && !_jobIsRunning && _runningJobs < _maximalParallelRenderJobs &&
            _pdfRenderer) {
            ++_runningJobs;
            _holdsSlot = true;
            _jobIsRunning = true;
            _requestedResolution = r;
            const std::int32_t dpi = std::clamp(r, MinimumDpi, MaximumDpi);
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
        std::lock_guard lock(_asyncTextures->Lock);
        taken.swap(_asyncTextures->List);
    }
    if (taken.empty()) {
        return;
    }
    ReleaseSlot();
    _jobIsRunning = false;
    if (_pdfRenderer) {
        ApplyTexture(_pdfRenderer->CreateTexture(taken.front()));
    }
    // Resolutions outside 32 to 512 count as applied once rendered at the bound, so the plane does not
    // render every frame.
    _lastAppliedResolution = visible ? r : _requestedResolution;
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
        _materialPropertyBlock->Clear();
        _materialPropertyBlock->SetTexture("_MainTex", _currentTexture);
        _render->SetPropertyBlock(*_materialPropertyBlock);
    }
}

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

void PdfProjectionObject::OnDestroy() {
    SetCurrentTexture(nullptr);
    ReleaseSlot();
    _jobIsRunning = false;
}

}  // namespace qzr::tools
