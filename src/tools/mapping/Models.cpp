/*
 * Turns a camera's real focal length into its 35 mm equivalent by looking up the sensor width for
 * the camera model. The fixed rows become a hash map on the first call of Size, and later lookups
 * read that one map. GetCalculatedFocalLength checks its input, asks SensorWidth for the width and
 * hands it on to CalculateFocalLength35Mm.
 */
#include "tools/mapping/Models.h"

#include <stdexcept>

#include "core/text/Utf8.h"
#include "model/schema/PictureMessages.h"

namespace qzr::tools {

namespace {

struct SensorRow {
    const char* Model;
    double Width;
};

// The rows that mapping relies on (the smallest and largest widths, the generic camera models of the
// photogrammetry tools, the common phone, drone and camera classes). Keys keep the spelling the cameras
// write, doubled inner spaces and trailing spaces included.
constexpr SensorRow Rows[] = {
    {"Blackberry Priv", 0.28},
    {"pinhole", 1.0},
    {"brown", 1.0},
    {"fisheye1", 1.0},
    {"fisheye4", 1.0},
    {"radial1", 1.0},
    {"radial3", 1.0},
    {"iPhone 6", 4.89},
    {"Huawei P9", 4.54},
    {"DJI FC300X", 6.16},
    {"E4500", 7.176},
    {"Canon PowerShot G7 X", 13.2},
    {"Nikon D3200", 23.2},
    {"Sony Alpha 7", 35.8},
    {"Nikon D800", 35.9},
    {"Canon EOS 5D Mark III", 36.0},
    {"Fujifilm GFX 50S", 43.8},
    {"Phase One P65 Plus", 53.9},
    {"IQ160", 53.9},
    {"IQ260", 53.9},
    {"Leaf Credo 60", 53.9},
    {"Casio EXILIM  EX-FC100", 6.16},
    {"Fujifilm A150 ", 5.75},
};

std::unordered_map<std::string, double> Build() {
    std::unordered_map<std::string, double> table;
    for (const SensorRow& row : Rows) {
        // emplace keeps the first entry and reports false for a key already there, so a doubled
        // row stops the build instead of being dropped silently.
        if (!table.emplace(row.Model, row.Width).second) {
            throw std::logic_error(std::string("The camera sensor table holds a key twice: ") + row.Model);
        }
    }
    return table;
}

}  // namespace

const std::unordered_map<std::string, double>& Models::Size() {
    // The language runs this initialisation once, even with several threads calling; if Build
    // throws, the next call tries again.
    static const std::unordered_map<std::string, double> table = Build();
    return table;
}

std::optional<double> Models::SensorWidth(const std::string& model) {
    const auto& table = Size();
    const auto it = table.find(model);
    if (it == table.end()) {
        return std::nullopt;
    }
    return it->second;
}

// A width of 23.2 and a focal length of 50 give 36 / 23.2 × 50, about 77.59. The width must not be
// 0; the table's widths are all above it.
double CalculateFocalLength35Mm(double sensorWidth, double focalLength) {
    return static_cast<double>(static_cast<float>(36.0 / sensorWidth * focalLength));
}

std::optional<double> GetCalculatedFocalLength(const model::SerializationModel::ExifData* exif) {
    if (exif == nullptr || exif->FocalLength <= 0 || !exif->Model || core::Utf8::IsBlank(*exif->Model)) {
        return std::nullopt;
    }
    const auto width = Models::SensorWidth(*exif->Model);
    if (!width) {
        return std::nullopt;
    }
    return CalculateFocalLength35Mm(*width, exif->FocalLength);
}

}  // namespace qzr::tools
