#pragma once

// Closes the gaps that sheets leave where one line crosses another: the crossing is drawn as a short white
// line over the lower one, which interrupts it. For every white line the handler looks for a line whose two
// ends meet it from both sides in a straight continuation, and draws a short closer between those ends in
// the interrupted line's colour and width. The closers can be removed again.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/scene/Component.h"
#include "math/types/Vector2.h"

namespace qzr::core {
struct GuiStateChangedEventArgs;
class GuiStateHandler;
}  // namespace qzr::core

namespace qzr::pid {

class SorviPidLinePath;
class SorviPidView;

using math::types::Vector2;

class SorviPidGapHandler final : public engine::Component {
public:
    static constexpr float MinimumCollidedRecognitionSize = 20.0F;
    static constexpr int DefaultMaxGapSize = 10;

    Vector2 CollisionSearchOffset{7.0F, 7.0F};
    int MaxGapSize = DefaultMaxGapSize;
    SorviPidView* View = nullptr;
    // The GUI state whose largest gap the handler starts with (none: the default).
    const core::GuiStateHandler* GuiState = nullptr;

    // Removes the closers there are, then closes the gaps at every white line of the sheet.
    void FillLineGaps();
    // Clears the sheet's selection and removes every closer.
    void DeleteLineGaps();
    // Whether the line is drawn in opaque white: the mask a sheet draws over a crossing.
    static bool IsGapObject(const SorviPidLinePath& linePath);
    void TryToFillGap(SorviPidLinePath* white);
    // The path's anchored position plus those of every line path above it.
    static Vector2 GetLinePathsAbsoluteAnchoredPosition(const SorviPidLinePath& linePath);

    int LayerMask() const { return _layerMask; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    struct ColliderEnd {
        Vector2 Point;
        Vector2 Direction;
    };
    static std::vector<ColliderEnd> ColliderEnds(const SorviPidLinePath& line);
    static float DistanceToPath(const Vector2& point, const SorviPidLinePath& white);
    void HandleIntersection(const SorviPidLinePath& white, SorviPidLinePath& line);

    int _layerMask = 0;
    std::optional<std::uint64_t> _guiStateToken;
};

}  // namespace qzr::pid
