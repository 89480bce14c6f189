/*
 * Keeps pairs of a model point and a page point, one map for each half, joined by a shared index
 * that also picks the pair's colour. Creation fills both maps under the lowest free index, and
 * deletion clears both, whether it starts from the selection or from the model point being
 * destroyed. Moving either half by its events selects the pair, and the deletions work on that
 * selection. When coordinates are asked for, the halves are read in index order and the page point
 * is converted for the mapping type. Saved coordinates take the opposite way back into pins.
 */
#include "tools/mapping/TwoDThreeDMappingMeasureController.h"

#include <string>

#include "core/logging/IDebugLogger.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "math/conversions/CoordinateConversions.h"

namespace qzr::tools {

using math::types::Color;
using math::types::Vector2;
using math::types::Vector3;

namespace {

// Falls back to the enumerator's number, so that a log line can still tell apart a value that has
// no name.
std::string TypeName(MappingType type) {
    const auto name = ToName(type);
    return name ? std::string(*name) : std::to_string(static_cast<int>(type));
}

}  // namespace

// --- TwoDMeasureNode ------------------------------------------------------------------------------------

void TwoDMeasureNode::SetPosition(const Vector2& value) {
    if (value.x != _position.x || value.y != _position.y) {
        _position = value;
    }
}

// The position is updated before the event, so handlers read the new place.
void TwoDMeasureNode::Drag(const Vector2& delta) {
    _position = _position + delta;
    OnDragEvent.Invoke(*this);
}

// --- The controller -------------------------------------------------------------------------------------

TwoDThreeDMappingMeasureController::TwoDThreeDMappingMeasureController(
    interaction::IMainCameraInterface* camera, MeasureRaycasting raycasting)
    : MeasureController(camera, std::move(raycasting)) {
    Colors = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1),
              Color(1, 235.0F / 255.0F, 4.0F / 255.0F, 1)};
}

TwoDThreeDMappingMeasureController::~TwoDThreeDMappingMeasureController() {
    *_alive = false;
    // The base controller ends the model points; their pairs need no upkeep then.
    for (auto& [index, half] : _used3DNodes) {
        // The handlers capture this controller. They are dropped here because the maps and the
        // selection they use no longer exist once the base destructor runs. The drag handlers need
        // no such step, since their events belong to nodes this class owns.
        if (half.Measurement && half.Measurement->Node()) {
            half.Measurement->Node()->OnPositionChanged().Unsubscribe(half.Moved);
            half.Measurement->Node()->OnDestroyed().Unsubscribe(half.Destroyed);
        }
    }
}

void TwoDThreeDMappingMeasureController::SetCurrentMappingType(MappingType value) {
    if (value == _currentMappingType) {
        return;
    }
    // Stored before the event, so a follower that reads the getter sees the new value. A follower
    // that sets the same value again ends at the check above, which stops an endless echo between
    // view and controller.
    _currentMappingType = value;
    CurrentMappingTypeChanged.Invoke(value);
}

void TwoDThreeDMappingMeasureController::SetCurrentOrthogonalMappingAxisPinning(
    OrthogonalMappingAxisPinning value) {
    if (value == _currentMappingAxisPinning) {
        return;
    }
    _currentMappingAxisPinning = value;
    CurrentOrthogonalMappingAxisPinningChanged.Invoke(value);
}

void TwoDThreeDMappingMeasureController::SetCurrentIndex(int value) {
    if (value == _currentIndex) {
        return;
    }
    _currentIndex = value;
    CurrentIndexChanged.Invoke(value);
}

// Gives the lowest gap, so a deleted pair's index and colour are used again: with pairs 0, 1 and 3
// the result is 2. Only the model half is looked at, which is enough while both maps hold the same
// indexes. Returns -1 when each colour is taken.
int TwoDThreeDMappingMeasureController::NextFreeIndex() const {
    for (int index = 0; index < static_cast<int>(Colors.size()); ++index) {
        if (!_used3DNodes.contains(index)) {
            return index;
        }
    }
    return -1;
}

// Shifts by 1.5 scene units along the camera's right axis. The origin subtracts it to put a new
// point left of the middle, and Focus3DNode adds it to the camera position for the same effect.
// Without a camera pose there is no shift.
Vector3 TwoDThreeDMappingMeasureController::GetMeasurementPartialVisionOffset() const {
    const auto pose = Camera();
    return pose ? 1.5F * pose->Right.normalized() : Vector3::zero;
}

Vector3 TwoDThreeDMappingMeasureController::GetMeasurementOrigin() const {
    // Left of the middle of the screen, beside the mapping view.
    return MeasureController::GetMeasurementOrigin() - GetMeasurementPartialVisionOffset();
}

void TwoDThreeDMappingMeasureController::CreateMappingMeasurement() {
    const int index = NextFreeIndex();
    if (index < 0) {
        return;
    }
    CreateThreeDPointMeasurement(index);
    CreateTwoDPointMeasurement(index);
    // Selected only after both halves exist, so followers of the index can look up either one. The
    // index starts at 0, so the first pair raises no CurrentIndexChanged; PairsChanged is what
    // announces it.
    SetIndex(index);
    PairsChanged.Invoke();
}

void TwoDThreeDMappingMeasureController::CreateMappingMeasurement(const Vector3& threeDPosition,
                                                                  const Vector2& twoDPosition) {
    const int index = NextFreeIndex();
    // Checked here as well as in the call below: with no index free that call adds nothing, and
    // the code after it would move the points of the pair that is already selected.
    if (index < 0) {
        return;
    }
    CreateMappingMeasurement();
    if (auto* point = dynamic_cast<PointMeasurement*>(ActiveMeasurement());
        point != nullptr && point->Node()) {
        point->Node()->SetPosition(threeDPosition);
    }
    if (TwoDMeasureNode* node = TwoDNode(CurrentIndex())) {
        node->SetPosition(twoDPosition);
    }
    // A second notice is needed because the first went out with the points at their default
    // places, and setting the page point raises nothing.
    PairsChanged.Invoke();
}

void TwoDThreeDMappingMeasureController::CreateMappingMeasurement(MappingType type,
                                                                  const MappedCoordinates& coordinates,
                                                                  Vector2 pageSize, float focalLength) {
    // Undoes the conversion of GetCoordinates: the page point goes back to page units, and the
    // model point from engineering to scene coordinates.
    const Vector2 twoD = ConfigToUI2DCoordinate(
        Vector2(static_cast<float>(coordinates.TwoD.X), static_cast<float>(coordinates.TwoD.Y)), pageSize,
        type, focalLength);
    CreateMappingMeasurement(math::Extensions::ToSmallSceneCoordinates(coordinates.ThreeD), twoD);
}

void TwoDThreeDMappingMeasureController::CreateThreeDPointMeasurement(int index) {
    std::shared_ptr<PointMeasurement> measurement = CreatePointMeasurement();
    ThreeDHalf half;
    half.Measurement = measurement;
    if (const auto& node = measurement->Node()) {
        node->Label.reset();
        node->Tint = GetColorForIndex(index);
        // Moving the model point only selects its pair; PairsChanged is not raised for it. The
        // index is captured by value and stays right because a pair keeps its index for life.
        half.Moved = node->OnPositionChanged().Subscribe([this, index](MeasureNode&) { SetIndex(index); });
        half.Destroyed =
            node->OnDestroyed().Subscribe([this, index](MeasureNode&) { OnThreeDPointDestroyed(index); });
    }
    _used3DNodes[index] = std::move(half);
    Changed();
}

void TwoDThreeDMappingMeasureController::CreateTwoDPointMeasurement(int index) {
    TwoDHalf half;
    half.Node = std::make_unique<TwoDMeasureNode>();
    SetNedTwoDPointPositionToMappingUICenter(*half.Node);
    // The node lives on the heap, so its address survives the move of the half into the map. The
    // handler finds the pair by that address.
    half.Dragged = half.Node->OnDragEvent.Subscribe([this](TwoDMeasureNode& node) {
        SetIndexFrom2DNode(node);
        PairsChanged.Invoke();
    });
    _used2DNodes[index] = std::move(half);
}

void TwoDThreeDMappingMeasureController::SetNedTwoDPointPositionToMappingUICenter(
    TwoDMeasureNode& node) const {
    if (_viewer != nullptr) {
        if (const auto point = _viewer->PlacementPoint()) {
            node.SetPosition(*point);
            return;
        }
    }
    // Without a view, or when the view shows nothing of the page, the point starts at the page's
    // lower-left corner.
    node.SetPosition(Vector2(0, 0));
}

void TwoDThreeDMappingMeasureController::DeleteActiveThreeDPointMeasurement() {
    const auto found = _used3DNodes.find(_currentIndex);
    if (_currentIndex < 0 || found == _used3DNodes.end()) {
        return;
    }
    // The half leaves the map and its handlers are dropped before the measurement is deleted, so
    // the deletion does not come back through OnThreeDPointDestroyed and change the selection
    // midway. The local copy keeps the measurement alive until then.
    ThreeDHalf half = std::move(found->second);
    _used3DNodes.erase(found);
    if (half.Measurement && half.Measurement->Node()) {
        half.Measurement->Node()->OnPositionChanged().Unsubscribe(half.Moved);
        half.Measurement->Node()->OnDestroyed().Unsubscribe(half.Destroyed);
    }
    DeleteMeasurement(std::static_pointer_cast<IMeasurement>(half.Measurement));
}

void TwoDThreeDMappingMeasureController::DeleteActiveTwoDPointMeasurement() {
    const auto found = _used2DNodes.find(_currentIndex);
    if (_currentIndex < 0 || found == _used2DNodes.end()) {
        return;
    }
    found->second.Node->OnDragEvent.Unsubscribe(found->second.Dragged);
    _used2DNodes.erase(found);
}

void TwoDThreeDMappingMeasureController::DeleteMappingMeasurement() {
    DeleteActiveThreeDPointMeasurement();
    DeleteActiveTwoDPointMeasurement();
    // Must follow both deletions, since each finds its half by the current index. The map is
    // sorted, so its first key is the smallest: deleting 0 from 0, 2 and 3 selects 2.
    SetIndex(_used3DNodes.empty() ? -1 : _used3DNodes.begin()->first);
    Changed();
    PairsChanged.Invoke();
}

// Goes through the selection pair by pair, so followers get PairsChanged once for each deleted
// pair, and not at all when there was none.
void TwoDThreeDMappingMeasureController::DeleteCompleteMappingMeasurement() {
    while (!_used3DNodes.empty()) {
        SetIndex(_used3DNodes.begin()->first);
        DeleteMappingMeasurement();
    }
    // Page points whose model point went with the measuring mode.
    _used2DNodes.clear();
}

void TwoDThreeDMappingMeasureController::OnThreeDPointDestroyed(int index) {
    // Switching the measuring mode off ends every point measurement of this controller: the pair goes as
    // a whole, so that no page point stays without its model point.
    const auto found = _used3DNodes.find(index);
    // A pair that has already been taken out of the map needs nothing more.
    if (found == _used3DNodes.end()) {
        return;
    }
    _used3DNodes.erase(found);
    if (const auto two = _used2DNodes.find(index); two != _used2DNodes.end()) {
        two->second.Node->OnDragEvent.Unsubscribe(two->second.Dragged);
        _used2DNodes.erase(two);
    }
    // The selection moves only if it pointed at the lost pair; otherwise the user's choice stays.
    if (_currentIndex == index) {
        SetIndex(_used3DNodes.empty() ? -1 : _used3DNodes.begin()->first);
    }
    Changed();
    PairsChanged.Invoke();
}

void TwoDThreeDMappingMeasureController::SetIndexFrom2DNode(const TwoDMeasureNode& node) {
    for (const auto& [index, half] : _used2DNodes) {
        if (half.Node.get() == &node) {
            SetIndex(index);
            return;
        }
    }
    // A node that belongs to no pair selects index 0.
    SetIndex(0);
}

// White stands for an index without a colour, including the -1 of an empty selection.
Color TwoDThreeDMappingMeasureController::GetColorForIndex(int index) const {
    if (index >= 0 && index < static_cast<int>(Colors.size())) {
        return Colors[static_cast<std::size_t>(index)];
    }
    return Color(1, 1, 1, 1);
}

// Counts the point measurements in the base controller's list, not the entries of the pair maps.
int TwoDThreeDMappingMeasureController::ExistingMappingCount() const {
    int count = 0;
    for (const auto& measurement : GetMeasurements()) {
        if (dynamic_cast<const PointMeasurement*>(measurement.get()) != nullptr) {
            ++count;
        }
    }
    return count;
}

void TwoDThreeDMappingMeasureController::Focus2DNode(int index) {
    const TwoDMeasureNode* node = TwoDNode(index);
    const Vector2 size = PageSize();
    // The size check also guards the division below. On a page of 600 by 800 units, the point
    // (300, 200) is centred as the fraction (0.5, 0.25).
    if (node == nullptr || _viewer == nullptr || size.x <= 0 || size.y <= 0) {
        return;
    }
    _viewer->CenterToPdfPageCoordinate(Vector2(node->Position().x / size.x, node->Position().y / size.y));
}

bool TwoDThreeDMappingMeasureController::Focus3DNode(int index) {
    const PointMeasurement* point = ThreeDNode(index);
    if (point == nullptr || !point->Node()) {
        return false;
    }
    const auto pose = Camera();
    if (pose && MainCamera() != nullptr) {
        // Puts the camera 5 scene units behind the point along the present viewing direction; only
        // the position is set here.
        MainCamera()->SetPosition(point->Node()->Position() - 5.0F * pose->Forward.normalized() +
                                  GetMeasurementPartialVisionOffset());
    }
    // True means that the point exists, even if there was no camera to move.
    return true;
}

PointMeasurement* TwoDThreeDMappingMeasureController::ThreeDNode(int index) const {
    const auto found = _used3DNodes.find(index);
    return found != _used3DNodes.end() ? found->second.Measurement.get() : nullptr;
}

TwoDMeasureNode* TwoDThreeDMappingMeasureController::TwoDNode(int index) const {
    const auto found = _used2DNodes.find(index);
    return found != _used2DNodes.end() ? found->second.Node.get() : nullptr;
}

std::vector<int> TwoDThreeDMappingMeasureController::PairIndexes() const {
    std::vector<int> indexes;
    for (const auto& [index, half] : _used3DNodes) {
        indexes.push_back(index);
    }
    return indexes;
}

std::vector<math::Vector3D> TwoDThreeDMappingMeasureController::Get3DCoordinates() const {
    std::vector<math::Vector3D> points;
    for (const auto& [index, half] : _used3DNodes) {
        if (half.Measurement && half.Measurement->Node()) {
            points.push_back(
                math::Extensions::ToLargeEngineeringCoordinates(half.Measurement->Node()->Position()));
        }
    }
    return points;
}

std::vector<Vector2> TwoDThreeDMappingMeasureController::Get2DCoordinates() const {
    std::vector<Vector2> points;
    for (const auto& [index, half] : _used2DNodes) {
        points.push_back(half.Node->Position());
    }
    return points;
}

std::vector<MappedCoordinates> TwoDThreeDMappingMeasureController::GetCoordinates(
    MappingType mappingType) const {
    const std::vector<math::Vector3D> threeD = Get3DCoordinates();
    const std::vector<Vector2> twoD = Get2DCoordinates();
    std::vector<MappedCoordinates> pairs;
    // Pairs the halves by place in the lists, not by index. This holds because both maps run in
    // ascending index and carry the same indexes, so any change that adds or removes one half must
    // do the same with the other. The shorter list sets the length.
    for (std::size_t k = 0; k < threeD.size() && k < twoD.size(); ++k) {
        const Vector2 mapped = GetCoordinate2D(twoD[k], mappingType);
        MappedCoordinates pair;
        pair.TwoD = math::Vector2D(mapped.x, mapped.y);
        pair.ThreeD = threeD[k];
        pairs.push_back(pair);
    }
    return pairs;
}

Vector2 TwoDThreeDMappingMeasureController::PageSize() const {
    return _viewer != nullptr ? _viewer->PageSize() : Vector2(0, 0);
}

// Gives metres on the paper, with no drawing scale applied: 72 units are one inch, so 0.0254.
Vector2 TwoDThreeDMappingMeasureController::UISizeToMeter(const Vector2& v) {
    return Vector2(v.x * PointToInch * _inchToMeter, v.y * PointToInch * _inchToMeter);
}

Vector2 TwoDThreeDMappingMeasureController::MeterToUISize(const Vector2& v) {
    return Vector2(v.x / PointToInch / _inchToMeter, v.y / PointToInch / _inchToMeter);
}

Vector2 TwoDThreeDMappingMeasureController::UISizeToAbsolute(const Vector2& v) const {
    const Vector2 size = PageSize();
    return Vector2(v.x / size.x, v.y / size.y);
}

// Maps the page width to 180 down to -180 degrees and its height to 90 down to -90, with the page
// centre at (0, 0). A quarter of the way along both axes gives (90, 45).
Vector2 TwoDThreeDMappingMeasureController::UISizeToSpherical(const Vector2& v) const {
    const Vector2 fraction = UISizeToAbsolute(v);
    return Vector2(180.0F - 360.0F * fraction.x, 90.0F - 180.0F * fraction.y);
}

Vector2 TwoDThreeDMappingMeasureController::AbsoluteToUISize(const Vector2& v, const Vector2& pdfPageSize) {
    return Vector2(v.x * pdfPageSize.x, v.y * pdfPageSize.y);
}

// The inverse of UISizeToSpherical for a given page size: (90, 45) on a page of 1000 by 500 units
// gives (250, 125).
Vector2 TwoDThreeDMappingMeasureController::SphericalToUI(const Vector2& v, const Vector2& pdfPageSize) {
    return Vector2((180.0F - v.x) / 360.0F * pdfPageSize.x, (90.0F - v.y) / 180.0F * pdfPageSize.y);
}

Vector2 TwoDThreeDMappingMeasureController::GetCoordinate2D(const Vector2& pdfCoordinate,
                                                            MappingType mappingType) const {
    switch (mappingType) {
        case MappingType::Picture:
            return UISizeToAbsolute(pdfCoordinate);
        case MappingType::Picture360:
            return UISizeToSpherical(pdfCoordinate);
        case MappingType::Orthogonal:
            return UISizeToMeter(pdfCoordinate);
    }
    // Reached only by a value outside the three cases; the point is then passed on in page units.
    // A new mapping type needs a case here and its inverse in ConfigToUI2DCoordinate, or saved
    // pins will not return to their places.
    core::Logger().LogError(
        "Returning original pdf 2d coordinate -> No GetCoordinate2D logic defined for mapping type " +
        TypeName(mappingType));
    return pdfCoordinate;
}

// Takes the page size as an argument instead of asking the view, so saved points can be converted
// with no page view set. The orthogonal case does not need the size, as metres on paper do not
// depend on it.
Vector2 TwoDThreeDMappingMeasureController::ConfigToUI2DCoordinate(const Vector2& configCoordinate2D,
                                                                   const Vector2& pdfPageSize,
                                                                   MappingType mappingType, double) {
    switch (mappingType) {
        case MappingType::Picture:
            return AbsoluteToUISize(configCoordinate2D, pdfPageSize);
        case MappingType::Picture360:
            return SphericalToUI(configCoordinate2D, pdfPageSize);
        case MappingType::Orthogonal:
            return MeterToUISize(configCoordinate2D);
    }
    core::Logger().LogError(
        "Returning original config 2d coordinate -> No ConfigToUI2DCoordinate logic defined for mapping "
        "type " +
        TypeName(mappingType));
    return configCoordinate2D;
}

}  // namespace qzr::tools
