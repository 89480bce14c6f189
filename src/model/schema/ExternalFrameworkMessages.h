#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/collections/OrderedMap.h"
#include "model/schema/FieldTable.h"
#include "shared/collections/StringComparer.h"

// The messages exchanged with the hosting program's native library, one per byte block, always read
// as a MessageBase so that the first field names the concrete message.
namespace qzr::model::SerializationModel::ExternalFramework {

struct MessageBase {
    virtual ~MessageBase() = default;

protected:
    MessageBase() = default;
    MessageBase(const MessageBase&) = default;
    MessageBase& operator=(const MessageBase&) = default;
};

// A multipart form body; an empty map stands for an absent one.
struct MultipartFormDataContent {
    // Part name -> file content.
    core::OrderedMap<std::string, std::optional<std::vector<std::uint8_t>>> Files;
    core::OrderedMap<std::string, std::string> Fields;
};

// An HTTP request the host performs.
struct HttpRequestMessage final : MessageBase {
    // "Get", "Head", "Post", "Put", "Delete", "Patch", "Merge" or "Options".
    std::optional<std::string> Method;
    std::optional<std::string> Uri;
    // Both absent when the request carries no credentials.
    std::optional<std::string> UserName;
    std::optional<std::string> Password;
    std::int32_t ChunkSize = 0;
    std::int32_t ConnectionTimeout = 0;
    std::optional<std::vector<std::uint8_t>> Data;
    std::optional<std::string> ContentType;
    core::OrderedMap<std::string, std::string> AdditionalHeaders;
    std::shared_ptr<MultipartFormDataContent> FormData;
};

using HeaderMap =
    core::OrderedMap<std::string, std::vector<std::string>, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>;

// The end of a response.
struct DownloadSummary final : MessageBase {
    std::int32_t ResponseCode = 0;
    // Absent on success.
    std::optional<std::string> ErrorMessage;
    // Names compare ignoring case; a name given twice fails the read.
    HeaderMap Headers;
};

// One piece of a response body, in arrival order.
struct DownloadChunk final : MessageBase {
    std::optional<std::vector<std::uint8_t>> Data;
};

}  // namespace qzr::model::SerializationModel::ExternalFramework

namespace qzr::model::SerializationModel::ExternalFramework::QzrcExport {

// Asks the host to write shape definitions to a file.
struct QzrcShapeDefintionExport final : MessageBase {
    QzrcShapeDefintionExport() = default;
    QzrcShapeDefintionExport(std::vector<std::string> shapes, std::vector<std::string> properties,
                             std::optional<std::string> outputFile, std::optional<std::string> aspectName)
        : Shapes(std::move(shapes)),
          Properties(std::move(properties)),
          OutputFile(std::move(outputFile)),
          AspectName(std::move(aspectName)) {}

    std::vector<std::string> Shapes;
    std::vector<std::string> Properties;
    std::optional<std::string> OutputFile;
    std::optional<std::string> AspectName;
};

struct QzrcExportStatistics final : MessageBase {
    std::int32_t Errors = 0;
};

}  // namespace qzr::model::SerializationModel::ExternalFramework::QzrcExport

namespace qzr::model::SerializationModel::ExternalFramework::AvailabilityTest {

struct TestMessage final : MessageBase {};

struct TestResult final : MessageBase {
    bool Available = false;
};

}  // namespace qzr::model::SerializationModel::ExternalFramework::AvailabilityTest

namespace qzr::model::wire {

namespace EFMessages = SerializationModel::ExternalFramework;

template <>
struct MessageTable<EFMessages::MessageBase> {
    static inline const auto Fields = std::tuple{};
};

template <>
struct SubtypeTable<EFMessages::MessageBase> {
    static inline const auto Subtypes =
        std::tuple{Subtype<EFMessages::HttpRequestMessage>{30},
                   Subtype<EFMessages::DownloadSummary>{31},
                   Subtype<EFMessages::DownloadChunk>{32},
                   Subtype<EFMessages::QzrcExport::QzrcShapeDefintionExport>{33},
                   Subtype<EFMessages::QzrcExport::QzrcExportStatistics>{34},
                   Subtype<EFMessages::AvailabilityTest::TestMessage>{36},
                   Subtype<EFMessages::AvailabilityTest::TestResult>{37}};
};

template <>
struct MessageTable<EFMessages::MultipartFormDataContent> {
    using T = EFMessages::MultipartFormDataContent;
    static inline const auto Fields =
        std::tuple{PlainMap<String, Bytes>(1, &T::Files), PlainMap<String, String>(2, &T::Fields)};
};

template <>
struct MessageTable<EFMessages::HttpRequestMessage> {
    using T = EFMessages::HttpRequestMessage;
    static inline const auto Fields =
        std::tuple{WhenPresent<String>(1, &T::Method),
                   WhenPresent<String>(2, &T::Uri),
                   WhenPresent<String>(3, &T::UserName),
                   WhenPresent<String>(4, &T::Password),
                   NonDefault<Int32>(5, &T::ChunkSize),
                   NonDefault<Int32>(6, &T::ConnectionTimeout),
                   WhenPresent<Bytes>(7, &T::Data),
                   WhenPresent<String>(8, &T::ContentType),
                   PlainMap<String, String>(9, &T::AdditionalHeaders),
                   WhenPresent<Message<EFMessages::MultipartFormDataContent>>(10, &T::FormData)};
};

template <>
struct MessageTable<EFMessages::DownloadSummary> {
    using T = EFMessages::DownloadSummary;
    static inline const auto Fields =
        std::tuple{NonDefault<Int32>(1, &T::ResponseCode), WhenPresent<String>(2, &T::ErrorMessage),
                   PairMap<String, String>(3, &T::Headers)};
};

template <>
struct MessageTable<EFMessages::DownloadChunk> {
    using T = EFMessages::DownloadChunk;
    static inline const auto Fields = std::tuple{WhenPresent<Bytes>(1, &T::Data)};
};

template <>
struct MessageTable<EFMessages::QzrcExport::QzrcShapeDefintionExport> {
    using T = EFMessages::QzrcExport::QzrcShapeDefintionExport;
    static inline const auto Fields =
        std::tuple{Repeated<String>(1, &T::Shapes), Repeated<String>(2, &T::Properties),
                   WhenPresent<String>(3, &T::OutputFile), WhenPresent<String>(4, &T::AspectName)};
};

template <>
struct MessageTable<EFMessages::QzrcExport::QzrcExportStatistics> {
    using T = EFMessages::QzrcExport::QzrcExportStatistics;
    static inline const auto Fields = std::tuple{NonDefault<Int32>(1, &T::Errors)};
};

template <>
struct MessageTable<EFMessages::AvailabilityTest::TestMessage> {
    static inline const auto Fields = std::tuple{};
};

template <>
struct MessageTable<EFMessages::AvailabilityTest::TestResult> {
    using T = EFMessages::AvailabilityTest::TestResult;
    static inline const auto Fields = std::tuple{NonDefault<Bool>(1, &T::Available)};
};

}  // namespace qzr::model::wire
