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
#include "model/files/DrawingMappingFiles.h"
#include "model/files/ZipUtils.h"
#include "shared/collections/Slices.h"

namespace qzr::pid {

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
using Link = ElementLinkTable::Link;

ElementIdentifier ThreeDElement(std::int32_t row) {
    return ElementIdentifier(row, model::elements::ElementSource::ThreeD);
}

// The file's 3D objects with their P&ID elements, as (object, element) pairs in the file's order, and
// the objects in the order of the file, once each (also those whose elements are all unknown).
void LinkObjects(const model::GuidLinkList<core::Guid>& file,
                 const model::GuidLinkList<std::int32_t>& pidElements,
                 const std::vector<std::uint32_t>& firstRecordOf,
                 const model::elements::ElementStorage& threeD, std::vector<std::int32_t>& keys,
                 std::vector<Link>& links) {
    // The objects' rows are found first, a few slices at once: looking up each of a large plant's
    // objects in turn waits on memory for most of the decode.
    std::vector<std::int32_t> rows(file.size());
    const std::span<const core::Guid> uids = file.Keys();
    shared::Slices(uids.size(), std::size_t{1} << 14, 8)
        .Run([&](std::size_t, std::size_t from, std::size_t to) {
            threeD.FindRows(uids.subspan(from, to - from),
                            std::span<std::int32_t>(rows).subspan(from, to - from));
        });
    keys.reserve(file.size());
    // Most P&ID elements are on one sheet, and so make one link for each object that names them.
    links.reserve(file.ValueCount());
    for (std::size_t object = 0; object < file.size(); ++object) {
        if (rows[object] < 0) {
            continue;
        }
        const ElementIdentifier id = ThreeDElement(rows[object]);
        keys.push_back(rows[object]);
        for (const core::Guid& uid : file.ValuesOf(object)) {
            if (const auto at = pidElements.PositionOf(uid)) {
                // The element's records were numbered one after another.
                for (std::uint32_t record = firstRecordOf[*at]; record < firstRecordOf[*at + 1]; ++record) {
                    links.emplace_back(id, ElementIdentifier(static_cast<std::int32_t>(record),
                                                             model::elements::ElementSource::SorviPid));
                }
            }
        }
    }
}

// The keys without repeats, each where it first appears.
void KeepFirstOfEach(std::vector<std::int32_t>& keys) {
    std::vector<std::pair<std::int32_t, std::uint32_t>> sorted;
    sorted.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        sorted.emplace_back(keys[i], static_cast<std::uint32_t>(i));
    }
    std::sort(sorted.begin(), sorted.end());
    std::vector<bool> keep(keys.size(), false);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i == 0 || sorted[i].first != sorted[i - 1].first) {
            keep[sorted[i].second] = true;
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keep[i]) {
            keys[kept++] = keys[i];
        }
    }
    keys.resize(kept);
    keys.shrink_to_fit();
}

// The table's links as (key, element) pairs, the keys in the order given.
void AppendLinks(const std::vector<std::int32_t>& keys, const ElementLinkTable& table,
                 std::vector<Link>& links) {
    for (const std::int32_t row : keys) {
        const ElementIdentifier key = ThreeDElement(row);
        for (const ElementIdentifier& linked : table.Find(key)) {
            links.emplace_back(key, linked);
        }
    }
}

// The 3D objects of each P&ID element, each once, in the order of the keys.
ElementLinkTable ReverseLinks(const std::vector<std::int32_t>& keys, const ElementLinkTable& pidsOf3D) {
    // Every link of the table is met once: the keys are the table's, each once.
    std::vector<Link> reverse;
    reverse.reserve(pidsOf3D.LinkCount());
    for (const std::int32_t row : keys) {
        const ElementIdentifier threeDId = ThreeDElement(row);
        for (const ElementIdentifier& pid : pidsOf3D.Find(threeDId)) {
            reverse.emplace_back(pid, threeDId);
        }
    }
    // A key's elements are met together, so an element named twice by one object repeats directly.
    return ElementLinkTable(std::move(reverse), true);
}

}  // namespace

// The file as read on the worker: its sheets, its P&ID elements numbered in the order of the file, and
// the links of its 3D objects.
struct SorviPidRepository::DecodedMapping {
    std::vector<std::shared_ptr<DrawingElement>> drawings;
    std::vector<SorviPidElementStorage::SorviPidElementData> records;
    // The records with the elements of each GUID, indexed on the worker; after the apply step, what the
    // storage held before, freed on a worker.
    SorviPidElementStorage::StaticData elements;
    // The rows of the linked 3D objects.
    std::vector<std::int32_t> keys;
    ElementLinkTable pidsOf3D;
    ElementLinkTable threeDsOfPid;
};

SorviPidRepository::Decoder SorviPidRepository::DownloadDecoder() const {
    // The 3D objects' storage is complete before the repository starts, and stays as it is.
    return [master = _masterElementStorage](std::shared_ptr<shared::Stream> plain,
                                            const std::string& fileName) -> ApplyStep {
        auto decoded = std::make_shared<DecodedMapping>();
        std::vector<Link> links;
        {
            // The file's own tables go as soon as the links are made of them: with a large plant they
            // are several times the size of the links.
            model::SorviPidMappingFile file;
            try {
                file = model::ReadSorviPidMappingFile(*plain, fileName);
                // The downloaded bytes are read: the links are made without them.
                plain.reset();
                model::IndexMappingList(file.PidElementToDrawingIndex, 2);
            } catch (const std::exception& error) {
                core::Logger().LogError(error.what());
                return {};
            }
            const std::size_t sheetCount = file.Drawings.size();
            const auto& pidElements = file.PidElementToDrawingIndex;
            // Each element's records follow one another: the first of each, and the end of the last.
            std::vector<std::uint32_t> firstRecordOf;
            firstRecordOf.reserve(pidElements.size() + 1);
            decoded->records.reserve(pidElements.size());
            for (std::size_t element = 0; element < pidElements.size(); ++element) {
                firstRecordOf.push_back(static_cast<std::uint32_t>(decoded->records.size()));
                const core::Guid& guid = pidElements.Key(element);
                for (const std::int32_t index : pidElements.ValuesOf(element)) {
                    // An element on a sheet the file does not list would name no drawing.
                    if (index < 0 || static_cast<std::size_t>(index) >= sheetCount) {
                        core::Logger().LogWarning("P&ID element " + guid.ToString() + " names sheet " +
                                                  std::to_string(index) +
                                                  ", which the mapping does not list");
                        continue;
                    }
                    decoded->records.push_back({guid, index});
                }
            }
            firstRecordOf.push_back(static_cast<std::uint32_t>(decoded->records.size()));
            LinkObjects(file.ThreeDElementToPidElement, pidElements, firstRecordOf,
                        master->GetThreeDElementStorage(), decoded->keys, links);
            decoded->drawings = std::move(file.Drawings);
        }
        // The table is sorted once the file's tables have gone.
        decoded->pidsOf3D = ElementLinkTable(std::move(links));
        KeepFirstOfEach(decoded->keys);
        decoded->threeDsOfPid = ReverseLinks(decoded->keys, decoded->pidsOf3D);
        decoded->elements = SorviPidElementStorage::Index(std::move(decoded->records));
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
    mapping->Drawings = decoded.drawings;
    SetDrawingMapping(mapping);
    std::vector<model::elements::IDrawingElementStorage::Drawing> drawings(_mapping->Drawings.begin(),
                                                                           _mapping->Drawings.end());
    PidStorage().InitializeStaticData(decoded.elements, drawings);
    if (auto* sketch = dynamic_cast<SorviPidSketchElementStorage*>(
            _masterElementStorage->GetSorviPidSketchElementStorage())) {
        sketch->InitializeDrawings(drawings);
    }
    if (_3DKeys.empty()) {
        _3DKeys = std::move(decoded.keys);
        _3DIdToPidIds = std::move(decoded.pidsOf3D);
        _pidIdTo3DIds = std::move(decoded.threeDsOfPid);
    } else {
        // A second file joins the links the first one made: its objects' elements follow theirs.
        std::vector<Link> links;
        AppendLinks(_3DKeys, _3DIdToPidIds, links);
        AppendLinks(decoded.keys, decoded.pidsOf3D, links);
        _3DKeys.insert(_3DKeys.end(), decoded.keys.begin(), decoded.keys.end());
        KeepFirstOfEach(_3DKeys);
        _3DIdToPidIds = ElementLinkTable(std::move(links));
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
    const auto linked = _pidIdTo3DIds.Find(pidElementId);
    return std::vector<ElementIdentifier>(linked.begin(), linked.end());
}

std::vector<model::elements::ElementIdentifier> SorviPidRepository::GetPidElementsLinkedTo(
    const ElementIdentifier& threeDElement, const std::shared_ptr<DrawingElement>& pid) const {
    std::vector<ElementIdentifier> linked;
    for (const ElementIdentifier& id : _3DIdToPidIds.Find(threeDElement)) {
        if (!pid || DrawingElement::Equals(PidStorage().GetSorviPid(id.Id()).get(), pid.get())) {
            linked.push_back(id);
        }
    }
    return linked;
}

std::vector<model::elements::ElementIdentifier> SorviPidRepository::GetAllLinked3DIds() const {
    std::vector<ElementIdentifier> ids;
    if (_isSorviPidEnabled) {
        ids.reserve(_3DKeys.size());
        for (const std::int32_t row : _3DKeys) {
            ids.push_back(ThreeDElement(row));
        }
    }
    return ids;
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
