/*
 * Drives the tool that places a flat page, made from a drawing, document or JPEG picture, into the
 * 3D scene. Opening an entry makes it the active file and starts a load that ends in PDF bytes;
 * Create2DPdf then shows the page, learns its size and restores the stored mapping on it. Edits
 * run through Compute, whose result is either stored in the entry or only previewed in the scene.
 * Flat projections go to the mapper alone, while sphere types use the sphere handler as well.
 * View, mapper, points and spheres may each be null and are tested before use. Page loads finish
 * later, so their callbacks check that the controller and the load they belong to still exist.
 */
#include "tools/mapping/TwoDToThreeDController.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include "core/jobs/ExecutionController.h"
#include "core/text/Format.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/render/TextureController.h"
#include "platform/access/FileDownload.h"
#include "platform/access/IFileDownloader.h"
#include "shell/Texts.h"
#include "tools/mapping/ExifReader.h"
#include "tools/mapping/JpgToPdfExecuter.h"
#include "tools/mapping/Models.h"

namespace qzr::tools {

namespace {

using SourceType = ProjectionMappingConfigurationEntry::SourceType;
// Prefix of the localisation keys; callers pass just the part after it, such as
// TXT_PictureFileNotRead.
constexpr const char* TermArea = "Resources/Prefabs/UI/";

}  // namespace

// The handlers are all created before the first one is subscribed to, so adding a handler cannot
// move one that already has a subscriber. The tokens are kept as members next to the handlers, and
// each subscription calls back into this object.
TwoDToThreeDController::TwoDToThreeDController(core::ExecutionController* jobs, MappingSources sources,
                                               TextureSource textures, FileLoader loadFile)
    : _jobs(jobs),
      _sources(std::move(sources)),
      _textures(std::move(textures)),
      _loadFile(std::move(loadFile)) {
    for (const tools::VisibleBorder side : {tools::VisibleBorder::North, tools::VisibleBorder::South,
                                            tools::VisibleBorder::East, tools::VisibleBorder::West}) {
        _visiblePageBorders.emplace_back(side);
    }
    for (PageVisibleBorderHandler& line : _visiblePageBorders) {
        _borderExitTokens.push_back(line.OnPointerExitEvent.Subscribe([this] { UpdateVisibleBorderSize(); }));
    }
}

// Pending callbacks hold a weak_ptr to _alive and test expired(), so they end early once this
// member has been released with the object.
TwoDToThreeDController::~TwoDToThreeDController() {
    *_alive = false;
}

// A new view starts with the present state of the controller, since it has missed the earlier
// setter calls. Null detaches the view. The focal length is held in millimetres and shown in
// thousandths, so 35.0 appears as 35000.
void TwoDToThreeDController::SetView(ITwoDToThreeDMappingView* view) {
    _view = view;
    if (_view != nullptr) {
        _view->SetViewVisible(_is2DTo3DMapperUIActive);
        _view->SetFocalLengthText(std::to_string(std::lround(static_cast<double>(_focalLength) * 1000.0)));
        _view->SetOpacity(_orthogonalAlpha);
    }
}

void TwoDToThreeDController::SetVisibleBorder(const math::types::Rect& border) {
    // Border lines that cross would give the mapper a negative page part: keep at least 1 % of the page.
    constexpr float minimum = 0.01F;
    // The position is limited before the size, because the room left for the size depends on it.
    // For x 0.75 and width 0.5 the width becomes 0.25; for x 0.5 and width -0.1, left by crossed
    // lines, it becomes 0.01.
    math::types::Rect b = border;
    b.x = std::clamp(b.x, 0.0F, 1.0F - minimum);
    b.y = std::clamp(b.y, 0.0F, 1.0F - minimum);
    b.width = std::clamp(b.width, minimum, 1.0F - b.x);
    b.height = std::clamp(b.height, minimum, 1.0F - b.y);
    _currentVisibleBorder = b;
}

// Places the four lines from the page size and the kept border, so both must be set before the
// call; Create2DPdf does this after ApplyConfig.
void TwoDToThreeDController::InitVisibleBorderSize() {
    for (PageVisibleBorderHandler& line : _visiblePageBorders) {
        line.Init(_pageSize, _currentVisibleBorder);
    }
    OnVisibleBorderChanged.Invoke();
}

// Runs when the pointer leaves a border line. It reads all four lines rather than the moved one,
// since the rectangle's width and height each depend on two of them.
void TwoDToThreeDController::UpdateVisibleBorderSize() {
    float north = 0;
    float south = 0;
    float east = 0;
    float west = 0;
    for (const PageVisibleBorderHandler& line : _visiblePageBorders) {
        const float size = line.GetFractionalBorderSize();
        switch (line.BorderType) {
            case tools::VisibleBorder::North:
                north = size;
                break;
            case tools::VisibleBorder::South:
                south = size;
                break;
            case tools::VisibleBorder::East:
                east = size;
                break;
            case tools::VisibleBorder::West:
                west = size;
                break;
            case tools::VisibleBorder::None:
                break;
        }
    }
    // Each line gives its distance from its own page edge as a fraction, while the rectangle
    // starts at the west and south edges. West 0.1, east 0.2, north 0.1 and south 0.3 give x 0.1,
    // y 0.3, width 0.7 and height 0.6.
    SetVisibleBorder({west, south, 1.0F - east - west, 1.0F - north - south});
    // Lines that crossed are put back where the kept border is.
    for (PageVisibleBorderHandler& line : _visiblePageBorders) {
        line.Init(line.PageSize(), _currentVisibleBorder);
    }
    OnVisibleBorderChanged.Invoke();
}

// The border applies to orthogonal mappings. Either the stored configuration or the type now
// chosen in the point editor is enough, so a new entry without a configuration gets its border
// from the choice alone.
void TwoDToThreeDController::UpdateVisibleBorderActive() {
    const bool orthogonal =
        (_currentActiveFile != nullptr && _currentActiveFile->ProjectionConfiguration &&
         _currentActiveFile->ProjectionConfiguration->MappingType == MappingType::Orthogonal) ||
        (_points != nullptr && _points->ChosenMappingType() == MappingType::Orthogonal);
    _visibleBorderActive = orthogonal;
    OnVisibleBorderChanged.Invoke();
}

// Keeps the field and the text in the view together but computes nothing; a caller that wants the
// projection to follow has to refresh it afterwards.
void TwoDToThreeDController::SetFocalLength(float value) {
    _focalLength = value;
    if (_view != nullptr) {
        _view->SetFocalLengthText(std::to_string(std::lround(static_cast<double>(value) * 1000.0)));
    }
}

void TwoDToThreeDController::SetOrthogonalAlpha(float value) {
    _orthogonalAlpha = value;
    if (_view != nullptr) {
        _view->SetOpacity(value);
    }
}

// Takes the short key without the prefix. Without a view the message is dropped, so callers must
// also signal failure through their return value.
void TwoDToThreeDController::Message(const std::string& term, bool isError) {
    if (_view != nullptr) {
        _view->ShowMessage(shell::Localize(std::string(TermArea) + term), isError);
    }
}

// --- Entries -------------------------------------------------------------------------------------------

TwoDToThreeDController::Entry* TwoDToThreeDController::AddProjectionConfigFileMapping(
    const model::SerializationModel::DrawingElement* drawing, Entry::SourceType sourceType,
    std::optional<std::string> displayName) {
    if (drawing == nullptr) {
        return nullptr;
    }
    // The configuration owns the new entry; callers get a plain pointer, which ends with
    // DisposeMappingEntry.
    return &_configuration.AddNewMapping(*drawing, sourceType, std::move(displayName));
}

TwoDToThreeDController::Entry* TwoDToThreeDController::AddProjectionConfigFileMapping(
    std::optional<std::vector<std::uint8_t>> fileData, std::optional<std::string> displayName) {
    // Only a missing value is refused here; a present but empty byte vector still creates an
    // entry.
    if (!fileData) {
        return nullptr;
    }
    return &_configuration.AddNewMapping(std::move(fileData), nullptr, std::move(displayName));
}

TwoDToThreeDController::Entry* TwoDToThreeDController::AddPictureProjectionConfigFileMapping(
    const model::SerializationModel::Picture& picture) {
    // A texture id of 0 is valid; only negative ids mean that the picture has no texture.
    if (picture.Uid == core::Guid::Empty() || picture.TextureId < 0) {
        return nullptr;
    }
    return &_configuration.AddNewMapping(std::nullopt, &picture, std::nullopt);
}

// An entry that comes with its configuration gets its sphere here, as it does not pass through
// StoreProjectionConfig, which does this for newly computed mappings.
TwoDToThreeDController::Entry& TwoDToThreeDController::AddLoadedMapping(std::unique_ptr<Entry> entry) {
    Entry& added = _configuration.Add(std::move(entry));
    if (_spheres != nullptr) {
        _spheres->AddPictureProjectionSphere(added);
    }
    return added;
}

// The completion receives the new entry, or null if the file could not be read. It is not called
// at all when the controller has gone before the bytes arrive.
void TwoDToThreeDController::AddPictureFileMapping(const platform::RequestPath& path,
                                                   std::function<void(Entry*)> completion) {
    const std::string name = ProjectionMappingConfiguration::GetFileName(path, false);
    LoadFile(path, [this, alive = std::weak_ptr<bool>(_alive), name,
                    completion = std::move(completion)](std::optional<std::vector<std::uint8_t>> bytes) {
        if (alive.expired()) {
            return;
        }
        Entry* entry = bytes ? AddProjectionConfigFileMapping(std::move(bytes), name) : nullptr;
        if (completion) {
            completion(entry);
        }
    });
}

// The entry is destroyed last, after everything that may still point to it has let go: the open
// editor, the mapper, _activeSphere and the sphere handler. Removing it from the configuration
// earlier would leave those with a dangling pointer.
void TwoDToThreeDController::DisposeMappingEntry(Entry* entry) {
    if (entry == nullptr) {
        return;
    }
    if (entry == _currentActiveFile) {
        // False keeps the closing step from drawing the projection again just before it is
        // removed.
        Toggle2DTo3DMapper(entry, false);
    }
    if (_mapper != nullptr) {
        _mapper->RemoveProjection(entry->Identifier);
    }
    if (_activeSphere == entry) {
        _activeSphere = nullptr;
    }
    if (_spheres != nullptr) {
        _spheres->DisposeProjectionSphere(*entry);
    }
    _configuration.RemoveMapping(entry);
}

// --- Opening and closing ------------------------------------------------------------------------------

void TwoDToThreeDController::ClearCurrentlyEdited() {
    // Raised at the end of each toggle, for opening and closing alike, so listeners see the new
    // state. On opening, the page itself may still be on its way.
    OnMapperToggled.Invoke();
}

// An entry flips the editor between open and closed, while null always closes it. The second
// argument asks for an already visible projection to be drawn again from its stored configuration.
void TwoDToThreeDController::Toggle2DTo3DMapper(Entry* entry, bool forceUpdateProjectionIfActive) {
    if (entry != nullptr) {
        _is2DTo3DMapperUIActive = !_is2DTo3DMapperUIActive;
    } else {
        _is2DTo3DMapperUIActive = false;
    }
    if (_view != nullptr) {
        _view->SetViewVisible(_is2DTo3DMapperUIActive);
    }
    if (!_is2DTo3DMapperUIActive) {
        // Closing works on the entry being edited, not on the argument, which may be null. The
        // redraw must come before Unload2DPdf, which clears the active file and resets the opacity
        // that ForceUpdateProjection uses. Drawing from the stored configuration also replaces a
        // preview that was never stored.
        Entry* edited = _currentActiveFile;
        if (edited != nullptr && edited->ProjectionConfiguration && edited->ProjectionActive &&
            forceUpdateProjectionIfActive) {
            ForceUpdateProjection(*edited, nullptr, true);
        }
        Unload2DPdf();
    } else {
        // Loading comes first because it sets the focal length and opacity of this entry, and the
        // redraw below reads that opacity.
        Load2DPdf(*entry);
        if (entry->ProjectionConfiguration) {
            if (forceUpdateProjectionIfActive && entry->ProjectionActive) {
                ForceUpdateProjection(*entry, nullptr, true);
            }
            // ToggleProjection would switch a visible projection off, so it is called just for a
            // hidden one. After the forced redraw above the flag is already set and this step is
            // skipped.
            if (!entry->ProjectionActive) {
                ToggleProjection(entry, false);
            }
        }
    }
    ClearCurrentlyEdited();
}

void TwoDToThreeDController::Force2DTo3DMapperActivation(Entry* entry) {
    if (entry == nullptr || entry == _currentActiveFile) {
        return;
    }
    if (_is2DTo3DMapperUIActive) {
        Unload2DPdf();
    }
    Toggle2DTo3DMapper(entry, true);
}

// --- Computing ----------------------------------------------------------------------------------------

bool TwoDToThreeDController::CurrentActiveConfigHasMapping() const {
    return _currentActiveFile != nullptr && _currentActiveFile->ProjectionConfiguration.has_value();
}

// Builds a configuration from the present editor state without changing the entry's stored one. An
// unopened file or a page that has not arrived gives nullopt silently; the parameter checks
// further down tell the user what is missing.
std::optional<ProjectionConfiguration> TwoDToThreeDController::Compute() {
    if (!_pagePdf || _currentActiveFile == nullptr) {
        return std::nullopt;
    }
    Converter2DTo3DParameter parameter;
    const ProjectionConfiguration* stored =
        _currentActiveFile->ProjectionConfiguration ? &*_currentActiveFile->ProjectionConfiguration : nullptr;
    // The choice in the point editor wins over the stored configuration, so unsaved changes take
    // part; the fixed defaults serve an entry that has neither.
    parameter.MappingType = _points != nullptr  ? _points->ChosenMappingType()
                            : stored != nullptr ? stored->MappingType
                                                : MappingType::Orthogonal;
    parameter.AxisPinning = _points != nullptr  ? _points->ChosenAxisPinning()
                            : stored != nullptr ? stored->AxisPinning
                                                : OrthogonalMappingAxisPinning::None;
    parameter.AxisOffset = AxisOffset;
    if (_points != nullptr) {
        parameter.Coordinates = _points->GetCoordinates(parameter.MappingType);
    }
    // The visible border in page metres, centred where the border is.
    const double pageWidth = _pageSize.x * MetresPerPoint;
    const double pageHeight = _pageSize.y * MetresPerPoint;
    const math::types::Rect& b = _currentVisibleBorder;
    parameter.Bounds =
        math::Bounds2D({pageWidth * (b.x + b.width / 2.0), pageHeight * (b.y + b.height / 2.0)},
                       {pageWidth * b.width, pageHeight * b.height});
    parameter.FocalLength35mm = _focalLength;
    // Without EXIF data the picture size keeps its initial value, which matters only for the
    // Picture type checked below.
    if (const auto exif = _currentActiveFile->GetExifData(_sources)) {
        parameter.Width = exif->Width;
        parameter.Height = exif->Height;
    }
    // At least three point pairs are required. Without a point editor no coordinates were filled
    // in, so that case ends here too.
    if (parameter.Coordinates.size() <= 2) {
        Message("TXT_MappingWithLessThanThreeMeasurementNodes", true);
        return std::nullopt;
    }
    if (parameter.MappingType == MappingType::Picture && (parameter.Width < 1 || parameter.Height < 1)) {
        Message("TXT_PictureMappingWithoutExif", true);
        return std::nullopt;
    }
    if (_mapper == nullptr) {
        Message("TXT_MappingFailedInvalidParameter", true);
        return std::nullopt;
    }
    return _mapper->Convert2DTo3DSpace(parameter, *_currentActiveFile);
}

// Focal length and opacity are kept in the entry even when the computation fails. The completion
// runs only after a configuration was stored, so it can be taken as the sign of success.
void TwoDToThreeDController::StoreProjectionConfig(std::function<void()> completion) {
    if (_currentActiveFile != nullptr) {
        _currentActiveFile->FocalLengthInMM = _focalLength;
        _currentActiveFile->OrthogonalAlpha = _orthogonalAlpha;
    }
    auto configuration = Compute();
    if (!configuration) {
        return;
    }
    // A result exists only if Compute found an active file, so the pointer is not null from here
    // on.
    _currentActiveFile->ProjectionConfiguration = std::move(configuration);
    if (_spheres != nullptr) {
        _spheres->AddPictureProjectionSphere(*_currentActiveFile);
    }
    if (completion) {
        completion();
    }
}

// Shows the edited state in the scene without storing it: the computed configuration is passed on
// as a custom one and the entry keeps its own.
void TwoDToThreeDController::RefreshCurrentEditedProjections() {
    if (_currentActiveFile == nullptr || _points == nullptr) {
        return;
    }
    // The same limit as in Compute, tested beforehand so that a user who is still placing the
    // first points does not get an error message with every change.
    if (_points->GetCoordinates(_points->ChosenMappingType()).size() <= 2) {
        return;
    }
    const auto configuration = Compute();
    if (configuration) {
        ForceUpdateProjection(*_currentActiveFile, &*configuration, false);
    }
}

void TwoDToThreeDController::OnFocalLengthTextChanged(const std::string& text) {
    static const std::regex notNumber("[^.0-9]");
    // Everything but digits and points is removed, signs included, so "-50000" is read like
    // "50000" and gives 50 mm.
    const std::string cleaned = std::regex_replace(text, notNumber, "");
    if (cleaned.empty()) {
        SetFocalLength(_defaultFocalLength);
        return;
    }
    // Thousandths of a millimetre; a decimal point is taken as written, and text that is still no
    // number leaves the focal length as it is.
    char* end = nullptr;
    const double thousandths = std::strtod(cleaned.c_str(), &end);
    // Covers text without a digit, such as a lone point, and digit rows that overflow to infinity.
    // The upper limit of 1e9 thousandths equals one million millimetres.
    if (end == cleaned.c_str() || !std::isfinite(thousandths) || thousandths > 1e9) {
        return;
    }
    const float value = static_cast<float>(thousandths / 1000.0);
    // Text that yields the present value ends here, which saves a new computation of the
    // projection.
    if (value != _focalLength) {
        SetFocalLength(value);
        RefreshCurrentEditedProjections();
    }
}

// Opacity needs no new mapping, so the mapper only changes the alpha of the projection already
// shown. The entry itself receives the value in StoreProjectionConfig.
void TwoDToThreeDController::OnOpacityChanged(float value) {
    if (value == _orthogonalAlpha) {
        return;
    }
    SetOrthogonalAlpha(value);
    if (_currentActiveFile != nullptr && _mapper != nullptr) {
        _mapper->SetAlpha(_currentActiveFile->Identifier, value);
    }
}

// --- Loading ------------------------------------------------------------------------------------------

float TwoDToThreeDController::InitialFocalLength(const Entry* entry) const {
    if (entry == nullptr) {
        return _defaultFocalLength;
    }
    if (entry->FocalLengthInMM > 0) {
        return entry->FocalLengthInMM;
    }
    // The 35 mm value from the camera is preferred; a calculated one is used only when that is
    // missing or not positive.
    const auto fromExif =
        [](const std::optional<model::SerializationModel::ExifData>& exif) -> std::optional<float> {
        if (!exif) {
            return std::nullopt;
        }
        if (exif->FocalLength35Mm > 0) {
            return static_cast<float>(exif->FocalLength35Mm);
        }
        if (const auto calculated = GetCalculatedFocalLength(&*exif)) {
            return static_cast<float>(*calculated);
        }
        return std::nullopt;
    };
    if (const auto value = fromExif(entry->GetExifData(_sources))) {
        return *value;
    }
    if (const auto* picture = entry->GetPicture(_sources); picture != nullptr && picture->ExifData) {
        if (const auto value = fromExif(*picture->ExifData)) {
            return *value;
        }
    }
    return _defaultFocalLength;
}

// An opacity of zero or below counts as never set and is replaced by the default.
void TwoDToThreeDController::InitOrthogonalAlpha(const Entry* entry) {
    SetOrthogonalAlpha(entry != nullptr && entry->OrthogonalAlpha > 0 ? entry->OrthogonalAlpha
                                                                      : _defaultOrthogonalAlpha);
}

// Resets the editor to this entry and requests its page. The active file and the generation must
// be set before the request, since LoadFile can call back before it returns and the callback tests
// both.
void TwoDToThreeDController::Load2DPdf(Entry& entry) {
    _currentVisibleBorder = {0, 0, 1, 1};
    if (_points != nullptr) {
        _points->DeleteMappingMeasurement();
    }
    _currentActiveFile = &entry;
    AxisOffset = entry.ProjectionConfiguration ? entry.ProjectionConfiguration->AxisOffset : 0.0F;
    InitFocalLength(&entry);
    InitOrthogonalAlpha(&entry);
    // Unload2DPdf raises the counter as well. If an entry is loaded as generation 5, closed and
    // opened again, the new load is 7 and the late page of number 5 is dropped, which a comparison
    // of entries alone would not achieve.
    const std::uint64_t generation = ++_loadGeneration;
    // The page arrives later; it belongs to this load only.
    auto deliver = [this, alive = std::weak_ptr<bool>(_alive), generation,
                    &entry](std::optional<std::vector<std::uint8_t>> pdf) {
        // The lifetime test stands first because the others read members. The entry is compared by
        // address and used only if it is still the active one.
        if (alive.expired() || generation != _loadGeneration || _currentActiveFile != &entry || !pdf) {
            return;
        }
        Create2DPdf(entry, std::move(*pdf));
    };
    switch (entry.Source) {
        case SourceType::Drawing:
        case SourceType::Document: {
            // Only a starting choice; ApplyConfig replaces it once the page is there and the entry
            // has a stored configuration.
            if (_points != nullptr) {
                _points->SetChosenMappingType(MappingType::Orthogonal);
            }
            if (const auto path = entry.RequestPath(_sources)) {
                // These bytes go straight to the page, while the picture sources below are first
                // converted from JPEG to PDF.
                LoadFile(*path, deliver);
            }
            break;
        }
        case SourceType::File:
            if (entry.PictureFileData) {
                PictureFileProjection(*entry.PictureFileData, deliver, true);
            }
            break;
        case SourceType::Picture:
            PictureTextureProjection(entry, deliver, true);
            break;
        case SourceType::Undefined:
            break;
    }
}

// The steps depend on each other: ShowPage returns the page size, ApplyConfig needs it to turn
// stored metres into fractions, and the border lines are then placed from the result. The bytes
// stay in a member because the view is handed a pointer to them.
void TwoDToThreeDController::Create2DPdf(Entry& entry, std::vector<std::uint8_t> pdfBytes) {
    _pagePdf = std::move(pdfBytes);
    _pageSize = {};
    // Loading until the view has drawn the page, which it may do before ShowPage returns.
    _loading = true;
    if (_view != nullptr) {
        _view->SetLoading(true);
        _pageSize =
            _view->ShowPage(&*_pagePdf, entry.GetPath(_sources).value_or(entry.Name.value_or(std::string())));
    }
    ApplyConfig(entry);
    InitVisibleBorderSize();
    UpdateVisibleBorderActive();
}

// Ends the loading state. Unload2DPdf calls it too, so that closing the editor while a page is
// being drawn does not leave the view in its loading state.
void TwoDToThreeDController::PageRendered() {
    _loading = false;
    if (_view != nullptr) {
        _view->SetLoading(false);
    }
}

// Restores points, border and axis offset from the stored configuration; an entry without one
// keeps the defaults set by Load2DPdf.
void TwoDToThreeDController::ApplyConfig(const Entry& entry) {
    if (!entry.ProjectionConfiguration) {
        return;
    }
    const ProjectionConfiguration& stored = *entry.ProjectionConfiguration;
    if (_points != nullptr) {
        _points->SetChosenMappingType(stored.MappingType);
        _points->SetChosenAxisPinning(stored.AxisPinning);
        if (stored.MappedCoordinates) {
            // The stored pairs become measurements on the page again, for which the page size and
            // the focal length must already be known.
            for (const MappedCoordinates& pair : *stored.MappedCoordinates) {
                _points->CreateMappingMeasurement(stored.MappingType, pair, _pageSize, _focalLength);
            }
        }
    }
    const math::Vector2D centre = stored.ViewPort2d.Center;
    const math::Vector2D size = stored.ViewPort2d.Size();
    const double pageWidth = _pageSize.x * MetresPerPoint;
    const double pageHeight = _pageSize.y * MetresPerPoint;
    // A centre at the origin stands for no stored viewport: Compute cannot produce it on a real
    // page, because the border is at least 1 % wide and high. The size test also prevents a
    // division by zero when no page size is known.
    if ((centre.X == 0 && centre.Y == 0) || pageWidth <= 0 || pageHeight <= 0) {
        _currentVisibleBorder = {0, 0, 1, 1};
    } else {
        // On a page 2 m wide, a centre at 1 m and a width of 1 m give x 0.25 and width 0.5.
        SetVisibleBorder({static_cast<float>((centre.X - size.X / 2) / pageWidth),
                          static_cast<float>((centre.Y - size.Y / 2) / pageHeight),
                          static_cast<float>(size.X / pageWidth), static_cast<float>(size.Y / pageHeight)});
    }
    AxisOffset = stored.AxisOffset;
}

// Returns the editor to its state without a file. The open flag is left alone, as
// Toggle2DTo3DMapper manages it.
void TwoDToThreeDController::Unload2DPdf() {
    if (_points != nullptr) {
        _points->DeleteCompleteMappingMeasurement();
    }
    PageRendered();
    _pagePdf.reset();
    _pageSize = {};
    // Makes a page that is still loading stale, so it cannot appear after the editor was closed.
    ++_loadGeneration;
    if (_view != nullptr) {
        _view->ShowPage(nullptr, {});
    }
    _currentActiveFile = nullptr;
    SetFocalLength(_defaultFocalLength);
    SetOrthogonalAlpha(_defaultOrthogonalAlpha);
    AxisOffset = 0;
    _visibleBorderActive = true;
    OnVisibleBorderChanged.Invoke();
}

void TwoDToThreeDController::PictureFileProjection(const std::vector<std::uint8_t>& jpgBytes,
                                                   BytesCallback completion, bool determineDefaultMapping) {
    JpgToPdfCallback(jpgBytes, std::move(completion), determineDefaultMapping);
}

void TwoDToThreeDController::JpgToPdfCallback(const std::vector<std::uint8_t>& jpgBytes,
                                              BytesCallback completion, bool determineDefaultMapping) {
    const JpegInfo info = ExifReader::ReadJpeg(jpgBytes, {});
    // A picture at least twice as wide as high is taken as a full panorama: 6000 x 3000 gives 2.0
    // and Picture360, 4000 x 3000 gives 1.33 and Picture. A height of zero, which would break the
    // division, leaves the choice unchanged.
    if (determineDefaultMapping && _points != nullptr && info.Height > 0) {
        _points->SetChosenMappingType(static_cast<double>(info.Width) / info.Height >= 2.0
                                          ? MappingType::Picture360
                                          : MappingType::Picture);
    }
    // The conversion runs as a job and hands its result on as it is, so the completion must expect
    // nullopt.
    auto job = std::make_shared<JpgToPdfExecuter>(
        jpgBytes, math::types::Vector2(static_cast<float>(info.Width), static_cast<float>(info.Height)),
        [completion = std::move(completion)](std::optional<std::vector<std::uint8_t>> pdf) {
            if (completion) {
                completion(std::move(pdf));
            }
        });
    if (_jobs != nullptr) {
        _jobs->EnqueueJob(job);
    }
}

void TwoDToThreeDController::JpgToPdfCallback(const shared::ChunkedData& jpgData, BytesCallback completion,
                                              bool determineDefaultMapping) {
    // Empty data ends here without calling the completion; ExportJpgToPdf reports that case itself
    // before it gets this far.
    if (!jpgData || jpgData->Length == 0) {
        return;
    }
    JpgToPdfCallback(jpgData->ToArray(), std::move(completion), determineDefaultMapping);
}

// Converts a picture file to PDF without creating an entry. An unreadable or empty file gives a
// message with the file name and then nullopt for the caller.
void TwoDToThreeDController::ExportJpgToPdf(const platform::RequestPath& path, BytesCallback completion) {
    LoadFile(path, [this, alive = std::weak_ptr<bool>(_alive), name = path.FileName(),
                    completion = std::move(completion)](std::optional<std::vector<std::uint8_t>> bytes) {
        if (alive.expired()) {
            return;
        }
        if (!bytes || bytes->empty()) {
            ShowMessage(core::Format(shell::Localize(std::string(TermArea) + "TXT_PictureFileNotRead"), name),
                        true);
            if (completion) {
                completion(std::nullopt);
            }
            return;
        }
        auto data = std::make_shared<shared::ChunkedStream::Data>();
        // The length must be read before the bytes are moved into the chunk on the next line.
        data->Length = static_cast<std::int64_t>(bytes->size());
        data->Chunks.push_back(std::move(*bytes));
        JpgToPdfCallback(shared::ChunkedData(std::move(data)), completion, true);
    });
}

// A loader passed to the constructor takes precedence over the download job. With neither, the
// completion gets nullopt at once, so callers must be ready for it to run inside this call as well
// as later.
void TwoDToThreeDController::LoadFile(const platform::RequestPath& path, BytesCallback completion) {
    if (_loadFile) {
        _loadFile(path, std::move(completion));
        return;
    }
    if (_jobs == nullptr) {
        completion(std::nullopt);
        return;
    }
    _jobs->EnqueueJob(std::make_shared<platform::FileDownload>(
        std::make_shared<platform::RequestPath>(path),
        platform::FileDownload::DownloaderCallback(
            [completion = std::move(completion)](std::shared_ptr<platform::IFileDownloader> file) {
                const auto error = file->ErrorMessage();
                const shared::ChunkedData data = file->Buffer();
                // An error object with empty text does not count as a failure; a missing buffer
                // does.
                if ((error && !error->empty()) || !data) {
                    completion(std::nullopt);
                    return;
                }
                completion(data->ToArray());
            })));
}

namespace {

// A coroutine that outlives the call which starts it, hence the completion is taken by value. The
// texture controller is only pointed to and has to exist until the read has finished.
core::Routine ReadTextureBytes(const model::render::TextureController* textures, std::int32_t textureId,
                               TwoDToThreeDController::BytesCallback completion) {
    const model::SerializationModel::TextureInfo* info =
        textures != nullptr ? textures->GetTextureInfo(textureId) : nullptr;
    if (info == nullptr || info->LodInfos.empty() || !info->LodInfos.front()) {
        completion(std::nullopt);
        co_return;
    }
    // Both variables live in the coroutine frame, so the nested read can fill them while this
    // routine is suspended.
    model::SerializationModel::TextureFrameCollection frames;
    bool read = false;
    co_yield textures->ReadLevelFrames(*info->LodInfos.front(), frames, read);
    if (!read) {
        completion(std::nullopt);
        co_return;
    }
    std::vector<std::uint8_t> bytes;
    // Joins the image data of the frames in order and passes over frames without any. The result
    // may therefore be empty, which PictureTextureProjection tests for.
    for (const auto& frame : frames.Frames) {
        if (frame.ImageData) {
            bytes.insert(bytes.end(), frame.ImageData->begin(), frame.ImageData->end());
        }
    }
    completion(std::move(bytes));
}

}  // namespace

void TwoDToThreeDController::LoadTextureBytes(const Entry& entry, BytesCallback completion) {
    const model::SerializationModel::Picture* picture = entry.GetPicture(_sources);
    if (picture == nullptr || picture->TextureId < 0) {
        completion(std::nullopt);
        return;
    }
    // The texture controller is asked for at this moment rather than kept from construction, and
    // null is handled inside the routine.
    core::ExecutionController::StartRoutine(
        ReadTextureBytes(_textures ? _textures() : nullptr, picture->TextureId, std::move(completion)));
}

void TwoDToThreeDController::PictureTextureProjection(const Entry& entry, BytesCallback completion,
                                                      bool determineDefaultMapping) {
    LoadTextureBytes(entry, [this, alive = std::weak_ptr<bool>(_alive), completion = std::move(completion),
                             determineDefaultMapping](std::optional<std::vector<std::uint8_t>> bytes) {
        // A texture that cannot be read ends the load here: the completion is not called and no
        // page is created.
        if (alive.expired() || !bytes || bytes->empty()) {
            return;
        }
        JpgToPdfCallback(*bytes, completion, determineDefaultMapping);
    });
}

// --- Showing projections --------------------------------------------------------------------------------

std::optional<std::pair<math::types::Vector3, math::types::Vector3>> TwoDToThreeDController::FocusBox(
    const ProjectionConfiguration& configuration, float offset) {
    if (!configuration.MappedCoordinates || configuration.MappedCoordinates->empty()) {
        return std::nullopt;
    }
    // Starting from the first point rather than from zero keeps the scene origin out of the box.
    math::types::Vector3 min =
        math::Extensions::ToSmallSceneCoordinates(configuration.MappedCoordinates->front().ThreeD);
    math::types::Vector3 max = min;
    for (const MappedCoordinates& pair : *configuration.MappedCoordinates) {
        const math::types::Vector3 p = math::Extensions::ToSmallSceneCoordinates(pair.ThreeD);
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    // The margin gives even a single point a box with volume. Points at x 2 and x 5 with an offset
    // of 1 give 1 to 6.
    const math::types::Vector3 widen(offset, offset, offset);
    return std::make_pair(min - widen, max + widen);
}

// Switches an entry's projection on or off from its stored configuration. For flat types the
// mapper's own state decides, not the flag in the entry; sphere types follow the flag in
// ToggleSphere.
void TwoDToThreeDController::ToggleProjection(Entry* entry, bool isMassOperation) {
    if (entry == nullptr || !entry->ProjectionConfiguration) {
        return;
    }
    if (Entry::IsSphereMappingType(entry)) {
        ToggleSphere(*entry);
        return;
    }
    if (_mapper != nullptr && _mapper->ProjectionActive(entry->Identifier)) {
        _mapper->RemoveProjection(entry->Identifier);
        entry->ProjectionActive = false;
        return;
    }
    if (_mapper != nullptr) {
        _mapper->ApplyOrthogonalProjection(*entry, entry->OrthogonalAlpha, nullptr);
    }
    // When many entries are switched together the camera stays put, as it would otherwise jump
    // from one to the next.
    if (!isMassOperation && FocusCamera) {
        if (const auto box = FocusBox(*entry->ProjectionConfiguration, 1.0F)) {
            FocusCamera(box->first, box->second);
        }
    }
    entry->ProjectionActive = true;
}

void TwoDToThreeDController::ToggleSphere(Entry& entry) {
    if (!Entry::IsSphereMappingType(&entry)) {
        return;
    }
    if (entry.ProjectionActive) {
        DeactivateProjectionSphere(entry);
    } else {
        // One sphere is shown at a time, so the previous one is taken down before the new one
        // replaces it in _activeSphere.
        DeactivateActiveProjectionSphere();
        ActivateProjectionSphere(entry);
    }
}

void TwoDToThreeDController::ActivateProjectionSphere(Entry& entry) {
    if (_mapper != nullptr) {
        _mapper->AddProjection(entry);
    }
    if (_spheres != nullptr) {
        _spheres->ActivateSphereProjectionForConfig(entry);
    }
    _activeSphere = &entry;
    entry.ProjectionActive = true;
}

// Undoes ActivateProjectionSphere. The event comes last, when flag, handler, mapper and
// _activeSphere already agree that the sphere is off.
void TwoDToThreeDController::DeactivateProjectionSphere(Entry& entry) {
    entry.ProjectionActive = false;
    if (_spheres != nullptr) {
        _spheres->DeactivateProjection(entry);
    }
    if (_mapper != nullptr) {
        _mapper->RemoveProjection(entry.Identifier);
    }
    if (_activeSphere == &entry) {
        _activeSphere = nullptr;
    }
    OnProjectionSphereDeactivated.Invoke();
}

void TwoDToThreeDController::DeactivateActiveProjectionSphere() {
    // The type is tested again because the entry may have received another configuration since its
    // sphere was activated.
    if (_activeSphere != nullptr && Entry::IsSphereMappingType(_activeSphere) &&
        _activeSphere->ProjectionActive) {
        DeactivateProjectionSphere(*_activeSphere);
    }
}

// Shows the projection whatever its present state. A custom configuration takes the place of the
// stored one for this drawing only and is not written to the entry.
void TwoDToThreeDController::ForceUpdateProjection(Entry& entry, const ProjectionConfiguration* custom,
                                                   bool focusToProjection) {
    const ProjectionConfiguration* configuration =
        custom != nullptr ? custom
                          : (entry.ProjectionConfiguration ? &*entry.ProjectionConfiguration : nullptr);
    if (configuration == nullptr) {
        entry.ProjectionActive = true;
        return;
    }
    // The type comes from the configuration in use, so a preview with another mapping type than
    // the stored one takes the right branch.
    if (Entry::IsSphereMappingType(configuration)) {
        if (_mapper != nullptr) {
            _mapper->AddProjection(entry);
        }
        if (_spheres != nullptr) {
            _spheres->UpdateSphereProjectionForConfig(entry, custom);
        }
        entry.ProjectionActive = true;
        return;
    }
    if (_mapper != nullptr) {
        // The old projection is removed first so that the new one replaces it. The opacity is that
        // of the editor, not the one saved in the entry, which lets unsaved changes show.
        if (_mapper->ProjectionActive(entry.Identifier)) {
            _mapper->RemoveProjection(entry.Identifier);
        }
        _mapper->ApplyOrthogonalProjection(entry, _orthogonalAlpha, custom);
    }
    if (FocusCamera) {
        // With focusToProjection the camera goes to the configuration just drawn; otherwise it
        // goes to the stored one, and it stays where it is if none is stored.
        const ProjectionConfiguration* focus = focusToProjection ? configuration
                                               : entry.ProjectionConfiguration
                                                   ? &*entry.ProjectionConfiguration
                                                   : nullptr;
        if (focus != nullptr) {
            if (const auto box = FocusBox(*focus, 1.0F)) {
                FocusCamera(box->first, box->second);
            }
        }
    }
    entry.ProjectionActive = true;
}

// True only if the file open in the editor is a sphere type and its projection is switched on; a
// sphere shown for another entry does not count.
bool TwoDToThreeDController::IsCurrentActiveProjectionSphereAndProjectionActive() const {
    return _currentActiveFile != nullptr && Entry::IsSphereMappingType(_currentActiveFile) &&
           _currentActiveFile->ProjectionActive;
}

}  // namespace qzr::tools
