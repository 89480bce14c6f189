#pragma once

// Jumping to the own GPS position: a query takes up to four fixes of the location service with the compass
// heading, and the controller turns the geographic offset between the model's calibration point and the
// user into a camera position at eye height, looking where the device points.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/IExecutable.h"
#include "core/messages/Event.h"
#include "engine/input/DeviceSensors.h"
#include "engine/scene/Component.h"
#include "math/types/Vector3.h"
#include "model/render/IGpsController.h"
#include "tools/analysis/GpsLocation.h"

namespace qzr::interaction {
class IMainCameraInterface;
}
namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::shell {
class LineRendererWrapper;
}
namespace qzr::shell::settings {
class SettingsTargets;
}

namespace qzr::tools {

class GpsQuery final : public core::IExecutable {
public:
    static constexpr int _maxMeasurePoints = 4;

    // `runningQueries` counts the queries of one location service and compass, which stay on while it is
    // above 0. The query shares them with its asker, so a query left running may outlive it.
    GpsQuery(std::shared_ptr<engine::LocationService> service, std::shared_ptr<engine::Compass> compass,
             std::shared_ptr<int> runningQueries, bool debugMode,
             std::function<void(std::optional<GpsLocation>)> resultAction, float accuracy);
    ~GpsQuery() override;

    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override { return _abort; }
    void SetAbort(bool value) override { _abort = value; }
    bool HandlesAbort() const override { return true; }
    core::Routine Execute() override;

    // The result goes nowhere from now on (its asker is going).
    void Detach();

    // None when the query succeeded.
    std::optional<std::string> Error;

    // The result of the samples taken: the one sample with its bearing mapped into (-180, 180], or of two
    // and more the most accurate (the earliest of equals). `log` receives the map links.
    static GpsLocation Approximate(const std::vector<GpsLocation>& samples, std::string& log);

private:
    void End();

    std::shared_ptr<engine::LocationService> _service;
    std::shared_ptr<engine::Compass> _compass;
    std::shared_ptr<int> _runningQueries;
    bool _debugMode;
    std::function<void(std::optional<GpsLocation>)> _resultAction;
    float _accuracy;
    std::optional<GpsLocation> _location;
    std::array<GpsLocation, _maxMeasurePoints> _measurePoints;
    int _currentMeasurePoint = 0;
    bool _isRunning = false;
    bool _isFinished = false;
    bool _abort = false;
    bool _counted = false;
    bool _ended = false;
};

class GpsController final : public engine::Component, public model::render::IGpsController {
public:
    // What the controller works with: the settings' targets that hold the calibration and the debug switch
    // and the message boxes of its errors (getters: none while they are not there), and the executor of
    // its queries.
    struct Services {
        std::function<shell::settings::SettingsTargets*()> Settings;
        std::function<platform::IMessageBoxService*()> MessageBoxes;
        core::ExecutionController* Executor = nullptr;
    };

    // `camera` (none: nothing moves) and the services outlive the controller.
    GpsController(interaction::IMainCameraInterface* camera,
                  std::shared_ptr<engine::LocationService> location, std::shared_ptr<engine::Compass> compass,
                  Services services);
    ~GpsController() override;

    void StartLocate();
    std::optional<model::render::GpsLocation> ModelCalibration() const override;
    const std::optional<GpsLocation>& Calibration() const { return _modelCalibration; }
    void SetModelCalibration(std::optional<GpsLocation> calibration);
    core::Event<>& OnModelCalibrationChanged() override { return _onModelCalibrationChanged; }
    // A malformed text is logged and leaves no user location.
    void SetUserLocation(const std::string& locationString);
    const std::optional<GpsLocation>& UserLocation() const { return _userLocation; }
    void AlignViewToUserPosition();

    bool DebugMode = false;
    bool IncludeElevation = false;

    // Where the camera goes for a user at `user`, and the point it looks at.
    struct Alignment {
        math::types::Vector3 Offset;
        math::types::Vector3 Position;
        math::types::Vector3 LookAt;
    };
    static Alignment ComputeAlignment(const GpsLocation& calibration, const GpsLocation& user,
                                      bool includeElevation);

    // True while a locate request runs.
    bool IsLocating() const { return _locating > 0; }

    void Start() override;
    void OnDestroy() override;

private:
    core::Routine Locate();
    void ApplySettings();
    void ShowError(const std::string& text) const;

    interaction::IMainCameraInterface* _camera;
    std::shared_ptr<engine::LocationService> _location;
    std::shared_ptr<engine::Compass> _compass;
    Services _services;
    std::shared_ptr<int> _runningQueries = std::make_shared<int>(0);
    std::optional<GpsLocation> _modelCalibration;
    std::optional<GpsLocation> _userLocation;
    core::Event<> _onModelCalibrationChanged;
    std::optional<std::uint64_t> _settingsToken;
    std::vector<core::RoutineHandle> _routines;
    int _locating = 0;
    std::vector<std::weak_ptr<GpsQuery>> _queries;
    // The debug lines of the alignments, kept for the controller's life.
    std::vector<std::shared_ptr<shell::LineRendererWrapper>> _debugLines;
};

}  // namespace qzr::tools
