#pragma once

// The persistent record of one 2D-to-3D mapping (which page or picture it places, the computed projection
// and the user's display choices), the ordered collection of them that the mapping controller works on,
// and the inputs the controller hands to the mapper.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ids/Guid.h"
#include "model/schema/DrawingElement.h"
#include "model/schema/PictureMessages.h"
#include "platform/access/RequestPath.h"
#include "tools/projection/ProjectionConfiguration.h"

namespace qzr::model {
class ModelFilePathProvider;
}
namespace qzr::pid {
class DrawingRepository;
}

namespace qzr::tools {

// Where the mappings' drawings, documents and package pictures come from: the loaded model's repositories
// (the documents' repository is a drawing repository of its own), each none while there is none.
struct MappingSources {
    std::function<const pid::DrawingRepository*()> Drawings;
    std::function<const pid::DrawingRepository*()> Documents;
    std::function<const model::ModelFilePathProvider*()> Paths;
    std::function<const model::SerializationModel::PicturesCollection*()> Pictures;
};

class ProjectionMappingConfigurationEntry {
public:
    enum class SourceType : std::int32_t { Undefined = 0, Drawing = 1, Document = 2, File = 3, Picture = 4 };

    core::Guid Identifier;
    std::optional<std::string> Name;
    std::optional<tools::ProjectionConfiguration> ProjectionConfiguration;
    SourceType Source = SourceType::Undefined;
    bool ProjectionActive = false;
    // 35 mm equivalent; 0: not chosen.
    float FocalLengthInMM = 0;
    // 0: not chosen.
    float OrthogonalAlpha = 0;
    std::optional<std::vector<std::uint8_t>> PictureFileData;
    std::optional<std::string> DrawingPath;
    core::Guid PictureUid;

    ProjectionMappingConfigurationEntry() = default;
    ProjectionMappingConfigurationEntry(
        const model::SerializationModel::Picture& picture,
        std::optional<tools::ProjectionConfiguration> projectionConfiguration);
    ProjectionMappingConfigurationEntry(
        std::vector<std::uint8_t> fileData,
        std::optional<tools::ProjectionConfiguration> projectionConfiguration);
    ProjectionMappingConfigurationEntry(const model::SerializationModel::DrawingElement& drawing,
                                        std::optional<tools::ProjectionConfiguration> projectionConfiguration,
                                        SourceType sourceType);

    // The PDF of a drawing or document entry in the model package of `sources`; none for other sources, an
    // unknown drawing or missing services.
    std::optional<platform::RequestPath> RequestPath(const MappingSources& sources) const;
    // What the user sees as the source: the PDF's address, or the picture's name.
    std::optional<std::string> GetPath(const MappingSources& sources) const;
    const model::SerializationModel::Picture* GetPicture(const MappingSources& sources) const;
    std::optional<model::SerializationModel::ExifData> GetExifData(const MappingSources& sources) const;
    // Fills in the source of an entry read without one; fails when it cannot be told.
    void UpdateSourceIfNull(const MappingSources& sources);

    static bool IsSphereMappingType(const ProjectionMappingConfigurationEntry* entry);
    static bool IsSphereMappingType(const tools::ProjectionConfiguration* configuration);
    static bool IsOrthogonalMappingType(const ProjectionMappingConfigurationEntry* entry);
    static bool IsOrthogonalMappingType(const tools::ProjectionConfiguration* configuration);

private:
    std::shared_ptr<model::SerializationModel::DrawingElement> FindDrawing(const MappingSources& sources,
                                                                           bool document) const;
};

std::optional<std::string_view> ToName(ProjectionMappingConfigurationEntry::SourceType value);
std::optional<ProjectionMappingConfigurationEntry::SourceType> SourceTypeFromName(std::string_view name);

class ProjectionMappingConfiguration {
public:
    using Entry = ProjectionMappingConfigurationEntry;

    // Entries in the order they were added; the collection owns them.
    std::vector<std::unique_ptr<Entry>> Values;

    Entry& AddNewMapping(std::optional<std::vector<std::uint8_t>> fileData,
                         const model::SerializationModel::Picture* sourcePicture,
                         std::optional<std::string> displayName);
    Entry& AddNewMapping(const model::SerializationModel::DrawingElement& drawing,
                         Entry::SourceType sourceType, std::optional<std::string> displayName);
    // Takes an entry read from a saved mapping.
    Entry& Add(std::unique_ptr<Entry> entry);
    void RemoveMapping(const Entry* entry);

    // Paths of a file beside a source file.
    static std::string GetPath(const platform::RequestPath& requestPath, bool ToJson);
    static std::string ResolveSuffix(std::string_view path);
    static std::string GetFileName(const platform::RequestPath& path, bool withSuffix);
    static bool IsJpg(const platform::RequestPath* currentFile);
};

// What the controller hands to the mapper when a projection is computed.
class Converter2DTo3DParameter {
public:
    tools::MappingType MappingType{};
    OrthogonalMappingAxisPinning AxisPinning{};
    float AxisOffset = 0;
    std::vector<MappedCoordinates> Coordinates;
    std::optional<math::Bounds2D> Bounds;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    double FocalLength35mm = 0;
    std::optional<math::Vector3D> SeedOrigin3d;
};

// The EXIF summary of a JPEG file's bytes.
model::SerializationModel::ExifData ToExifData(std::span<const std::uint8_t> jpeg, const std::string& name);

}  // namespace qzr::tools
