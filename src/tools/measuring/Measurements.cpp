/*
 * Implements segments between two nodes, chains of segments that share nodes, and single points,
 * with the texts and lines shown for them. A moved node notifies its segments; a segment in a
 * chain passes this on to the chain, which rewrites its labels, and a lone one rewrites its own
 * text, after which the controller is told of the change. Chains refer to their segments weakly,
 * and callbacks in the segments' and chains' views hold weak references. Segments and chains must
 * already be owned by shared pointers when they are initialised or started.
 */
#include "tools/measuring/Measurements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/units/UnitSystemConverter.h"
#include "tools/measuring/MeasureController.h"

namespace qzr::tools {

using math::types::Vector3;

namespace {

std::string LengthText(double metres) {
    return core::UnitSystemConverter::GenerateOutputDependingOnUnit(metres);
}

// Compares by identity, so two different nodes at the same position do not count as shared.
bool Uses(const DistanceMeasurement& segment, const MeasureNode* node) {
    return segment.NodeA().get() == node || segment.NodeB().get() == node;
}

}  // namespace

std::string MeasureColors::Hex(const math::types::Color32& color) {
    // Four channels of two digits and the terminating zero. Red 255, green 0, blue 16 and alpha
    // 255 give FF0010FF.
    char text[9];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", color.r, color.g, color.b, color.a);
    return text;
}

std::string MeasureColors::Tag(const math::types::Color32& color, const std::string& text) {
    return "<color=#" + Hex(color) + ">" + text + "</color>";
}

// --- DistanceMeasurement ------------------------------------------------------------------------

DistanceMeasurement::~DistanceMeasurement() {
    // The handlers capture a plain this, so a node that outlives the segment would otherwise call
    // into a destroyed object.
    if (_nodeA) {
        _nodeA->OnPositionChanged().Unsubscribe(_tokenA);
    }
    if (_nodeB) {
        _nodeB->OnPositionChanged().Unsubscribe(_tokenB);
    }
}

void DistanceMeasurement::SetNodeA(std::shared_ptr<MeasureNode> node) {
    Assign(_nodeA, _tokenA, std::move(node));
}

void DistanceMeasurement::SetNodeB(std::shared_ptr<MeasureNode> node) {
    Assign(_nodeB, _tokenB, std::move(node));
}

// Exchanges the node of one slot together with its subscription and its connection. The old node
// is let go first, while the token still belongs to it; a null node only empties the slot.
void DistanceMeasurement::Assign(std::shared_ptr<MeasureNode>& slot, core::Event<MeasureNode&>::Token& token,
                                 std::shared_ptr<MeasureNode> node) {
    if (slot) {
        slot->OnPositionChanged().Unsubscribe(token);
        slot->Release();
    }
    slot = std::move(node);
    if (slot) {
        token = slot->OnPositionChanged().Subscribe([this](MeasureNode&) { OnNodeMoved(); });
        // Pairs with the Release above. Chains tell end nodes from inner ones by the number of
        // connected measurements, so a missed call would give wrong labels.
        slot->Connect();
    }
}

// Gives the absolute difference per axis: (1, 2, 3) and (4, 0, 3) give (3, 2, 0). The signs do not
// affect its magnitude, which is the true length. Without both nodes it is zero.
Vector3 DistanceMeasurement::Distance() const {
    if (!_nodeA || !_nodeB) {
        return Vector3::zero;
    }
    const Vector3 d = _nodeA->Position() - _nodeB->Position();
    return {std::abs(d.x), std::abs(d.y), std::abs(d.z)};
}

// Connects the nodes, then sets up the buttons and writes the first text. The segment must already
// belong to a shared pointer, or the weak reference below stays empty and the buttons do nothing.
void DistanceMeasurement::Initialize(std::shared_ptr<MeasureNode> nodeA, std::shared_ptr<MeasureNode> nodeB,
                                     MeasureController& controller) {
    _controller = &controller;
    SetNodeA(std::move(nodeA));
    SetNodeB(std::move(nodeB));
    _resultView = MeasureResultView{};
    _resultView.DeleteButton = true;
    _resultView.EditButton = true;
    _resultView.AddButton = true;
    // The callbacks are stored in the segment's own view, so a strong reference would keep the
    // segment alive for good. The controller is held as a plain pointer and must outlive any call
    // of them.
    const std::weak_ptr<DistanceMeasurement> self = weak_from_this();
    MeasureController* owner = &controller;
    _resultView.OnDelete = [self, owner] {
        if (auto segment = self.lock()) {
            owner->DeleteMeasurement(std::static_pointer_cast<IMeasurement>(segment));
        }
    };
    _resultView.OnEdit = [self, owner] {
        if (auto segment = self.lock()) {
            // Works as a toggle: pressing it on the active segment makes none active.
            owner->SetActiveMeasurement(owner->ActiveMeasurement() == segment.get() ? nullptr
                                                                                    : segment.get());
        }
    };
    _resultView.OnAdd = [self] {
        if (auto segment = self.lock()) {
            // Adding means splitting this segment in two, which only a chain can do; a segment
            // without one ignores the button.
            if (auto chain = segment->Parent()) {
                chain->Split(*segment);
            }
        }
    };
    SetResultsText();
}

// Gives the direct line and, for an active segment, three legs along the axes. From (0, 0, 0) to
// (3, 2, 4) the legs pass (0, 0, 4) and (3, 0, 4) before rising to the end.
std::vector<MeasureLine> DistanceMeasurement::Lines() const {
    std::vector<MeasureLine> lines;
    if (!_nodeA || !_nodeB) {
        return lines;
    }
    Vector3 p = _nodeA->Position();
    Vector3 q = _nodeB->Position();
    // Starts at the lower node, so the two level legs lie at the bottom. Height differences up to
    // 0.001 keep the order of A and B, so tiny deviations on level segments do not switch the
    // route.
    if (p.y - q.y > 0.001F) {
        std::swap(p, q);
    }
    lines.push_back({p, q, MeasureColors::Distance, _distanceLineWidth});
    if (_activeSelf) {
        const Vector3 north(p.x, p.y, q.z);
        const Vector3 east(q.x, p.y, q.z);
        lines.push_back({p, north, MeasureColors::North, _otherLineWidth});
        lines.push_back({north, east, MeasureColors::East, _otherLineWidth});
        lines.push_back({east, q, MeasureColors::Elevation, _otherLineWidth});
    }
    return lines;
}

// Rewrites the text from the current node positions, with the shares per axis only while active,
// and moves the label to the middle. It does not update itself: whoever changes a node or the
// active flag must call it.
void DistanceMeasurement::SetResultsText() {
    const Vector3 d = Distance();
    std::string text = MeasureColors::Tag(MeasureColors::White, LengthText(d.magnitude()));
    if (_activeSelf) {
        text += "\n" + MeasureColors::Tag(MeasureColors::East, LengthText(d.x));
        text += "\n" + MeasureColors::Tag(MeasureColors::North, LengthText(d.z));
        // The scene's y is the height, so z goes with the north share and y comes last as
        // elevation.
        text += "\n" + MeasureColors::Tag(MeasureColors::Elevation, LengthText(d.y));
    }
    _resultView.ResultText = std::move(text);
    if (_nodeA && _nodeB) {
        _resultView.AutoFollowTarget = (_nodeA->Position() + _nodeB->Position()) * 0.5F;
    }
    // Null until Initialize has run.
    if (_controller != nullptr) {
        _controller->Changed();
    }
}

void DistanceMeasurement::AlignLabels(float xA, float xB) {
    if (!_nodeA || !_nodeB || !_nodeA->Label || !_nodeB->Label) {
        return;
    }
    // The node with the smaller value gets the left alignment; with equal values that is node A.
    const bool aLeft = xA <= xB;
    _nodeA->Label->LabelAlignment = aLeft ? PositionLabel::Alignment::Left : PositionLabel::Alignment::Right;
    _nodeB->Label->LabelAlignment = aLeft ? PositionLabel::Alignment::Right : PositionLabel::Alignment::Left;
}

void DistanceMeasurement::OnNodeMoved() {
    // A moved node also changes the chain's total and the angles at neighbouring nodes, so the
    // whole chain is rewritten and not just this segment.
    if (auto chain = Parent()) {
        chain->UpdateChildLabels();
    } else {
        SetResultsText();
    }
}

void DistanceMeasurement::SetEditmode(bool active) {
    if (_nodeA) {
        _nodeA->Active = active;
    }
    if (_nodeB) {
        _nodeB->Active = active;
    }
    // Must be set before the text is written, which reads it to decide on the shares per axis.
    _activeSelf = active;
    SetResultsText();
}

// Takes the segment out of its chain, then lets go of its nodes, then has the chain relabel
// itself. The order matters: Remove still needs both nodes to find the neighbours, and the labels
// need the connection counts from after the release.
void DistanceMeasurement::Destroy() {
    if (_destroyed) {
        return;
    }
    // Set before anything else is called, so a nested call during the teardown returns at once.
    _destroyed = true;
    // Keeps this alive while the chain and the nodes let go of it.
    const auto keep = shared_from_this();
    // Held locally so that the chain survives until its labels are rewritten, even if this segment
    // was its last owner.
    const auto chain = Parent();
    if (chain) {
        chain->Remove(*this);
    }
    SetNodeA(nullptr);
    SetNodeB(nullptr);
    if (chain) {
        chain->UpdateChildLabels();
    }
    _parent.reset();
    if (_controller != nullptr) {
        _controller->Changed();
    }
}

// --- ChainedMeasurement -------------------------------------------------------------------------

ChainedMeasurement::ChainedMeasurement(MeasureController& controller,
                                       const std::shared_ptr<DistanceMeasurement>& first)
    : _controller(controller) {
    // Only stores the segment; the buttons need a weak reference to the chain, which a constructor
    // cannot give yet, so Start connects them.
    _segments.push_back(first);
}

// To be called once a shared pointer owns the chain, since the button callbacks take their weak
// reference here.
void ChainedMeasurement::Start() {
    if (auto first = _segments.empty() ? nullptr : _segments.front().lock()) {
        WireAddButton(first->NodeA());
        WireAddButton(first->NodeB());
    }
    UpdateChildLabels();
}

// Gives the segments that still exist as owning pointers, so they stay alive while a caller loops,
// even if the chain's list changes meanwhile. Expired entries are passed over but not erased.
std::vector<std::shared_ptr<DistanceMeasurement>> ChainedMeasurement::Segments() const {
    std::vector<std::shared_ptr<DistanceMeasurement>> live;
    for (const auto& weak : _segments) {
        if (auto segment = weak.lock()) {
            live.push_back(std::move(segment));
        }
    }
    return live;
}

void ChainedMeasurement::WireAddButton(const std::shared_ptr<MeasureNode>& node) {
    if (!node || !node->AdditionalResultView) {
        return;
    }
    // The callback is stored in the node's own view, so holding the node strongly would make it
    // keep itself alive.
    const std::weak_ptr<ChainedMeasurement> self = weak_from_this();
    const std::weak_ptr<MeasureNode> weakNode = node;
    node->AdditionalResultView->OnAdd = [self, weakNode] {
        auto chain = self.lock();
        auto origin = weakNode.lock();
        // A destroyed node can still be referenced elsewhere, so a successful lock is not enough.
        if (chain && origin && !origin->Destroyed()) {
            chain->Extend(origin);
        }
    };
}

// Adds a segment whose node A is the given node and whose node B is new, and returns it so the
// caller can place that node.
std::shared_ptr<DistanceMeasurement> ChainedMeasurement::Extend(const std::shared_ptr<MeasureNode>& origin) {
    auto segment = _controller.CreateDistanceMeasurement(origin);
    // The parent is set before the labels are written, so that from then on node moves are passed
    // to the chain.
    segment->SetParent(shared_from_this());
    // Only the new node needs its button connected; the origin got its own when it joined the
    // chain.
    WireAddButton(segment->NodeB());
    _segments.push_back(segment);
    UpdateChildLabels();
    return segment;
}

// Puts a node in the middle: the new segment runs from A to the middle, and the given one keeps B.
// With A at (0, 0, 0) and B at (4, 0, 0) the middle is (2, 0, 0). A segment lacking a node is left
// as it is.
void ChainedMeasurement::Split(DistanceMeasurement& m) {
    if (!m.NodeA() || !m.NodeB()) {
        return;
    }
    // Computed first, because the segment's node A is exchanged below.
    const Vector3 mid = (m.NodeA()->Position() + m.NodeB()->Position()) * 0.5F;
    auto n = _controller.CreateDistanceMeasurement(m.NodeA());
    n->SetParent(shared_from_this());
    _segments.push_back(n);
    m.SetNodeA(n->NodeB());
    // Moved only after both segments hold the node, so both are notified.
    n->NodeB()->SetPosition(mid);
    WireAddButton(n->NodeB());
    UpdateChildLabels();
}

// Takes the segment off the list and, where it lay between two others, joins these. The caller
// must still have both nodes attached and release them afterwards, as Destroy does. An unknown
// segment is ignored.
void ChainedMeasurement::Remove(DistanceMeasurement& m) {
    const auto found = std::find_if(_segments.begin(), _segments.end(),
                                    [&](const auto& weak) { return weak.lock().get() == &m; });
    if (found == _segments.end()) {
        return;
    }
    _segments.erase(found);
    const auto segments = Segments();
    // With the last segment gone there are no neighbours to join, only the active measurement to
    // clear.
    if (segments.empty()) {
        _controller.SetActiveMeasurement(nullptr);
        return;
    }
    // Owning copies keep both nodes alive while the segments' slots change below.
    const std::shared_ptr<MeasureNode> nodeA = m.NodeA();
    const std::shared_ptr<MeasureNode> nodeB = m.NodeB();
    std::shared_ptr<DistanceMeasurement> a;
    std::shared_ptr<DistanceMeasurement> b;
    for (const auto& segment : segments) {
        // The first remaining segment touching each end becomes the neighbour there; the removed
        // one is already off the list and cannot find itself.
        if (!a && Uses(*segment, nodeA.get())) {
            a = segment;
        }
        if (!b && Uses(*segment, nodeB.get())) {
            b = segment;
        }
    }
    IMeasurement* active = _controller.ActiveMeasurement();
    // A neighbour is about to change its shape or become an end, so it does not stay active.
    if ((a && active == a.get()) || (b && active == b.get())) {
        _controller.SetActiveMeasurement(nullptr);
    }
    // The removed segment was at an end, so the rest is still connected and nothing has to move.
    if (!a || !b) {
        return;
    }
    // The gap closes: the neighbour at node A takes the neighbour's node at B, which moves to the middle.
    const std::shared_ptr<MeasureNode> p = a->NodeA() == nodeA ? nodeA : nodeB;
    const std::shared_ptr<MeasureNode> q = b->NodeA() == nodeA ? nodeA : nodeB;
    const Vector3 middle = (p->Position() + q->Position()) * 0.5F;
    // Only the slot that held the removed segment's node A is exchanged; the neighbour's other end
    // stays attached.
    if (a->NodeA() == nodeA) {
        a->SetNodeA(q);
    } else {
        a->SetNodeB(q);
    }
    q->SetPosition(middle);
    // Lengths are refreshed here; Destroy rewrites the node labels once the removed segment has
    // released its nodes.
    for (const auto& segment : Segments()) {
        segment->SetResultsText();
    }
}

float ChainedMeasurement::CalculateCumulativeDistance() const {
    float total = 0.0F;
    for (const auto& segment : Segments()) {
        total += segment->Distance().magnitude();
    }
    return total;
}

// An end node shows the chain's total and the add button, an inner node the angle between its
// segments. Nodes without an additional view are skipped.
void ChainedMeasurement::WriteNodeLabel(MeasureNode& node) {
    if (!node.AdditionalResultView) {
        return;
    }
    MeasureResultView& label = *node.AdditionalResultView;
    const bool end = node.ConnectedMeasurementsCount() == 1;
    label.AddButton = end;
    std::string text;
    // With a single segment the total would only repeat the length on the segment's own label.
    if (end && Count() > 1) {
        text = MeasureColors::Tag(MeasureColors::White, LengthText(CalculateCumulativeDistance()));
    }
    if (node.ConnectedMeasurementsCount() >= 2) {
        std::vector<std::shared_ptr<DistanceMeasurement>> using_;
        for (const auto& segment : Segments()) {
            if (Uses(*segment, &node) && using_.size() < 2) {
                using_.push_back(segment);
            }
        }
        if (using_.size() == 2) {
            // The angle between the two segments at the node, from the node to each far end.
            const auto far = [&](const DistanceMeasurement& s) {
                // The end of the segment that is not this node, so both directions start at the
                // node whichever slot it fills.
                return (s.NodeA().get() == &node ? s.NodeB() : s.NodeA())->Position();
            };
            // For a node at the origin with far ends (1, 0, 0) and (0, 0, 2) the text is 90.0; a
            // straight run gives 180.0.
            const float angle =
                Vector3::Angle(far(*using_[0]) - node.Position(), far(*using_[1]) - node.Position());
            char number[32];
            std::snprintf(number, sizeof number, "%.1f", static_cast<double>(angle));
            if (!text.empty()) {
                text += "\n";
            }
            // The two bytes are the degree sign in UTF-8.
            text += MeasureColors::Tag(MeasureColors::White, std::string(number) + "\xC2\xB0");
        }
    }
    label.ResultText = std::move(text);
    label.AutoFollowTarget = node.Position();
}

// Rewrites the whole chain, because one moved node changes the totals at both ends. Nodes shared
// by two segments are written twice with the same result.
void ChainedMeasurement::UpdateChildLabels() {
    for (const auto& segment : Segments()) {
        segment->SetResultsText();
        if (segment->NodeA()) {
            WriteNodeLabel(*segment->NodeA());
        }
        if (segment->NodeB()) {
            WriteNodeLabel(*segment->NodeB());
        }
    }
    // Also reports the change when no segment is left to do so.
    _controller.Changed();
}

// Walks from node to node, so the result follows the chain whatever the order in which its
// segments were created. For segments A-B, B-C and A-D it starts at C and gives C, B, A, D.
std::vector<Vector3> ChainedMeasurement::NodePositionsInOrder() const {
    const auto segments = Segments();
    std::vector<Vector3> positions;
    if (segments.empty()) {
        return positions;
    }
    // Start at an end: a node that only one segment of the chain uses.
    const auto users = [&](const MeasureNode* node) {
        return std::count_if(segments.begin(), segments.end(), [&](const auto& s) { return Uses(*s, node); });
    };
    const MeasureNode* current = nullptr;
    for (const auto& s : segments) {
        for (const MeasureNode* node : {s->NodeA().get(), s->NodeB().get()}) {
            // Keeps the first match, so of two ends the one met first in the segment list starts
            // the walk.
            if (current == nullptr && node != nullptr && users(node) == 1) {
                current = node;
            }
        }
    }
    // A closed ring has no end, so the walk starts at the first segment's node A and comes back to
    // it: three segments give four positions, the last equal to the first.
    if (current == nullptr) {
        current = segments.front()->NodeA().get();
    }
    // Each segment is used once; without the marks the walk would turn back over the one it just
    // came from.
    std::vector<bool> walked(segments.size(), false);
    positions.push_back(current->Position());
    for (std::size_t step = 0; step < segments.size(); ++step) {
        bool moved = false;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            if (!walked[i] && Uses(*segments[i], current)) {
                walked[i] = true;
                current = segments[i]->NodeA().get() == current ? segments[i]->NodeB().get()
                                                                : segments[i]->NodeA().get();
                positions.push_back(current->Position());
                moved = true;
                break;
            }
        }
        // No unused segment touches the current node, so the walk ends, even if unconnected
        // segments remain.
        if (!moved) {
            break;
        }
    }
    return positions;
}

// --- PointMeasurement ---------------------------------------------------------------------------

PointMeasurement::~PointMeasurement() = default;

// The node must not be null; its label may be, and then no delete button is set up. The delete
// callback captures a plain this, so it may be called only while the point exists.
void PointMeasurement::Initialize(std::shared_ptr<MeasureNode> node, MeasureController& controller) {
    _node = std::move(node);
    if (_node->Label) {
        _node->Label->AlwaysVisible = true;
        _node->Label->IsDeletable = true;
        _node->Label->Label.DeleteButton = true;
        MeasureController* owner = &controller;
        _node->Label->Label.OnDelete = [this, owner] { owner->DeleteMeasurement(this); };
    }
}

// Destroys the node but keeps the pointer to it, so a repeated call reaches the node again.
void PointMeasurement::Destroy() {
    if (_node) {
        _node->Destroy();
    }
}

}  // namespace qzr::tools
