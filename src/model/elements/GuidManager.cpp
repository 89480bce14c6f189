/*
 * Answers which source a GUID belongs to and records new ones. GetSource is the single lookup:
 * Register decides by its answer, and NewGuid draws GUIDs until Register accepts one. The model
 * itself is never written to; its storage is only asked, through a pointer that the constructor's
 * observer callback or SetElementStorage fills in.
 */
#include "model/elements/GuidManager.h"

#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"

namespace qzr::model::elements {

std::string ToString(GuidManager::Source source) {
    switch (source) {
        case GuidManager::Source::NotInUse:
            return "NotInUse";
        case GuidManager::Source::Default:
            return "Default";
        case GuidManager::Source::Sketch:
            return "Sketch";
    }
    return std::to_string(static_cast<std::int32_t>(source));
}

GuidManager::GuidManager() {
    core::InitializationObserver::Observe<MasterElementStorage>(
        [this](MasterElementStorage* registry) { _elementStorage = &registry->GetThreeDElementStorage(); },
        _lifetime.Token());
}

GuidManager::Source GuidManager::GetSource(const core::Guid& guid) const {
    // Recorded GUIDs come first, so one registered for Sketch keeps that answer even if the model
    // turns out to hold it too.
    if (const auto found = _sourceMap.find(guid); found != _sourceMap.end()) {
        return found->second;
    }
    ElementIdentifier identifier;
    if (_elementStorage != nullptr && _elementStorage->TryGetElementStorageIdentifier(guid, identifier)) {
        return Source::Default;
    }
    return Source::NotInUse;
}

bool GuidManager::Register(const core::Guid& guid, Source registerToSource) {
    if (!_sourcesToRegister.contains(registerToSource)) {
        core::Logger().LogWarning("No need to register guid in " + ToString(registerToSource));
        return true;
    }
    switch (GetSource(guid)) {
        // Registering the same sketch GUID twice succeeds; only a GUID of the model is refused.
        // The map stays as it was in both cases.
        case Source::Sketch:
            return true;
        case Source::Default:
            core::Logger().LogWarning("Guid already in use by 3d: " + guid.ToString());
            return false;
        case Source::NotInUse:
            break;
    }
    _sourceMap[guid] = registerToSource;
    return true;
}

core::Guid GuidManager::NewGuid(Source source) {
    core::Guid guid = core::Guid::NewGuid();
    while (!Register(guid, source)) {
        guid = core::Guid::NewGuid();
    }
    return guid;
}

}  // namespace qzr::model::elements
