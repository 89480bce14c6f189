#pragma once

// The shapes' lazy sequences are the application's coroutine generator. It is header-only and depends
// on nothing else in core, so the maths library may use it as it uses the error types.
//
// g++ 12 rejects braced initializer lists inside coroutine bodies ("array used as initializer"): build
// such values in a plain function and yield its result.
#include "base/Generator.h"

namespace qzr::math {

template <typename T>
using Sequence = base::Generator<T>;

}  // namespace qzr::math
