#pragma once

// The camera sensor table: camera model names (as the EXIF Model tag writes them, compared exactly and
// case-sensitively) and the widths of their image sensors in millimetres, for turning a real focal length
// into its 35 mm equivalent. Built once from the table in Models.cpp.

#include <optional>
#include <string>
#include <unordered_map>

namespace qzr::model::SerializationModel {
struct ExifData;
}

namespace qzr::tools {

namespace Models {
const std::unordered_map<std::string, double>& Size();
// The width for a model name; absent when the name is not a key.
std::optional<double> SensorWidth(const std::string& model);
}  // namespace Models

// 36 / sensorWidth × focalLength, rounded to single precision.
double CalculateFocalLength35Mm(double sensorWidth, double focalLength);
// The 35 mm equivalent from the table: none without EXIF data, with a focal length not above 0, with an
// empty or blank model, or with a model that is not in the table.
std::optional<double> GetCalculatedFocalLength(const model::SerializationModel::ExifData* exif);

}  // namespace qzr::tools
