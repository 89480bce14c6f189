/*
 * Matches port mappings by name, with one shared comparer that supplies both the equality test and
 * the hash. Both fold letters through the same Upper, so names that compare equal also hash alike.
 */
#include "math/symbols/PipingPortMapping.h"

#include <functional>
#include <string_view>

namespace qzr::math {
namespace {

// Folds a to z alone; the bytes of non-ASCII letters pass unchanged and must match exactly.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

const PipingPortMappingComparer& PipingPortMappingComparer::Instance() {
    static const PipingPortMappingComparer instance;
    return instance;
}

bool PipingPortMappingComparer::Equals(const PipingPortMapping* x, const PipingPortMapping* y) const {
    // Covers two null pointers as well as an unnamed mapping compared with itself, which the
    // checks below would reject.
    if (x == y) {
        return true;
    }
    if (x == nullptr || y == nullptr) {
        return false;
    }
    if (!x->Name.has_value() || !y->Name.has_value()) {
        return false;
    }
    return EqualIgnoringCase(*x->Name, *y->Name);
}

std::size_t PipingPortMappingComparer::GetHashCode(const PipingPortMapping& obj) const {
    if (!obj.Name.has_value()) {
        return 0;
    }
    std::string upper(*obj.Name);
    for (char& c : upper) {
        c = Upper(c);
    }
    return std::hash<std::string>{}(upper);
}

}  // namespace qzr::math
