#pragma once

#include "core/time/Time.h"

namespace qzr::testing {

// A clock that only moves when the test moves it. Installed on construction, removed on destruction.
class TestClock final : public core::IClock {
public:
    TestClock() { core::Time::SetClock(this); }
    ~TestClock() override { core::Time::SetClock(nullptr); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    double Now() const override { return _now; }
    void Advance(double seconds) { _now += seconds; }
    void Set(double seconds) { _now = seconds; }

private:
    double _now = 0.0;
};

}  // namespace qzr::testing
