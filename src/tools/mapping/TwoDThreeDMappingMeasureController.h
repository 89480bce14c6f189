#pragma once

// The pins of the 2D-to-3D mapping view: up to four pairs of a point on the mapped page and a point in the
// model, each pair in a colour of its own, so that the user sets the red page point and the red model
// point on the same feature of the plant. The model points are point measurements of this controller's
// own list (the ordinary measuring tools never see them); the page points are kept here in page units
// (PDF points from the page's lower-left corner, y upwards). The controller also holds the mapping type
// and the orthogonal axis pinning chosen in the view, and tells their followers when they change.

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/messages/Event.h"
#include "math/types/Color.h"
#include "math/types/Vector2.h"
#include "tools/mapping/TwoDToThreeDController.h"
#include "tools/measuring/MeasureController.h"

namespace qzr::tools {

// A page point of a pair: where it sits on the page, in page units. The page view drags it.
class TwoDMeasureNode {
public:
    static constexpr float _sizeScaleModifier = 0.95F;

    const math::types::Vector2& Position() const { return _position; }
    // Changes the position only when it differs.
    void SetPosition(const math::types::Vector2& value);
    // One drag step of the user by `delta` page units; raises OnDragEvent.
    void Drag(const math::types::Vector2& delta);
    core::Event<TwoDMeasureNode&> OnDragEvent;

private:
    math::types::Vector2 _position;
};

// What the pins need of the page view: the page's size, where a new page point goes, and centring the
// view on a point.
class IMappingPageViewer {
public:
    virtual ~IMappingPageViewer() = default;
    // In page units; zero without a page.
    virtual math::types::Vector2 PageSize() const = 0;
    // The page point in the middle of what the view shows of the page; none when it shows none.
    virtual std::optional<math::types::Vector2> PlacementPoint() const = 0;
    // `fraction` of the page size from the lower-left corner comes to the middle of the view.
    virtual void CenterToPdfPageCoordinate(const math::types::Vector2& fraction) = 0;
};

class TwoDThreeDMappingMeasureController final : public MeasureController, public IMappingMeasurementPoints {
public:
    static constexpr float _inchToMeter = 0.0254F;
    // One page unit is 1/72 inch.
    static constexpr float PointToInch = 1.0F / 72.0F;

    // Places and focuses model points in the picture of `camera` (none: of the scene's main camera).
    TwoDThreeDMappingMeasureController(interaction::IMainCameraInterface* camera,
                                       MeasureRaycasting raycasting);
    ~TwoDThreeDMappingMeasureController() override;

    void SetPageViewer(IMappingPageViewer* viewer) { _viewer = viewer; }
    // Expires when the controller goes, for views that may outlive it.
    std::weak_ptr<void> Lifetime() const { return _alive; }

    core::Event<int> CurrentIndexChanged;
    core::Event<MappingType> CurrentMappingTypeChanged;
    core::Event<OrthogonalMappingAxisPinning> CurrentOrthogonalMappingAxisPinningChanged;
    // A pair was made, moved on the page or deleted.
    core::Event<> PairsChanged;

    // The pair colours; the position is the pair index, and their number the number of pairs.
    std::vector<math::types::Color> Colors;

    MappingType CurrentMappingType() const { return _currentMappingType; }
    void SetCurrentMappingType(MappingType value);
    OrthogonalMappingAxisPinning CurrentOrthogonalMappingAxisPinning() const {
        return _currentMappingAxisPinning;
    }
    void SetCurrentOrthogonalMappingAxisPinning(OrthogonalMappingAxisPinning value);
    int CurrentIndex() const { return _currentIndex; }
    void SetCurrentIndex(int value);

    // A new pair under the next free index, its model point ahead of the camera and its page point in the
    // middle of the page view; nothing when four pairs exist.
    void CreateMappingMeasurement();
    // The same, then the points moved to `threeDPosition` (scene) and `twoDPosition` (page units).
    void CreateMappingMeasurement(const math::types::Vector3& threeDPosition,
                                  const math::types::Vector2& twoDPosition);
    // Deletes the selected pair; the selection falls back to the smallest index left, or -1.
    void DeleteMappingMeasurement() override;
    void DeleteCompleteMappingMeasurement() override;
    math::types::Color GetColorForIndex(int index) const;
    int ExistingMappingCount() const;
    void Focus2DNode(int index);
    bool Focus3DNode(int index);

    // The pairs' points in ascending index: the model points in engineering coordinates, the page points
    // in page units.
    std::vector<math::Vector3D> Get3DCoordinates() const;
    std::vector<math::types::Vector2> Get2DCoordinates() const;
    std::vector<MappedCoordinates> GetCoordinates(MappingType mappingType) const override;

    // The halves of a pair, none without one.
    PointMeasurement* ThreeDNode(int index) const;
    TwoDMeasureNode* TwoDNode(int index) const;
    std::vector<int> PairIndexes() const;

    static math::types::Vector2 UISizeToMeter(const math::types::Vector2& vectorInUiSize);
    static math::types::Vector2 MeterToUISize(const math::types::Vector2& vectorInMeter);
    math::types::Vector2 UISizeToAbsolute(const math::types::Vector2& vectorInUiSize) const;
    math::types::Vector2 UISizeToSpherical(const math::types::Vector2& vectorInUiSize) const;
    static math::types::Vector2 AbsoluteToUISize(const math::types::Vector2& vectorInAbsolute,
                                                 const math::types::Vector2& pdfPageSize);
    static math::types::Vector2 SphericalToUI(const math::types::Vector2& vectorInSpherical,
                                              const math::types::Vector2& pdfPageSize);
    static math::types::Vector2 ConfigToUI2DCoordinate(const math::types::Vector2& configCoordinate2D,
                                                       const math::types::Vector2& pdfPageSize,
                                                       MappingType mappingType, double focalLength35Mm);

    // The mapping controller's view of the pins.
    MappingType ChosenMappingType() const override { return CurrentMappingType(); }
    void SetChosenMappingType(MappingType type) override { SetCurrentMappingType(type); }
    OrthogonalMappingAxisPinning ChosenAxisPinning() const override {
        return CurrentOrthogonalMappingAxisPinning();
    }
    void SetChosenAxisPinning(OrthogonalMappingAxisPinning pinning) override {
        SetCurrentOrthogonalMappingAxisPinning(pinning);
    }
    void CreateMappingMeasurement(MappingType type, const MappedCoordinates& coordinates,
                                  math::types::Vector2 pageSize, float focalLength) override;

protected:
    math::types::Vector3 GetMeasurementOrigin() const override;

private:
    struct ThreeDHalf {
        std::shared_ptr<PointMeasurement> Measurement;
        core::Event<MeasureNode&>::Token Moved = 0;
        core::Event<MeasureNode&>::Token Destroyed = 0;
    };
    struct TwoDHalf {
        std::unique_ptr<TwoDMeasureNode> Node;
        core::Event<TwoDMeasureNode&>::Token Dragged = 0;
    };

    int NextFreeIndex() const;
    void CreateThreeDPointMeasurement(int index);
    void CreateTwoDPointMeasurement(int index);
    void SetNedTwoDPointPositionToMappingUICenter(TwoDMeasureNode& node) const;
    void DeleteActiveThreeDPointMeasurement();
    void DeleteActiveTwoDPointMeasurement();
    // The pair whose model point went with the measuring mode loses its page point too.
    void OnThreeDPointDestroyed(int index);
    void SetIndexFrom2DNode(const TwoDMeasureNode& node);
    void SetIndex(int index) { SetCurrentIndex(index); }
    math::types::Vector2 GetCoordinate2D(const math::types::Vector2& pdfCoordinate,
                                         MappingType mappingType) const;
    math::types::Vector2 PageSize() const;
    math::types::Vector3 GetMeasurementPartialVisionOffset() const;

    MappingType _currentMappingType = MappingType::Picture;
    OrthogonalMappingAxisPinning _currentMappingAxisPinning = OrthogonalMappingAxisPinning::None;
    int _currentIndex = 0;
    std::map<int, ThreeDHalf> _used3DNodes;
    std::map<int, TwoDHalf> _used2DNodes;
    IMappingPageViewer* _viewer = nullptr;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qzr::tools
