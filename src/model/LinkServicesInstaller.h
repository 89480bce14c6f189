#pragma once

// The services of the document link caches and of the colour file loaders as the libraries above the
// model register them (the element storages, the attribute search, the group dialog, the P&ID sheets),
// for those who make a cache or a loader: the model's installer and the user interface's document
// loading.

#include "model/files/DocumentLinkCache.h"
#include "model/render/ColorLoader.h"

namespace qzr::model {

// Each getter asks for the registered service when it is called.
LinkSearchServices RegisteredLinkSearchServices();

// The element storages and aspects registered now; the group dialog, the search and the P&ID sheets
// asked for as the loader runs.
render::ColorLoader::Services RegisteredColorLoaderServices();

}  // namespace qzr::model
