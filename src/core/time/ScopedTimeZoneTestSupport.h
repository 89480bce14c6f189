#pragma once

// A time zone for the duration of a test: TZ set to the given rules and taken back (or unset) afterwards,
// so that local times do not depend on the machine's zone.

#include <cstdlib>
#include <ctime>
#include <string>

namespace qzr::core {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const std::string& zone) {
        if (const char* old = std::getenv("TZ")) {
            _old = old;
            _hadOld = true;
        }
        setenv("TZ", zone.c_str(), 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (_hadOld) {
            setenv("TZ", _old.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::string _old;
    bool _hadOld = false;
};

}  // namespace qzr::core
