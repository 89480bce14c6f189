#pragma once

#include <string>
#include <vector>

#include "interaction/selection/SelectionController.h"

namespace qzr::interaction {

// A projection sphere (panorama); only handed back to its controller.
class IProjectionSphere {
public:
    virtual ~IProjectionSphere() = default;
    // The name the sphere is listed under.
    virtual std::string Name() const { return {}; }
};

struct ProjectionSphereInfo {
    float Distance = 0.0F;
    float Quality = 0.0F;
    IProjectionSphere* Sphere = nullptr;
};

// What the 3D view asks of the projection spheres; their controller implements it and registers it in
// the service locator.
class IProjectionSphereController {
public:
    virtual ~IProjectionSphereController() = default;
    // The spheres that see the hit point, best first.
    virtual std::vector<ProjectionSphereInfo> LookForVisibleSpheres(const HitInfo& hit) = 0;
    virtual void SetActiveSphere(IProjectionSphere* sphere, bool addToList, bool lookAtClick) = 0;
};

}  // namespace qzr::interaction
