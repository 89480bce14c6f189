#pragma once

// The one place through which a user places a drawing page or a picture in the 3D model: it owns every
// mapping entry, opens the mapping view on one entry (its page or picture shown as a one-page PDF, the
// point pairs and the visible page border restored from the stored projection), computes a projection
// from the point pairs through the mapper, keeps it in the entry, and shows or hides the entries'
// projections. The view, the point pairs and the mapper come from their owners through the seams below;
// without them the controller keeps its state and refuses what needs them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/messages/Event.h"
#include "math/types/Rect.h"
#include "math/types/Vector2.h"
#include "shared/io/ChunkedStream.h"
#include "tools/mapping/PageVisibleBorderHandler.h"
#include "tools/mapping/ProjectionMappingConfiguration.h"

namespace qzr::core {
class ExecutionController;
}
namespace qzr::model::render {
class TextureController;
}

namespace qzr::tools {

// The mapping view as the controller drives it (a Qt panel in the program).
class ITwoDToThreeDMappingView {
public:
    virtual ~ITwoDToThreeDMappingView() = default;
    virtual void SetViewVisible(bool visible) = 0;
    // A page is loaded (the PDF's bytes and what the user sees as its source), or none. Gives the first
    // page's size in points, zero when the page cannot be shown.
    virtual math::types::Vector2 ShowPage(const std::vector<std::uint8_t>* pdf,
                                          const std::string& displayPath) = 0;
    virtual void SetFocalLengthText(const std::string& text) = 0;
    virtual void SetOpacity(float value) = 0;
    virtual void SetLoading(bool loading) = 0;
    // A refusal or notice of the mapping, for the status bar.
    virtual void ShowMessage(const std::string& message, bool isError) = 0;
};

// The paired 2D and 3D points of the mapping view and the mapping type and axis pinning chosen there.
class IMappingMeasurementPoints {
public:
    virtual ~IMappingMeasurementPoints() = default;
    virtual MappingType ChosenMappingType() const = 0;
    virtual void SetChosenMappingType(MappingType type) = 0;
    virtual OrthogonalMappingAxisPinning ChosenAxisPinning() const = 0;
    virtual void SetChosenAxisPinning(OrthogonalMappingAxisPinning pinning) = 0;
    virtual std::vector<MappedCoordinates> GetCoordinates(MappingType type) const = 0;
    // The stored pair `coordinates` of a configuration of `type`, on a page of `pageSize` points.
    virtual void CreateMappingMeasurement(MappingType type, const MappedCoordinates& coordinates,
                                          math::types::Vector2 pageSize, float focalLength) = 0;
    virtual void DeleteMappingMeasurement() = 0;
    virtual void DeleteCompleteMappingMeasurement() = 0;
};

// Computes projections from point pairs and shows orthogonal ones as page planes in the model.
class ITwoDToThreeDMapper {
public:
    virtual ~ITwoDToThreeDMapper() = default;
    // None when the pairs give no projection; the mapper has then told the user why.
    virtual std::optional<ProjectionConfiguration> Convert2DTo3DSpace(
        const Converter2DTo3DParameter& parameter, const ProjectionMappingConfigurationEntry& entry) = 0;
    virtual bool ProjectionActive(const core::Guid& identifier) const = 0;
    virtual void ApplyOrthogonalProjection(const ProjectionMappingConfigurationEntry& entry, float alpha,
                                           const ProjectionConfiguration* custom) = 0;
    virtual void RemoveProjection(const core::Guid& identifier) = 0;
    virtual void AddProjection(const ProjectionMappingConfigurationEntry& entry) = 0;
    virtual void SetAlpha(const core::Guid& identifier, float alpha) = 0;
};

// The projection spheres that show the mapped photos and panoramas (a component of the loaded model).
class IMappingProjectionSpheres {
public:
    virtual ~IMappingProjectionSpheres() = default;
    // Makes the photo sphere of an entry with a stored photo mapping, or gives its sphere the stored camera.
    virtual void AddPictureProjectionSphere(ProjectionMappingConfigurationEntry& entry) = 0;
    // Enters the entry's sphere; whether the sphere projection was newly brought up.
    virtual bool ActivateSphereProjectionForConfig(ProjectionMappingConfigurationEntry& entry) = 0;
    // Shows `configuration` (a preview; none: the stored one) on the entry's sphere and enters it.
    virtual bool UpdateSphereProjectionForConfig(ProjectionMappingConfigurationEntry& entry,
                                                 const ProjectionConfiguration* configuration) = 0;
    virtual void DeactivateProjection(const ProjectionMappingConfigurationEntry& entry) = 0;
    virtual void DisposeProjectionSphere(const ProjectionMappingConfigurationEntry& entry) = 0;
};

class TwoDToThreeDController {
public:
    using Entry = ProjectionMappingConfigurationEntry;
    using BytesCallback = std::function<void(std::optional<std::vector<std::uint8_t>> bytes)>;
    // Reads a file (the package's or the user's) and hands over its bytes, none when reading failed.
    using FileLoader = std::function<void(const platform::RequestPath& path, BytesCallback completion)>;

    static constexpr float _defaultFocalLength = 26.0F;
    static constexpr float _defaultOrthogonalAlpha = 1.0F;
    // Page metres per PDF point.
    static constexpr double MetresPerPoint = 0.0254 / 72.0;

    // What holds the model's textures, the photos' among them; none while no model streams.
    using TextureSource = std::function<const model::render::TextureController*()>;

    // `jobs` runs the JPEG-to-PDF conversion; `sources` holds the mappings' drawings, documents and
    // pictures; `textures` gives the photos' bytes; `loadFile` reads files (none: through the job
    // executor's file download).
    TwoDToThreeDController(core::ExecutionController* jobs, MappingSources sources, TextureSource textures,
                           FileLoader loadFile = {});
    ~TwoDToThreeDController();
    TwoDToThreeDController(const TwoDToThreeDController&) = delete;
    TwoDToThreeDController& operator=(const TwoDToThreeDController&) = delete;

    // Where the mappings' drawings, documents and pictures come from.
    const MappingSources& Sources() const { return _sources; }
    void SetView(ITwoDToThreeDMappingView* view);
    // Expires when the controller goes, for owners of a view that may outlive it.
    std::weak_ptr<void> Lifetime() const { return _alive; }
    void SetMeasurementPoints(IMappingMeasurementPoints* points) { _points = points; }
    void SetMapper(ITwoDToThreeDMapper* mapper) { _mapper = mapper; }
    // The spheres of the loaded model, none between models.
    void SetProjectionSpheres(IMappingProjectionSpheres* spheres) { _spheres = spheres; }
    IMappingProjectionSpheres* ProjectionSpheres() const { return _spheres; }
    // A status-bar message of the mapping, through the view (none without one).
    void ShowMessage(const std::string& text, bool isError) {
        if (_view != nullptr) {
            _view->ShowMessage(text, isError);
        }
    }

    ProjectionMappingConfiguration& Configuration() { return _configuration; }
    Entry* CurrentActiveFile() const { return _currentActiveFile; }
    bool IsMapperOpen() const { return _is2DTo3DMapperUIActive; }
    // The loaded page's PDF, none until it has arrived.
    const std::vector<std::uint8_t>* PagePdf() const { return _pagePdf ? &*_pagePdf : nullptr; }
    // In points: the first page's size, zero without a page.
    math::types::Vector2 PageSize() const { return _pageSize; }
    const math::types::Rect& VisibleBorder() const { return _currentVisibleBorder; }
    void SetVisibleBorder(const math::types::Rect& border);
    // The page's four border lines (north, south, east, west), placed for the visible border.
    std::vector<PageVisibleBorderHandler>& VisiblePageBorders() { return _visiblePageBorders; }
    // The lines are shown for orthogonal mappings only (the stored one or the type chosen).
    bool VisibleBorderActive() const { return _visibleBorderActive; }
    void InitVisibleBorderSize();
    // Reads the visible border back from the lines, after one was dragged.
    void UpdateVisibleBorderSize();
    void UpdateVisibleBorderActive();
    // Changes of the border's lines or their visibility, for the page view.
    core::Event<> OnVisibleBorderChanged;

    float FocalLength() const { return _focalLength; }
    void SetFocalLength(float value);
    float OrthogonalAlpha() const { return _orthogonalAlpha; }
    void SetOrthogonalAlpha(float value);
    float AxisOffset = 0;

    core::Event<> OnProjectionSphereDeactivated;
    // The view was opened or closed, or its entry changed.
    core::Event<> OnMapperToggled;

    // Adding entries.
    Entry* AddProjectionConfigFileMapping(const model::SerializationModel::DrawingElement* drawing,
                                          Entry::SourceType sourceType,
                                          std::optional<std::string> displayName);
    Entry* AddProjectionConfigFileMapping(std::optional<std::vector<std::uint8_t>> fileData,
                                          std::optional<std::string> displayName);
    Entry* AddPictureProjectionConfigFileMapping(const model::SerializationModel::Picture& picture);
    // Takes an entry read from a saved mapping.
    Entry& AddLoadedMapping(std::unique_ptr<Entry> entry);
    // Reads a chosen picture file into a new entry (named after the file); none when reading failed.
    void AddPictureFileMapping(const platform::RequestPath& path, std::function<void(Entry*)> completion);
    void DisposeMappingEntry(Entry* entry);

    // Opening and closing the view.
    void Toggle2DTo3DMapper(Entry* entry, bool forceUpdateProjectionIfActive);
    void Force2DTo3DMapperActivation(Entry* entry);

    // Computing.
    void StoreProjectionConfig(std::function<void()> completion);
    void RefreshCurrentEditedProjections();
    bool CurrentActiveConfigHasMapping() const;
    void OnFocalLengthTextChanged(const std::string& text);
    void OnOpacityChanged(float value);

    // Loading.
    void Load2DPdf(Entry& entry);
    void Unload2DPdf();
    void JpgToPdfCallback(const std::vector<std::uint8_t>& jpgBytes, BytesCallback completion,
                          bool determineDefaultMapping);
    // The same for a file as it was read: nothing happens when there is no data or it is empty.
    void JpgToPdfCallback(const shared::ChunkedData& jpgData, BytesCallback completion,
                          bool determineDefaultMapping);
    // Reads a JPG file and hands over its one-page PDF, the page as large as the picture; none, with a
    // message naming the file, when the file cannot be read or holds nothing.
    void ExportJpgToPdf(const platform::RequestPath& path, BytesCallback completion);
    // The one-page PDF of a picture file's JPG bytes (a user's own picture of the mapping page).
    void PictureFileProjection(const std::vector<std::uint8_t>& jpgBytes, BytesCallback completion,
                               bool determineDefaultMapping);
    void LoadFile(const platform::RequestPath& path, BytesCallback completion);
    // The bytes of a package picture entry's picture (its texture's first level, the frames' pictures
    // joined), none without a picture, texture or readable file; then, for PictureTextureProjection, its
    // one-page PDF.
    void LoadTextureBytes(const Entry& entry, BytesCallback completion);
    void PictureTextureProjection(const Entry& entry, BytesCallback completion, bool determineDefaultMapping);
    // The view has drawn the page: the loading indicator goes off.
    void PageRendered();

    // Showing projections.
    void ToggleProjection(Entry* entry, bool isMassOperation);
    void ToggleSphere(Entry& entry);
    void DeactivateActiveProjectionSphere();
    void ForceUpdateProjection(Entry& entry, const ProjectionConfiguration* custom, bool focusToProjection);
    bool IsCurrentActiveProjectionSphereAndProjectionActive() const;
    // The camera box around a configuration's 3D points (scene coordinates), widened by `offset`; none
    // without points. The camera fitting takes it.
    static std::optional<std::pair<math::types::Vector3, math::types::Vector3>> FocusBox(
        const ProjectionConfiguration& configuration, float offset);
    std::function<void(const math::types::Vector3& min, const math::types::Vector3& max)> FocusCamera;

    // Asks which picture a new picture mapping projects (the program's picture selection panel): a picture
    // of the package through `onClosed` (none when the panel closed without one), or a mapping made from a
    // JPEG file through `onFileMapping` first. Unset: no picture can be asked for.
    using PictureChoice = std::function<void(
        std::function<void(const std::optional<model::SerializationModel::Picture>&)> onClosed,
        std::function<void(Entry*)> onFileMapping)>;
    PictureChoice ShowPictureSelection;

    // The 35 mm equivalent chosen for an entry (stored, EXIF tag, sensor table, default).
    float InitialFocalLength(const Entry* entry) const;

private:
    void Create2DPdf(Entry& entry, std::vector<std::uint8_t> pdfBytes);
    void ApplyConfig(const Entry& entry);
    void InitFocalLength(const Entry* entry) { SetFocalLength(InitialFocalLength(entry)); }
    void InitOrthogonalAlpha(const Entry* entry);
    std::optional<ProjectionConfiguration> Compute();
    void ActivateProjectionSphere(Entry& entry);
    void DeactivateProjectionSphere(Entry& entry);
    void Message(const std::string& term, bool isError);
    void ClearCurrentlyEdited();

    core::ExecutionController* _jobs;
    MappingSources _sources;
    TextureSource _textures;
    FileLoader _loadFile;
    ITwoDToThreeDMappingView* _view = nullptr;
    IMappingMeasurementPoints* _points = nullptr;
    ITwoDToThreeDMapper* _mapper = nullptr;
    IMappingProjectionSpheres* _spheres = nullptr;
    bool _is2DTo3DMapperUIActive = false;
    math::types::Rect _currentVisibleBorder{0, 0, 1, 1};
    std::vector<PageVisibleBorderHandler> _visiblePageBorders;
    std::vector<core::Event<>::Token> _borderExitTokens;
    bool _visibleBorderActive = true;
    Entry* _currentActiveFile = nullptr;
    ProjectionMappingConfiguration _configuration;
    std::optional<std::vector<std::uint8_t>> _pagePdf;
    math::types::Vector2 _pageSize;
    // Raised on every load, so that a late page of an entry loaded before is dropped.
    std::uint64_t _loadGeneration = 0;
    // The sphere entry whose projection is active (one at most).
    Entry* _activeSphere = nullptr;
    float _focalLength = _defaultFocalLength;
    float _orthogonalAlpha = _defaultOrthogonalAlpha;
    bool _loading = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qzr::tools
