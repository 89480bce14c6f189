#include "math/shapes/DimensionCheck.h"

#include <cmath>

#include "math/algebra/DiagnosticTrace.h"
#include "math/text/NumberText.h"

namespace qzr::math {

DimensionCheck& DimensionCheck::Finite(const char* name, double value) {
    if (_passed && !std::isfinite(value)) {
        Fail(name, value, "is not a finite number");
    }
    return *this;
}

DimensionCheck& DimensionCheck::NotNegative(const char* name, double value) {
    Finite(name, value);
    if (_passed && value < 0.0) {
        Fail(name, value, "is negative");
    }
    return *this;
}

DimensionCheck& DimensionCheck::Positive(const char* name, double value) {
    Finite(name, value);
    if (_passed && value <= 0.0) {
        Fail(name, value, "is not positive");
    }
    return *this;
}

DimensionCheck& DimensionCheck::AtMost(const char* name, double value, double limit) {
    Finite(name, value);
    if (_passed && std::fabs(value) > limit) {
        Fail(name, value, "is out of range");
    }
    return *this;
}

void DimensionCheck::Fail(const char* name, double value, std::string_view problem) {
    _passed = false;
    std::string message(_mesher);
    message += ": ";
    message += name;
    message += " = ";
    message += FormatDouble(value, "G15");
    message += ' ';
    message += problem;
    message += "; no mesh is built";
    DiagnosticTrace::WriteLine(message);
}

}  // namespace qzr::math
