/*
 * The public casts share one path: a candidate source and a box filter go into GetHits, which
 * yields exact hits in selection order, and FilterClippedHits drops the hidden ones on the way
 * out. The results are generators that refer back to this raycaster, so it must outlive every cast
 * still being read. Lambdas handed along capture rays, positions and radius functions by value,
 * because they are used after the method that made them has returned. The only state that casts
 * change here is the pool of candidate lists, which has its own lock.
 */
#pragma once

// The common engine of the raycasters that pick exact geometry. A subclass says where candidates come
// from, what box and geometry a candidate has and which priority its hits carry; the base tests each
// candidate's box against the ray (or the thickened ray of a sphere cast), orders the survivors by box
// distance and gathers the exact hits of their colliders best first, so that a caller who takes the first
// hit builds the colliders only of the candidates whose boxes lie nearer than it. Hits hidden by the
// clipping boxes are left out (the boxes come from the raycaster's clipping source, which gives none
// while nothing clips).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/Generator.h"
#include "interaction/picking/IClippingVolumes.h"
#include "interaction/picking/MeshColliderRepository.h"
#include "interaction/picking/RayHitInfo.h"
#include "interaction/picking/RaycastColliders.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/types/Bounds.h"
#include "model/files/PriorityQueue.h"

namespace qzr::interaction {

template <typename TIdentifier>
class BaseRaycaster : public ICustomRaycaster {
public:
    // A candidate whose box passed the test. Its priority is the raycaster's own, so within one
    // cast the candidates differ only in distance.
    struct BroadphaseHit {
        TIdentifier Identifier;
        float Distance = 0.0F;
        std::uint32_t Priority = 0;
    };
    // The broad-phase test of one candidate: accepted or not, with the distance of its box.
    using FilterCondition = std::function<bool(const TIdentifier&, float&)>;
    using ColliderHits = std::function<base::Generator<RayHitInfo>(IRaycastCollider&)>;

    // The clipping volumes that hide hits, or null while there are none.
    using ClippingSource = std::function<const IClippingVolumes*()>;

    // The repository must not be null, as it is used unchecked once a candidate has mesh data. The
    // clipping source may be empty, and then nothing is hidden.
    BaseRaycaster(std::shared_ptr<MeshColliderRepository> colliderRepository, ClippingSource clipping)
        : _meshColliderRepository(std::move(colliderRepository)), _clipping(std::move(clipping)) {}

    base::Generator<RayHitInfo> Raycast(math::types::Ray ray) final {
        return FilterClippedHits(RaycastCandidates(RaycastObjectSource(ray), ray));
    }
    // Takes the candidates from one object instead of searching along the ray; the box test still
    // applies to them.
    base::Generator<RayHitInfo> Raycast(math::types::Ray ray, ObjectInfo objectInfo) final {
        return FilterClippedHits(RaycastCandidates(ObjectInfoObjectSource(objectInfo), ray));
    }
    base::Generator<RayHitInfo> Spherecast(math::types::Ray ray, RadiusFunction radiusFunction) final {
        return FilterClippedHits(
            SpherecastCandidates(SpherecastObjectSource(ray, radiusFunction), ray, radiusFunction));
    }
    base::Generator<RayHitInfo> Spherecast(math::types::Ray ray, RadiusFunction radiusFunction,
                                           ObjectInfo objectInfo) final {
        return FilterClippedHits(
            SpherecastCandidates(ObjectInfoObjectSource(objectInfo), ray, radiusFunction));
    }

    // The colliders of the object, nearest box to `position` first.
    base::Generator<std::shared_ptr<IRaycastCollider>> GetNearestColliders(ObjectInfo objectInfo,
                                                                           math::types::Vector3 position,
                                                                           ColliderFilter colliderFilter) {
        // Accepts every candidate, since being far away is no reason to leave a collider out. The
        // distance is that to the box, 0 for a position inside it.
        FilterCondition filter = [this, position](const TIdentifier& identifier, float& distance) {
            distance = std::sqrt(GetBounds(identifier).SqrDistance(position));
            return true;
        };
        ColliderHits dummy = [position](IRaycastCollider& collider) {
            return GetDummyHit(collider, position);
        };
        for (RayHitInfo& hit : GetHits(ObjectInfoObjectSource(objectInfo), filter, colliderFilter, dummy)) {
            co_yield hit.Collider;
        }
    }

    // The collider is taken by reference and must live until the generator has been read; GetHits
    // holds its shared pointer during that time. shared_from_this also requires that a shared
    // pointer owns it.
    static base::Generator<RayHitInfo> GetDummyHit(IRaycastCollider& collider,
                                                   math::types::Vector3 position) {
        const math::types::Bounds& box = collider.Bounds();
        const math::types::Vector3 location = box.ClosestPoint(position);
        co_yield RayHitInfo((location - position).magnitude(), location, std::nullopt, RayHitType::Surface,
                            collider.shared_from_this(), collider.ObjectInfo(), 0, std::nullopt);
    }

protected:
    virtual std::uint32_t GetPriority() const = 0;
    // False means that the candidate has no geometry to offer, and it is then passed over without
    // an error.
    virtual bool GetMeshData(const TIdentifier& identifier, ObjectInfo& objectInfo,
                             RaycastMeshData& meshData) const = 0;
    virtual base::Generator<TIdentifier> ObjectInfoObjectSource(ObjectInfo objectInfo) const = 0;
    // The sources may name too many candidates, as each box is tested afterwards, but one they
    // leave out is never hit.
    virtual base::Generator<TIdentifier> SpherecastObjectSource(math::types::Ray ray,
                                                                RadiusFunction radiusFunction) const = 0;
    virtual base::Generator<TIdentifier> RaycastObjectSource(math::types::Ray ray) const = 0;
    // The box must enclose all of the candidate's geometry. One that is too small makes a cast
    // miss hits or yield them too late, because the order of work relies on no hit lying nearer
    // than its box.
    virtual math::types::Bounds GetBounds(const TIdentifier& identifier) const = 0;

    base::Generator<std::shared_ptr<IRaycastCollider>> GetColliders(const TIdentifier& identifier,
                                                                    ColliderFilter colliderFilter) {
        ObjectInfo objectInfo;
        RaycastMeshData meshData;
        if (!GetMeshData(identifier, objectInfo, meshData)) {
            // A co_return here would make this whole function a coroutine, which could not return
            // the repository's generator as it does below. The empty one therefore comes from a
            // function of its own.
            return EmptyColliders();
        }
        return _meshColliderRepository->GetPartColliders(objectInfo, std::move(meshData), GetPriority(),
                                                         colliderFilter);
    }

    // Higher priority first, else the nearer; -1, 0 or 1.
    static int CompareHits(const RayHitInfo& hit, const BroadphaseHit& candidate) {
        // -1 means that the hit goes before the candidate. A hit of priority 2 at distance 9
        // precedes a candidate of priority 1 at distance 3; with equal priorities the candidate at
        // 3 would come first.
        if (hit.Priority != candidate.Priority) {
            return candidate.Priority < hit.Priority ? -1 : 1;
        }
        if (hit.Distance != candidate.Distance) {
            return hit.Distance < candidate.Distance ? -1 : 1;
        }
        return 0;
    }

    // The selection priority order of the hit queue.
    struct BeforeInSelection {
        bool operator()(const RayHitInfo& a, const RayHitInfo& b) const {
            return SelectionPriorityComparer().Compare(a, b) < 0;
        }
    };

    base::Generator<RayHitInfo> GetHits(base::Generator<TIdentifier> candidates, FilterCondition filter,
                                        ColliderFilter colliderFilter, ColliderHits getColliderHits) {
        // Equal hits leave the queue in the order they entered it.
        model::PriorityQueue<RayHitInfo, RayHitInfo, BeforeInSelection> queue;
        RayHitInfo key;
        RayHitInfo head;

        PooledList list(*this);
        // Sorting needs the full set, so the source is read to its end before the first hit comes
        // out. What is put off is the costly part, fetching colliders and testing them.
        for (const TIdentifier& identifier : candidates) {
            float distance = 0.0F;
            if (filter(identifier, distance)) {
                list.Items.push_back(BroadphaseHit{identifier, distance, GetPriority()});
            }
        }
        std::sort(list.Items.begin(), list.Items.end(),
                  [](const BroadphaseHit& a, const BroadphaseHit& b) { return a.Distance < b.Distance; });
        for (const BroadphaseHit& candidate : list.Items) {
            // A hit may leave once no later candidate can beat it. With a hit at 3 and the next
            // box at 5 it is yielded, and if the caller stops there, the colliders of the second
            // candidate are never requested. A hit at 7 has to wait, as the box at 5 may hold a
            // nearer one. On equal distance it waits too, so that the selection order decides
            // between them.
            while (queue.Count() > 0 && CompareHits(queue.PeekKey(), candidate) == -1) {
                queue.Dequeue(key, head);
                co_yield head;
            }
            for (const auto& collider : GetColliders(candidate.Identifier, colliderFilter)) {
                for (RayHitInfo& hit : getColliderHits(*collider)) {
                    // The hit is both key and value of the queue entry. The copy is needed because
                    // moving the same object into both would leave one of them emptied.
                    RayHitInfo entered = hit;
                    queue.Enqueue(std::move(entered), std::move(hit));
                }
            }
        }
        // No candidates are left to compare with, so the rest can go out in queue order.
        while (queue.Count() > 0) {
            queue.Dequeue(key, head);
            co_yield head;
        }
    }

private:
    // Bounds the memory kept between casts. More than ten casts can be open at once, but the lists
    // returned beyond that number are freed.
    static constexpr std::size_t _maxPooledLists = 10;
    static constexpr std::size_t _pooledListCapacity = 100;

    // A candidate list taken from the pool and given back, emptied, when the cast ends or is abandoned.
    struct PooledList {
        // Each open cast has a list to itself, even when a second one starts while the first is
        // only half read. The lock covers just the pool and is not held while the cast works.
        explicit PooledList(BaseRaycaster& owner) : Owner(owner) {
            std::lock_guard lock(owner._poolLock);
            if (!owner._pool.empty()) {
                Items = std::move(owner._pool.back());
                owner._pool.pop_back();
            } else {
                Items.reserve(_pooledListCapacity);
            }
        }
        ~PooledList() {
            // Clearing keeps the capacity, which is the point of the pool: the next cast can fill
            // the list without allocating.
            Items.clear();
            std::lock_guard lock(Owner._poolLock);
            if (Owner._pool.size() < _maxPooledLists) {
                Owner._pool.push_back(std::move(Items));
            }
        }
        // A copy would give its list back to the pool a second time.
        PooledList(const PooledList&) = delete;
        PooledList& operator=(const PooledList&) = delete;
        BaseRaycaster& Owner;
        std::vector<BroadphaseHit> Items;
    };

    static base::Generator<std::shared_ptr<IRaycastCollider>> EmptyColliders() { co_return; }

    base::Generator<RayHitInfo> RaycastCandidates(base::Generator<TIdentifier> candidates,
                                                  math::types::Ray ray) {
        FilterCondition filter = [this, ray](const TIdentifier& identifier, float& distance) {
            const auto entry = GetBounds(identifier).IntersectRayDistance(ray);
            // A negative entry distance counts as 0, so such a candidate sorts with the nearest.
            // On a miss the 0 is never used, because the candidate is rejected.
            distance = entry ? std::max(*entry, 0.0F) : 0.0F;
            return entry.has_value();
        };
        ColliderHits hits = [ray](IRaycastCollider& collider) { return collider.Raycast(ray); };
        // Only colliders meant for ray casts are asked for here, whereas a sphere cast takes all
        // of them.
        return GetHits(std::move(candidates), std::move(filter), ColliderFilter::RaycastOnly,
                       std::move(hits));
    }

    base::Generator<RayHitInfo> SpherecastCandidates(base::Generator<TIdentifier> candidates,
                                                     math::types::Ray ray, RadiusFunction radiusFunction) {
        FilterCondition filter = [this, ray, radiusFunction](const TIdentifier& identifier, float& distance) {
            // The radius function is applied to the box test as well as to the colliders. Using
            // the bare ray here would reject candidates that only the thickened ray touches.
            return math::Extensions::IntersectSphereRay(GetBounds(identifier), ray, radiusFunction, distance);
        };
        ColliderHits hits = [ray, radiusFunction](IRaycastCollider& collider) {
            return collider.Spherecast(ray, radiusFunction);
        };
        return GetHits(std::move(candidates), std::move(filter), ColliderFilter::All, std::move(hits));
    }

    base::Generator<RayHitInfo> FilterClippedHits(base::Generator<RayHitInfo> hits) const {
        // The clipping boxes are read once and copied, so one cast is judged by the same boxes to
        // its end, even if the clipping changes while the caller is still reading hits.
        const IClippingVolumes* clipping = _clipping ? _clipping() : nullptr;
        std::optional<math::types::Bounds> inverted;
        std::optional<math::types::Bounds> volume;
        if (clipping != nullptr) {
            inverted = clipping->InvertedVolumeClippingBounds();
            volume = clipping->VolumeClippingBounds();
        }
        for (RayHitInfo& hit : hits) {
            // The two boxes work in opposite ways: the inverted one hides what lies inside it, the
            // other what lies outside. With both set a hit must pass both tests. A hidden hit is
            // skipped rather than ending the cast, so the caller gets the next visible one behind
            // it.
            if (inverted && inverted->Contains(hit.Location)) {
                continue;
            }
            if (volume && !volume->Contains(hit.Location)) {
                continue;
            }
            co_yield hit;
        }
    }

    std::shared_ptr<MeshColliderRepository> _meshColliderRepository;
    ClippingSource _clipping;
    std::mutex _poolLock;
    std::vector<std::vector<BroadphaseHit>> _pool;
};

}  // namespace qzr::interaction
