#pragma once

// Steel members (columns, beams, braces): wide-flange profiles extruded along the member.

#include <cstdint>
#include <vector>

#include "math/algebra/Vector2D.h"
#include "sketches/items/SketchShapeItems.h"

namespace qzr::sketches::items {

class ISteelProfile {
public:
    virtual ~ISteelProfile() = default;
    virtual SteelProfiles SteelProfile() const = 0;
    virtual void setSteelProfile(SteelProfiles profile) = 0;
};

// What a member's modification behaviour does when the member's profile changes: the drawn outline becomes
// the profile's, with the member's length and placement kept.
class ISteelModificationBehaviour {
public:
    virtual ~ISteelModificationBehaviour() = default;
    virtual void ChangeVertices(SteelProfiles profile) = 0;
};

class SteelType {
public:
    virtual ~SteelType() = default;
    std::vector<math::Vector2D> GetVerticesByProfile(SteelProfiles profile) {
        SetMeasurementsByProfile(profile);
        return CreateVertices(profile);
    }
    virtual std::vector<math::Vector2D> CreateVertices(SteelProfiles profile) const = 0;
    virtual void SetMeasurementsByProfile(SteelProfiles profile) = 0;
};

// The HEB series. Measures are held in millimetres and given in metres.
class SteelHEB final : public SteelType {
public:
    static constexpr double factor = 1000.0;

    double Height() const { return _height / factor; }
    double Width() const { return _width / factor; }
    double Web() const { return _web / factor; }
    double Flange() const { return _flange / factor; }
    double WebLength() const { return Height() - 2.0 * Flange(); }
    void setHeight(double millimetres) { _height = millimetres; }
    void setWidth(double millimetres) { _width = millimetres; }
    void setWeb(double millimetres) { _web = millimetres; }
    void setFlange(double millimetres) { _flange = millimetres; }

    // The closed outline (13 points, the last equal to the first) in metres: x across the flange width,
    // y along the height.
    std::vector<math::Vector2D> CreateVertices(SteelProfiles profile) const override;
    // A number outside the series gets the HEB100 measures.
    void SetMeasurementsByProfile(SteelProfiles profile) override;

private:
    double _height = 0.0;
    double _width = 0.0;
    double _web = 0.0;
    double _flange = 0.0;
};

class SketchSteel : public GenericSketchItem, public ISteelProfile {
public:
    SteelProfiles SteelProfile() const override { return _profile; }
    // Stores the profile and gives the drawn solid its outline, through the member's modification
    // behaviour when it has one.
    void setSteelProfile(SteelProfiles profile) override;
    // The member's length: the x scale of its solid.
    double Length() const;
    std::shared_ptr<descriptors::BaseDescriptor> Serialize() const override;
    // Inside a platform a member is only hidden.
    bool DeleteItem() override;

private:
    SteelProfiles _profile = SteelProfiles::HEB100;
};

class SketchColumn final : public SketchSteel {
public:
    bool transient = false;
};

class SketchBrace final : public SketchSteel {};

}  // namespace qzr::sketches::items
