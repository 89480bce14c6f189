#pragma once

// Dimensions arrive from model files and symbol workbooks. Values that describe no solid would put
// not-a-number coordinates into the scene, or ask for a mesh without end, so the meshers refuse them:
// the first failed check writes one line to the diagnostic trace and the mesher returns an empty mesh.

#include <string>
#include <string_view>

namespace qzr::math {

class DimensionCheck {
public:
    explicit DimensionCheck(std::string_view mesher) : _mesher(mesher) {}

    // Not a number or infinite.
    DimensionCheck& Finite(const char* name, double value);
    DimensionCheck& NotNegative(const char* name, double value);
    DimensionCheck& Positive(const char* name, double value);
    // |value| ≤ limit; for angles that decide how many segments a mesh gets.
    DimensionCheck& AtMost(const char* name, double value, double limit);

    // True when every check passed; otherwise the warning has been written.
    bool Passed() const { return _passed; }

private:
    void Fail(const char* name, double value, std::string_view problem);

    std::string_view _mesher;
    bool _passed = true;
};

}  // namespace qzr::math
