#pragma once

// The location service and compass of this desktop for the GPS alignment: fixes come from a gpsd daemon
// (GpsdLocationService) and the compass is scripted, its heading being what was set.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "engine/input/DeviceSensors.h"

namespace qzr::tools {

class ScriptedCompass final : public engine::Compass {
public:
    float trueHeading() const override { return Heading; }
    float magneticHeading() const override { return Heading; }

    float Heading = 0.0F;
};

// Fixes from a gpsd daemon (its JSON watch stream). Start connects on a worker thread, which then reads the
// reports until Stop. The status is Initializing until the first whole 3D fix arrives, then Running; Failed
// when the daemon cannot be reached or the connection breaks. The worker is joined by Stop and the
// destructor.
class GpsdLocationService final : public engine::LocationService {
public:
    // The daemon's address: a host name or address and a port.
    GpsdLocationService(std::string host, std::string port);
    ~GpsdLocationService() override;
    GpsdLocationService(const GpsdLocationService&) = delete;
    GpsdLocationService& operator=(const GpsdLocationService&) = delete;

    bool isEnabledByUser() const override { return true; }
    engine::LocationServiceStatus status() const override { return _status.load(); }
    engine::LocationInfo lastData() const override;
    void Start(float desiredAccuracyInMeters, float updateDistanceInMeters) override;
    void Stop() override;

private:
    void Run();

    std::string _host;
    std::string _port;
    std::atomic<engine::LocationServiceStatus> _status{engine::LocationServiceStatus::Stopped};
    std::atomic<bool> _stop{false};
    mutable std::mutex _lock;
    engine::LocationInfo _last;
    std::thread _worker;
};

}  // namespace qzr::tools
