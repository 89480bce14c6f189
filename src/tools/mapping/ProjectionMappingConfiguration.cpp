/*
 * Ties projection settings to the image they project, which may be a picture, a drawing, a
 * document or the bytes of a file. An entry stores a picture's identifier or a drawing's path and
 * looks the object up in MappingSources on each call, so a source that has gone shows up as an
 * empty answer. Source decides which lookup applies, so an entry loaded without one goes through
 * UpdateSourceIfNull first. ProjectionMappingConfiguration holds the entries and also turns
 * request paths into file names. The name functions translate the enums to text and back.
 */
#include "tools/mapping/ProjectionMappingConfiguration.h"

#include <algorithm>

#include "base/Errors.h"
#include "core/text/Utf8.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/repositories/DrawingRepository.h"
#include "shared/uri/Uri.h"
#include "tools/mapping/ExifReader.h"

namespace qzr::tools {

namespace {

using SourceType = ProjectionMappingConfigurationEntry::SourceType;
namespace SM = model::SerializationModel;

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty search text is found at every position, so the loop below would not end.
    if (from.empty()) {
        return;
    }
    std::size_t position = 0;
    while ((position = text.find(from, position)) != std::string::npos) {
        text.replace(position, from.size(), to);
        // Steps over the inserted text, so a replacement that contains the search text is not
        // replaced again: "a" to "aa" ends after one pass.
        position += to.size();
    }
}

}  // namespace

std::optional<std::string_view> ToName(MappingType value) {
    switch (value) {
        case MappingType::Picture:
            return "Picture";
        case MappingType::Picture360:
            return "Picture360";
        case MappingType::Orthogonal:
            return "Orthogonal";
    }
    // Reached by a number cast to the enum that matches none of its cases.
    return std::nullopt;
}

std::optional<std::string_view> ToName(OrthogonalMappingAxisPinning value) {
    switch (value) {
        case OrthogonalMappingAxisPinning::None:
            return "None";
        case OrthogonalMappingAxisPinning::XZ:
            return "XZ";
        case OrthogonalMappingAxisPinning::YZ:
            return "YZ";
        case OrthogonalMappingAxisPinning::XY:
            return "XY";
    }
    return std::nullopt;
}

// Compares against ToName, so both directions share one spelling, upper and lower case included. A
// new mapping type has to be added to this list as well as to the switch, or its name will not be
// read back.
std::optional<MappingType> MappingTypeFromName(std::string_view name) {
    for (const MappingType value : {MappingType::Picture, MappingType::Picture360, MappingType::Orthogonal}) {
        if (ToName(value) == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<OrthogonalMappingAxisPinning> AxisPinningFromName(std::string_view name) {
    using P = OrthogonalMappingAxisPinning;
    // None is a value with a name of its own, so reading "None" succeeds, while an unknown name
    // gives an empty result.
    for (const P value : {P::None, P::XZ, P::YZ, P::XY}) {
        if (ToName(value) == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> ToName(SourceType value) {
    switch (value) {
        case SourceType::Undefined:
            return "Undefined";
        case SourceType::Drawing:
            return "Drawing";
        case SourceType::Document:
            return "Document";
        case SourceType::File:
            return "File";
        case SourceType::Picture:
            return "Picture";
    }
    return std::nullopt;
}

// Callers must tell two answers apart: "Undefined" yields SourceType::Undefined, an unrecognised
// name yields no value.
std::optional<SourceType> SourceTypeFromName(std::string_view name) {
    for (const SourceType value : {SourceType::Undefined, SourceType::Drawing, SourceType::Document,
                                   SourceType::File, SourceType::Picture}) {
        if (ToName(value) == name) {
            return value;
        }
    }
    return std::nullopt;
}

// Takes the picture's identifier rather than its address, so the entry does not depend on where
// the picture is stored. The name is a copy from this moment; GetPath reads the picture's current
// name instead.
ProjectionMappingConfigurationEntry::ProjectionMappingConfigurationEntry(
    const SM::Picture& picture, std::optional<tools::ProjectionConfiguration> projectionConfiguration)
    : Identifier(core::Guid::NewGuid()),
      Name(picture.Name),
      ProjectionConfiguration(std::move(projectionConfiguration)),
      Source(SourceType::Picture),
      PictureUid(picture.Uid) {}

// Leaves the name unset. GetPath answers with the name for file entries, so it has no path to give
// until one is assigned, as AddNewMapping does with a display name.
ProjectionMappingConfigurationEntry::ProjectionMappingConfigurationEntry(
    std::vector<std::uint8_t> fileData, std::optional<tools::ProjectionConfiguration> projectionConfiguration)
    : Identifier(core::Guid::NewGuid()),
      ProjectionConfiguration(std::move(projectionConfiguration)),
      Source(SourceType::File),
      PictureFileData(std::move(fileData)) {}

// The same element type serves drawings and documents, so the caller has to say which it is;
// FindDrawing later searches a different repository for each.
ProjectionMappingConfigurationEntry::ProjectionMappingConfigurationEntry(
    const SM::DrawingElement& drawing, std::optional<tools::ProjectionConfiguration> projectionConfiguration,
    SourceType sourceType)
    : Identifier(core::Guid::NewGuid()),
      Name(drawing.DisplayName),
      ProjectionConfiguration(std::move(projectionConfiguration)),
      Source(sourceType),
      DrawingPath(drawing.Path()) {}

// Does not look at Source, which lets UpdateSourceIfNull call it before the source is known. A
// missing path, an unset source function and a null repository all end in null.
std::shared_ptr<SM::DrawingElement> ProjectionMappingConfigurationEntry::FindDrawing(
    const MappingSources& sources, bool document) const {
    if (!DrawingPath) {
        return nullptr;
    }
    const auto& source = document ? sources.Documents : sources.Drawings;
    const pid::DrawingRepository* repository = source ? source() : nullptr;
    if (repository == nullptr) {
        return nullptr;
    }
    return repository->GetDrawingByPath(*DrawingPath);
}

std::optional<platform::RequestPath> ProjectionMappingConfigurationEntry::RequestPath(
    const MappingSources& sources) const {
    // Pictures and file entries stop here, even if they carry a drawing path.
    if (!DrawingPath || (Source != SourceType::Drawing && Source != SourceType::Document)) {
        return std::nullopt;
    }
    const bool document = Source == SourceType::Document;
    const auto drawing = FindDrawing(sources, document);
    const model::ModelFilePathProvider* paths = sources.Paths ? sources.Paths() : nullptr;
    // The drawing must still exist, as its file name is read from it now and not from the entry.
    if (!drawing || paths == nullptr) {
        return std::nullopt;
    }
    const std::string& fileName = drawing->OriginalOrCurrentFileName();
    return document ? paths->GetDocumentPdfFilePath(fileName) : paths->GetDrawingPdfFilePath(fileName);
}

// What comes back depends on the source: a URL for drawings and documents, the entry's own name
// for files, the picture's name for pictures. Empty when the source cannot be found or has no
// name.
std::optional<std::string> ProjectionMappingConfigurationEntry::GetPath(const MappingSources& sources) const {
    switch (Source) {
        case SourceType::Drawing:
        case SourceType::Document: {
            const auto path = RequestPath(sources);
            return path ? std::optional<std::string>(path->Url) : std::nullopt;
        }
        case SourceType::File:
            return Name;
        case SourceType::Picture: {
            const SM::Picture* picture = GetPicture(sources);
            return picture != nullptr ? picture->Name : std::nullopt;
        }
        case SourceType::Undefined:
            break;
    }
    return std::nullopt;
}

// The result points into the picture collection, so it should not be kept across changes to that
// collection. Like FindDrawing, it ignores Source.
const SM::Picture* ProjectionMappingConfigurationEntry::GetPicture(const MappingSources& sources) const {
    // An empty identifier stands for no picture, so it must not match a stored picture whose
    // identifier is empty too.
    if (PictureUid == core::Guid::Empty()) {
        return nullptr;
    }
    const SM::PicturesCollection* pictures = sources.Pictures ? sources.Pictures() : nullptr;
    if (pictures == nullptr) {
        return nullptr;
    }
    const auto it = std::find_if(pictures->Pictures.begin(), pictures->Pictures.end(),
                                 [&](const SM::Picture& picture) { return picture.Uid == PictureUid; });
    return it != pictures->Pictures.end() ? &*it : nullptr;
}

std::optional<SM::ExifData> ProjectionMappingConfigurationEntry::GetExifData(
    const MappingSources& sources) const {
    if (Source == SourceType::File) {
        // A lasting empty vector gives both sides of the choice below the same type, so the file's
        // bytes are passed on without a copy.
        static const std::vector<std::uint8_t> none;
        return ToExifData(PictureFileData ? *PictureFileData : none, Name.value_or(std::string()));
    }
    if (Source == SourceType::Picture) {
        const SM::Picture* picture = GetPicture(sources);
        if (picture == nullptr) {
            return std::nullopt;
        }
        // A picture without EXIF data gives a default record, while a picture that cannot be found
        // gives none; callers can tell the two apart.
        return picture->ExifData ? *picture->ExifData : SM::ExifData{};
    }
    return std::nullopt;
}

// Settles the source of an entry that has none. A picture is tried before a drawing, so an entry
// matching both becomes a picture. Documents and file bytes are not tried, and if nothing matches,
// Source stays Undefined and the exception names the entry.
void ProjectionMappingConfigurationEntry::UpdateSourceIfNull(const MappingSources& sources) {
    if (Source != SourceType::Undefined) {
        return;
    }
    if (GetPicture(sources) != nullptr) {
        Source = SourceType::Picture;
    } else if (DrawingPath && FindDrawing(sources, false)) {
        Source = SourceType::Drawing;
    }
    if (Source == SourceType::Undefined) {
        throw base::InvalidOperationError("Couldn't determine source type, mapping 2DTo3DMapping '" +
                                          Name.value_or(std::string()) + "' is invalid.");
    }
}

// Accepts a null entry and one without a configuration; both count as not being a sphere mapping.
bool ProjectionMappingConfigurationEntry::IsSphereMappingType(
    const ProjectionMappingConfigurationEntry* entry) {
    return entry != nullptr &&
           IsSphereMappingType(entry->ProjectionConfiguration ? &*entry->ProjectionConfiguration : nullptr);
}

bool ProjectionMappingConfigurationEntry::IsSphereMappingType(
    const tools::ProjectionConfiguration* configuration) {
    // This depends on the enumerators' numbers, not their names, so renumbering MappingType
    // changes the answer. The unsigned cast turns a negative number into a large one, which then
    // fails the test.
    return configuration != nullptr && static_cast<std::uint32_t>(configuration->MappingType) < 2;
}

bool ProjectionMappingConfigurationEntry::IsOrthogonalMappingType(
    const ProjectionMappingConfigurationEntry* entry) {
    return entry != nullptr &&
           IsOrthogonalMappingType(entry->ProjectionConfiguration ? &*entry->ProjectionConfiguration
                                                                  : nullptr);
}

bool ProjectionMappingConfigurationEntry::IsOrthogonalMappingType(
    const tools::ProjectionConfiguration* configuration) {
    return configuration != nullptr && configuration->MappingType == MappingType::Orthogonal;
}

ProjectionMappingConfigurationEntry& ProjectionMappingConfiguration::AddNewMapping(
    std::optional<std::vector<std::uint8_t>> fileData, const SM::Picture* sourcePicture,
    std::optional<std::string> displayName) {
    // A picture wins when both sources are given, and the file bytes are then ignored. With
    // neither, the result is a file entry with no bytes. The projection configuration starts out
    // unset and is left for the caller to fill in.
    auto entry = sourcePicture != nullptr
                     ? std::make_unique<Entry>(*sourcePicture, std::nullopt)
                     : std::make_unique<Entry>(fileData ? std::move(*fileData) : std::vector<std::uint8_t>{},
                                               std::nullopt);
    // Without a display name, a picture entry keeps the name its constructor copied.
    if (displayName) {
        entry->Name = std::move(displayName);
    }
    return Add(std::move(entry));
}

ProjectionMappingConfigurationEntry& ProjectionMappingConfiguration::AddNewMapping(
    const SM::DrawingElement& drawing, Entry::SourceType sourceType, std::optional<std::string> displayName) {
    auto entry = std::make_unique<Entry>(drawing, std::nullopt, sourceType);
    if (displayName) {
        entry->Name = std::move(displayName);
    }
    return Add(std::move(entry));
}

// The entries are held by pointer, so the returned reference stays good while Values grows, until
// the entry is removed.
ProjectionMappingConfigurationEntry& ProjectionMappingConfiguration::Add(std::unique_ptr<Entry> entry) {
    Values.push_back(std::move(entry));
    return *Values.back();
}

// Finds the entry by address, not by content. Null or an entry that is not in the list changes
// nothing; otherwise references to the removed entry must no longer be used.
void ProjectionMappingConfiguration::RemoveMapping(const Entry* entry) {
    const auto it =
        std::find_if(Values.begin(), Values.end(), [&](const auto& value) { return value.get() == entry; });
    if (it != Values.end()) {
        Values.erase(it);
    }
}

std::string ProjectionMappingConfiguration::GetPath(const platform::RequestPath& requestPath, bool ToJson) {
    std::string text = requestPath.Url;
    ReplaceAll(text, "file:///", "");
    if (ToJson) {
        const std::string suffix = ResolveSuffix(text);
        ReplaceAll(text, suffix, ".json");
    }
    return shared::Uri::UnescapeDataString(text);
}

std::string ProjectionMappingConfiguration::ResolveSuffix(std::string_view path) {
    const auto dot = path.rfind('.');
    // "x/a.jpg" gives ".jpg". Without a dot the whole text follows the added one, so "plan" gives
    // ".plan"; that is longer than the text itself, so GetPath finds nothing to replace.
    return "." + std::string(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

std::string ProjectionMappingConfiguration::GetFileName(const platform::RequestPath& path, bool withSuffix) {
    const std::string full = GetPath(path, true);
    const auto slash = full.rfind('/');
    // A path without a slash is taken as the name in full.
    std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    if (!withSuffix) {
        const auto dot = name.rfind('.');
        if (dot != std::string::npos) {
            name.erase(dot);
        }
    }
    return name;
}

bool ProjectionMappingConfiguration::IsJpg(const platform::RequestPath* currentFile) {
    if (currentFile == nullptr) {
        return false;
    }
    const std::string& url = currentFile->Url;
    // The length is checked first because size() - 4 is unsigned and would wrap round for a
    // shorter URL, making substr throw. The URL must end in these four characters, so ".jpeg" does
    // not count.
    return url.size() >= 4 &&
           core::Utf8::EqualsIgnoreCase(std::string_view(url).substr(url.size() - 4), ".jpg");
}

// GetExifData calls this for file entries each time it is asked, so the bytes are read anew on
// every call and nothing is cached here.
SM::ExifData ToExifData(std::span<const std::uint8_t> jpeg, const std::string& name) {
    const JpegInfo info = ExifReader::ReadJpeg(jpeg, name);
    SM::ExifData exif;
    exif.Width = info.Width;
    exif.Height = info.Height;
    exif.Model = info.Model;
    exif.FocalLength = info.FocalLength;
    exif.FocalLength35Mm = ExifReader::CalculatedFocalLengthIn35MmFilm(info);
    return exif;
}

}  // namespace qzr::tools
