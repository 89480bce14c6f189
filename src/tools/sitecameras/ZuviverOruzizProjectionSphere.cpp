/*
 * Places a sphere at a site camera and, while it is entered, keeps the photograph nearest to the
 * active date on it. Entering subscribes to the date and starts a load routine, which asks the
 * controller in turn for the project, the camera's dates, the day's images and the picture's
 * bytes, then registers the texture and swaps it in. A change of date or camera restarts that
 * routine; leaving or destroying the sphere stops it and gives up the texture. The texture and
 * `_currentLoadedDate` change together, because the next load compares the date to decide whether
 * the texture can be kept. The controller may disappear between two steps, so it is checked again
 * before each use.
 */
#include "tools/sitecameras/ZuviverOruzizProjectionSphere.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>
#include <utility>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "model/render/TextureController.h"
#include "shell/Statusbar.h"
#include "tools/projection/ProjectionSphereController.h"

namespace qzr::tools::zuviveroruziz {

namespace {

using math::types::Quaternion;
using namespace std::chrono;

}  // namespace

ZuviverOruzizProjectionSphere* AddZuviverOruzizSphere(ProjectionSphereController& spheres,
                                                      const CameraDefinition& camera,
                                                      zuviveroruziz::Controller& controller) {
    engine::SceneObject* object = spheres.CreateSphereObject("ZuviverOruzizProjectionSphere");
    engine::SceneObject* marker = ProjectionSphereController::AddCameraMarker(*object);
    auto* sphere = object->AddComponent<ZuviverOruzizProjectionSphere>();
    // Set before Initialise, which hides or shows the marker and turns it to the camera's rotation
    // but passes over a null one.
    sphere->CameraVisualizer = marker;
    spheres.Register(*sphere);
    sphere->Initialise(spheres, camera, controller);
    return sphere;
}

void ZuviverOruzizProjectionSphere::Initialise(ProjectionSphereController& sphereController,
                                               const CameraDefinition& cam,
                                               zuviveroruziz::Controller& controller) {
    _controller = &controller;
    // The callback captures `this`, so the token is kept and given back in OnDestroy; a
    // subscription left behind would call a destroyed sphere.
    _definitionToken = controller.OnCameraDefinitionChanged.Subscribe(
        [this](const CameraDefinition& definition) { OnCameraDefinitionChanged(definition); });
    ProjectionSphere::Initialise(sphereController);
    SetVisualizationState(false);
    SetCamera(cam);
    // The name is built from `_camera`, so it can be set only after SetCamera: id 0 gives "Camera
    // 1".
    sceneObject().setName(Name());
}

void ZuviverOruzizProjectionSphere::OnDestroy() {
    // The controller may have been destroyed first; then there is nothing to unsubscribe from and
    // the token is simply dropped.
    if (zuviveroruziz::Controller* controller = _controller.Get()) {
        if (_definitionToken) {
            controller->OnCameraDefinitionChanged.Unsubscribe(*_definitionToken);
        }
    }
    _definitionToken.reset();
    FollowDate(false);
    // Stopped before the texture is given up, since a routine still running could put a new one on
    // the sphere.
    StopLoad();
    if (TextureIdentifier() != nullptr) {
        ReplaceCurrentTexture(nullptr, std::nullopt);
    }
    ProjectionSphere::OnDestroy();
}

// Can be called repeatedly: the token tells whether a subscription exists, so a second call with
// true adds none and a second call with false does nothing.
void ZuviverOruzizProjectionSphere::FollowDate(bool follow) {
    zuviveroruziz::Controller* controller = _controller.Get();
    if (follow && controller != nullptr && !_dateToken) {
        _dateToken =
            controller->OnActiveDateChanged.Subscribe([this](DateTime date) { OnActiveDateChanged(date); });
    } else if (!follow && _dateToken) {
        if (controller != nullptr) {
            controller->OnActiveDateChanged.Unsubscribe(*_dateToken);
        }
        _dateToken.reset();
    }
}

void ZuviverOruzizProjectionSphere::Activate(bool addToList) {
    FollowDate(true);
    SetVisualizationState(true);
    RestartJob();
    ProjectionSphere::Activate(addToList);
}

void ZuviverOruzizProjectionSphere::Deactivate() {
    FollowDate(false);
    SetVisualizationState(false);
    StopLoad();
    // Clears the loaded date along with the texture, so the next entry downloads the picture
    // again.
    ReplaceCurrentTexture(nullptr, std::nullopt);
    ProjectionSphere::Deactivate();
}

void ZuviverOruzizProjectionSphere::OnActiveDateChanged(DateTime) {
    RestartJob();
}

void ZuviverOruzizProjectionSphere::OnCameraDefinitionChanged(const CameraDefinition& definition) {
    // The event is raised for other cameras too; only the definition with this sphere's id is
    // taken over.
    if (definition.Id == _camera.Id) {
        SetCamera(definition);
    }
}

void ZuviverOruzizProjectionSphere::SetVisualizationState(bool active) {
    if (CameraVisualizer != nullptr) {
        CameraVisualizer->SetActive(!active);
    }
    if (Renderer != nullptr) {
        Renderer->setEnabled(active);
    }
}

void ZuviverOruzizProjectionSphere::SetCamera(const CameraDefinition& definition) {
    _camera = definition;
    const Quaternion rotation = definition.Rotation.ToQuaternion();
    if (CameraVisualizer != nullptr) {
        CameraVisualizer->transform().setRotation(rotation);
    }
    // The marker shows the camera's full rotation, while the viewer's starting rotation leaves out
    // the roll, so the horizon stays level on entering.
    _lastCameraRotation = PictureProjectionSphere::RemoveRollRotation(rotation);
    transform().setPosition(definition.Position.ToVector3());
    // A sphere that is not entered only stores the definition, and its next activation loads with
    // it. An entered one moves the viewer and loads again, which keeps the texture if the date is
    // unchanged.
    if (IsActive()) {
        UpdateCameraPosition();
        RestartJob();
    }
}

void ZuviverOruzizProjectionSphere::ReplaceCurrentTexture(
    std::unique_ptr<model::render::TextureIdentifier> newTexture, std::optional<DateTime> newDate) {
    _currentLoadedDate = newDate;
    ReplaceOwnTexture(std::move(newTexture));
}

// Ends in ReplaceCurrentTexture whether the load succeeds or fails: after a failure the identifier
// is empty, so the old picture is removed and not left standing under a date it does not belong
// to.
core::Routine ZuviverOruzizProjectionSphere::LoadTexture() {
    // The routine outlives nothing: the sphere stops it when it is left, restarted or destroyed.
    model::render::TextureController* textures = Textures();
    std::optional<std::int32_t> textureId;
    std::optional<DateTime> captured;
    std::unique_ptr<model::render::TextureIdentifier> identifier;
    try {
        const zuviveroruziz::Controller* controller = _controller.Get();
        // DownloadTexture sets the active date to the capture time, so the two dates are equal
        // until someone picks another date. A moved camera then gets a new identifier for the same
        // texture without a download.
        if (controller != nullptr && _currentLoadedDate && *_currentLoadedDate == controller->ActiveDate() &&
            TextureIdentifier() != nullptr) {
            // The picture shown is the one of the active date: only its place changed.
            textureId = TextureIdentifier()->TextureId();
            captured = controller->ActiveDate();
        } else if (textures != nullptr) {
            co_yield DownloadTexture(*textures, textureId, captured);
        }
        if (textureId && textures != nullptr) {
            // The casts come before the division, as 1920 by 1080 would otherwise give 1 and not
            // 1.78. A height of zero gives a square picture.
            const float aspect = _camera.Dimensions.Height != 0
                                     ? static_cast<float>(_camera.Dimensions.Width) /
                                           static_cast<float>(_camera.Dimensions.Height)
                                     : 1.0F;
            identifier =
                textures->CreateTextureIdentifier(*textureId, _camera.Position.ToVector3(),
                                                  Quaternion::Inverse(_camera.Rotation.ToQuaternion()),
                                                  _camera.Camera.FieldOfView * 0.017453292F, aspect);
        }
    } catch (const std::exception& error) {
        ShowMessage(std::string("Couldn't load the image: ") + error.what(), true);
        identifier.reset();
        captured.reset();
    }
    EndLoad();
    const std::optional<DateTime> shown = identifier ? captured : std::nullopt;
    // The new identifier already exists when the old one is replaced, so a texture that is kept is
    // never without one.
    ReplaceCurrentTexture(std::move(identifier), shown);
}

// Each step needs the result of the one before. A failed step shows its message and returns with
// both outputs unset, which the caller takes as no picture.
core::Routine ZuviverOruzizProjectionSphere::DownloadTexture(model::render::TextureController& textures,
                                                             std::optional<std::int32_t>& textureId,
                                                             std::optional<DateTime>& captured) {
    zuviveroruziz::Controller* controller = _controller.Get();
    if (controller == nullptr) {
        co_return;
    }
    // The routine is suspended at each `co_yield` and the controller can be destroyed meanwhile,
    // so this token is tested before the plain pointer is used again; if it has expired the
    // routine ends without a message.
    const core::OwnerToken owner = controller->lifetimeToken();
    std::optional<ProjectInformation> project;
    co_yield controller->GetProjectInformation(project);
    if (!project) {
        ShowMessage("Couldn't find project", true);
        co_return;
    }
    const bool known =
        project->Cameras && std::any_of(project->Cameras->begin(), project->Cameras->end(),
                                        [&](const CameraInformation& c) { return c.Id == _camera.Id; });
    if (!known) {
        ShowMessage("Couldn't find camera " + std::to_string(_camera.Id), true);
        co_return;
    }
    std::optional<CameraImageDates> dates;
    if (owner.expired()) {
        co_return;
    }
    co_yield controller->GetCameraDates(_camera.Id, dates);
    if (!dates) {
        ShowMessage("Couldn't load camera date ranges", true);
        co_return;
    }
    if (owner.expired()) {
        co_return;
    }
    const std::optional<DateTime> valid = TryFindNearestValidDate(*dates, controller->ActiveDate());
    if (!valid) {
        ShowMessage("Couldn't find any date with images", true);
        co_return;
    }
    if (*valid != controller->ActiveDate()) {
        ShowMessage("Adjusted date to next available date", false);
    }
    std::vector<ImageDescription> images;
    co_yield controller->GetCameraImages(_camera.Id, *valid, images);
    if (images.empty()) {
        ShowMessage("Couldn't find any images for this date", true);
        co_return;
    }
    const ImageDescription nearest = *FindNearestImage(images, *valid);
    const DateTime taken = nearest.DateTime();
    std::optional<std::vector<std::uint8_t>> bytes;
    if (owner.expired()) {
        co_return;
    }
    co_yield controller->GetCameraImage(_camera.Id, nearest.Name, bytes);
    if (!bytes || bytes->empty()) {
        ShowMessage("Couldn't load the image", true);
        co_return;
    }
    if (owner.expired()) {
        co_return;
    }
    // The panel and the other listeners see the capture time as the active date; this sphere does not
    // load again for it.
    FollowDate(false);
    try {
        controller->SetActiveDate(taken);
    } catch (...) {
        // Listeners of the date may throw. Without this the sphere would stay unsubscribed and
        // ignore later date changes; the exception goes on to LoadTexture, which shows it.
        FollowDate(true);
        throw;
    }
    FollowDate(true);
    // The picture's own header tells its format and size; the camera's sizes may not match it.
    std::int32_t id = 0;
    try {
        id = textures.Add2DTexture(std::move(*bytes));
    } catch (const std::exception&) {
        ShowMessage("Couldn't load the image", true);
        co_return;
    }
    // Set together and only at the end, so the caller never sees a texture without its capture
    // time.
    textureId = id;
    captured = taken;
}

std::optional<DateTime> ZuviverOruzizProjectionSphere::TryFindNearestValidDate(const CameraImageDates& dates,
                                                                               DateTime requested) {
    const DateTime day0 = DayOf(requested);
    const DateTime start = dates.StartDate();
    const DateTime end = dates.EndDate();
    const auto daysTo = [&](DateTime limit) {
        return std::abs(
            static_cast<long long>(std::ceil(duration<double, days::period>(limit - day0).count())));
    };
    // The farther limit bounds the search, so it covers the whole range even for a request outside
    // it: for 20 April and a range of 1 to 10 May it is 20 days, and 1 May is found at 11.
    const long long range = std::max(daysTo(start), daysTo(end));
    std::set<DateTime> missing;
    for (DateTime day : dates.MissingDates()) {
        missing.insert(day);
    }
    for (long long i = 0; i <= range; ++i) {
        // The earlier day is tried first and so wins a tie. With 4, 5 and 6 May missing and 5 May
        // requested, distances 0 and 1 fail and distance 2 finds 3 May before 7 May.
        for (const long long d : {-i, i}) {
            const DateTime t = day0 + days(d);
            if (t >= start && t <= end && !missing.contains(t)) {
                // Days are compared from their start, but the shift is applied to the request
                // itself, so 09:15 stays 09:15 on the day found.
                return requested + days(d);
            }
        }
    }
    return std::nullopt;
}

const ImageDescription* ZuviverOruzizProjectionSphere::FindNearestImage(
    const std::vector<ImageDescription>& images, DateTime date) {
    const ImageDescription* nearest = nullptr;
    seconds best{};
    for (const ImageDescription& image : images) {
        const seconds distance = std::chrono::abs(image.DateTime() - date);
        // The strict comparison keeps the first of equally distant images; the null test lets the
        // first image in whatever its distance.
        if (nearest == nullptr || distance < best) {
            nearest = &image;
            best = distance;
        }
    }
    return nearest;
}

void ZuviverOruzizProjectionSphere::ShowMessage(const std::string& text, bool isError) {
    shell::Statusbar::Register(
        text, std::vector<shell::TabViewType>{shell::TabViewType::Root, shell::TabViewType::Sketch}, 5.0,
        isError, true);
}

}  // namespace qzr::tools::zuviveroruziz
