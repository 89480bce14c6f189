#pragma once

// One parametric symbol: its node tree (settings, parameters, geometry items, loops and unions), the
// variant table of its definition workbook, the evaluation of its parameter formulas with dependency
// tracking, and its rendering to shape definitions.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "math/algebra/Matrix4D.h"
#include "math/shapes/ShapeDefinition.h"
#include "math/shapes/TreeCell.h"
#include "math/shapes/TreeRow.h"
#include "math/symbols/Base.h"
#include "math/symbols/DataTable.h"
#include "math/symbols/Tree.h"
#include "math/types/Color32.h"
#include "shared/spreadsheet/Workbook.h"
#include "shared/xml/XmlDocument.h"

namespace qzr::symbols {

// Colours of the renderer as (alpha, red, green, blue).
struct Argb {
    std::uint8_t A = 0, R = 0, G = 0, B = 0;
};

class Symbol {
public:
    Symbol();
    ~Symbol();
    Symbol(const Symbol&) = delete;
    Symbol& operator=(const Symbol&) = delete;

    // Loading (definition workbooks and node XML)

    // False when the workbook has no sheet "Code" (nothing is read). A missing variant sheet or one
    // without a "Start" row is a base::FormatError. On success the workbook is closed.
    bool LoadExcelFile(shared::workbook::Workbook& workbook);
    // Empties the tree and loads the XML's document element as the root; failures are logged and end
    // the load, the nodes loaded so far stay. DTDs and entities are never resolved.
    void LoadXml(const std::string& xml, bool upgradeFromOldVersion);
    // Loads one node and its children; the node's trailing number text, "'" when refused or merged.
    std::string LoadNodeToTree(math::TreeCell* parent, shared::XmlNode node, bool upgrade);
    math::TreeCell* AddCell(const std::string& key);
    void AddTreeItem(const std::string& keyParent, const std::string& keyChild);
    std::string Paste(const std::string& targetNodeName, const std::string& xml);

    std::int32_t RowCount() const { return static_cast<std::int32_t>(Variants.RowCount()) - 1; }
    void TransferRow(std::int32_t rowIndex);
    void TransferParameter(const std::string& formattedValue, const std::string& columnName,
                           const std::string& columnType);
    void AddVariantColumn(const std::string& keyChild, const std::string& no1, const std::string& shortCode);
    void RenameTree(const std::string& oldKey, const std::string& newKey);
    static std::string GetProjectVersion(const std::string& version);

    math::TreeRow* SelectedRow();
    void SetSelectedRow(math::TreeRow* row) { _selectedRow = row; }
    math::TreeRow* GetNode(const std::string& key) const { return Tree.GetById(key); }
    std::int32_t GetImageIndex(const std::string& key) const;

    // Evaluation

    math::TreeCell* GetTreeCell(const std::string& key) const;
    std::string CalculateExpression(const std::string& expression);
    std::string CalculateExpression(const std::string& expression,
                                    std::vector<math::TreeCell*>& fromReferences);
    void SetTreeParameter(const std::string& name, const std::string& value);
    void SetSpecialNode(const std::string& nodeName, const std::string& value);
    void CheckChildNodes(math::TreeRow& node, bool reEvaluate);
    std::string GetStringValue(math::TreeCell& treeCell);
    std::string GetStringValue(const std::string& expression);

    // Rendering

    // The shape definitions of the visible items below nodeName, placed by transformationMatrix.
    std::vector<std::unique_ptr<math::ShapeDefinition>> RenderShapes(
        const std::string& nodeName, const math::Matrix4D& transformationMatrix,
        const std::string& aspectName);
    void SetProperties(std::int32_t aspect, Argb color, const std::string& shapeName,
                       const math::Matrix4D& transformationMatrix,
                       const math::Matrix4D& transformationMatrix2,
                       const math::Matrix4D& transformationMatrix3, bool objectSelected,
                       math::TreeCell& node);

    math::DataTable Variants;
    math::Tree Tree;
    std::string StandardWeightSymbol = "kg";
    std::string StandardLengthSymbol = "m";
    double GlobalScale = 0.0;
    std::int64_t PipingConnectorTerminationClass = 0;
    std::vector<std::string> ImageIndex;
    math::TreeCell* ColorAlpha = nullptr;
    math::TreeCell* ColorRed = nullptr;
    math::TreeCell* ColorGreen = nullptr;
    math::TreeCell* ColorBlue = nullptr;
    std::vector<math::TreeCell*> LightColorAlpha;
    std::vector<math::TreeCell*> LightColorRed;
    std::vector<math::TreeCell*> LightColorGreen;
    std::vector<math::TreeCell*> LightColorBlue;
    std::array<std::int32_t, math::Base::ShapeNameCount> ShapeCounter{};
    std::map<std::string, std::string> SdAttributeMapping;
    std::vector<std::string> Sp3DAttributes;
    bool Sticky = false;
    std::string Xml;
    std::int32_t ForLoopPosition = 0;
    bool FirstRunDone = false;

    // The longest a loop may run; a longer one stops there.
    static constexpr std::int32_t MaximumLoopPasses = 10000;
    // Symbols come from packages and users. Nodes nested deeper than this end the load (the nodes loaded
    // so far stay); a formula whose references lead deeper than this many cells evaluates to an
    // "Error: ..." text, as a circular reference does.
    static constexpr std::size_t MaxNodeDepth = 128;
    static constexpr std::size_t MaxReferenceDepth = 256;
    // What one rendering may make in all, counting shapes and loop passes (loops inside loops multiply
    // their passes); beyond it the rest is left out with one warning. The limit is this symbol's own.
    static constexpr std::size_t MaxRenderedShapes = 100000;
    std::size_t RenderedShapeLimit = MaxRenderedShapes;

private:
    void LoadChildNodes(math::TreeCell& cell, shared::XmlNode node, bool upgrade);
    bool MergePort(math::TreeCell& parent, shared::XmlNode node);
    void Bind(math::TreeCell& cell, const std::string& name, const std::string& type, math::TreeCell* parent);
    std::string UniqueName(const std::string& parentKey, std::string& name) const;
    math::Matrix4D Placement(const std::string& path, bool& hasPlacement);
    double NodeNumber(const std::string& path);
    void BindPipingPort(math::TreeCell& cell, const std::string& path, bool full, bool newCellsWhenMissing);
    std::unique_ptr<math::ShapeDefinition> BuildShape(const std::string& type, math::TreeCell& cell,
                                                      const std::string& path, std::int32_t aspect,
                                                      Argb color, math::Matrix4D& placement,
                                                      const math::Matrix4D& n2, const math::Matrix4D& n3,
                                                      bool selected);
    math::Matrix4D SmartPlacement(const std::string& path, const math::Matrix4D& itemPlacement);

    math::TreeRow* _selectedRow = nullptr;
    bool _inForLoop = false;
    math::TreeCell* _currentBodyNode = nullptr;
    // The cells whose formulas are being evaluated, innermost last: a cell met again is a cycle.
    std::vector<math::TreeCell*> _evaluating;
    // Set when an evaluation below the innermost cell met a circle or the depth limit.
    bool _unresolvable = false;
    // What is left of the rendering budget while a rendering runs, and how deep it has gone.
    std::size_t _renderBudget = 0;
    int _renderDepth = 0;
    bool TakeRenderBudget();
    // The cells whose formulas are being expanded into text, innermost last.
    std::vector<const math::TreeCell*> _expanding;
    std::vector<std::unique_ptr<math::TreeCell>> _ownCells;
};

}  // namespace qzr::symbols
