/*
 * Models a vessel end as a solid of revolution: an outline of offsets and radii is computed from
 * diameter, wall length and end type, then turned a full circle by the rotational solid's builder.
 * The outline joins a large crown arc to a smaller knuckle arc near the rim. Only meshes are
 * produced; asking for a command line throws.
 */
#include "math/shapes/VesselEndShapeDefinition.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/RotationalSolidShapeDefinition.h"

namespace qzr::math {

VesselEndShapeDefinition::VesselEndShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    Diameter = body.Diameter1();
    // Checked before the dereference below; throwing here means no object comes into being.
    if (body.EndType == nullptr) {
        throw base::ArgumentNullError("EndType");
    }
    EndType = Helper::IntParseInvariant(body.EndType->NumericValue());
    Length = body.Length1();
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

Sequence<std::string> VesselEndShapeDefinition::CommandString() const {
    throw base::NotImplementedError("A vessel end has no command line");
    // Never reached, but its presence makes the function a coroutine, as the returned sequence
    // needs.
    co_return;
}

std::vector<double> VesselEndShapeDefinition::Profile() const {
    const double d = Diameter;
    const double l = Length;
    const bool torispherical = EndType == 0;
    const double crown = torispherical ? d : 0.8 * d;
    const double knuckle = torispherical ? 0.1 * d : 0.154 * d;
    // With d = 1000 and l = 10, end type 0 gives a crown of 1000, a knuckle of 100 and a height of
    // 193.5 - 4.55 = 188.95.
    const double height = torispherical ? 0.1935 * d - 0.455 * l : 0.255 * d - 0.635 * l;

    std::vector<double> profile;
    // The list is flat: each point adds its negated offset along the axis, then its radius.
    auto add = [&profile](double x, double m) {
        profile.push_back(-x);
        profile.push_back(m);
    };
    // The outline follows the crown while the knuckle's surface approaches it and the knuckle once the two
    // part. Comparisons with not-a-number are false, so steps where the knuckle is undefined switch nothing.
    bool onKnuckle = false;
    // No gap exceeds infinity, so the first step cannot switch.
    double previousGap = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 90; ++i) {
        const double m = ((d * 0.5) / 90.0) * i;
        const double o = std::sin(std::acos(((m + l) + knuckle - d * 0.5) / (knuckle + l))) * (knuckle + l);
        const double t = (height - crown) + std::sin(std::acos(m / (crown + l))) * (crown + l);
        const double gap = std::fabs(o - t);
        // The switch is final. A gap that is not a number also becomes previousGap, so the first
        // real gap after it only sets a new baseline.
        if (!onKnuckle && gap > previousGap) {
            onKnuckle = true;
        }
        previousGap = gap;
        if (onKnuckle) {
            add(o, m);
        } else if (i % 6 == 0) {
            add(t, m);
        }
    }
    // The loop stops one step short of the rim, where the knuckle's offset is exactly 0.
    add(0.0, d * 0.5);
    return profile;
}

PseudoMesh VesselEndShapeDefinition::GetMesh(int quality) const {
    return RotationalSolidShapeDefinition::PlaceRotationalSolid(
        2.0 * std::numbers::pi, 1, _rotation.X, _rotation.Y, _rotation.Z, _translation.X, _translation.Y,
        _translation.Z, Profile(), quality, Color);
}

}  // namespace qzr::math
