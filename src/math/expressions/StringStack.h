#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qzr::math {

// The value stack of formula evaluation. Every value travels as text: numbers in the invariant
// culture with at most 15 significant digits, truth values as "True"/"False".
class StringStack {
public:
    int Count() const { return static_cast<int>(_items.size()); }

    void Push(double value);
    void Push(std::int32_t value);
    void Push(bool value);
    void Push(std::string value);
    void Push(const char* value) { Push(std::string(value)); }

    // The top entry; a truth value comes back as "-1" or "0". Throws base::InvalidOperationError when
    // the stack is empty (an operator without its operand).
    std::string Pop();
    // The top entry as stored, without removing it. The stack must not be empty.
    const std::string& Peek() const { return _items.back(); }
    double PopDouble();
    std::int32_t PopInt();
    // False only for "0" (and so for "False").
    bool PopBool();

private:
    std::vector<std::string> _items;
};

}  // namespace qzr::math
