/*
 * Merges the hits of the registered raycasters into one sequence, higher priority first and then
 * nearer. The public casts differ only in the operation they hand to AnyCast, which opens one
 * sequence per raycaster and repeatedly yields the best hit at their heads. This relies on each
 * sequence already being in that order, since nothing is sorted here.
 */
#include "interaction/picking/RaycastManager.h"

#include <optional>
#include <vector>

namespace qzr::interaction {

// Distance counts only between equal priorities: priority 5 at distance 10 comes before priority 1
// at distance 2.
int SelectionPriorityComparer::Compare(const RayHitInfo& a, const RayHitInfo& b) const {
    if (a.Priority != b.Priority) {
        return b.Priority < a.Priority ? -1 : 1;
    }
    if (a.Distance < b.Distance) {
        return -1;
    }
    return b.Distance < a.Distance ? 1 : 0;
}

void RaycastManager::AddRaycaster(ICustomRaycaster* raycaster) {
    // AnyCast dereferences each stored pointer, so null must not get in.
    if (raycaster != nullptr) {
        _raycasters.insert(raycaster);
    }
}

void RaycastManager::RemoveRaycaster(ICustomRaycaster* raycaster) {
    _raycasters.erase(raycaster);
}

base::Generator<RayHitInfo> RaycastManager::Raycast(math::types::Ray ray) {
    return AnyCast([ray](ICustomRaycaster& raycaster) { return raycaster.Raycast(ray); });
}

base::Generator<RayHitInfo> RaycastManager::Raycast(math::types::Ray ray, ObjectInfo objectInfo) {
    return AnyCast(
        [ray, objectInfo](ICustomRaycaster& raycaster) { return raycaster.Raycast(ray, objectInfo); });
}

base::Generator<RayHitInfo> RaycastManager::Spherecast(math::types::Ray ray, RadiusFunction radiusFunction) {
    return AnyCast([ray, radiusFunction](ICustomRaycaster& raycaster) {
        return raycaster.Spherecast(ray, radiusFunction);
    });
}

base::Generator<RayHitInfo> RaycastManager::Spherecast(math::types::Ray ray, RadiusFunction radiusFunction,
                                                       ObjectInfo objectInfo) {
    return AnyCast([ray, radiusFunction, objectInfo](ICustomRaycaster& raycaster) {
        return raycaster.Spherecast(ray, radiusFunction, objectInfo);
    });
}

std::optional<ViewHit> RaycastManager::FirstHit::Raycast(const math::types::Ray& ray) {
    // Leaving the loop destroys the generator, so later hits are not asked for.
    for (const RayHitInfo& hit : _manager.Raycast(ray)) {
        return ViewHit{hit.Location, hit.Distance};
    }
    return std::nullopt;
}

base::Generator<RayHitInfo> RaycastManager::AnyCast(Operation operation) {
    struct Cursor {
        base::Generator<RayHitInfo> Sequence;
        std::optional<base::Generator<RayHitInfo>::Iterator> Position;
        bool Finished = false;
        std::optional<RayHitInfo> Head;

        void Advance() {
            // The first step must call begin(), which starts the sequence; later steps advance the
            // same iterator.
            if (!Position) {
                Position = Sequence.begin();
            } else {
                ++*Position;
            }
            if (*Position == std::default_sentinel) {
                Finished = true;
            } else {
                Head = std::move(**Position);
            }
        }
    };
    std::vector<Cursor> cursors;
    cursors.reserve(_raycasters.size());
    for (ICustomRaycaster* raycaster : _raycasters) {
        cursors.push_back(Cursor{operation(*raycaster), std::nullopt, false, std::nullopt});
    }
    const SelectionPriorityComparer comparer;
    while (true) {
        bool anyUnfinished = false;
        for (Cursor& cursor : cursors) {
            // Refills just the heads that are empty: all on the first round, then the one yielded
            // last. Comparing before a refill could overlook a better hit.
            if (!cursor.Finished && !cursor.Head) {
                cursor.Advance();
            }
            anyUnfinished = anyUnfinished || cursor.Head.has_value();
        }
        if (!anyUnfinished) {
            co_return;
        }
        Cursor* best = nullptr;
        for (Cursor& cursor : cursors) {
            // The strict test lets the earlier cursor win a tie.
            if (cursor.Head && (best == nullptr || comparer.Compare(*best->Head, *cursor.Head) > 0)) {
                best = &cursor;
            }
        }
        RayHitInfo hit = std::move(*best->Head);
        // Emptying the head marks this cursor for the next refill. At equal priority, distances 1,
        // 4 and 2, 3 come out as 1, 2, 3, 4.
        best->Head.reset();
        co_yield hit;
    }
}

}  // namespace qzr::interaction
