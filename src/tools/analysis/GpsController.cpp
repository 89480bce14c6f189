/*
 * Finds the user's place by GPS and moves the camera to the matching spot in the model.
 * StartLocate runs Locate as a routine, which queues a GpsQuery on the executor; the query gathers
 * fixes over several frames, settles on one location and hands it from End to the controller's
 * callback, which aligns the view. Overlapping queries share one running count, so the location
 * service and compass stay on until the last query ends. Alignment needs a model calibration with
 * a scene location, which comes from the settings or through SetModelCalibration.
 */
#include "tools/analysis/GpsController.h"

#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "core/time/Time.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "math/text/NumberText.h"
#include "math/types/Quaternion.h"
#include "model/render/RenderController.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/Statusbar.h"
#include "shell/overlays/LineOverlays.h"
#include "shell/settings/SettingsController.h"
#include "shell/settings/SettingsTargets.h"

namespace qzr::tools {

using math::types::Vector3;

namespace {

// Turns a 0 to 360 bearing into one between -180 and 180, so that bearings on both sides of north
// average to north: 350 and 10 become -10 and 10, whose mean is 0 and not 180. Exactly 180 stays
// as it is.
double MapBearing(double bearing) {
    return bearing > 180.0 ? bearing - 360.0 : bearing;
}

// (0, 0, 1) turned by `degrees` about the scene's up axis.
Vector3 Turned(double degrees) {
    // The result has length 1, so callers scale it by a distance: 0 degrees gives (0, 0, 1) and 90
    // degrees gives (1, 0, 0).
    const double r = GpsLocation::ToRad(degrees);
    return {static_cast<float>(std::sin(r)), 0.0F, static_cast<float>(std::cos(r))};
}

std::string VectorText(const Vector3& v) {
    return "(" + math::ToInvariantString(v.x) + ", " + math::ToInvariantString(v.y) + ", " +
           math::ToInvariantString(v.z) + ")";
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------

GpsQuery::GpsQuery(std::shared_ptr<engine::LocationService> service, std::shared_ptr<engine::Compass> compass,
                   std::shared_ptr<int> runningQueries, bool debugMode,
                   std::function<void(std::optional<GpsLocation>)> resultAction, float accuracy)
    : _service(std::move(service)),
      _compass(std::move(compass)),
      _runningQueries(std::move(runningQueries)),
      _debugMode(debugMode),
      _resultAction(std::move(resultAction)),
      _accuracy(accuracy) {}

// End does its work only once, so for a query that ran to its end this call does nothing.
GpsQuery::~GpsQuery() {
    // A query dropped before its end still lets go of the services and answers.
    End();
}

// Needs at least one sample, since it divides by the count and reads front(). With several samples
// the average only reaches the log; the returned location is the single sample with the smallest
// error. The returned bearing lies between -180 and 180.
GpsLocation GpsQuery::Approximate(const std::vector<GpsLocation>& samples, std::string& log) {
    GpsLocation average;
    for (const GpsLocation& sample : samples) {
        average.Latitude += sample.Latitude;
        average.Longitude += sample.Longitude;
        average.Altitude += sample.Altitude;
        average.Bearing += MapBearing(sample.Bearing);
    }
    const double count = static_cast<double>(samples.size());
    average.Latitude /= count;
    average.Longitude /= count;
    average.Altitude /= count;
    average.Bearing /= count;
    log = "Google Maps URL Average: " + average.BuildGoogleMapsUrl();
    GpsLocation result = average;
    if (samples.size() > 1) {
        GpsLocation recent = samples.back();
        recent.Bearing = MapBearing(recent.Bearing);
        log += "\nGoogle Maps URL Most Recent: " + recent.BuildGoogleMapsUrl();
        std::size_t best = 0;
        // Ranks samples by the sum of the squared accuracies: 5 and 5 give 50, 10 and 3 give 109,
        // so the first wins. The root is left out because it would not change the order.
        const auto error = [](const GpsLocation& l) {
            return l.HorizontalAccuracy * l.HorizontalAccuracy + l.VerticalAccuracy * l.VerticalAccuracy;
        };
        for (std::size_t i = 1; i < samples.size(); ++i) {
            // The strict comparison keeps the earlier sample when two are equally accurate.
            if (error(samples[i]) < error(samples[best])) {
                best = i;
            }
        }
        result = samples[best];
        result.Bearing = MapBearing(result.Bearing);
        log += "\nGoogle Maps URL Accuracy: " + result.BuildGoogleMapsUrl();
    } else {
        // One sample: the average is that sample with its accuracies.
        result.HorizontalAccuracy = samples.front().HorizontalAccuracy;
        result.VerticalAccuracy = samples.front().VerticalAccuracy;
        result.Timestamp = samples.front().Timestamp;
    }
    return result;
}

// Runs as a coroutine across frames: start the services, wait for them to initialise, collect
// samples, then reduce them to one location. Every way out calls End, which releases the services
// and gives the answer; Error is set beforehand where the query failed, and an abort sets none.
core::Routine GpsQuery::Execute() {
    const auto status = shell::Statusbar::Register("Executing gps query...", std::nullopt);
    // Takes the status message down on every exit, also when the routine is dropped while
    // suspended and its frame is destroyed.
    struct Dispose {
        std::shared_ptr<shell::StatusMessage> message;
        ~Dispose() { message->Dispose(); }
    } disposeMessage{status};
    // Only the first of several overlapping queries starts the services, so its accuracy holds for
    // the others too.
    if (*_runningQueries == 0) {
        _compass->setEnabled(true);
        _service->Start(_accuracy, 2.0F);
    }
    ++*_runningQueries;
    // Tells End that this query is in the shared count. A query dropped before it ran must not
    // lower the count, or it would stop the services under another one.
    _counted = true;
    _isRunning = true;

    if (!_service->isEnabledByUser()) {
        Error = "Not available on device";
        End();
        co_return;
    }
    // Allows 20 passes of up to one second each. The inner loop yields every frame and leaves
    // early once the status changes; an abort is noticed at the start of the next pass.
    int counter = 20;
    while (_service->status() == engine::LocationServiceStatus::Initializing && counter > 0) {
        if (_abort) {
            End();
            co_return;
        }
        const double until = core::Time::RealtimeSinceStartup() + 1.0;
        while (core::Time::RealtimeSinceStartup() < until &&
               _service->status() == engine::LocationServiceStatus::Initializing) {
            co_yield nullptr;
        }
        --counter;
    }
    if (counter < 1) {
        Error = "Timed out";
        End();
        co_return;
    }
    if (_service->status() == engine::LocationServiceStatus::Failed) {
        Error = "Connection lost";
        End();
        co_return;
    }

    // The two-second window restarts with each accepted sample: a fix taken at 11.5 moves the end
    // to 13.5. Sampling therefore ends when fixes stop coming or when _maxMeasurePoints is
    // reached.
    double windowEnd = core::Time::RealtimeSinceStartup() + 2.0;
    double lastCheck = core::Time::RealtimeSinceStartup();
    while (_currentMeasurePoint < _maxMeasurePoints) {
        if (_abort) {
            End();
            co_return;
        }
        if (windowEnd <= lastCheck) {
            // A window that runs out is a failure only when nothing was captured; otherwise the
            // samples gathered so far are used.
            if (_currentMeasurePoint == 0) {
                Error = "No measure point could be captured";
                End();
                co_return;
            }
            break;
        }
        lastCheck = core::Time::RealtimeSinceStartup();
        // A service that is not running is asked again in the next frame (not in a busy loop that would hold
        // the view for the whole window).
        if (_service->status() != engine::LocationServiceStatus::Running) {
            co_yield nullptr;
            continue;
        }
        const engine::LocationInfo last = _service->lastData();
        const engine::LocationInfo* fix = &last;
        // The service can return the same fix in successive frames. Only a newer timestamp counts
        // as another sample, so one fix can't fill several places; the first reading is taken
        // whatever its timestamp.
        if (_currentMeasurePoint > 0 &&
            fix->timestamp <= _measurePoints[_currentMeasurePoint - 1].Timestamp) {
            co_yield nullptr;
            continue;
        }
        // The user's position is kept out of the log unless debugging is asked for.
        if (_debugMode) {
            core::Logger().Log("Location: (measurement " + std::to_string(_currentMeasurePoint) + ") " +
                               math::ToInvariantString(fix->latitude) + " " +
                               math::ToInvariantString(fix->longitude) + " " +
                               math::ToInvariantString(fix->altitude) + " " +
                               math::ToInvariantString(fix->horizontalAccuracy) + " " +
                               math::ToInvariantString(fix->timestamp));
        }
        GpsLocation sample(*fix);
        // The heading comes from the compass, not from the location fix.
        sample.Bearing = _compass->trueHeading();
        _measurePoints[_currentMeasurePoint] = sample;
        if (_debugMode) {
            shell::Statusbar::Register(
                core::Format("Measurement {0}: {1}", std::to_string(_currentMeasurePoint + 1),
                             sample.ToString()),
                std::nullopt, 15.0);
        }
        ++_currentMeasurePoint;
        windowEnd = core::Time::RealtimeSinceStartup() + 2.0;
        co_yield nullptr;
    }
    std::string log;
    // Passes only the filled front part of _measurePoints. The empty case has already left with an
    // error, which keeps the precondition of Approximate.
    _location = Approximate(
        std::vector<GpsLocation>(_measurePoints.begin(), _measurePoints.begin() + _currentMeasurePoint), log);
    if (_debugMode) {
        core::Logger().Log(log);
    }
    End();
}

// For an owner that goes away before the query: End still releases the services but calls nobody.
void GpsQuery::Detach() {
    _resultAction = nullptr;
}

void GpsQuery::End() {
    // Set before the callback runs, so a second call, from the destructor or from within the
    // callback, returns at once.
    if (_ended) {
        return;
    }
    _ended = true;
    if (_counted) {
        _counted = false;
        if (--*_runningQueries == 0) {
            _compass->setEnabled(false);
            _service->Stop();
        }
    }
    // The answer is given before _isFinished is set, so whoever waits for IsFinished finds the
    // callback's effects already in place. An Error turns the answer into an empty one.
    auto action = std::move(_resultAction);
    const std::optional<GpsLocation> result = Error ? std::nullopt : _location;
    if (action) {
        action(result);
    }
    _isRunning = false;
    _isFinished = true;
    if (_debugMode && result) {
        shell::Statusbar::Register("Approximation: " + result->ToString(), std::nullopt, 15.0);
    }
}

// ---------------------------------------------------------------------------------------------------------

GpsController::GpsController(interaction::IMainCameraInterface* camera,
                             std::shared_ptr<engine::LocationService> location,
                             std::shared_ptr<engine::Compass> compass, Services services)
    : _camera(camera),
      _location(std::move(location)),
      _compass(std::move(compass)),
      _services(std::move(services)) {}

GpsController::~GpsController() = default;

// Applies the settings that are already there, then subscribes for later changes.
void GpsController::Start() {
    core::InstanceLocator::RegisterInstance<GpsController>(this, true);
    core::InstanceLocator::RegisterInstance<model::render::IGpsController>(this, true);
    ApplySettings();
    _settingsToken =
        shell::settings::SettingsController::OnSettingsChanged().Subscribe([this] { ApplySettings(); });
}

// The routines and the query callbacks hold this controller's pointer, so they are stopped and
// detached before it goes. The executor may keep a query alive longer; the abort flag makes it end
// at its next check.
void GpsController::OnDestroy() {
    if (_settingsToken) {
        shell::settings::SettingsController::OnSettingsChanged().Unsubscribe(*_settingsToken);
    }
    for (const auto& handle : _routines) {
        core::ExecutionController::StopRoutine(handle);
    }
    // A query still running lets go of the services on its own; it no longer answers here.
    for (const auto& weak : _queries) {
        if (const auto query = weak.lock()) {
            query->Detach();
            query->SetAbort(true);
        }
    }
    core::InstanceLocator::UnregisterInstance<model::render::IGpsController>(this);
    core::InstanceLocator::UnregisterInstance<GpsController>(this);
}

// Settings without a calibration, or with one that FromDict doesn't accept, leave the current
// calibration in place.
void GpsController::ApplySettings() {
    const shell::settings::SettingsTargets* targets = _services.Settings ? _services.Settings() : nullptr;
    if (targets == nullptr) {
        return;
    }
    DebugMode = targets->GpsDebug;
    if (targets->GpsCalibration) {
        if (auto calibration = GpsLocation::FromDict(&*targets->GpsCalibration)) {
            // A configuration applied again is the same calibration: it is not announced again.
            const bool same =
                _modelCalibration && _modelCalibration->ToDictionary() == calibration->ToDictionary();
            if (!same) {
                SetModelCalibration(std::move(calibration));
            }
        }
    }
}

// Hands the render side latitude, longitude and bearing only; altitude and scene location stay
// here.
std::optional<model::render::GpsLocation> GpsController::ModelCalibration() const {
    if (!_modelCalibration) {
        return std::nullopt;
    }
    return model::render::GpsLocation{_modelCalibration->Latitude, _modelCalibration->Longitude,
                                      _modelCalibration->Bearing};
}

// An empty value clears the calibration here and in the settings. Both are updated before the
// event, so listeners read the new state.
void GpsController::SetModelCalibration(std::optional<GpsLocation> calibration) {
    _modelCalibration = std::move(calibration);
    // Saved with the configuration.
    if (shell::settings::SettingsTargets* targets = _services.Settings ? _services.Settings() : nullptr) {
        if (_modelCalibration) {
            targets->GpsCalibration = _modelCalibration->ToDictionary();
        } else {
            targets->GpsCalibration.reset();
        }
    }
    _onModelCalibrationChanged.Invoke();
}

// Text that can't be parsed is logged and clears the previous location. The view isn't moved; that
// takes AlignViewToUserPosition.
void GpsController::SetUserLocation(const std::string& locationString) {
    try {
        _userLocation = GpsLocation::Parse(locationString);
    } catch (const base::FormatError& error) {
        core::Logger().LogError(error.what());
        _userLocation.reset();
    }
}

void GpsController::ShowError(const std::string& text) const {
    core::Logger().LogError(text);
    if (platform::IMessageBoxService* boxes = _services.MessageBoxes ? _services.MessageBoxes() : nullptr) {
        boxes->ShowError(text);
    }
}

void GpsController::StartLocate() {
    _routines.push_back(core::ExecutionController::StartRoutine(Locate()));
}

// Checks the calibration first, so the location service isn't started for a result that couldn't
// be used.
core::Routine GpsController::Locate() {
    if (!_modelCalibration || !_modelCalibration->SceneLocation) {
        ShowError("Model gps position not configured");
        co_return;
    }
    ++_locating;
    // Lowers the count on every exit, also when the routine's frame is destroyed while suspended.
    // It refers to a member, so the frame must not outlive the controller.
    struct Done {
        int& count;
        ~Done() { --count; }
    } done{_locating};
    auto query = std::make_shared<GpsQuery>(
        _location, _compass, _runningQueries, DebugMode,
        [this](std::optional<GpsLocation> result) {
            // A query without a result also clears the earlier user location, and the view stays
            // where it is.
            _userLocation = std::move(result);
            if (_userLocation) {
                AlignViewToUserPosition();
            }
        },
        1.0F);
    std::erase_if(_queries, [](const std::weak_ptr<GpsQuery>& q) { return q.expired(); });
    _queries.push_back(query);
    GpsQuery* job = query.get();
    core::ExecutionController* executor = _services.Executor;
    // Without an executor the query never runs; its destructor ends it.
    if (executor == nullptr) {
        co_return;
    }
    executor->EnqueueJob(query);
    // The local `query` keeps the job alive while this polls it once a frame, even after the
    // executor lets go of it.
    while (!job->IsFinished()) {
        co_yield nullptr;
    }
    if (job->Error && job->Error->find_first_not_of(" \t\r\n") != std::string::npos) {
        ShowError("Problem using GPS: " + *job->Error);
    }
}

// Calibration.SceneLocation must be set, as it is read unchecked. Subtracting the calibration's
// bearing turns compass directions into scene directions: with bearing 30, a user 100 away at
// angle 90 lies at Turned(60) * 100, about (86.6, 0, 50).
GpsController::Alignment GpsController::ComputeAlignment(const GpsLocation& calibration,
                                                         const GpsLocation& user, bool includeElevation) {
    const double distance = GpsLocation::GetDistance(calibration, user);
    const double angle = GpsLocation::AngularDistance(calibration, user);
    const double elevation = includeElevation ? user.Altitude - calibration.Altitude : 0.0;
    Alignment alignment;
    alignment.Offset = Turned(angle - calibration.Bearing) * static_cast<float>(distance);
    // The height always gets 1.8 added: altitudes of 100 and 112 raise the position by 13.8 with
    // elevation included and by 1.8 without.
    alignment.Position = *calibration.SceneLocation + alignment.Offset +
                         Vector3(0.0F, static_cast<float>(elevation + 1.8), 0.0F);
    // A point one unit ahead of the position, in the direction the user faces.
    alignment.LookAt = alignment.Position + Turned(user.Bearing - calibration.Bearing);
    return alignment;
}

// Checks the calibration again, since it may have changed while a query ran. A missing user
// location is passed over without a message.
void GpsController::AlignViewToUserPosition() {
    if (!_modelCalibration || !_modelCalibration->SceneLocation) {
        ShowError("Model gps position not configured");
        return;
    }
    if (!_userLocation) {
        return;
    }
    const GpsLocation& c = *_modelCalibration;
    const GpsLocation& l = *_userLocation;
    const Alignment alignment = ComputeAlignment(c, l, IncludeElevation);
    // Read before the camera moves, so the logged delta is the distance it is about to travel.
    const Vector3 current = _camera != nullptr ? _camera->Position() : Vector3::zero;
    // Positions on earth are logged only while debugging.
    if (DebugMode) {
        core::Logger().Log(
            core::Format("Gps alignment: origin [{0}] measurement [{1}]", c.ToString(), l.ToString()));
        core::Logger().Log(core::Format("Origin offset - degrees from geographic north:{0} distance:{1}",
                                        math::ToInvariantString(GpsLocation::AngularDistance(c, l)),
                                        math::ToInvariantString(GpsLocation::GetDistance(c, l))));
        core::Logger().Log(core::Format("Calc. offset = {0}  delta = {1}", VectorText(alignment.Offset),
                                        VectorText(alignment.Position - current)));
    }
    if (_camera != nullptr) {
        // The camera is moved first, because LookAt aims from where the transform stands.
        _camera->SetPosition(alignment.Position);
        engine::Transform& container = _camera->CameraContainer();
        container.LookAt(alignment.LookAt);
    }
    if (DebugMode) {
        // Lines from the calibration point to the user, along the view direction, to geographic
        // north and along the scene's z axis. The angle between the last two is the calibration's
        // bearing.
        const struct {
            const char* name;
            math::types::Color color;
            Vector3 from;
            Vector3 to;
        } lines[] = {
            {"GPSPosition", {1, 0, 0, 1}, *c.SceneLocation, alignment.Position},
            {"GPSLookat", {0.5F, 0.5F, 0.5F, 1}, alignment.Position, alignment.LookAt},
            {"Debug_GeographicNorth",
             {0, 0, 1, 1},
             *c.SceneLocation,
             *c.SceneLocation + Turned(-c.Bearing) * 100.0F},
            {"Debug_SPNorth", {0, 1, 0, 1}, *c.SceneLocation, *c.SceneLocation + Vector3(0, 0, 100.0F)},
        };
        for (const auto& line : lines) {
            auto wrapper = std::make_shared<shell::LineRendererWrapper>();
            wrapper->SetName(line.name);
            wrapper->SetRenderMode(shell::LineRenderMode::InPerspective);
            wrapper->SetLineWidth(1.0F);
            wrapper->SetColor(line.color);
            wrapper->SetPositions({line.from, line.to});
            // Keeps the line alive after this method returns.
            _debugLines.push_back(std::move(wrapper));
        }
    }
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

}  // namespace qzr::tools
