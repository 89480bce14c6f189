/*
 * Turns names, indexes, node identifiers and Guids into request paths by putting an optional
 * download prefix before fixed folder and file names, and gives each path flags that say whether
 * it may be absent, belongs to the model and shows an error. The two public mapping tables start
 * empty and must be filled before an attribute name or a Guid can be turned into a numbered file;
 * methods that take an index do not need them. Link texts take a separate route through
 * GetLinkUrl, which yields plain strings and can report whether the result lies under the package.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/ids/Guid.h"
#include "model/files/AttributeSource.h"
#include "model/ids/NodeIdentifier.h"
#include "model/schema/AttributeMessages.h"
#include "platform/access/ILinkUrlProvider.h"
#include "platform/access/RequestPath.h"

namespace qzr::model {

// The one place that knows the layout of a model package: the request path of every package file with
// its flags, and the resolution of link texts under the package location.
class ModelFilePathProvider : public platform::ILinkUrlProvider {
public:
    // The folder constants end with a slash, so a file name can follow directly. They already
    // contain "Data/" and must not be put behind it a second time.
    static constexpr std::string_view DataFolder = "Data/";
    static constexpr std::string_view DrawingsFolderPath = "Data/drawings/";
    static constexpr std::string_view DrawingTemplatesFolderPath = "Data/drawingtemplates/";
    static constexpr std::string_view TexturesFolderPath = "Data/textures/";
    static constexpr std::string_view DocumentsFolderPath = "Data/docs/";
    static constexpr std::string_view SorviPidFolderPath = "Data/sorviPids/";
    static constexpr std::string_view ColorsFolderPath = "Data/colorfiles/";
    static constexpr std::string_view TexturedPlanesFolderPath = "Data/texturedPlanes/";
    static constexpr std::string_view ObjectsFolderPath = "Data/objects/";
    // The extensions include the dot, so they are appended to a bare name as they stand.
    static constexpr std::string_view PdfExtension = ".pdf";
    static constexpr std::string_view SvgExtension = ".svg";
    static constexpr std::string_view XmlExtension = ".xml";

    // The prefix may be absent (no package): every path is then the bare relative path.
    explicit ModelFilePathProvider(std::optional<std::string> downloadPrefix = std::nullopt);

    // Filled by the start-up steps once they have read a source's mapping files.
    std::unordered_map<AttributeSource, SerializationModel::AttributeLookupGroupMapping>
        AttributeLookupGroupMappings;
    // Maps an attribute name to the number of its file, for each source. With {"Tag", 3} stored
    // for SorviPid, asking for "TAG" gives Data/attributeSetsSorviPid/3.bytes, so letter case does
    // not matter.
    std::unordered_map<AttributeSource, SerializationModel::AttributeSetMapping> AttributeSetMappings;

    // Returns a reference into this object, so it must not outlive the provider. Check has_value()
    // first, since a provider may have no prefix.
    const std::optional<std::string>& ModelPath() const { return _downloadPrefix; }
    std::string GetDataPath() const;

    platform::RequestPath AsConfig(std::string_view url) const;
    platform::RequestPath AsOptionalConfig(std::string_view url) const;
    platform::RequestPath AsOptional(std::string_view url) const;
    // Keeps the URL as given, without the package prefix, and marks it as neither optional nor a
    // model file, so a failure to load it is shown.
    platform::RequestPath AsUserInput(std::string_view url) const;
    platform::RequestPath Plain(std::string_view url) const;

    platform::RequestPath GetProjectInfoFilePath() const;
    platform::RequestPath GetOctreeFilePath() const;
    // The node type picks the folder: {17, Mesh, 2} gives Data/lod2nodes/17.bytes, while {17,
    // Procedural, 2} gives Data/proceduralNodes/17.bytes with no level in it. The type Unknown has
    // no folder and throws an ArgumentError.
    platform::RequestPath GetOctreeNodeFilePath(const streaming::NodeIdentifier& node) const;
    platform::RequestPath GetObjectGuidStoreFilePath() const;
    platform::RequestPath GetAttributeStringStoreFilePath() const;
    // The source decides the name, as SorviPid adds its own suffix: attributeKeysSorviPid.bytes. A
    // value outside the enum throws instead of yielding a path.
    platform::RequestPath GetAttributeKeysFilePath(AttributeSource source) const;
    platform::RequestPath GetAttributeSetMappingFileName(AttributeSource source) const;
    // Takes the file number directly and does not need AttributeSetMappings. Index 4 of SorviPid
    // gives Data/attributeSetsSorviPid/4.bytes.
    platform::RequestPath GetAttributeSetFilePath(AttributeSource source, std::int32_t index) const;
    // Required for Default but optional for SorviPid, which matches HasAttributeLookupGroups: a
    // package may lack the groups of that source.
    platform::RequestPath GetAttributeLookupGroupMappingFileName(AttributeSource source) const;
    // By the attribute set mapping of the source; an unknown name is a key-not-found error.
    platform::RequestPath GetAttributeSetFilePath(AttributeSource source,
                                                  std::string_view attributeName) const;
    // By the lookup-group mapping of the source.
    // P&ID sheets may come without lookup groups: their elements then have no looked-up values.
    bool HasAttributeLookupGroups(AttributeSource source) const {
        // Tests for an entry, not for its contents. Reading the public map with operator[] inserts
        // an empty entry and so turns this answer to true; use find or at for lookups.
        return AttributeLookupGroupMappings.contains(source);
    }
    // Searches the source's AttributeFileBounds for the file that covers the Guid. A Guid equal to
    // a bound belongs to the file with that bound's index: with bounds 10 and 20, Guid 20 gives
    // index 1.
    std::int32_t GetAttributeLookupGroupIndex(AttributeSource source, const core::Guid& uid) const;
    platform::RequestPath GetAttributeLookupGroupFilePath(AttributeSource source,
                                                          const core::Guid& uid) const;
    // One path per file bound of the source's lookup-group mapping.
    std::vector<platform::RequestPath> GetAllAttributeLookupGroupFilePaths(AttributeSource source) const;
    // Needs only a file number, so it works without a filled mapping, but it still refuses a
    // source outside the enum.
    platform::RequestPath GetAttributeLookupGroupFilePath(AttributeSource source, std::int32_t index) const;
    platform::RequestPath GetTextureMappingFileName() const;
    platform::RequestPath GetModelTextureCollectionFileName() const;
    platform::RequestPath GetPanoramaMappingFileName() const;
    platform::RequestPath GetPictureMappingFileName() const;
    platform::RequestPath GetTextureFilePath(std::int32_t fileId) const;
    platform::RequestPath GetDrawingMappingFilePath() const;
    platform::RequestPath GetSorviPidDrawingMappingFilePath() const;
    platform::RequestPath GetSorviPidObjectMappingFilePath() const;
    platform::RequestPath GetPdfMappingFilePath() const;
    platform::RequestPath GetDefaultLinksMappingFile() const;
    platform::RequestPath GetDrawingSearchIndexMappingFileName() const;
    platform::RequestPath GetDocumentSearchIndexMappingFileName() const;
    // By the drawing's file name.
    platform::RequestPath GetDrawingPdfFilePath(std::string_view fileName) const;
    platform::RequestPath GetDrawingXmlFilePath(std::string_view fileName) const;
    platform::RequestPath GetSorviPidSvgFilePath(std::string_view fileName) const;
    // The name comes with its extension, unlike a drawing name: "manual #1.pdf" becomes
    // Data/docs/manual%20%231.pdf, with a single ".pdf".
    platform::RequestPath GetDocumentPdfFilePath(std::string_view fileName) const;
    platform::RequestPath GetActiveAttributesConfigFileName() const;
    platform::RequestPath GetAuthenticationConfigFile() const;
    platform::RequestPath GetAuthenticationCheckPath() const;
    // Lies directly under the prefix, not under Data/, and is optional, so a package without it
    // raises no visible error.
    platform::RequestPath GetDefaultConfigFile() const;
    static std::string GetDefaultConfigFileName() { return "defaultConfig.qzr"; }
    platform::RequestPath GetDefaultFilesFile() const;
    platform::RequestPath GetVolumeConfigFile() const;
    platform::RequestPath GetVolumeConfigFileXlsx() const;
    platform::RequestPath GetWorkcardFileXlsx() const;
    platform::RequestPath GetCustomAttributeFile() const;
    platform::RequestPath GetCustomAttributeFileXlsx() const;
    platform::RequestPath GetSorviPidCustomAttributeFile() const;
    platform::RequestPath GetSorviPidCustomAttributeFileXlsx() const;
    platform::RequestPath GetCustomAttributeDefaultDataFile() const;
    platform::RequestPath GetSorviPidCustomAttributeDefaultDataFile() const;
    platform::RequestPath GetDefaultLinksExcelFile() const;
    platform::RequestPath GetDefaultLinksExcelFileXlsx() const;
    platform::RequestPath GetDefaultLinksFile() const;
    platform::RequestPath GetSorviPidDefaultLinksExcelFile() const;
    platform::RequestPath GetSorviPidDefaultLinksExcelFileXlsx() const;
    platform::RequestPath GetSorviPidDefaultLinksFile() const;
    platform::RequestPath GetDefaultPackagesFile() const;
    platform::RequestPath GetDefaultPackagesFileXlsx() const;
    platform::RequestPath GetColorsIndexFile() const;
    // The name carries its own extension, as in "red.txt". The path is not optional, so a missing
    // colour file is reported.
    platform::RequestPath GetColorFilePath(std::string_view name) const;
    platform::RequestPath GetDrawingTemplatesIndexFile() const;
    platform::RequestPath GetDrawingTemplatesSvgFilePath(std::string_view fileName) const;
    platform::RequestPath GetTexturedPlanesIndexFile() const;
    platform::RequestPath GetTexturedPlanesPdfFilePath(std::string_view fileName) const;
    // Swaps the extension of the plane's file name: "plan.pdf" gives
    // Data/texturedPlanes/plan.json. The result is optional, so a plane may come without a
    // configuration.
    platform::RequestPath GetTexturedPlanesConfigurationFilePath(std::string_view fileName) const;
    platform::RequestPath GetReportDefinitionFile() const;
    platform::RequestPath GetReportDefinitionFileXlsx() const;
    platform::RequestPath GetSorviPidReportDefinitionFile() const;
    platform::RequestPath GetSorviPidReportDefinitionFileXlsx() const;
    platform::RequestPath GetObjectsIndexFile() const;
    // Replaces the given extension with .obj, so "crane.fbx" requests Data/objects/crane.obj.
    platform::RequestPath GetObjectFilePath(std::string_view name) const;
    platform::RequestPath GetSketchCatalogueFile(AttributeSource source) const;
    platform::RequestPath GetSketchMeasurements() const;
    platform::RequestPath GetSketchEndPreps() const;
    platform::RequestPath GetLandingPageFile() const;
    platform::RequestPath GetZuviverOruzizConfigurationFile() const;
    // Gives one optional candidate for each entry of _possibleImageFileExtensions, in that order,
    // so the extensions that do not exist cause no error display.
    std::vector<platform::RequestPath> GetProjectMessageImageFiles() const;
    // The prefix, "Data/", the name and each image extension in turn.
    std::vector<std::string> GetAllPossibleFilePaths(const std::string* fileName) const;
    platform::RequestPath GetAbsolutePath(std::string_view relativePath) const;

    std::string GetLinkUrl(std::string_view path) const override;
    // Sets isRelative to true only when the link resolves under the package. "docs/a.pdf" gets the
    // prefix and true; an absolute URL is escaped and gives false; "../../secret.txt" would leave
    // the package, so it comes back unchanged with false. If the prefix is no valid URI, the two
    // texts are simply joined and the flag is false.
    std::string GetLinkUrl(std::string_view path, bool& isRelative) const;
    static std::string Escape(std::string_view path);

private:
    std::string Prefixed(std::string_view relative) const;
    std::string Data(std::string_view relative) const;
    // Returns nothing, so a bad value can only be reported by throwing. The check matters because
    // a cast can put any number into the enum.
    static void CheckSource(AttributeSource source);

    // Absent means no package, in which case paths stay relative. No method of this class changes
    // it after construction.
    std::optional<std::string> _downloadPrefix;
    // The order is visible to callers, as it is the order of the candidate paths. A new entry also
    // needs the array size raised.
    std::array<std::string_view, 3> _possibleImageFileExtensions = {".png", ".jpg", ".jpeg"};
};

}  // namespace qzr::model
