/*
 * Keeps the mesh levels on screen in step with the camera and with the settings that affect them.
 * Update decides frame by frame whether a pass is due, and a pass is the coroutine UpdateMeshes,
 * which steps a GetVisibleMeshes run that works on this controller. CreateMesh and DeleteMesh
 * enter levels into and take them out of one book, _loadedMeshParts, and draw them through either
 * the shape renderer or the mesh combiner; the colour and texture updates walk that same book. The
 * force flag, the active calculator and the background settings are shared by all controllers of
 * the process. Start has to run before the first pass, and OnDestroy ends the passes and jobs
 * while the members they use still exist.
 */
#include "model/render/MeshController.h"
#include "model/render/TextureSources.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <string>
#include <utility>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/render/Camera.h"
#include "model/files/OctreeRepository.h"
#include "model/files/ProceduralMeshCache.h"
#include "model/meshes/AspectController.h"
#include "model/meshes/GetVisibleMeshes.h"
#include "model/meshes/LoadOrderController.h"
#include "model/meshes/MeshRepository.h"
#include "model/render/ElementColorSources.h"
#include "model/render/IViewCamera.h"
#include "model/render/MeshCombiner.h"
#include "model/render/ShapeRenderer.h"
#include "model/streaming/ModelStats.h"

namespace qzr::model::render {

namespace {

using elements::ElementIdentifier;
using streaming::ModelStats;

// Holds the state behind the static accessors, one copy for the whole process, so a change made
// through one controller is seen by the others.
struct Shared {
    // Stays set until Update starts an automatic pass; a manual pass does not clear it.
    bool forceUpdate = false;
    std::shared_ptr<streaming::IMeshLoadOrderCalculator> activeCalculator;
    math::types::Color32 backgroundColor{0, 0, 0, 0};
    bool useBackgroundColor = false;
    bool useBackgroundColorForLinkedObjects = false;
    // An empty predicate counts as false. With useBackgroundColor on and no predicate set, an
    // element that gets as far as this check is therefore painted in the background colour.
    std::function<bool(const ElementIdentifier&)> backgroundAffected;
    std::function<bool(const ElementIdentifier&)> linkedAffected;
};

// The function-local static is built at first use, so callers do not depend on the order in which
// globals are initialised.
Shared& S() {
    static Shared shared;
    return shared;
}

// Steps the routine unless it waits for work that is not done yet; false once it has ended.
bool StepWhenReady(core::Routine& routine) {
    if (routine.Done()) {
        return false;
    }
    const core::YieldInstruction& pending = routine.Pending();
    // A wait whose condition is still false reports "still running" without resuming the routine,
    // so the caller yields and asks again at its next step. An Until without a condition is
    // stepped like any other.
    if (pending.Kind == core::YieldKind::Until && pending.IsReady && !pending.IsReady()) {
        return true;
    }
    return routine.Step();
}

// A std::exception thrown by a subscriber is logged and goes no further, so the bookkeeping that
// CreateMesh and DeleteMesh do after raising the event still happens.
void RaiseSafely(core::Event<ElementIdentifier>& event, const ElementIdentifier& element) {
    if (event.Count() == 0) {
        return;
    }
    try {
        event.Invoke(element);
    } catch (const std::exception& error) {
        core::Logger().LogError(error.what());
    }
}

}  // namespace

MeshController::MeshController(Dependencies dependencies)
    : _dependencies(std::move(dependencies)),
      _loadedMeshParts(std::make_shared<streaming::LoadedMeshParts>()) {}

// Covers a controller that goes away without OnDestroy. After OnDestroy there is nothing left to
// do here: the list of passes is empty and the repository pointer is null.
MeshController::~MeshController() {
    StopPasses();
    if (_meshRepository) {
        _meshRepository->StopJobs();
    }
}

void MeshController::StartPass(std::shared_ptr<core::CancellationToken> cancellationToken,
                               std::function<void()> onFinishedCallback) {
    if (const core::ExecutionController* executor = _dependencies.Executor) {
        // Ended passes are dropped whenever a new one starts, so the list does not grow with each
        // reload. Without an executor they stay until StopPasses.
        std::erase_if(_passes, [executor](const Pass& pass) { return !executor->IsRunning(pass.Routine); });
    }
    // The token is copied here and moved only below, because both the coroutine and the list entry
    // need it.
    const core::RoutineHandle routine = core::ExecutionController::StartRoutine(
        UpdateMeshes(cancellationToken, std::move(onFinishedCallback)));
    if (routine) {
        _passes.push_back({routine, std::move(cancellationToken)});
    }
}

void MeshController::StopPasses() {
    // A pass that ends here counts as cancelled: it has not brought the model to the screen.
    for (const Pass& pass : _passes) {
        if (pass.Token) {
            // The flag has to be set before the routine is stopped: the clean-up at the end of
            // UpdateMeshes reads it, and would otherwise report the initial loading as done.
            pass.Token->Cancel = true;
        }
        core::ExecutionController::StopRoutine(pass.Routine);
    }
    _passes.clear();
}

void MeshController::ForceUpdate() {
    S().forceUpdate = true;
}

std::shared_ptr<streaming::IMeshLoadOrderCalculator> MeshController::ActiveMeshLoadOrderCalculator() {
    return S().activeCalculator;
}

void MeshController::SetActiveMeshLoadOrderCalculator(
    std::shared_ptr<streaming::IMeshLoadOrderCalculator> calculator) {
    // Setting the calculator that is already active must not cost a reload, so only a real change
    // raises the force flag.
    if (calculator == S().activeCalculator) {
        return;
    }
    S().activeCalculator = std::move(calculator);
    ForceUpdate();
}

math::types::Color32 MeshController::BackgroundColor() {
    return S().backgroundColor;
}
// The background setters only store their value. Levels already drawn keep their colour until
// UpdateColors runs.
void MeshController::SetBackgroundColor(const math::types::Color32& color) {
    S().backgroundColor = color;
}
bool MeshController::UseBackgroundColor() {
    return S().useBackgroundColor;
}
void MeshController::SetUseBackgroundColor(bool value) {
    S().useBackgroundColor = value;
}
bool MeshController::UseBackgroundColorForLinkedObjects() {
    return S().useBackgroundColorForLinkedObjects;
}
void MeshController::SetUseBackgroundColorForLinkedObjects(bool value) {
    S().useBackgroundColorForLinkedObjects = value;
}
void MeshController::SetBackgroundColorAffected(std::function<bool(const ElementIdentifier&)> isAffected) {
    S().backgroundAffected = std::move(isAffected);
}
void MeshController::SetLinkedObjectsAffected(std::function<bool(const ElementIdentifier&)> isAffected) {
    S().linkedAffected = std::move(isAffected);
}

// Shared by all controllers. CreateMesh raises it when an element gets its first loaded level, not
// for each further part or level.
core::Event<ElementIdentifier>& MeshController::OnSceneObjectCreated() {
    static core::Event<ElementIdentifier> event;
    return event;
}

// The counterpart of OnSceneObjectCreated: DeleteMesh raises it once the element has no loaded
// level left.
core::Event<ElementIdentifier>& MeshController::OnSceneObjectDeleted() {
    static core::Event<ElementIdentifier> event;
    return event;
}

// Carries the cache entry of a deleted level's mesh group; a level without a group raises nothing.
core::Event<core::CacheEntry>& MeshController::OnPartMeshDeleted() {
    static core::Event<core::CacheEntry> event;
    return event;
}

// The order matters: the load order controller is made and set up before it becomes the active
// calculator, and the passes need both the calculator and the repository made here.
void MeshController::Start() {
    _cameraController = _dependencies.Camera;
    _vrModeEnabled = _dependencies.VrModeEnabled && _dependencies.VrModeEnabled();
    _automaticUpdate = !_vrModeEnabled;
    if (_dependencies.CreateLoadOrderController) {
        _loadOrderController = _dependencies.CreateLoadOrderController(_dependencies.OctreeRepository,
                                                                       _dependencies.ElementStorage);
    }
    // The factory may return nothing or another kind of calculator. The cast then gives null and
    // the set-up that only LoadOrderController offers is skipped.
    if (auto* order = dynamic_cast<meshes::LoadOrderController*>(_loadOrderController.get())) {
        // A changed setting recomputes the loaded meshes at the next frame; the factor follows VR mode.
        order->SetForceUpdate([] { ForceUpdate(); });
        if (_vrModeEnabled) {
            order->UpdateVrMode(true);
        }
    }
    // Replacing the active calculator also sets the force flag, so the first pass does not have to
    // wait for the camera to move.
    SetActiveMeshLoadOrderCalculator(_loadOrderController);
    // The books of loaded parts grow towards what the first pass loads: made at once for as many parts as
    // it can load, they never rehash the hundreds of thousands of entries of a large plant within one
    // frame. That is every part of the plant, or, with a triangle budget, as many as the budget has
    // triangles (a part with triangles takes at least one of them): a plant far larger than the budget
    // keeps no empty buckets for parts that are never loaded together. They are made on a thread of their
    // own, which the first pass waits for.
    if (const auto* octree =
            _dependencies.OctreeRepository ? _dependencies.OctreeRepository->Octree() : nullptr) {
        std::size_t parts = octree->Items().size();
        if (const std::int64_t budget = meshes::LoadOrderController::LodTrianglesLimit(); budget > 0) {
            // For example, 300000 parts with a budget of 50000 triangles reserve 50000 entries,
            // while 2000 parts with the same budget reserve 2000. A budget of zero or less leaves
            // the full count of parts.
            parts =
                static_cast<std::size_t>(std::min<std::uint64_t>(parts, static_cast<std::uint64_t>(budget)));
        }
        // The thread gets just the count, by value, and touches nothing of the controller. The
        // async policy is needed: a deferred task would not report ready in ReservedBooksReady,
        // and the first pass would wait forever.
        _reservedBooks = std::async(std::launch::async, [parts] {
            ReservedBooks books;
            books.MeshParts.reserve(parts);
            return books;
        });
    }
    // The shape storage pointer is built on an empty owner: it points to this controller but
    // neither keeps it alive nor deletes it. The repository's jobs must therefore stop before the
    // controller goes.
    _meshRepository = std::make_shared<meshes::MeshRepository>(
        _dependencies.OctreeRepository, _dependencies.ElementStorage, _dependencies.MeshCache,
        std::shared_ptr<const streaming::IShapeStorage>(std::shared_ptr<const void>(), this),
        _dependencies.Repository);
    if (_dependencies.OnMissingMeshes) {
        _meshRepository->SetMissingMeshesHandler(_dependencies.OnMissingMeshes);
    }
    if (_dependencies.ElementStorage) {
        // The handler captures this, so the token is kept for OnDestroy to unsubscribe with.
        _propertyToken = _dependencies.ElementStorage->OnElementPropertyChanged.Subscribe(
            [this](elements::ElementProperties properties, elements::ElementPropertyChangedEventArgs args) {
                switch (args.PropertyName) {
                    // Enabling or disabling an element can change what has to be loaded as well as
                    // its colour, so it asks for a pass too. Selection and colour changes need
                    // only the repaint.
                    case elements::ElementPropertyName::Enabled:
                        ForceUpdate();
                        UpdateColors(properties.Id());
                        break;
                    case elements::ElementPropertyName::IsSelected:
                    case elements::ElementPropertyName::Color:
                        UpdateColors(properties.Id());
                        break;
                    default:
                        break;
                }
            });
    }
    if (core::MessageManager* messages = _dependencies.Messages) {
        messages->Register<meshes::AspectController*>(
            core::MessageType::ActiveAspectsChanged, lifetimeToken(),
            [](meshes::AspectController* const&, const core::MessageInfo&) { ForceUpdate(); });
    }
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            // Of the GUI settings only these two ask for a new pass; changes to other keys are
            // ignored here.
            if (args.Key == core::ConfigKey::FarClipPlane || args.Key == core::ConfigKey::LodTrianglesLimit) {
                ForceUpdate();
            }
        },
        lifetimeToken());
    core::InstanceLocator::RegisterInstance<MeshController>(this, true);
}

// Polls with a zero timeout and so does not block the frame. An invalid future counts as ready:
// either no books were ordered or they have already been taken.
bool MeshController::ReservedBooksReady() const {
    return !_reservedBooks.valid() ||
           _reservedBooks.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void MeshController::AdoptReservedBooks() {
    if (!_reservedBooks.valid()) {
        return;
    }
    // Blocks if the thread is still working, which matters when CreateMesh gets here before a pass
    // has waited. Afterwards the future is invalid, so later calls return at the check above.
    ReservedBooks books = _reservedBooks.get();
    const std::lock_guard lock(_loadedShapesLock);
    // A book that already has entries is kept, since the swap would lose them. The lock is the one
    // CreateMesh and DeleteMesh hold while they change the book; the container swapped out is
    // freed after the lock is released.
    if (_loadedMeshParts->empty()) {
        _loadedMeshParts->swap(books.MeshParts);
    }
}

void MeshController::OnDestroy() {
    // The thread that makes the books ends with this controller.
    if (_reservedBooks.valid()) {
        _reservedBooks.wait();
    }
    // The totals are shared between controllers, so each takes off just what it added: with 30 and
    // 12 objects in a total of 42, destroying the first leaves 12. The exchange zeroes the own
    // count, so a second call subtracts nothing.
    ModelStats::SceneObjectCount -= std::exchange(_countedSceneObjects, 0);
    ModelStats::TrianglesCount -= std::exchange(_countedTriangles, 0);
    if (_dependencies.ElementStorage) {
        _dependencies.ElementStorage->OnElementPropertyChanged.Unsubscribe(_propertyToken);
    }
    if (_currentlyRunningCancellationToken) {
        _currentlyRunningCancellationToken->Cancel = true;
    }
    // Ending a pass runs its callback, and that of an automatic pass resets
    // _currentlyRunningCancellationToken. The passes must therefore end while this controller is
    // still whole.
    StopPasses();
    // The repository asks this controller for stored shapes on its workers, and a stream may keep the
    // repository beyond this controller.
    if (_meshRepository) {
        _meshRepository->StopJobs();
    }
    core::InstanceLocator::UnregisterInstance<MeshController>(this);
    // Another calculator may have become active since Start; that one is left in place.
    if (S().activeCalculator == _loadOrderController) {
        S().activeCalculator.reset();
    }
    _meshRepository.reset();
}

// Asking also latches: any cause is folded into _viewHasChanged, which stays true until Update
// starts an automatic pass. A change noticed while a pass runs is thus still known when that pass
// has ended.
bool MeshController::ViewHasChanged() {
    if (_cameraMoved || S().forceUpdate || _viewHasChanged) {
        _viewHasChanged = true;
        return true;
    }
    return false;
}

// Holds back while a pass of any controller is working, as that flag is shared, and until the
// camera has come to rest, so a long movement ends in one pass instead of many.
bool MeshController::ShouldReload() {
    return _automaticUpdate && !_currentlyRunningCancellationToken && !ModelStats::MeshControllerWorking() &&
           _cameraController != nullptr && _cameraController->CameraIsIdle() && ViewHasChanged();
}

void MeshController::Update() {
    // Developer switch: step the only level of detail to load.
    if (engine::Input::GetButtonDown(OnlyLoadLodLevelButton) &&
        engine::Input::GetKey(engine::KeyCode::LeftShift) &&
        engine::Input::GetKey(engine::KeyCode::CapsLock)) {
        if (auto* order = dynamic_cast<meshes::LoadOrderController*>(_loadOrderController.get())) {
            const std::int32_t next = order->OnlyLoadLodLevel() + 1;
            // Steps through levels up to 5: from 4 it goes to 5, and from 5 the next would be 6,
            // which lifts the restriction.
            if (next >= 6) {
                order->ResetOnlyLoadLodLevel();
            } else {
                order->SetOnlyLoadLodLevel(next);
            }
        }
    }
    // In VR the view changes all the time: passes run only when one is asked for, and switching VR
    // loads for the new view at once.
    if (const bool vr = _dependencies.VrModeEnabled && _dependencies.VrModeEnabled(); vr != _vrModeEnabled) {
        _vrModeEnabled = vr;
        _automaticUpdate = !vr;
        if (auto* order = dynamic_cast<meshes::LoadOrderController*>(_loadOrderController.get())) {
            order->UpdateVrMode(vr);
        }
        // This pass has a token of its own that is not kept as the currently running one, so a
        // moving camera does not cancel it below. If another pass is working, it waits for its
        // turn.
        ManualUpdateLoadedMeshes(std::make_shared<core::CancellationToken>(), [] {});
    }
    if (ShouldReload()) {
        // The causes are cleared before the pass starts, so whatever is noted from here on counts
        // as new and cancels this pass.
        _cameraMoved = false;
        _viewHasChanged = false;
        S().forceUpdate = false;
        // Set before StartPass, because the callback resets it; were it assigned afterwards, a
        // pass that ended at once would leave a token behind and block further automatic passes.
        _currentlyRunningCancellationToken = std::make_shared<core::CancellationToken>();
        StartPass(_currentlyRunningCancellationToken, [this] { _currentlyRunningCancellationToken.reset(); });
    }
    // Noted after the reload check, so a movement seen in this frame starts a pass in the next
    // frame at the earliest, and cancels one that has just been started.
    if (_cameraController != nullptr && _cameraController->CameraMoved()) {
        _cameraMoved = true;
    }
    // Cancelling only raises the flag. The token stays until the pass has really ended, and until
    // then ShouldReload starts no other.
    if (_currentlyRunningCancellationToken && ViewHasChanged()) {
        _currentlyRunningCancellationToken->Cancel = true;
    }
}

// Skips the conditions of ShouldReload: neither VR mode nor a moving camera holds this pass back.
// The token must not be null, since the pass reads it when it ends.
void MeshController::ManualUpdateLoadedMeshes(std::shared_ptr<core::CancellationToken> cancellationToken,
                                              std::function<void()> onFinishedCallback) {
    StartPass(std::move(cancellationToken), std::move(onFinishedCallback));
}

// The parameters are taken by value because the coroutine lives on after the call returns;
// references to the caller's objects could dangle.
core::Routine MeshController::UpdateMeshes(std::shared_ptr<core::CancellationToken> cancellationToken,
                                           std::function<void()> onFinishedCallback) {
    // The callback runs however the pass ends, also when it is stopped while it still waits for another
    // (a screenshot waits for it); the working state is given back only by a pass that took it.
    struct Finally {
        std::shared_ptr<core::CancellationToken> token;
        std::function<void()> callback;
        // Set only once this pass has taken the working state. Without it, a pass stopped while
        // waiting would release the state held by the pass it waits for.
        bool working = false;
        ~Finally() {
            if (working) {
                ModelStats::SetMeshControllerWorking(false);
                // Goes to 100 for a cancelled pass too, so the progress does not stay at a partial
                // value; only the flag below tells whether loading was completed.
                ModelStats::LoadPercent = 100.0F;
                if (!token->Cancel) {
                    ModelStats::InitialLoadingDone = true;
                }
            }
            // Comes after the working state is released, so a callback that starts another pass
            // does not find this one in its way.
            if (callback) {
                callback();
            }
        }
    } finally{cancellationToken, std::move(onFinishedCallback)};
    // Passes take turns across all controllers. No yield stands between the end of this loop and
    // taking the state, so of several passes waiting on one thread only one gets through.
    while (ModelStats::MeshControllerWorking()) {
        co_yield nullptr;
    }
    ModelStats::SetMeshControllerWorking(true);
    ModelStats::LoadPercent = 0.0F;
    finally.working = true;

    // The local copy keeps the calculator alive and the same for the whole pass, even if another
    // becomes active meanwhile.
    std::shared_ptr<streaming::IMeshLoadOrderCalculator> calculator = S().activeCalculator;
    if (!calculator || !_meshRepository) {
        co_return;
    }
    // The pass books what it loads in the books made for the whole plant.
    while (!ReservedBooksReady()) {
        co_yield nullptr;
    }
    AdoptReservedBooks();
    math::types::Vector3 position;
    streaming::FrustumPlanes planes{};
    // The view is read once, so the whole pass works for one position and one frustum; later
    // movement leads to a new pass. Without a camera both keep their initial values.
    if (_cameraController != nullptr) {
        position = _cameraController->Position();
        if (engine::Camera* camera = _cameraController->CameraComponent()) {
            planes = camera->CalculateFrustumPlanes();
        }
    }
    // The run applies its changes to this controller as it steps.
    meshes::GetVisibleMeshes job(calculator, _loadedMeshParts, _meshRepository, *this, cancellationToken,
                                 position, planes);
    // The routine runs on the job, so the job is declared first and, as both live in the coroutine
    // frame, is destroyed last.
    core::Routine changes = job.LoadVisibleMeshes();
    while (StepWhenReady(changes)) {
        co_yield nullptr;
    }
}

// Only procedural parts go to the shape renderer, and only where it is present and supported. All
// other parts are drawn by the mesh combiner.
bool MeshController::UseShapeRenderer(const streaming::PartInfo& partInfo) const {
    return _dependencies.ShapeRenderer != nullptr && _dependencies.ShapeRenderer->IsSupported() &&
           partInfo.NodeType() == streaming::NodeType::Procedural;
}

// A texture of the model, looked up by part, wins over a panorama, looked up by element. Null
// means that the part has no texture.
const TextureIdentifier* MeshController::GetObjectTextureIdentifier(
    const streaming::PartIdentifier& partIdentifier) const {
    if (_dependencies.ModelTextures != nullptr) {
        if (const TextureIdentifier* use =
                _dependencies.ModelTextures->GetObjectTextureIdentifier(partIdentifier)) {
            return use;
        }
    }
    return _dependencies.Panoramas != nullptr
               ? _dependencies.Panoramas->GetObjectTextureIdentifier(partIdentifier.ElementIdentifier)
               : nullptr;
}

// A base colour paints all parts of the element alike; an empty one lets each part show its own
// current colour.
math::types::Color32 MeshController::ColorForPart(
    const elements::ElementProperties& properties, std::int32_t partId,
    const std::optional<math::types::Color32>& baseColor) const {
    return baseColor ? *baseColor : properties.GetCurrentPartColor(partId);
}

// Books the level first, then draws it, then removes what an earlier record of the same level
// drew. Events and totals come last.
void MeshController::CreateMesh(const streaming::MeshRequestResult& request) {
    AdoptReservedBooks();
    const streaming::PartIdentifier& part = request.MeshIdentifier.PartIdentifier;
    const ElementIdentifier element = part.ElementIdentifier;
    elements::ElementProperties properties = _dependencies.ElementStorage->GetElementProperties(element);
    const streaming::PartInfo partInfo = properties.GetPartInfo(part.PartId);
    // Has to be read before the count goes up, since afterwards the element is in the scene in any
    // case and OnSceneObjectCreated could not be limited to its first level.
    const bool wasInScene = properties.IsInScene();
    properties.IncreaseLoadedPartsCount();
    // A coarse filter for IsBooked. DeleteMesh does not clear the bit, so a set bit only means
    // that the source may have loaded elements.
    _bookedSources.set(static_cast<std::size_t>(element.Source));
    // The book keeps the record itself: its group and shapes are shared, not copied. It stays where it is
    // put while this level is made: nothing else is booked meanwhile.
    streaming::LoadedLevel* booked = nullptr;
    {
        std::lock_guard lock(_loadedShapesLock);
        // A level that draws nothing, has no stored mesh data and lies between 0 and MaxLevel is
        // kept as a single bit. If it does not qualify or Add refuses it, it gets a full record.
        const bool bit = DrawsNothing(request) && request.MeshIdentifier.Lod >= 0 &&
                         request.MeshIdentifier.Lod <= streaming::PartLevelMasks::MaxLevel &&
                         !GetMeshData(request.MeshIdentifier);
        if (!bit || !_loadedMeshParts->NothingDrawn().Add(part, request.MeshIdentifier.Lod)) {
            streaming::LoadedLevels& list = _loadedMeshParts->Drawn()[part];
            // Keeps the list ascending by level, with a new record after those of equal level:
            // adding 1 to 0, 1, 3 gives 0, 1, 1, 3.
            auto* at = std::find_if(list.begin(), list.end(), [&](const streaming::LoadedLevel& data) {
                return data.MeshIdentifier.Lod > request.MeshIdentifier.Lod;
            });
            booked = list.insert(at, DrawsNothing(request)
                                         ? streaming::LoadedLevel(NothingDrawnLevel(request.MeshIdentifier))
                                         : streaming::LoadedLevel(request));
        }
    }

    // Worked out only after the element has been counted and its source marked: for an element
    // that is not booked the base colour would be transparent black.
    const math::types::Color32 color =
        ColorForPart(properties, part.PartId, CalculateBaseElementColor(element));
    if (UseShapeRenderer(partInfo)) {
        // Collected apart from the record, because RemoveDrawnLevel clears the instances of each
        // record with this identifier, the new one included. They are stored only after that call.
        core::SmallList<std::int32_t, 3> instances;
        if (request.MeshGroup) {
            const auto& meshList = request.MeshGroup->Meshes();
            for (std::size_t i = 0; i < meshList.size(); ++i) {
                // A mesh without triangles has nothing to draw and no vertex buffer to size.
                if (!meshList[i] || meshList[i]->Indices()->Count() == 0 || !meshList[i]->Bounds()) {
                    continue;
                }
                instances.push_back(_dependencies.ShapeRenderer->AddMesh(meshList[i], request.TransformOf(i),
                                                                         color, 0.0F, 0.0F));
            }
        }
        // What an earlier record of the same level drew goes; the new record keeps what it draws.
        RemoveDrawnLevel(request.MeshIdentifier);
        // A level kept as a bit draws nothing and has no instances.
        if (booked != nullptr) {
            booked->ShapeInstances = std::move(instances);
        }
        // Comes after the instances have been stored, so that the new level is included.
        UpdateShapeLods(part);
    } else {
        std::vector<CombinedMeshIdentifier> handles;
        if (_dependencies.MeshCombiner != nullptr) {
            handles = _dependencies.MeshCombiner->AddMeshes(request, color, GetObjectTextureIdentifier(part));
        }
        // The old handles sit under the same key as the new ones, so they must go before the new
        // ones are stored, or the new ones would be removed in their place.
        RemoveDrawnLevel(request.MeshIdentifier);
        if (!handles.empty()) {
            _meshCombinerMeshes[request.MeshIdentifier] = std::move(handles);
        }
    }
    if (!wasInScene) {
        RaiseSafely(OnSceneObjectCreated(), element);
    }
    const std::int32_t triangles = request.MeshGroup ? request.MeshGroup->TrianglesCount() : 0;
    // Counts booked levels, not elements: an element with two parts loaded at two levels each adds
    // 4. A level without a mesh group still counts here, with no triangles.
    ModelStats::SceneObjectCount += 1;
    ModelStats::TrianglesCount += triangles;
    _countedSceneObjects += 1;
    _countedTriangles += triangles;
}

// Takes the level off both renderers but leaves its records in the book, which DeleteMesh relies
// on. A level that has nothing drawn is no error.
void MeshController::RemoveDrawnLevel(const streaming::MeshIdentifier& meshIdentifier) {
    if (auto handles = _meshCombinerMeshes.find(meshIdentifier); handles != _meshCombinerMeshes.end()) {
        if (_dependencies.MeshCombiner != nullptr) {
            for (const CombinedMeshIdentifier handle : handles->second) {
                _dependencies.MeshCombiner->RemoveMesh(handle);
            }
        }
        _meshCombinerMeshes.erase(handles);
    }
    auto& drawn = _loadedMeshParts->Drawn();
    auto levels = drawn.find(meshIdentifier.PartIdentifier);
    if (levels == drawn.end()) {
        return;
    }
    for (streaming::LoadedLevel& level : levels->second) {
        // The loop does not stop at the first match, because the list can hold several records of
        // the same level.
        if (level.MeshIdentifier != meshIdentifier) {
            continue;
        }
        if (_dependencies.ShapeRenderer != nullptr) {
            for (const std::int32_t instance : level.ShapeInstances) {
                _dependencies.ShapeRenderer->RemoveMesh(ShapeRendererIdentifier(instance));
            }
        }
        // Emptied so that a later call does not remove the same instances again.
        level.ShapeInstances.clear();
    }
}

// Undoes one CreateMesh: takes out one record, or else the bit of a level that draws nothing. If
// neither exists it throws before any count or total has changed.
void MeshController::DeleteMesh(const streaming::MeshIdentifier& meshIdentifier) {
    const streaming::PartIdentifier& part = meshIdentifier.PartIdentifier;
    const ElementIdentifier element = part.ElementIdentifier;
    elements::ElementProperties properties = _dependencies.ElementStorage->GetElementProperties(element);
    auto& drawn = _loadedMeshParts->Drawn();
    auto levels = drawn.find(part);
    streaming::LoadedLevel* entry = nullptr;
    if (levels != drawn.end()) {
        entry = std::find_if(
            levels->second.begin(), levels->second.end(),
            [&](const streaming::LoadedLevel& data) { return data.MeshIdentifier == meshIdentifier; });
        if (entry == levels->second.end()) {
            entry = nullptr;
        }
    }
    std::int32_t triangles = 0;
    // The cache entry and the triangle count are taken out beforehand, as the record is erased
    // before they are used.
    std::optional<core::CacheEntry> group;
    if (entry != nullptr) {
        triangles = entry->MeshGroup ? entry->MeshGroup->TrianglesCount() : 0;
        group =
            entry->MeshGroup ? std::optional<core::CacheEntry>(entry->MeshGroup->CacheEntry()) : std::nullopt;
        // What is drawn of the level goes while its records are still booked.
        RemoveDrawnLevel(meshIdentifier);
        std::lock_guard lock(_loadedShapesLock);
        levels->second.erase(entry);
    } else {
        const bool bit = meshIdentifier.Lod >= 0 &&
                         meshIdentifier.Lod <= streaming::PartLevelMasks::MaxLevel &&
                         _loadedMeshParts->NothingDrawn().Contains(part, meshIdentifier.Lod);
        // A level found neither as a record nor as a bit was not booked; the message tells whether
        // the part has other levels loaded.
        if (!bit) {
            throw base::KeyNotFoundError(levels == drawn.end() &&
                                                 _loadedMeshParts->NothingDrawn().Levels(part) == 0
                                             ? "No level of the part is loaded"
                                             : "The level is not loaded");
        }
        std::lock_guard lock(_loadedShapesLock);
        _loadedMeshParts->NothingDrawn().Remove(part, meshIdentifier.Lod);
    }
    // Raised once the record is gone and the lock released, so subscribers are not called with the
    // lock held.
    if (group) {
        OnPartMeshDeleted().Invoke(*group);
    }
    properties.DecreaseLoadedPartsCount();
    // A part whose last record has gone leaves the map as well, so no empty lists are left behind
    // for UpdateColors to walk over.
    if (levels != drawn.end() && levels->second.empty()) {
        std::lock_guard lock(_loadedShapesLock);
        drawn.erase(levels);
    } else if (levels != drawn.end()) {
        // The levels left of a part the shape renderer draws take the distance bands again.
        UpdateShapeLods(part);
    }
    // Checked after the count has gone down, so the event comes with the last level of the element
    // and not with earlier ones.
    if (!properties.IsInScene()) {
        RaiseSafely(OnSceneObjectDeleted(), element);
    }
    ModelStats::SceneObjectCount -= 1;
    ModelStats::TrianglesCount -= triangles;
    _countedSceneObjects -= 1;
    _countedTriangles -= triangles;
}

MeshController::ColorSources MeshController::CurrentColorSources() const {
    return _dependencies.ColorServices ? _dependencies.ColorServices() : ColorSources{};
}

std::optional<math::types::Color32> MeshController::CalculateBaseElementColor(
    const ElementIdentifier& element) const {
    return CalculateBaseElementColor(element, CurrentColorSources());
}

// The checks run by priority and the first that applies decides. A returned colour replaces the
// own colours of all parts; an empty result leaves each part its own.
std::optional<math::types::Color32> MeshController::CalculateBaseElementColor(
    const ElementIdentifier& element, const ColorSources& sources) const {
    if (!IsBooked(element)) {
        return math::types::Color32(0, 0, 0, 0);
    }
    if (_ownColorsOnly.load()) {
        return std::nullopt;
    }
    const Shared& s = S();
    // In editing mode the elements that are not marked fade to the background colour at once;
    // marked ones go on to the checks below.
    if (sources.CustomAttributeEditing != nullptr && sources.CustomAttributeEditing->IsInEditingMode() &&
        !sources.CustomAttributeEditing->IsMarked(element)) {
        return s.backgroundColor;
    }
    if (sources.LineTracking != nullptr && sources.LineTracking->IsAffected(element)) {
        return sources.LineTracking->LineHighlightColor();
    }
    if (sources.CenterOfGravity != nullptr && sources.CenterOfGravity->ShowCOG()) {
        return math::types::Color32(sources.CenterOfGravity->GetCenterOfGravityColor(element));
    }
    const bool backgroundAffected = s.backgroundAffected && s.backgroundAffected(element);
    const bool linkedAffected = s.linkedAffected && s.linkedAffected(element);
    // With both switches on, an element escapes the background colour only if both predicates
    // accept it: affected for the first but not for the linked objects still gives the background
    // colour.
    if ((s.useBackgroundColor && !backgroundAffected) ||
        (s.useBackgroundColorForLinkedObjects && !linkedAffected)) {
        return s.backgroundColor;
    }
    if (sources.DefaultColors != nullptr && sources.DefaultColors->IsEnabled()) {
        if (const std::optional<math::types::Color> color = sources.DefaultColors->GetColor(element)) {
            return math::types::Color32(*color);
        }
        // While default colours are enabled, an element without one gets the background colour,
        // not its own.
        return s.backgroundColor;
    }
    return std::nullopt;
}

// The cheap tests come first, and the id is checked against the storage's range before the
// properties are fetched for it.
bool MeshController::IsBooked(const ElementIdentifier& element) const {
    // The element storage counts each element's loaded levels: those this controller booked.
    const elements::ElementStorage* storage = _dependencies.ElementStorage.get();
    return storage != nullptr && _bookedSources.test(static_cast<std::size_t>(element.Source)) &&
           element.Id() >= 0 && element.Id() < storage->ElementsCount() &&
           _dependencies.ElementStorage->GetElementProperties(element).IsInScene();
}

// Visits the part ids of one element instead of the whole book, so the cost follows the element's
// part count. The action gets a reference into the book and must not add or remove entries.
template <typename Action>
void MeshController::ForEachLoadedPart(const ElementIdentifier& element, const Action& action) const {
    if (!IsBooked(element)) {
        return;
    }
    const std::int32_t parts = _dependencies.ElementStorage->GetElementProperties(element).PartsCount();
    for (std::int32_t id = 0; id < parts; ++id) {
        const streaming::PartIdentifier part(element, id);
        // Only the records have something to colour or texture.
        if (auto levels = _loadedMeshParts->Drawn().find(part); levels != _loadedMeshParts->Drawn().end()) {
            action(part, levels->second);
        }
    }
}

// Gives all loaded levels of the part the same colour, so switching between them does not show.
// Each level is looked for in both renderers, and the one that does not draw it has nothing to
// change.
void MeshController::ApplyPartColor(const streaming::PartIdentifier& part,
                                    const streaming::LoadedLevels& levels,
                                    const elements::ElementProperties& properties,
                                    const std::optional<math::types::Color32>& baseColor) {
    const math::types::Color32 color = ColorForPart(properties, part.PartId, baseColor);
    for (const streaming::LoadedLevel& level : levels) {
        if (_dependencies.MeshCombiner != nullptr) {
            if (auto handles = _meshCombinerMeshes.find(level.MeshIdentifier);
                handles != _meshCombinerMeshes.end()) {
                for (const CombinedMeshIdentifier handle : handles->second) {
                    _dependencies.MeshCombiner->SetMeshColor(handle, color);
                }
            }
        }
        if (_dependencies.ShapeRenderer != nullptr) {
            for (const std::int32_t instance : level.ShapeInstances) {
                _dependencies.ShapeRenderer->SetColor(ShapeRendererIdentifier(instance), color);
            }
        }
    }
}

void MeshController::ApplyElementColor(const ElementIdentifier& element, const ColorSources& sources) {
    if (!IsBooked(element)) {
        return;
    }
    const elements::ElementProperties properties =
        _dependencies.ElementStorage->GetElementProperties(element);
    // Worked out once per element, as it does not depend on the part; ColorForPart adds what
    // differs between parts.
    const std::optional<math::types::Color32> base = CalculateBaseElementColor(element, sources);
    ForEachLoadedPart(element,
                      [&](const streaming::PartIdentifier& part, const streaming::LoadedLevels& levels) {
                          ApplyPartColor(part, levels, properties, base);
                      });
}

void MeshController::UpdateColors() {
    // Part by part through the book: an element's colour is worked out for each of its loaded parts.
    const ColorSources sources = CurrentColorSources();
    for (const auto& [part, levels] : _loadedMeshParts->Drawn()) {
        const elements::ElementProperties properties =
            _dependencies.ElementStorage->GetElementProperties(part.ElementIdentifier);
        ApplyPartColor(part, levels, properties, CalculateBaseElementColor(part.ElementIdentifier, sources));
    }
}

void MeshController::SetOwnColorsOnly(bool value) {
    if (_ownColorsOnly == value) {
        return;
    }
    // Stored before the repaint, because CalculateBaseElementColor reads it for each part.
    _ownColorsOnly = value;
    UpdateColors();
}

void MeshController::UpdateColors(const ElementIdentifier& elementIdentifier) {
    // A colour file changes many elements one by one, most of them not loaded: those cost no look-up of
    // the colour sources.
    if (!IsBooked(elementIdentifier)) {
        return;
    }
    ApplyElementColor(elementIdentifier, CurrentColorSources());
}

// Applies to combined meshes only; parts drawn by the shape renderer have no handles here and are
// passed over. A null texture is handed on when the part no longer has one.
void MeshController::UpdateTexture(const ElementIdentifier& elementIdentifier) {
    if (_dependencies.MeshCombiner == nullptr) {
        return;
    }
    ForEachLoadedPart(elementIdentifier,
                      [&](const streaming::PartIdentifier& part, const streaming::LoadedLevels& levels) {
                          const TextureIdentifier* texture = GetObjectTextureIdentifier(part);
                          for (const streaming::LoadedLevel& level : levels) {
                              if (auto handles = _meshCombinerMeshes.find(level.MeshIdentifier);
                                  handles != _meshCombinerMeshes.end()) {
                                  for (const CombinedMeshIdentifier handle : handles->second) {
                                      _dependencies.MeshCombiner->SetMeshTexture(handle, texture);
                                  }
                              }
                          }
                      });
}

}  // namespace qzr::model::render
