#pragma once

// The measurements the controller makes: a distance segment between two nodes with its component lines
// and result label, a chain of segments that share nodes, and a point measurement whose coordinate label
// is always shown. Lengths are computed in scene coordinates and written in the user's unit.

#include <memory>
#include <string>
#include <vector>

#include "core/messages/Event.h"
#include "math/types/Color32.h"
#include "math/types/Vector3.h"
#include "tools/measuring/MeasureNode.h"

namespace qzr::tools {

class MeasureController;
class ChainedMeasurement;

class IMeasurement {
public:
    virtual ~IMeasurement() = default;
    virtual void SetEditmode(bool active) = 0;
    virtual void Destroy() = 0;
};

// One straight line of a measurement, in scene coordinates; its width is in metres at one metre from
// the camera, so it keeps its size on the screen.
struct MeasureLine {
    math::types::Vector3 From;
    math::types::Vector3 To;
    math::types::Color32 Color;
    float Width = 0.0F;
};

struct MeasureColors {
    static constexpr math::types::Color32 East{255, 127, 80, 255};
    static constexpr math::types::Color32 North{0, 255, 0, 255};
    static constexpr math::types::Color32 Elevation{128, 176, 255, 255};
    static constexpr math::types::Color32 Distance{0, 0, 0, 255};
    static constexpr math::types::Color32 White{255, 255, 255, 255};
    // RRGGBBAA in upper-case hexadecimal digits.
    static std::string Hex(const math::types::Color32& color);
    // "<color=#RRGGBBAA>text</color>".
    static std::string Tag(const math::types::Color32& color, const std::string& text);
};

class DistanceMeasurement final : public IMeasurement,
                                  public std::enable_shared_from_this<DistanceMeasurement> {
public:
    static constexpr float _distanceLineWidth = 0.005F;
    static constexpr float _otherLineWidth = 0.003F;

    DistanceMeasurement() = default;
    ~DistanceMeasurement() override;

    const std::shared_ptr<MeasureNode>& NodeA() const { return _nodeA; }
    const std::shared_ptr<MeasureNode>& NodeB() const { return _nodeB; }
    void SetNodeA(std::shared_ptr<MeasureNode> node);
    void SetNodeB(std::shared_ptr<MeasureNode> node);
    MeasureResultView& ResultView() { return _resultView; }
    const MeasureResultView& ResultView() const { return _resultView; }
    // The segments share their chain: it lives as long as one of them.
    const std::shared_ptr<ChainedMeasurement>& Parent() const { return _parent; }
    void SetParent(const std::shared_ptr<ChainedMeasurement>& chain) { _parent = chain; }

    // The per-axis absolute differences of the two node positions.
    math::types::Vector3 Distance() const;
    void Initialize(std::shared_ptr<MeasureNode> nodeA, std::shared_ptr<MeasureNode> nodeB,
                    MeasureController& controller);
    // The distance line, then (in edit mode) the north, east and elevation lines: along scene z, then x
    // at the height of the lower end, then up to the higher end.
    std::vector<MeasureLine> Lines() const;
    void SetResultsText();
    bool InEditMode() const { return _activeSelf; }
    // Puts the end nodes' coordinate labels on the sides away from each other (canvas x of A and B).
    void AlignLabels(float xA, float xB);

    void SetEditmode(bool active) override;
    void Destroy() override;
    bool Destroyed() const { return _destroyed; }

private:
    void Assign(std::shared_ptr<MeasureNode>& slot, core::Event<MeasureNode&>::Token& token,
                std::shared_ptr<MeasureNode> node);
    void OnNodeMoved();

    std::shared_ptr<MeasureNode> _nodeA;
    std::shared_ptr<MeasureNode> _nodeB;
    core::Event<MeasureNode&>::Token _tokenA = 0;
    core::Event<MeasureNode&>::Token _tokenB = 0;
    MeasureResultView _resultView;
    std::shared_ptr<ChainedMeasurement> _parent;
    MeasureController* _controller = nullptr;
    bool _activeSelf = false;
    bool _destroyed = false;
};

class ChainedMeasurement final : public std::enable_shared_from_this<ChainedMeasurement> {
public:
    ChainedMeasurement(MeasureController& controller, const std::shared_ptr<DistanceMeasurement>& first);
    // Wires the first segment's node buttons; called once the chain is owned by a shared pointer.
    void Start();

    // In the order the segments were added, not along the chain.
    const std::vector<std::weak_ptr<DistanceMeasurement>>& ChainedMeasurements() const { return _segments; }
    std::vector<std::shared_ptr<DistanceMeasurement>> Segments() const;
    int Count() const { return static_cast<int>(_segments.size()); }
    std::shared_ptr<DistanceMeasurement> Extend(const std::shared_ptr<MeasureNode>& origin);
    void Split(DistanceMeasurement& segment);
    void Remove(DistanceMeasurement& segment);
    float CalculateCumulativeDistance() const;
    void UpdateChildLabels();
    // The node positions along the chain from one end to the other.
    std::vector<math::types::Vector3> NodePositionsInOrder() const;

private:
    void WireAddButton(const std::shared_ptr<MeasureNode>& node);
    void WriteNodeLabel(MeasureNode& node);

    MeasureController& _controller;
    std::vector<std::weak_ptr<DistanceMeasurement>> _segments;
};

class PointMeasurement final : public IMeasurement {
public:
    ~PointMeasurement() override;
    const std::shared_ptr<MeasureNode>& Node() const { return _node; }
    PositionLabel* GetPositionLabel() const { return _node ? _node->Label.get() : nullptr; }
    void Initialize(std::shared_ptr<MeasureNode> node, MeasureController& controller);

    void SetEditmode(bool) override {}
    void Destroy() override;

private:
    std::shared_ptr<MeasureNode> _node;
};

}  // namespace qzr::tools
