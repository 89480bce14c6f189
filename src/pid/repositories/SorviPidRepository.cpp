#include "pid/repositories/SorviPidRepository.h"

#include "pid/repositories/SorviPidSketchElementStorage.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "model/files/ZipUtils.h"

namespace qzr::pid {

using model::SerializationModel::SorviPidDrawingObjectMapping;

SorviPidRepository::~SorviPidRepository() {
    core::InstanceLocator::UnregisterInstance<SorviPidRepository>(this);
}

void SorviPidRepository::Start() {
    core::InstanceLocator::RegisterInstance<SorviPidRepository>(this, false);
    StartLoad();
}

platform::RequestPath SorviPidRepository::GetDrawingMappingFilePath() const {
    return _paths->GetSorviPidDrawingMappingFilePath();
}

void SorviPidRepository::NotifyObserver() {
    core::InitializationObserver::Notify<SorviPidRepository>(this);
}

SorviPidElementStorage& SorviPidRepository::PidStorage() const {
    auto* storage = dynamic_cast<SorviPidElementStorage*>(_masterElementStorage->GetSorviPidElementStorage());
    if (storage == nullptr) {
        throw base::InvalidOperationError("The P&ID element storage is missing");
    }
    return *storage;
}

namespace {

using ElementIdentifier = model::elements::ElementIdentifier;
using Links = std::unordered_map<ElementIdentifier, std::vector<ElementIdentifier>>;

// Adds the file's 3D objects with their P&ID elements to the links; objects new to them are appended to
// the keys in the file's order.
void LinkObjects(const SorviPidDrawingObjectMapping& file,
                 const std::unordered_map<core::Guid, std::vector<ElementIdentifier>>& elementsOf,
                 const model::elements::ElementStorage& threeD, std::vector<ElementIdentifier>& keys,
                 Links& pidsOf3D) {
    for (const auto& [object, linked] : file.ThreeDElementToPidElement) {
        std::vector<ElementIdentifier> collected;
        for (const core::Guid& uid : linked) {
            if (const auto found = elementsOf.find(uid); found != elementsOf.end()) {
                collected.insert(collected.end(), found->second.begin(), found->second.end());
            }
        }
        ElementIdentifier id;
        if (threeD.TryGetElementStorageIdentifier(object, id)) {
            auto [it, added] = pidsOf3D.try_emplace(id);
            if (added) {
                keys.push_back(id);
            }
            it->second.insert(it->second.end(), collected.begin(), collected.end());
        }
    }
}

// The 3D objects of each P&ID element, each once, in the order of the keys.
Links ReverseLinks(const std::vector<ElementIdentifier>& keys, const Links& pidsOf3D) {
    Links reverse;
    std::unordered_map<ElementIdentifier, std::unordered_set<ElementIdentifier>> seen;
    for (const ElementIdentifier& threeDId : keys) {
        for (const ElementIdentifier& pid : pidsOf3D.at(threeDId)) {
            if (seen[pid].insert(threeDId).second) {
                reverse[pid].push_back(threeDId);
            }
        }
    }
    return reverse;
}

}  // namespace

// The file as read on the worker: its P&ID elements numbered in the order of the file, and the links of
// its 3D objects.
struct SorviPidRepository::DecodedMapping {
    SorviPidDrawingObjectMapping file;
    std::vector<SorviPidElementStorage::SorviPidElementData> records;
    std::unordered_map<core::Guid, std::vector<ElementIdentifier>> elementsOf;
    std::vector<ElementIdentifier> keys;
    Links pidsOf3D;
    Links threeDsOfPid;
};

SorviPidRepository::Decoder SorviPidRepository::DownloadDecoder() const {
    // The 3D objects' storage is complete before the repository starts, and stays as it is.
    return [master = _masterElementStorage](std::span<const std::uint8_t> data) -> ApplyStep {
        auto decoded = std::make_shared<DecodedMapping>();
        try {
            decoded->file = model::ZipUtils::Extract<SorviPidDrawingObjectMapping>(data);
        } catch (const std::exception& error) {
            core::Logger().LogError(error.what());
            return {};
        }
        const std::size_t sheetCount = decoded->file.Drawings.size();
        for (const auto& [guid, indices] : decoded->file.PidElementToDrawingIndex) {
            for (const std::int32_t index : indices) {
                // An element on a sheet the file does not list would name no drawing.
                if (index < 0 || static_cast<std::size_t>(index) >= sheetCount) {
                    core::Logger().LogWarning("P&ID element " + guid.ToString() + " names sheet " +
                                              std::to_string(index) + ", which the mapping does not list");
                    continue;
                }
                decoded->elementsOf[guid].emplace_back(static_cast<std::int32_t>(decoded->records.size()),
                                                       model::elements::ElementSource::SorviPid);
                decoded->records.push_back({guid, index});
            }
        }
        LinkObjects(decoded->file, decoded->elementsOf, master->GetThreeDElementStorage(), decoded->keys,
                    decoded->pidsOf3D);
        decoded->threeDsOfPid = ReverseLinks(decoded->keys, decoded->pidsOf3D);
        return [decoded](DrawingRepository& repository) mutable {
            static_cast<SorviPidRepository&>(repository).Apply(*decoded);
            // Freeing a large file's records takes a while: a worker does it.
            std::make_shared<core::VoidAsyncJob>([decoded = std::move(decoded)]() mutable {
                decoded.reset();
            })->Start();
        };
    };
}

void SorviPidRepository::Apply(DecodedMapping& decoded) {
    auto mapping = std::make_shared<DrawingObjectMapping>();
    mapping->Drawings = decoded.file.Drawings;
    SetDrawingMapping(mapping);
    std::vector<model::elements::IDrawingElementStorage::Drawing> drawings(_mapping->Drawings.begin(),
                                                                           _mapping->Drawings.end());
    PidStorage().InitializeStaticData(std::move(decoded.records), drawings);
    if (auto* sketch = dynamic_cast<SorviPidSketchElementStorage*>(
            _masterElementStorage->GetSorviPidSketchElementStorage())) {
        sketch->InitializeDrawings(drawings);
    }
    if (_3DKeys.empty()) {
        _3DKeys = std::move(decoded.keys);
        _3DIdToPidIds = std::move(decoded.pidsOf3D);
        _pidIdTo3DIds = std::move(decoded.threeDsOfPid);
    } else {
        // A second file joins the links the first one made.
        LinkObjects(decoded.file, decoded.elementsOf, _masterElementStorage->GetThreeDElementStorage(),
                    _3DKeys, _3DIdToPidIds);
        _pidIdTo3DIds = ReverseLinks(_3DKeys, _3DIdToPidIds);
    }
    auto* elements = _masterElementStorage->GetSorviPidElementStorage();
    for (const auto& sheet : _mapping->Drawings) {
        _states[sheet] = {std::make_shared<DrawingState>(sheet, elements)};
    }
    _isSorviPidEnabled = true;
}

std::shared_ptr<DrawingElement> SorviPidRepository::GetDrawing(const std::string& pidPath) const {
    for (const auto& entry : _mapping->Drawings) {
        if (EqualsIgnoreCase(entry->Path(), pidPath)) {
            return entry;
        }
    }
    core::Logger().LogError("No drawing found for Path [" + pidPath + "]");
    return nullptr;
}

std::string SorviPidRepository::DisplayPath(const DrawingElement& element) {
    const std::string folder = element.DrawingFolder.value_or("");
    const std::string name = element.DisplayName.value_or("");
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' || folder.back() == '\\' ? folder + name : folder + "/" + name;
}

std::shared_ptr<DrawingElement> SorviPidRepository::GetDrawingByDisplayPath(const std::string& path) const {
    for (const auto& entry : _mapping->Drawings) {
        if (EqualsIgnoreCase(DisplayPath(*entry), path)) {
            return entry;
        }
    }
    core::Logger().LogError("No drawing found for DisplayPath [" + path + "]");
    return nullptr;
}

std::shared_ptr<DrawingElement> SorviPidRepository::GetDrawingByName(const std::string& drawingName) const {
    for (const auto& entry : _mapping->Drawings) {
        if (EqualsIgnoreCase(entry->DisplayName.value_or(""), drawingName) ||
            EqualsIgnoreCase(entry->Path(), drawingName)) {
            return entry;
        }
    }
    return nullptr;
}

std::shared_ptr<DrawingElement> SorviPidRepository::GetDrawing(const DrawingSerializationModel& model) const {
    for (const auto& entry : _mapping->Drawings) {
        if (entry->DrawingFolder.value_or("") == model.Folder &&
            entry->DisplayName.value_or("") == model.DrawingName) {
            return entry;
        }
    }
    return nullptr;
}

SorviPidRepository::DrawingList SorviPidRepository::GetRelatedDrawings(
    const ElementIdentifier& pidElementId) const {
    return GetRelatedDrawings(_masterElementStorage->GetUid(pidElementId));
}

SorviPidRepository::DrawingList SorviPidRepository::GetRelatedDrawings(const core::Guid& uid) const {
    DrawingList sheets;
    auto& storage = PidStorage();
    for (const ElementIdentifier& id : storage.GetElements(uid)) {
        auto sheet = storage.GetSorviPid(id.Id());
        if (sheet &&
            std::none_of(sheets.begin(), sheets.end(), [&](const auto& s) { return s->Equals(*sheet); })) {
            sheets.push_back(std::const_pointer_cast<DrawingElement>(sheet));
        }
    }
    return sheets;
}

SorviPidRepository::RelatedDrawings SorviPidRepository::GetRelatedDrawings(
    const std::vector<ElementIdentifier>& elements) const {
    RelatedDrawings groups;
    for (const ElementIdentifier& id : elements) {
        auto sheet = std::const_pointer_cast<DrawingElement>(_masterElementStorage->GetSorviPid(id));
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
            return DrawingElement::Equals(g.first.get(), sheet.get());
        });
        if (group == groups.end()) {
            groups.emplace_back(sheet, std::vector<ElementIdentifier>{});
            group = std::prev(groups.end());
        }
        group->second.push_back(id);
    }
    return groups;
}

base::Generator<ElementIdentifier> SorviPidRepository::GetElementsIn(
    std::vector<std::shared_ptr<DrawingElement>> pids) const {
    if (pids.empty()) {
        co_return;
    }
    auto& storage = PidStorage();
    for (std::int32_t k = 0; k < storage.Count(); ++k) {
        const auto sheet = storage.GetSorviPid(k);
        if (sheet &&
            std::any_of(pids.begin(), pids.end(), [&](const auto& p) { return p->Equals(*sheet); })) {
            co_yield ElementIdentifier(k, model::elements::ElementSource::SorviPid);
        }
    }
}

std::vector<model::elements::ElementIdentifier> SorviPidRepository::GetLinked3DUids(
    const ElementIdentifier& pidElementId) const {
    const auto found = _pidIdTo3DIds.find(pidElementId);
    return found == _pidIdTo3DIds.end() ? std::vector<ElementIdentifier>() : found->second;
}

std::vector<model::elements::ElementIdentifier> SorviPidRepository::GetPidElementsLinkedTo(
    const ElementIdentifier& threeDElement, const std::shared_ptr<DrawingElement>& pid) const {
    std::vector<ElementIdentifier> linked;
    const auto found = _3DIdToPidIds.find(threeDElement);
    if (found == _3DIdToPidIds.end()) {
        return linked;
    }
    for (const ElementIdentifier& id : found->second) {
        if (!pid || DrawingElement::Equals(PidStorage().GetSorviPid(id.Id()).get(), pid.get())) {
            linked.push_back(id);
        }
    }
    return linked;
}

std::vector<model::elements::ElementIdentifier> SorviPidRepository::GetAllLinked3DIds() const {
    return _isSorviPidEnabled ? _3DKeys : std::vector<ElementIdentifier>();
}

SorviPidRepository::DrawingList SorviPidRepository::GetDrawingsForUid(
    const ElementIdentifier& threeDElement) const {
    DrawingList sheets;
    for (const auto& [sheet, elements] : GetRelatedDrawings(GetPidElementsLinkedTo(threeDElement))) {
        sheets.push_back(sheet);
    }
    return sheets;
}

void SorviPidRepository::SetSelection(const std::vector<ElementIdentifier>& elements) {
    SetSelection(GetRelatedDrawings(elements));
}

void SorviPidRepository::SetSelection(const RelatedDrawings& relatedDrawings) {
    for (const auto& [sheet, elements] : relatedDrawings) {
        if (!sheet) {
            core::Logger().LogError("PidName empty");
            continue;
        }
        const auto found = _states.find(sheet);
        if (found == _states.end()) {
            core::Logger().LogError("Problem loading the drawing state for" + sheet->Path());
            continue;
        }
        for (const auto& state : found->second) {
            state->UpdateSelection(elements, true);
        }
    }
}

void SorviPidRepository::UpdateStyles() {
    for (auto& [sheet, states] : _states) {
        for (const auto& state : states) {
            state->ApplyColors();
        }
    }
}

}  // namespace qzr::pid
