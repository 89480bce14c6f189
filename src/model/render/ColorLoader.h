#pragma once

// Colour files applied to the model: each definition of a text or workbook colour file colours the
// elements its condition finds, in the aspects it names, either in the 3D model or on the P&ID sheets.
// The earliest line of a file wins for each element and aspect.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/jobs/IExecutable.h"
#include "model/files/AttributeSource.h"
#include "model/ids/ElementIdentifier.h"
#include "model/schema/DrawingElement.h"
#include "shared/colors/ColorDefinition.h"

namespace qzr::shared {
class IExcelElement;
}

namespace qzr::model {
class ILinkConditionSearch;
}
namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::model::meshes {
class AspectController;
}

namespace qzr::model::render {

using DrawingList = std::vector<std::shared_ptr<SerializationModel::DrawingElement>>;

struct ColorLoaderResult {
    std::int32_t AllLinesCount = 0;
    std::int32_t SucceededCount = 0;
    std::int32_t SkippedCount = 0;
    // The drawings that hold coloured P&ID elements; none for the 3D model.
    std::optional<DrawingList> RelatedSorvipids;

    std::string ToString() const;
};

// One key of the combined result: an element, and the aspect a definition colours (none: the whole
// element). Aspects compare ignoring case.
struct ElementResult {
    elements::ElementIdentifier ElementIdentifier;
    std::optional<std::string> Aspect;

    friend bool operator==(const ElementResult& a, const ElementResult& b);
    friend bool operator!=(const ElementResult& a, const ElementResult& b) { return !(a == b); }
};

struct ElementResultHash {
    std::size_t operator()(const ElementResult& result) const noexcept;
};

// Element and aspect to the position of the winning definition among the valid ones.
using ColorResultMap = std::unordered_map<ElementResult, std::int32_t, ElementResultHash>;

// Orders the entries of a combined result by element, then by definition position.
struct ElementResultPrioritySorter {
    bool operator()(const std::pair<ElementResult, std::int32_t>& a,
                    const std::pair<ElementResult, std::int32_t>& b) const;
};

// Asks the user which groups of a colour file to apply. Registered by the user-interface shell.
class IColorGroupSelection {
public:
    virtual ~IColorGroupSelection() = default;
    // Offers every group ticked; `onClosed` gets the ticked names on confirmation, none when the dialog
    // was closed otherwise.
    virtual void SelectGroups(const std::vector<std::string>& groups,
                              std::function<void(std::optional<std::vector<std::string>>)> onClosed) = 0;
};

// Colours the P&ID sheets by a combined result and opens the sheets it touched. Registered by the P&ID
// viewer.
class ISorviPidColorFileTarget {
public:
    virtual ~ISorviPidColorFileTarget() = default;
    // Clears the sheets' colours, sets the styles of the result and returns the drawings it touched.
    virtual DrawingList ApplyColorResult(const ColorResultMap& result,
                                         const std::vector<shared::ColorDefinition>& definitions) = 0;
    virtual void OpenDrawings(const DrawingList& drawings) = 0;
};

// The job that reads one colour file and applies it with the services it is handed.
class ColorLoader final : public core::IExecutable {
public:
    using Callback = std::function<void(ColorLoaderResult)>;

    // What the loader works with: the loaded model's element storages and aspects (none without a model),
    // and, asked as it runs, the group dialog, the attribute search and the P&ID sheets (each getter may
    // answer null).
    struct Services {
        elements::MasterElementStorage* MasterElements = nullptr;
        meshes::AspectController* Aspects = nullptr;
        std::function<IColorGroupSelection*()> GroupSelection;
        std::function<ILinkConditionSearch*()> Search;
        std::function<ISorviPidColorFileTarget*()> Sheets;
    };

    ColorLoader(Services services, std::string content, AttributeSource attributeSource, Callback callback);
    ColorLoader(Services services, std::shared_ptr<shared::IExcelElement> workbook,
                AttributeSource attributeSource, Callback callback);

    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override { return _abort; }
    void SetAbort(bool value) override { _abort = value; }
    core::Routine Execute() override;

    // Colours the 3D model by the elements each definition found (by element, then definition position,
    // each pair once): for each element and aspect the earliest definition naming the aspect wins, and
    // the earliest definition without aspects colours what is left.
    static void ApplyToThreeDModel(
        const std::vector<std::pair<elements::ElementIdentifier, std::int32_t>>& sorted,
        const std::vector<shared::ColorDefinition>& definitions, elements::MasterElementStorage& storage,
        const meshes::AspectController* aspects);

private:
    core::Routine ParseAndApply(ColorLoaderResult& result);
    core::Routine Apply(const std::vector<shared::ColorDefinition>& definitions, ColorLoaderResult& result);

    bool _isRunning = false;
    bool _isFinished = false;
    bool _abort = false;
    Callback _callback;
    Services _services;
    elements::MasterElementStorage* _masterElementStorage = nullptr;
    meshes::AspectController* _aspectController = nullptr;
    std::unique_ptr<shared::ColorFileParser> _parser;
    std::shared_ptr<shared::IExcelElement> _workbook;
    AttributeSource _attributeSource;
};

}  // namespace qzr::model::render
