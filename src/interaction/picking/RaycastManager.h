#pragma once

// The one service every pick in the 3D view goes through: it asks each registered raycaster (model
// meshes, sketch items, scene colliders) for its hits of a ray or a sphere cast and merges their
// sequences lazily into one, best first (higher selection priority, then nearer). It is also the
// raycaster the camera asks for what lies under the pointer.

#include <functional>
#include <unordered_set>

#include "base/Generator.h"
#include "interaction/camera/ViewRaycast.h"
#include "interaction/picking/RayHitInfo.h"

namespace qzr::interaction {

class RaycastManager final {
public:
    // Adding twice keeps one entry. The set must not change while a merged sequence is walked.
    void AddRaycaster(ICustomRaycaster* raycaster);
    void RemoveRaycaster(ICustomRaycaster* raycaster);
    std::size_t RaycasterCount() const { return _raycasters.size(); }

    // Nothing is cast before the first advance; the raycasters are those registered at that moment.
    base::Generator<RayHitInfo> Raycast(math::types::Ray ray);
    base::Generator<RayHitInfo> Raycast(math::types::Ray ray, ObjectInfo objectInfo);
    base::Generator<RayHitInfo> Spherecast(math::types::Ray ray, RadiusFunction radiusFunction);
    base::Generator<RayHitInfo> Spherecast(math::types::Ray ray, RadiusFunction radiusFunction,
                                           ObjectInfo objectInfo);

    // What the camera asks: the first hit of the ray. Registered under IViewRaycaster.
    IViewRaycaster& ViewRaycaster() { return _viewRaycaster; }

private:
    using Operation = std::function<base::Generator<RayHitInfo>(ICustomRaycaster&)>;
    base::Generator<RayHitInfo> AnyCast(Operation operation);

    class FirstHit final : public IViewRaycaster {
    public:
        explicit FirstHit(RaycastManager& manager) : _manager(manager) {}
        std::optional<ViewHit> Raycast(const math::types::Ray& ray) override;

    private:
        RaycastManager& _manager;
    };

    std::unordered_set<ICustomRaycaster*> _raycasters;
    FirstHit _viewRaycaster{*this};
};

}  // namespace qzr::interaction
