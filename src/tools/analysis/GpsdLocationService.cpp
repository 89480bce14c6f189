/*
 * Keeps the latest complete GPS fix read from a gpsd daemon on a worker thread. Start launches
 * Run, which polls the daemon and publishes a usable 3D fix under a lock, and lastData hands out a
 * copy under the same lock. Stop raises a flag and joins the worker, so it must not be called from
 * the worker itself.
 */
#include <gps.h>

#include <cmath>

#include "core/logging/IDebugLogger.h"
#include "tools/analysis/LocationService.h"

namespace qzr::tools {

GpsdLocationService::GpsdLocationService(std::string host, std::string port)
    : _host(std::move(host)), _port(std::move(port)) {}

GpsdLocationService::~GpsdLocationService() {
    Stop();
}

void GpsdLocationService::Start(float, float) {
    // Assigning to a std::thread that is still joinable terminates the process, so an earlier
    // worker is joined first.
    Stop();
    {
        std::lock_guard guard(_lock);
        _last = {};
    }
    // Cleared after the join and before the new thread starts, or the loop in Run would end at
    // once.
    _stop = false;
    _status = engine::LocationServiceStatus::Initializing;
    _worker = std::thread([this] { Run(); });
}

void GpsdLocationService::Stop() {
    _stop = true;
    if (_worker.joinable()) {
        _worker.join();
    }
    // Written after the join, so it replaces a Failed the worker may have left.
    _status = engine::LocationServiceStatus::Stopped;
}

engine::LocationInfo GpsdLocationService::lastData() const {
    std::lock_guard guard(_lock);
    return _last;
}

void GpsdLocationService::Run() {
    gps_data_t data{};
    if (gps_open(_host.c_str(), _port.c_str(), &data) != 0) {
        core::Logger().LogError("The location service gpsd at " + _host + ":" + _port +
                                " cannot be reached: " + gps_errstr(errno));
        _status = engine::LocationServiceStatus::Failed;
        return;
    }
    gps_stream(&data, WATCH_ENABLE | WATCH_JSON, nullptr);
    while (!_stop) {
        // A short wait, so Stop is never kept long.
        if (!gps_waiting(&data, 100000)) {
            continue;
        }
        if (gps_read(&data, nullptr, 0) == -1) {
            core::Logger().LogError("The location service gpsd at " + _host + ":" + _port +
                                    " closed the connection");
            _status = engine::LocationServiceStatus::Failed;
            break;
        }
        const gps_fix_t& fix = data.fix;
        // A report of an epoch that is not complete yet (gpsd reports while the sentences arrive) waits
        // for the whole fix.
        if ((data.set & TIME_SET) == 0 || fix.mode < MODE_3D || !std::isfinite(fix.latitude) ||
            !std::isfinite(fix.longitude) || !std::isfinite(fix.altMSL) || !std::isfinite(fix.eph)) {
            continue;
        }
        engine::LocationInfo location;
        location.latitude = static_cast<float>(fix.latitude);
        location.longitude = static_cast<float>(fix.longitude);
        location.altitude = static_cast<float>(fix.altMSL);
        location.horizontalAccuracy = static_cast<float>(fix.eph);
        // Unlike the horizontal one, a missing vertical error does not reject the fix; it is
        // reported as a million instead.
        location.verticalAccuracy = std::isfinite(fix.epv) ? static_cast<float>(fix.epv) : 1e6F;
        // Seconds with the nanoseconds as the fraction: tv_sec 100 and tv_nsec 500000000 give
        // 100.5.
        location.timestamp =
            static_cast<double>(fix.time.tv_sec) + static_cast<double>(fix.time.tv_nsec) * 1e-9;
        {
            std::lock_guard guard(_lock);
            _last = location;
        }
        _status = engine::LocationServiceStatus::Running;
    }
    gps_stream(&data, WATCH_DISABLE, nullptr);
    gps_close(&data);
}

}  // namespace qzr::tools
