#pragma once

// Where the sun stands in the sky, to a few hundredths of a degree, for the day and night cycle of the
// 3D view.

#include "math/algebra/Helper.h"
#include "math/astronomy/HorizontalCoordinates.h"
#include "math/astronomy/Wgs84Coordinates.h"

namespace qzr::math {

class Sun {
public:
    // dateTime is taken as universal time whatever its kind.
    template <HasOADate Date>
    HorizontalCoordinates SunPosition(const Date& dateTime, const Wgs84Coordinates& wgs84Coordinates) const {
        return SunPositionAtOADate(static_cast<double>(dateTime.ToOADate()), wgs84Coordinates);
    }

    // oleAutomationDate: days since midnight, 30 December 1899, universal time.
    HorizontalCoordinates SunPositionAtOADate(double oleAutomationDate,
                                              const Wgs84Coordinates& wgs84Coordinates) const;
};

}  // namespace qzr::math
