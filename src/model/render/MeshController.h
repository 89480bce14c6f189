#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/collections/SmallList.h"
#include "core/ids/CacheEntry.h"
#include "core/jobs/CancellationToken.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "math/types/Color32.h"
#include "model/elements/ElementStorage.h"
#include "model/ids/ElementIdentifier.h"
#include "model/meshes/MeshRepositorySources.h"
#include "model/render/MeshWrapper.h"
#include "model/render/ShapeRenderer.h"
#include "model/streaming/IMeshChangeTarget.h"
#include "model/streaming/IMeshLoadOrderCalculator.h"
#include "model/streaming/IShapeStorage.h"
#include "model/streaming/LoadedLevels.h"
#include "model/streaming/MeshRequestResult.h"

namespace qzr::core {
class MessageManager;
}  // namespace qzr::core

namespace qzr::model {
class IProceduralMeshCache;
class OctreeRepository;
}  // namespace qzr::model

namespace qzr::model::meshes {
class MeshRepository;
}  // namespace qzr::model::meshes

namespace qzr::model::render {

class ICenterOfGravityColors;
class ICustomAttributeDefaultColors;
class ICustomAttributeEditing;
class ILineTrackingColors;
class IViewCamera;
class MeshCombiner;
class ModelTextureController;
class PanoramaProjectionController;

// Drives geometry streaming: whenever the view has changed and the camera has come to rest, or someone
// asked for it, one update pass asks the active load order which levels of which parts belong in memory,
// gets the missing ones from the mesh repository and applies the resulting create and delete changes
// frame by frame (it is the run's change target), handing each created level's meshes to the mesh
// combiner. It keeps the book of loaded
// elements, parts and levels, applies element colours and textures, and is the shape storage through
// which the repository finds the shapes of procedural parts already loaded.
class MeshController : public engine::Component,
                       public streaming::IShapeStorage,
                       public streaming::IMeshChangeTarget {
public:
    using LoadOrderFactory = std::function<std::shared_ptr<streaming::IMeshLoadOrderCalculator>(
        std::shared_ptr<const model::OctreeRepository>, std::shared_ptr<elements::ElementStorage>)>;

    // The services that colour elements beside their own colour, each null while it is not there.
    struct ColorSources {
        const ICustomAttributeEditing* CustomAttributeEditing = nullptr;
        const ILineTrackingColors* LineTracking = nullptr;
        const ICenterOfGravityColors* CenterOfGravity = nullptr;
        const ICustomAttributeDefaultColors* DefaultColors = nullptr;
    };

    // What the controller streams from; the start-up hands it in.
    struct Dependencies {
        std::shared_ptr<const model::OctreeRepository> OctreeRepository;
        std::shared_ptr<elements::ElementStorage> ElementStorage;
        std::shared_ptr<IProceduralMeshCache> MeshCache;
        render::MeshCombiner* MeshCombiner = nullptr;
        // Draws procedural parts where the device passed its test; without one every part goes to the
        // combiner.
        render::ShapeRenderer* ShapeRenderer = nullptr;
        // Drops the update passes that have ended (none: they are dropped only when stopped).
        const core::ExecutionController* Executor = nullptr;
        // Tells of changed active aspects, after which the loaded meshes are computed again (none: they
        // are not).
        core::MessageManager* Messages = nullptr;
        // The colour services present when asked (none: elements take only their own colour and the
        // background's).
        std::function<ColorSources()> ColorServices;
        // The 3D view's camera: the controller streams for its view once it rests (nothing without one).
        IViewCamera* Camera = nullptr;
        // Makes the load order controller, which the controller owns.
        LoadOrderFactory CreateLoadOrderController;
        // Where parts get their textures: a part's own texture first, else its element's panorama (none
        // without them). Both outlive the controller.
        const ModelTextureController* ModelTextures = nullptr;
        const PanoramaProjectionController* Panoramas = nullptr;
        // Called (main thread) after the mesh repository could not download every mesh it asked for.
        std::function<void()> OnMissingMeshes;
        // Whether the view is in VR, asked each frame (none: never); in VR passes run only when asked for.
        std::function<bool()> VrModeEnabled;
        // Where the mesh repository reads the package (its paths and mesh storage are needed once the
        // controller starts).
        meshes::MeshRepositorySources Repository;
    };

    // The input button that, with Left Shift and Caps Lock held, steps the only level of detail loaded.
    static constexpr const char* OnlyLoadLodLevelButton = "OnlyLoadLodLevel";
    static constexpr math::types::Color32 DefaultBackgroundColor{128, 128, 128, 255};

    explicit MeshController(Dependencies dependencies);
    ~MeshController() override;

    static void ForceUpdate();
    static std::shared_ptr<streaming::IMeshLoadOrderCalculator> ActiveMeshLoadOrderCalculator();
    // A different calculator is stored and a pass requested.
    static void SetActiveMeshLoadOrderCalculator(
        std::shared_ptr<streaming::IMeshLoadOrderCalculator> calculator);
    static math::types::Color32 BackgroundColor();
    static void SetBackgroundColor(const math::types::Color32& color);
    static bool UseBackgroundColor();
    static void SetUseBackgroundColor(bool value);
    static bool UseBackgroundColorForLinkedObjects();
    static void SetUseBackgroundColorForLinkedObjects(bool value);
    // Who is kept out of the background colour (the highlighted elements); set by the background colour
    // controller while it exists.
    static void SetBackgroundColorAffected(
        std::function<bool(const elements::ElementIdentifier&)> isAffected);
    static void SetLinkedObjectsAffected(std::function<bool(const elements::ElementIdentifier&)> isAffected);

    // An element got its first loaded level / lost its last one.
    static core::Event<elements::ElementIdentifier>& OnSceneObjectCreated();
    static core::Event<elements::ElementIdentifier>& OnSceneObjectDeleted();
    // A part's mesh group was deleted: what was built from it (pick colliders) is stale.
    static core::Event<core::CacheEntry>& OnPartMeshDeleted();

    bool ViewHasChanged();
    void SetViewHasChanged(bool value) { _viewHasChanged = value; }
    bool ShouldReload();

    core::Routine UpdateMeshes(std::shared_ptr<core::CancellationToken> cancellationToken,
                               std::function<void()> onFinishedCallback);
    // Starts a pass at once, without waiting for the camera to rest.
    void ManualUpdateLoadedMeshes(std::shared_ptr<core::CancellationToken> cancellationToken,
                                  std::function<void()> onFinishedCallback);

    void UpdateColors();
    void UpdateColors(const elements::ElementIdentifier& elementIdentifier);
    // While set, every element shows its own part colours: the modes that paint over them (the
    // highlight's background colour, default colours, the centre of gravity, line tracking, custom
    // attribute editing) are held back, for pictures whose colours must be the elements' exactly.
    // Changing it recolours the loaded elements.
    void SetOwnColorsOnly(bool value);
    bool OwnColorsOnly() const { return _ownColorsOnly.load(); }
    void UpdateTexture(const elements::ElementIdentifier& elementIdentifier);
    std::optional<math::types::Color32> CalculateBaseElementColor(
        const elements::ElementIdentifier& element) const;

    std::optional<streaming::MeshRequestResult> GetMeshData(
        const streaming::PartIdentifier& partIdentifier) const;
    std::optional<streaming::MeshRequestResult> GetMeshData(
        const streaming::MeshIdentifier& meshIdentifier) const;
    std::shared_ptr<const streaming::ShapeList> GetShapeDefinitions(
        const streaming::PartIdentifier& partIdentifier) const override;
    // Procedural parts go to the shape renderer where it works on this device, all others to the combiner.
    bool UseShapeRenderer(const streaming::PartInfo& partInfo) const;
    // Sets the distance bands of the part's loaded levels in the shape renderer: each level is drawn out to
    // 100 times the raster size of the next loaded level, the last one out to 100,000 times that of level 5.
    void UpdateShapeLods(const streaming::PartIdentifier& partIdentifier);
    // The shape renderer's instances of a loaded level (empty for a level the combiner draws).
    std::vector<ShapeRendererIdentifier> ShapeRendererMeshes(
        const streaming::MeshIdentifier& meshIdentifier) const;
    const TextureIdentifier* GetObjectTextureIdentifier(
        const streaming::PartIdentifier& partIdentifier) const;

    // A procedural level of which nothing is drawn: every shape of the part is too small for the level's
    // raster size, so its group holds no triangle. Seen from afar, most parts of a large plant are loaded at
    // such a level. The book keeps it as loaded, as a bit of its part: neither its shapes nor its group of
    // absent meshes, which nothing in the view reads (it gives no pick and no snap point, as a level
    // without triangles of a mesh part gives none). Whoever needs the part's shapes then reads them from
    // the repository, as for a part that is not loaded.
    static bool DrawsNothing(const streaming::MeshRequestResult& level);
    // The record such a level is handed out as: its identifier, procedural, nothing else.
    static streaming::MeshRequestResult NothingDrawnLevel(const streaming::MeshIdentifier& level);

    // Applied by an update pass; public for tests of the bookkeeping.
    void CreateMesh(const streaming::MeshRequestResult& request) override;
    void DeleteMesh(const streaming::MeshIdentifier& meshIdentifier) override;
    // Takes the level's meshes out of the combiner and the shape renderer.
    void RemoveDrawnLevel(const streaming::MeshIdentifier& meshIdentifier);

    const streaming::LoadedMeshParts& LoadedMeshParts() const { return *_loadedMeshParts; }
    const std::shared_ptr<meshes::MeshRepository>& MeshRepository() const { return _meshRepository; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The colour services present now, asked once for a run over many elements.
    ColorSources CurrentColorSources() const;
    std::optional<math::types::Color32> CalculateBaseElementColor(const elements::ElementIdentifier& element,
                                                                  const ColorSources& sources) const;
    void ApplyElementColor(const elements::ElementIdentifier& element, const ColorSources& sources);
    // Gives what is drawn of the part's levels the part's colour over `baseColor`.
    void ApplyPartColor(const streaming::PartIdentifier& part, const streaming::LoadedLevels& levels,
                        const elements::ElementProperties& properties,
                        const std::optional<math::types::Color32>& baseColor);
    // Whether a level of one of the element's parts is booked.
    bool IsBooked(const elements::ElementIdentifier& element) const;
    // Calls `action` with each booked part of the element and its levels.
    template <typename Action>
    void ForEachLoadedPart(const elements::ElementIdentifier& element, const Action& action) const;
    math::types::Color32 ColorForPart(const elements::ElementProperties& properties, std::int32_t partId,
                                      const std::optional<math::types::Color32>& baseColor) const;

    // Runs a streaming pass on the executor; the passes end with the controller, whose members they use.
    void StartPass(std::shared_ptr<core::CancellationToken> cancellationToken,
                   std::function<void()> onFinishedCallback);
    void StopPasses();

    struct Pass {
        core::RoutineHandle Routine;
        std::shared_ptr<core::CancellationToken> Token;
    };
    std::vector<Pass> _passes;
    Dependencies _dependencies;
    bool _automaticUpdate = true;
    std::atomic<bool> _ownColorsOnly{false};
    bool _vrModeEnabled = false;
    bool _cameraMoved = false;
    bool _viewHasChanged = false;
    std::shared_ptr<core::CancellationToken> _currentlyRunningCancellationToken;
    IViewCamera* _cameraController = nullptr;
    std::shared_ptr<streaming::IMeshLoadOrderCalculator> _loadOrderController;
    std::shared_ptr<meshes::MeshRepository> _meshRepository;
    std::unordered_map<streaming::MeshIdentifier, std::vector<CombinedMeshIdentifier>> _meshCombinerMeshes;
    // The element sources of the levels booked (the element storage counts each element's loaded levels,
    // but by its id alone).
    std::bitset<256> _bookedSources;
    // Each level's record keeps the shape renderer's instances of it (a procedural level has a shape or
    // three). Shared with the change computation, which reads it on a worker while no change is applied. The
    // repository reads the shapes of its procedural levels on workers (GetShapeDefinitions) while changes
    // are applied: the lock guards the map's changes and those reads.
    std::shared_ptr<streaming::LoadedMeshParts> _loadedMeshParts;
    mutable std::mutex _loadedShapesLock;
    // The books made for every part of the plant, on a thread of their own from the start (zeroing a
    // large plant's bucket arrays takes a good part of a second): they take the place of the empty ones
    // before anything is booked.
    struct ReservedBooks {
        streaming::LoadedMeshParts MeshParts;
    };
    std::future<ReservedBooks> _reservedBooks;
    bool ReservedBooksReady() const;
    // Takes the reserved books once they are made (waiting for them): the books are still empty then.
    void AdoptReservedBooks();
    // What this controller added to the loading statistics, taken back when it goes.
    std::int32_t _countedSceneObjects = 0;
    std::int32_t _countedTriangles = 0;
    core::ConcurrentEvent<elements::ElementProperties, elements::ElementPropertyChangedEventArgs>::Token
        _propertyToken = 0;
    core::Event<>::Token _guiToken = 0;
};

}  // namespace qzr::model::render
