/*
 * Builds the request paths for the files of a model package. Data and Prefixed join a relative
 * name to the data folder and the download prefix, and the As... helpers and Plain wrap the result
 * in a RequestPath whose three flags tell whether the file may be absent, counts as a model file
 * and shows its errors in the status. Finding a file by attribute name or object GUID needs
 * AttributeSetMappings or AttributeLookupGroupMappings to hold an entry for the source first;
 * without one these calls throw. GetLinkUrl stands apart: it returns plain strings and resolves
 * links found in package data.
 */
#include "model/files/ModelFilePathProvider.h"

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "shared/uri/PathHelper.h"
#include "shared/uri/Uri.h"

namespace qzr::model {

namespace {

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again: "a#b#" with "%23" becomes "a%23b%23". `from` must not be empty, since an empty
// match is found at every position and the loop would not end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Every value other than Default gets the second name, so callers run CheckSource first to keep
// stray enum values out.
const char* SourceFolder(AttributeSource source, const char* defaultFolder, const char* pidFolder) {
    return source == AttributeSource::Default ? defaultFolder : pidFolder;
}

}  // namespace

ModelFilePathProvider::ModelFilePathProvider(std::optional<std::string> downloadPrefix)
    : _downloadPrefix(std::move(downloadPrefix)) {}

// Nothing is put between the two parts, so the prefix has to end in its own separator: "pkg/" and
// "a.bytes" give "pkg/a.bytes", but "pkg" gives "pkga.bytes". An unset prefix acts like an empty
// one.
std::string ModelFilePathProvider::Prefixed(std::string_view relative) const {
    return _downloadPrefix.value_or(std::string()) + std::string(relative);
}

// The folder and the name are also joined without a separator. The result already carries the
// prefix, so it must not go through Prefixed or Data a second time.
std::string ModelFilePathProvider::Data(std::string_view relative) const {
    return Prefixed(std::string(DataFolder) + std::string(relative));
}

std::string ModelFilePathProvider::GetDataPath() const {
    return Prefixed(DataFolder);
}

// An enum variable can hold a number that has no enumerator. Such a value would otherwise end up
// with the SorviPid files.
void ModelFilePathProvider::CheckSource(AttributeSource source) {
    if (source != AttributeSource::Default && source != AttributeSource::SorviPid) {
        throw base::ArgumentOutOfRangeError("source");
    }
}

// For files the model cannot do without: absence is a failure and is shown in the status. Like the
// helpers below, it takes the url as it stands, so escaping has to happen before the call.
platform::RequestPath ModelFilePathProvider::AsConfig(std::string_view url) const {
    platform::RequestPath path(url, this);
    path.IsOptionalFile = false;
    path.IsModelFile = true;
    path.ShowErrorInStatus = true;
    return path;
}

// For model files that a package may lack, so a failed request stays out of the status.
platform::RequestPath ModelFilePathProvider::AsOptionalConfig(std::string_view url) const {
    platform::RequestPath path(url, this);
    path.IsOptionalFile = true;
    path.IsModelFile = true;
    path.ShowErrorInStatus = false;
    return path;
}

// Differs from AsOptionalConfig only in IsModelFile being false.
platform::RequestPath ModelFilePathProvider::AsOptional(std::string_view url) const {
    platform::RequestPath path(url, this);
    path.IsOptionalFile = true;
    path.IsModelFile = false;
    path.ShowErrorInStatus = false;
    return path;
}

platform::RequestPath ModelFilePathProvider::AsUserInput(std::string_view url) const {
    platform::RequestPath path(url, this);
    path.IsOptionalFile = false;
    path.IsModelFile = false;
    path.ShowErrorInStatus = true;
    return path;
}

// Required and shown on failure like AsConfig, but not marked as a model file.
platform::RequestPath ModelFilePathProvider::Plain(std::string_view url) const {
    platform::RequestPath path(url, this);
    path.IsOptionalFile = false;
    path.IsModelFile = false;
    path.ShowErrorInStatus = true;
    return path;
}

platform::RequestPath ModelFilePathProvider::GetProjectInfoFilePath() const {
    return AsConfig(Data("projectInfo.bytes"));
}
platform::RequestPath ModelFilePathProvider::GetOctreeFilePath() const {
    return AsConfig(Data("octree.bytes"));
}

// Node 17 at level 2 becomes "lod2nodes/17.bytes" below the data folder if it is a mesh node, and
// "proceduralNodes/17.bytes" if it is procedural.
platform::RequestPath ModelFilePathProvider::GetOctreeNodeFilePath(
    const streaming::NodeIdentifier& node) const {
    using streaming::NodeType;
    const auto nodeNumber = node.NodeId;
    const auto lod = node.Lod;
    switch (node.NodeType) {
        case NodeType::Procedural:
            // One procedural node file serves every level of detail.
            return AsConfig(Data("proceduralNodes/" + std::to_string(nodeNumber) + ".bytes"));
        case NodeType::Mesh:
            return AsConfig(
                Data("lod" + std::to_string(lod) + "nodes/" + std::to_string(nodeNumber) + ".bytes"));
        case NodeType::Unknown:
            throw base::ArgumentError("Unknown node type Unknown");
    }
    // Reached when the value matches none of the cases, for example a number cast to NodeType; the
    // message then gives the number, as there is no name for it.
    throw base::ArgumentError("Unknown node type " +
                              std::to_string(static_cast<std::int32_t>(node.NodeType)));
}

platform::RequestPath ModelFilePathProvider::GetObjectGuidStoreFilePath() const {
    return AsConfig(Data("objectGuidStore/objectGuidStore.bytes"));
}
platform::RequestPath ModelFilePathProvider::GetAttributeStringStoreFilePath() const {
    return AsConfig(Data("attributeStringStore/attributeStringStore.bytes"));
}

platform::RequestPath ModelFilePathProvider::GetAttributeKeysFilePath(AttributeSource source) const {
    CheckSource(source);
    return AsOptionalConfig(Data(SourceFolder(source, "attributeKeys.bytes", "attributeKeysSorviPid.bytes")));
}

// The mapping may be absent, but the numbered set files may not: an index normally comes from a
// mapping, so the file it points to is expected to exist.
platform::RequestPath ModelFilePathProvider::GetAttributeSetMappingFileName(AttributeSource source) const {
    CheckSource(source);
    return AsOptionalConfig(Data(std::string(SourceFolder(source, "attributeSets", "attributeSetsSorviPid")) +
                                 "/AttributeSetMapping.bytes"));
}

// The index goes into the name without a range check. SorviPid and 3 give
// "attributeSetsSorviPid/3.bytes" below the data folder.
platform::RequestPath ModelFilePathProvider::GetAttributeSetFilePath(AttributeSource source,
                                                                     std::int32_t index) const {
    CheckSource(source);
    return AsConfig(Data(std::string(SourceFolder(source, "attributeSets", "attributeSetsSorviPid")) + "/" +
                         std::to_string(index) + ".bytes"));
}

platform::RequestPath ModelFilePathProvider::GetAttributeLookupGroupMappingFileName(
    AttributeSource source) const {
    CheckSource(source);
    const auto path =
        Data(std::string(SourceFolder(source, "attributeLookupGroups", "attributeLookupGroupsSorviPid")) +
             "/AttributeLookupMapping.bytes");
    // The 3D model always has lookup groups; P&ID sheets may have none.
    return source == AttributeSource::Default ? AsConfig(path) : AsOptionalConfig(path);
}

platform::RequestPath ModelFilePathProvider::GetAttributeLookupGroupFilePath(AttributeSource source,
                                                                             std::int32_t index) const {
    CheckSource(source);
    return AsConfig(
        Data(std::string(SourceFolder(source, "attributeLookupGroups", "attributeLookupGroupsSorviPid")) +
             "/" + std::to_string(index) + ".bytes"));
}

// Goes from name to index to path: if the mapping of Default lists the attribute under 4, the
// result is "attributeSets/4.bytes" below the data folder. The name has to match exactly.
platform::RequestPath ModelFilePathProvider::GetAttributeSetFilePath(AttributeSource source,
                                                                     std::string_view attributeName) const {
    CheckSource(source);
    const auto mapping = AttributeSetMappings.find(source);
    // No mapping is stored for this source, which is a different case from the one below, where
    // the mapping is there but lacks the attribute.
    if (mapping == AttributeSetMappings.end()) {
        throw base::KeyNotFoundError("The given key was not present in the map.");
    }
    const auto& lookup = mapping->second.AttributeSetLookup;
    const auto entry = lookup.find(std::string(attributeName));
    if (entry == lookup.end()) {
        throw base::KeyNotFoundError("Attribute [" + std::string(attributeName) + "] not found in source " +
                                     (source == AttributeSource::Default ? "Default" : "SorviPid"));
    }
    return GetAttributeSetFilePath(source, entry->second);
}

// Finds which lookup group file covers the object. A source without a mapping throws here; how a
// GUID that no file covers is answered is up to GetElementPositon.
std::int32_t ModelFilePathProvider::GetAttributeLookupGroupIndex(AttributeSource source,
                                                                 const core::Guid& uid) const {
    CheckSource(source);
    const auto mapping = AttributeLookupGroupMappings.find(source);
    if (mapping == AttributeLookupGroupMappings.end()) {
        throw base::KeyNotFoundError("The given key was not present in the map.");
    }
    return mapping->second.GetElementPositon(uid);
}

platform::RequestPath ModelFilePathProvider::GetAttributeLookupGroupFilePath(AttributeSource source,
                                                                             const core::Guid& uid) const {
    return GetAttributeLookupGroupFilePath(source, GetAttributeLookupGroupIndex(source, uid));
}

// File numbers are the positions in AttributeFileBounds, so three bounds give 0.bytes, 1.bytes and
// 2.bytes in that order. A mapping without bounds gives an empty list, while a missing mapping
// throws.
std::vector<platform::RequestPath> ModelFilePathProvider::GetAllAttributeLookupGroupFilePaths(
    AttributeSource source) const {
    CheckSource(source);
    const auto mapping = AttributeLookupGroupMappings.find(source);
    if (mapping == AttributeLookupGroupMappings.end()) {
        throw base::KeyNotFoundError("The given key was not present in the map.");
    }
    std::vector<platform::RequestPath> paths;
    const auto count = static_cast<std::int32_t>(mapping->second.AttributeFileBounds.size());
    for (std::int32_t index = 0; index < count; ++index) {
        paths.push_back(GetAttributeLookupGroupFilePath(source, index));
    }
    return paths;
}

platform::RequestPath ModelFilePathProvider::GetTextureMappingFileName() const {
    return AsOptionalConfig(Data("textures/textures.bytes"));
}
platform::RequestPath ModelFilePathProvider::GetModelTextureCollectionFileName() const {
    return AsOptionalConfig(Data("textures/textureCollection.bytes"));
}
platform::RequestPath ModelFilePathProvider::GetPanoramaMappingFileName() const {
    return AsOptionalConfig(Data("textures/panoramas.bytes"));
}
platform::RequestPath ModelFilePathProvider::GetPictureMappingFileName() const {
    return AsOptionalConfig(Data("textures/pictures.bytes"));
}
// Required, unlike the texture mappings above: a package may have no textures, but one that is
// asked for by id should be there.
platform::RequestPath ModelFilePathProvider::GetTextureFilePath(std::int32_t fileId) const {
    return AsConfig(Data("textures/" + std::to_string(fileId) + ".bytes"));
}
platform::RequestPath ModelFilePathProvider::GetDrawingMappingFilePath() const {
    return AsOptionalConfig(Data("drawingMapping.bytes"));
}
platform::RequestPath ModelFilePathProvider::GetSorviPidDrawingMappingFilePath() const {
    return AsOptionalConfig(Data("sorviPidMapping.bytes"));
}
platform::RequestPath ModelFilePathProvider::GetSorviPidObjectMappingFilePath() const {
    return AsOptionalConfig(Data("sorviPidGraphicToObjectMapping.bytes"));
}
platform::RequestPath ModelFilePathProvider::GetPdfMappingFilePath() const {
    return AsOptionalConfig(Data("pdfMapping.bytes"));
}
platform::RequestPath ModelFilePathProvider::GetDefaultLinksMappingFile() const {
    return AsOptionalConfig(Data("linkMapping.bytes"));
}
platform::RequestPath ModelFilePathProvider::GetDrawingSearchIndexMappingFileName() const {
    return AsOptionalConfig(Data("drawings/searchIndex.bytes"));
}
platform::RequestPath ModelFilePathProvider::GetDocumentSearchIndexMappingFileName() const {
    return AsOptionalConfig(Data("docs/searchIndex.bytes"));
}

// Drawing names can contain characters with a meaning in a URI; a name such as "Plan#2" is
// requested as "Plan%232". Escape gets the complete path, prefix included, because it looks at how
// the path begins.
platform::RequestPath ModelFilePathProvider::GetDrawingPdfFilePath(std::string_view fileName) const {
    return AsConfig(Escape(
        Prefixed(std::string(DrawingsFolderPath) + std::string(fileName) + std::string(PdfExtension))));
}
// Optional, whereas the PDF of the same name is required, so a drawing without XML causes no
// message.
platform::RequestPath ModelFilePathProvider::GetDrawingXmlFilePath(std::string_view fileName) const {
    return AsOptionalConfig(Escape(
        Prefixed(std::string(DrawingsFolderPath) + std::string(fileName) + std::string(XmlExtension))));
}
platform::RequestPath ModelFilePathProvider::GetSorviPidSvgFilePath(std::string_view fileName) const {
    return AsConfig(Escape(
        Prefixed(std::string(SorviPidFolderPath) + std::string(fileName) + std::string(SvgExtension))));
}
// No extension is appended here, so the document name has to bring its own.
platform::RequestPath ModelFilePathProvider::GetDocumentPdfFilePath(std::string_view fileName) const {
    return AsConfig(Escape(Prefixed(std::string(DocumentsFolderPath) + std::string(fileName))));
}

platform::RequestPath ModelFilePathProvider::GetActiveAttributesConfigFileName() const {
    return AsOptionalConfig(Data("activeAttributeConfiguration.csv"));
}
platform::RequestPath ModelFilePathProvider::GetAuthenticationConfigFile() const {
    return AsOptionalConfig(Data("authenticationConfig.json"));
}
platform::RequestPath ModelFilePathProvider::GetAuthenticationCheckPath() const {
    return AsOptionalConfig(Data("authenticationCheck.bytes"));
}
// Goes through Prefixed and not Data, so any folder has to be part of the name that
// GetDefaultConfigFileName returns.
platform::RequestPath ModelFilePathProvider::GetDefaultConfigFile() const {
    return AsOptional(Prefixed(GetDefaultConfigFileName()));
}
platform::RequestPath ModelFilePathProvider::GetDefaultFilesFile() const {
    return AsOptional(Data("default.qzrf"));
}
// The .xls and .xlsx forms of a table have separate getters, here and below. Both are optional,
// and which one to try first is left to the caller.
platform::RequestPath ModelFilePathProvider::GetVolumeConfigFile() const {
    return AsOptionalConfig(Data("volumes.xls"));
}
platform::RequestPath ModelFilePathProvider::GetVolumeConfigFileXlsx() const {
    return AsOptionalConfig(Data("volumes.xlsx"));
}
platform::RequestPath ModelFilePathProvider::GetWorkcardFileXlsx() const {
    return AsOptionalConfig(Data("workcard.xlsx"));
}
platform::RequestPath ModelFilePathProvider::GetCustomAttributeFile() const {
    return AsOptionalConfig(Data("attributes.xls"));
}
platform::RequestPath ModelFilePathProvider::GetCustomAttributeFileXlsx() const {
    return AsOptionalConfig(Data("attributes.xlsx"));
}
platform::RequestPath ModelFilePathProvider::GetSorviPidCustomAttributeFile() const {
    return AsOptionalConfig(Data("sorviPidAttributes.xls"));
}
platform::RequestPath ModelFilePathProvider::GetSorviPidCustomAttributeFileXlsx() const {
    return AsOptionalConfig(Data("sorviPidAttributes.xlsx"));
}
// Not marked as a model file, in contrast to the attribute tables above.
platform::RequestPath ModelFilePathProvider::GetCustomAttributeDefaultDataFile() const {
    return AsOptional(Data("attributeData.xlsx"));
}
platform::RequestPath ModelFilePathProvider::GetSorviPidCustomAttributeDefaultDataFile() const {
    return AsOptional(Data("sorviPidAttributeData.xlsx"));
}
platform::RequestPath ModelFilePathProvider::GetDefaultLinksExcelFile() const {
    return AsOptionalConfig(Data("links.xls"));
}
platform::RequestPath ModelFilePathProvider::GetDefaultLinksExcelFileXlsx() const {
    return AsOptionalConfig(Data("links.xlsx"));
}
platform::RequestPath ModelFilePathProvider::GetDefaultLinksFile() const {
    return AsOptionalConfig(Data("links.txt"));
}
platform::RequestPath ModelFilePathProvider::GetSorviPidDefaultLinksExcelFile() const {
    return AsOptionalConfig(Data("sorviPidLinks.xls"));
}
platform::RequestPath ModelFilePathProvider::GetSorviPidDefaultLinksExcelFileXlsx() const {
    return AsOptionalConfig(Data("sorviPidLinks.xlsx"));
}
platform::RequestPath ModelFilePathProvider::GetSorviPidDefaultLinksFile() const {
    return AsOptionalConfig(Data("sorviPidLinks.txt"));
}
platform::RequestPath ModelFilePathProvider::GetDefaultPackagesFile() const {
    return AsOptionalConfig(Data("defaultPackages.json"));
}
platform::RequestPath ModelFilePathProvider::GetDefaultPackagesFileXlsx() const {
    return AsOptionalConfig(Data("defaultPackages.xlsx"));
}
platform::RequestPath ModelFilePathProvider::GetColorsIndexFile() const {
    return AsOptionalConfig(Data("colorfiles/qzrcolorindex.txt"));
}
// The index of colour files is optional, but a file asked for by name is not: its failure is shown
// in the status.
platform::RequestPath ModelFilePathProvider::GetColorFilePath(std::string_view name) const {
    return Plain(Prefixed(std::string(ColorsFolderPath) + std::string(name)));
}
platform::RequestPath ModelFilePathProvider::GetDrawingTemplatesIndexFile() const {
    return AsOptionalConfig(Data("drawingtemplates/drawingtemplates.json"));
}
platform::RequestPath ModelFilePathProvider::GetDrawingTemplatesSvgFilePath(std::string_view fileName) const {
    return AsOptionalConfig(Prefixed(std::string(DrawingTemplatesFolderPath) + std::string(fileName)));
}
platform::RequestPath ModelFilePathProvider::GetTexturedPlanesIndexFile() const {
    return AsOptionalConfig(Data("texturedPlanes/texturedPlanesIndex.txt"));
}
platform::RequestPath ModelFilePathProvider::GetTexturedPlanesPdfFilePath(std::string_view fileName) const {
    return AsOptionalConfig(Prefixed(std::string(TexturedPlanesFolderPath) + std::string(fileName)));
}
// The configuration lies beside its PDF under the same name: "hall.pdf" leads to "hall.json". The
// match is case-sensitive, and a name without ".pdf" stays as it is.
platform::RequestPath ModelFilePathProvider::GetTexturedPlanesConfigurationFilePath(
    std::string_view fileName) const {
    return AsOptionalConfig(
        Prefixed(std::string(TexturedPlanesFolderPath) + ReplaceAll(std::string(fileName), ".pdf", ".json")));
}
platform::RequestPath ModelFilePathProvider::GetReportDefinitionFile() const {
    return AsOptionalConfig(Data("ReportDefinition.xls"));
}
platform::RequestPath ModelFilePathProvider::GetReportDefinitionFileXlsx() const {
    return AsOptionalConfig(Data("ReportDefinition.xlsx"));
}
platform::RequestPath ModelFilePathProvider::GetSorviPidReportDefinitionFile() const {
    return AsOptionalConfig(Data("sorviPidReportDefinition.xls"));
}
platform::RequestPath ModelFilePathProvider::GetSorviPidReportDefinitionFileXlsx() const {
    return AsOptionalConfig(Data("sorviPidReportDefinition.xlsx"));
}
platform::RequestPath ModelFilePathProvider::GetObjectsIndexFile() const {
    return AsOptionalConfig(Data("objects/qzrobjectsindex.txt"));
}
platform::RequestPath ModelFilePathProvider::GetObjectFilePath(std::string_view name) const {
    std::string file(name);
    const auto slash = file.find_last_of("/\\");
    const auto dot = file.rfind('.');
    // Only a dot behind the last separator starts an extension: "pumps/p1.step" becomes
    // "pumps/p1.obj", while in "v1.2/pump" the dot belongs to the folder and the result is
    // "v1.2/pump.obj". The test for npos is needed because npos is the largest value, so no dot
    // position would compare greater in a name without a separator.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        file.resize(dot);
    }
    return Plain(Prefixed(std::string(ObjectsFolderPath) + file + ".obj"));
}
// SourceFolder is used here to choose between two file names, not folders.
platform::RequestPath ModelFilePathProvider::GetSketchCatalogueFile(AttributeSource source) const {
    CheckSource(source);
    return AsOptionalConfig(
        Data(SourceFolder(source, "qzrsketchitemindex.txt", "qzrsorvipidsketchitemindex.txt")));
}
platform::RequestPath ModelFilePathProvider::GetSketchMeasurements() const {
    return AsOptionalConfig(Data("Measurements.xlsx"));
}
platform::RequestPath ModelFilePathProvider::GetSketchEndPreps() const {
    return AsOptionalConfig(Data("Endpreps.xlsx"));
}
platform::RequestPath ModelFilePathProvider::GetLandingPageFile() const {
    return AsOptionalConfig(Data("pages.bytes"));
}
platform::RequestPath ModelFilePathProvider::GetZuviverOruzizConfigurationFile() const {
    return AsOptionalConfig(Data("zuviveroruziz.json"));
}

// Lists one candidate for each known image extension without looking whether it exists. The
// extension is appended directly, so it has to include its dot.
std::vector<std::string> ModelFilePathProvider::GetAllPossibleFilePaths(const std::string* fileName) const {
    if (fileName == nullptr) {
        throw base::ArgumentError("null not allowed");
    }
    std::vector<std::string> paths;
    for (const auto extension : _possibleImageFileExtensions) {
        paths.push_back(Data(*fileName + std::string(extension)));
    }
    return paths;
}

std::vector<platform::RequestPath> ModelFilePathProvider::GetProjectMessageImageFiles() const {
    const std::string name = "projectMessage";
    std::vector<platform::RequestPath> paths;
    for (const auto& path : GetAllPossibleFilePaths(&name)) {
        // The candidates already contain the prefix and the data folder, so only the flags are
        // added. All are optional, which keeps the variants a package lacks out of the status.
        paths.push_back(AsOptionalConfig(path));
    }
    return paths;
}

// The data folder is not added, so the relative path has to name it where it is needed.
platform::RequestPath ModelFilePathProvider::GetAbsolutePath(std::string_view relativePath) const {
    return AsConfig(Escape(Prefixed(relativePath)));
}

std::string ModelFilePathProvider::GetLinkUrl(std::string_view path) const {
    bool isRelative = false;
    return GetLinkUrl(path, isRelative);
}

// `isRelative` becomes true only if the link was joined to the download prefix and the result is a
// valid URI. In every other case it is false and the caller gets the absolute link, the path as
// given, or the joined text.
std::string ModelFilePathProvider::GetLinkUrl(std::string_view path, bool& isRelative) const {
    isRelative = false;
    // Tried before the prefix is looked at, so an absolute link resolves even when no prefix is
    // set.
    if (const auto absolute = shared::Uri::TryParse(path)) {
        return absolute->AbsoluteUri();
    }
    if (!_downloadPrefix || _downloadPrefix->empty()) {
        return std::string(path);
    }
    // A link from package data stays inside the package: names that climb out of it or carry a drive or
    // scheme of their own are not joined to the prefix.
    const std::string_view name = path.substr(0, path.find_first_of("?#"));
    // Only the part before the first '?' or '#' is judged, so dots in a query do not count: for
    // "docs/a.pdf?v=../x" the check sees "docs/a.pdf". The join below still uses the whole link,
    // query and fragment included.
    if (!shared::PathHelper::IsSafeRelativePath(name)) {
        core::Logger().LogWarning("Link leaves the package folder and is not resolved");
        return std::string(path);
    }
    std::string joined = *_downloadPrefix + std::string(path);
    if (const auto uri = shared::Uri::TryParse(joined)) {
        isRelative = true;
        return uri->AbsoluteUri();
    }
    // The prefix may itself be no absolute URI, such as a relative folder. The joined text is then
    // returned unparsed and `isRelative` stays false.
    return joined;
}

// Replaces '#' by hand, since the URI parser would take it for the start of a fragment and cut the
// file name there. Other characters are left to AbsoluteUri.
std::string ModelFilePathProvider::Escape(std::string_view path) {
    std::string escaped = ReplaceAll(std::string(path), "#", "%23");
    if (escaped.starts_with("//")) {
        escaped = "file:" + escaped;
    }
    if (const auto uri = shared::Uri::TryParse(escaped)) {
        return uri->AbsoluteUri();
    }
    // A path that is not an absolute URI, for example one without a prefix, comes back with
    // nothing but its '#' characters replaced.
    return escaped;
}

}  // namespace qzr::model
