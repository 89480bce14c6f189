#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "model/schema/FieldTable.h"
#include "model/schema/ValueMessages.h"

namespace qzr::model::SerializationModel {

enum class WebViewerCommonViewsMode : std::int32_t { Default = 0, XYZ = 1 };

// One design session the model was made from.
struct SessionInfo {
    std::optional<std::string> QZRCFileName;
    std::optional<std::string> SessionFile;
    Vector3D Translation;
    // Separator of the hierarchy paths of this session's objects.
    char16_t PathSeparator = 0;

    friend bool operator==(const SessionInfo&, const SessionInfo&) = default;
};

// The root message of the package's project info file.
struct ProjectInfo {
    // The data model version this schema describes.
    static constexpr std::int32_t MajorVersion = 6;
    static constexpr std::int32_t MinorVersion = 0;

    std::int32_t DataModelMajorVersion = 0;
    std::int32_t DataModelMinorVersion = 0;
    std::optional<std::string> ConverterVersion;
    std::optional<std::string> SessionFullPath;
    // Dates in their 64-bit binary form (ticks with the kind in the top two bits).
    std::int64_t SessionCreationDate = 0;
    std::int64_t ConversionDate = 0;
    bool AllowDownload = false;
    std::vector<SessionInfo> Sessions;
    WebViewerCommonViewsMode CommonViewsMode = WebViewerCommonViewsMode::Default;
    std::optional<std::vector<std::uint8_t>> DataHash;
    std::optional<std::string> CompanyInfo;
    std::optional<std::string> SplashText;
    std::optional<float> SplashTextTime;
    std::optional<std::string> TitleText;
    std::optional<float> TitleTextTime;
    std::optional<std::string> WindowCaptionText;

    friend bool operator==(const ProjectInfo&, const ProjectInfo&) = default;
};

}  // namespace qzr::model::SerializationModel

namespace qzr::model::wire {

template <>
struct MessageTable<SerializationModel::SessionInfo> {
    using T = SerializationModel::SessionInfo;
    static inline const auto Fields =
        std::tuple{WhenPresent<String>(1, &T::QZRCFileName), WhenPresent<String>(2, &T::SessionFile),
                   Always<Message<SerializationModel::Vector3D>>(3, &T::Translation),
                   NonDefault<Char16>(4, &T::PathSeparator)};
};

template <>
struct MessageTable<SerializationModel::ProjectInfo> {
    using T = SerializationModel::ProjectInfo;
    static inline const auto Fields =
        std::tuple{NonDefault<Int32>(1, &T::DataModelMajorVersion),
                   NonDefault<Int32>(2, &T::DataModelMinorVersion),
                   WhenPresent<String>(3, &T::ConverterVersion),
                   WhenPresent<String>(4, &T::SessionFullPath),
                   NonDefault<Int64>(5, &T::SessionCreationDate),
                   NonDefault<Int64>(6, &T::ConversionDate),
                   NonDefault<Bool>(8, &T::AllowDownload),
                   Repeated<Message<SerializationModel::SessionInfo>>(9, &T::Sessions),
                   NonDefault<Enum<SerializationModel::WebViewerCommonViewsMode>>(10, &T::CommonViewsMode),
                   WhenPresent<Bytes>(20, &T::DataHash),
                   WhenPresent<String>(23, &T::CompanyInfo),
                   WhenPresent<String>(24, &T::SplashText),
                   WhenPresent<Float>(25, &T::SplashTextTime),
                   WhenPresent<String>(26, &T::TitleText),
                   WhenPresent<Float>(27, &T::TitleTextTime),
                   WhenPresent<String>(28, &T::WindowCaptionText)};
};

}  // namespace qzr::model::wire
