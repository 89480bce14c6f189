#pragma once

// Shared by the mesh node tests: an element storage that knows a few GUIDs, and reading a decoded
// mesh back out of the mesh storage.

#include <vector>

#include "model/files/AppMeshObject.h"
#include "testing/model/GuidElements.h"

namespace qzr::model::meshnodetest {

using FakeElementStorage = testing::GuidElements;

template <typename T>
std::vector<T> Items(const streaming::MeshStorage::List<T>& list) {
    const auto view = list->Synchronized();
    return {view.begin(), view.end()};
}

}  // namespace qzr::model::meshnodetest
