#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Generator.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/repositories/DrawingState.h"
#include "pid/repositories/ElementLinkTable.h"
#include "pid/repositories/SorviPidElementStorage.h"

namespace qzr::pid {

// A saved reference to a sheet (folder and name as the user's files store them).
struct DrawingSerializationModel {
    std::string Folder;
    std::string DrawingName;
};

// The P&ID sheets of the package, their elements, and the links between P&ID elements and 3D objects,
// read once from Data/sorviPidMapping.bytes; one DrawingState per sheet.
class SorviPidRepository final : public DrawingRepository {
public:
    // Sheets and their elements in the order of the first element of each sheet.
    using RelatedDrawings =
        std::vector<std::pair<std::shared_ptr<DrawingElement>, std::vector<ElementIdentifier>>>;
    using StateMap =
        std::unordered_map<std::shared_ptr<const DrawingElement>, std::vector<std::shared_ptr<DrawingState>>,
                           model::SerializationModel::DrawingElementPtrHash,
                           model::SerializationModel::DrawingElementPtrEqual>;

    // The P&ID element storage must be the master storage's (SorviPidElementStorage).
    using DrawingRepository::DrawingRepository;
    ~SorviPidRepository() override;

    void Start() override;
    platform::RequestPath GetDrawingMappingFilePath() const override;
    void NotifyObserver() override;
    void ConvertToExtendedDrawings() override { DrawingRepository::ConvertToExtendedDrawings(true, false); }

    std::shared_ptr<DrawingElement> GetDrawing(const std::string& pidPath) const;
    std::shared_ptr<DrawingElement> GetDrawingByDisplayPath(const std::string& path) const;
    std::shared_ptr<DrawingElement> GetDrawingByName(const std::string& drawingName) const;
    // Folder and name compared exactly.
    std::shared_ptr<DrawingElement> GetDrawing(const DrawingSerializationModel& drawingToLoad) const;
    DrawingList GetAllDrawings() const { return _mapping->Drawings; }
    // The display path: the display name, under its folder joined with "/".
    static std::string DisplayPath(const DrawingElement& element);

    DrawingList GetRelatedDrawings(const ElementIdentifier& pidElementId) const;
    DrawingList GetRelatedDrawings(const core::Guid& uid) const;
    RelatedDrawings GetRelatedDrawings(const std::vector<ElementIdentifier>& elements) const;
    base::Generator<ElementIdentifier> GetElementsIn(std::vector<std::shared_ptr<DrawingElement>> pids) const;
    std::vector<ElementIdentifier> GetLinked3DUids(const ElementIdentifier& pidElementId) const;
    std::vector<ElementIdentifier> GetPidElementsLinkedTo(
        const ElementIdentifier& threeDElement, const std::shared_ptr<DrawingElement>& pid = nullptr) const;
    std::vector<ElementIdentifier> GetAllLinked3DIds() const;
    DrawingList GetDrawingsForUid(const ElementIdentifier& threeDElement) const override;

    void SetSelection(const std::vector<ElementIdentifier>& elements);
    void SetSelection(const RelatedDrawings& relatedDrawings);
    void UpdateStyles();

    bool IsSorviPidEnabled() const { return _isSorviPidEnabled; }
    StateMap& States() { return _states; }

protected:
    Decoder DownloadDecoder() const override;

private:
    struct DecodedMapping;
    void Apply(DecodedMapping& decoded);
    SorviPidElementStorage& PidStorage() const;

    // The rows of the linked 3D objects, each once, in the order of the files.
    std::vector<std::int32_t> _3DKeys;
    ElementLinkTable _3DIdToPidIds;
    ElementLinkTable _pidIdTo3DIds;
    StateMap _states;
    bool _isSorviPidEnabled = false;
};

}  // namespace qzr::pid
