/*
 * Holds a place on earth and converts it between the calibration's JSON dictionary, a
 * blank-separated text, a readable string and a map link. The dictionary carries the model point
 * in engineering coordinates while the object keeps it in scene coordinates, so reading and
 * writing use opposite conversions. The two readers fail differently: the dictionary reader logs
 * and returns none, the text reader throws. The formulas take the earth as a sphere and share no
 * state.
 */
#include "tools/analysis/GpsLocation.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/text/NumberText.h"

namespace qzr::tools {

namespace {

constexpr double Pi = std::numbers::pi;

// A number, or a text that reads as one; anything else fails the whole read.
double ReadNumber(const core::OrderedJson& dictionary, const char* key) {
    // A missing key and a null read as 0 instead of failing, so a calibration without "Altitude"
    // is still accepted, at height 0.
    const auto it = dictionary.find(key);
    if (it == dictionary.end() || it->is_null()) {
        return 0.0;
    }
    if (it->is_number()) {
        return it->get<double>();
    }
    if (it->is_boolean()) {
        return it->get<bool>() ? 1.0 : 0.0;
    }
    if (it->is_string()) {
        if (const auto value =
                math::TryParseDouble(it->get_ref<const std::string&>(), math::NumberStyles::Any)) {
            return *value;
        }
    }
    throw std::invalid_argument(std::string("\"") + key + "\" is not a number");
}

std::string Text(double value) {
    return math::ToInvariantString(value);
}

}  // namespace

GpsLocation::GpsLocation(double latitude, double longitude, double altitude, double bearing)
    : Latitude(latitude), Longitude(longitude), Altitude(altitude), Bearing(bearing) {}

// Bearing is not filled from the fix and stays 0 until the caller sets it; SceneLocation stays
// empty.
GpsLocation::GpsLocation(const engine::LocationInfo& fix)
    : Latitude(fix.latitude),
      HorizontalAccuracy(fix.horizontalAccuracy),
      Longitude(fix.longitude),
      VerticalAccuracy(fix.verticalAccuracy),
      Altitude(fix.altitude),
      Timestamp(fix.timestamp) {}

std::optional<GpsLocation> GpsLocation::FromDict(const core::OrderedJson* dictionary) {
    if (dictionary == nullptr) {
        return std::nullopt;
    }
    try {
        if (!dictionary->is_object()) {
            throw std::invalid_argument("not a dictionary");
        }
        const auto model = dictionary->find("ModelLocation");
        if (model == dictionary->end() || !model->is_object()) {
            throw std::invalid_argument("\"ModelLocation\" is missing");
        }
        const math::Vector3D engineering(ReadNumber(*model, "x"), ReadNumber(*model, "y"),
                                         ReadNumber(*model, "z"));
        GpsLocation location(ReadNumber(*dictionary, "Latitude"), ReadNumber(*dictionary, "Longitude"),
                             ReadNumber(*dictionary, "Altitude"), ReadNumber(*dictionary, "Bearing"));
        // The geometry translation in force at the time of reading goes into the result: with (10,
        // 20, 30), engineering (1, 2, 3) becomes scene (11, 23, 32).
        location.SceneLocation = math::Extensions::ToSmallSceneCoordinates(engineering);
        return location;
    } catch (const std::exception& error) {
        core::Logger().LogError("Parsing GpsLocation failed");
        core::Logger().LogError(error.what());
        return std::nullopt;
    }
}

core::OrderedJson GpsLocation::ToDictionary() const {
    core::OrderedJson dictionary = core::OrderedJson::object();
    dictionary["Latitude"] = Latitude;
    dictionary["Longitude"] = Longitude;
    dictionary["Altitude"] = Altitude;
    dictionary["Bearing"] = Bearing;
    // Without a scene point the key is left out, and FromDict then refuses the dictionary.
    // Accuracies and time stamp are not stored.
    if (SceneLocation) {
        const math::Vector3D engineering = math::Extensions::ToLargeEngineeringCoordinates(*SceneLocation);
        core::OrderedJson model = core::OrderedJson::object();
        model["x"] = engineering.X;
        model["y"] = engineering.Y;
        model["z"] = engineering.Z;
        dictionary["ModelLocation"] = std::move(model);
    }
    return dictionary;
}

std::optional<GpsLocation> GpsLocation::Parse(std::string_view locationString) {
    if (locationString.empty()) {
        return std::nullopt;
    }
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        // Cutting at each blank keeps empty parts, so a text with one doubled blank between its
        // four numbers has five parts and fails the count below.
        const std::size_t blank = locationString.find(' ', start);
        parts.push_back(
            locationString.substr(start, blank == std::string_view::npos ? blank : blank - start));
        if (blank == std::string_view::npos) {
            break;
        }
        start = blank + 1;
    }
    const auto error = [](std::string_view at) {
        return base::FormatError(core::Format("GpsLocation parsing error at [{0}]", std::string(at)));
    };
    if (parts.size() != 4) {
        throw error(locationString);
    }
    double values[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        // Values are read in single precision and then widened, so "48.1" gives about 48.0999985.
        // The check for empty parts matters when three numbers and a doubled blank make up the
        // count of four.
        const auto value = math::TryParseFloat(parts[i], math::NumberStyles::Any);
        if (!value || parts[i].empty()) {
            throw error(parts[i]);
        }
        values[i] = *value;
    }
    return GpsLocation(values[0], values[1], values[2], values[3]);
}

std::string GpsLocation::ToString() const {
    return core::Format("la:{0} lo:{1} alt:{2} bear:{3}", Text(Latitude), Text(Longitude), Text(Altitude),
                        Text(Bearing));
}

std::string GpsLocation::BuildGoogleMapsUrl() const {
    return "https://www.google.com/maps/search/?api=1&query=" + Text(Latitude) + "," + Text(Longitude);
}

double GpsLocation::AngularDistance(const GpsLocation& source, const GpsLocation& target) {
    return DegreeBearing(source.Latitude, source.Longitude, target.Latitude, target.Longitude);
}

double GpsLocation::DegreeBearing(double lat1, double lon1, double lat2, double lon2) {
    // The difference of the latitudes on the Mercator scale, on which a line of constant bearing
    // is straight. Both latitudes must lie strictly between -90 and 90 for the logarithm to be
    // finite.
    const double dPhi =
        std::log(std::tan(ToRad(lat2) / 2.0 + Pi / 4.0) / std::tan(ToRad(lat1) / 2.0 + Pi / 4.0));
    double dLon = ToRad(lon2 - lon1);
    // Takes the shorter way round: from 179.9995 to -179.9995 the difference of -359.999 degrees
    // becomes 0.001, a small step east.
    if (std::abs(dLon) > Pi) {
        dLon = dLon > 0.0 ? -(2.0 * Pi - dLon) : 2.0 * Pi + dLon;
    }
    // The eastward part comes first, which puts 0 at north and counts clockwise: dLon above 0 with
    // dPhi 0 gives 90.
    return ToBearing(std::atan2(dLon, dPhi));
}

double GpsLocation::GetDistance(const GpsLocation& source, const GpsLocation& target) {
    const double phi1 = ToRad(source.Latitude);
    const double phi2 = ToRad(target.Latitude);
    const double cosine =
        std::sin(phi1) * std::sin(phi2) +
        std::cos(phi1) * std::cos(phi2) * std::cos(ToRad(source.Longitude - target.Longitude));
    // Rounding may take the cosine of two nearly equal places just past 1.
    const double angle = std::acos(std::clamp(cosine, -1.0, 1.0));
    // Degrees become minutes of arc, then kilometres, then metres: 0.01 degrees is 0.6 minutes,
    // about 1111.9 m.
    return ToDegrees(angle) * 60.0 * 1.853159616 * 1000.0;
}

double GpsLocation::ToRad(double degrees) {
    return degrees * Pi / 180.0;
}

double GpsLocation::ToDegrees(double radians) {
    return radians * 180.0 / Pi;
}

double GpsLocation::ToBearing(double radians) {
    // One added turn is enough for the arc tangent's range of -180 to 180: -90 becomes 270, and 90
    // goes to 450 and back to 90.
    return std::fmod(ToDegrees(radians) + 360.0, 360.0);
}

}  // namespace qzr::tools
