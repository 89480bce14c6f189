#pragma once

// The symbol interpreter's shared module state: the tables every symbol reads, filled once by the symbol
// configuration, and the interpreter's failure handler.

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "math/expressions/Equation.h"
#include "math/symbols/PipingPortMapping.h"

namespace qzr::math {

class TreeCell;
class VisualBasicFile;

class Base {
public:
    static constexpr std::size_t ShapeNameCount = 77;

    // Texts of the plane-angle units.
    static std::vector<std::string> PlaneAngleSpacesAndUnitSigns;
    // The unit words joined by spaces (" deg " first); none before the configuration is loaded.
    static std::optional<std::string> UnitKeywords;
    // The node type of each entry of a symbol's shape counter.
    static std::array<std::string, ShapeNameCount> ShapeNames;
    // One entry per name, whatever its letter case; the first one added stays.
    static std::unordered_set<PipingPortMapping, PipingPortMappingComparer, PipingPortMappingComparer>
        PipingPortMappings;
    // Code-list texts of port values ("EndPreparation_" + code and the like).
    static std::map<std::string, std::string> PipingPortCodeListMappings;
    // Token substitutions handed to every formula evaluation (aspect names to their values).
    static Equation::ParserDictionary ParserDictionary;
    static std::string PlaneAngleSiBaseUnit;
    // The generated code of the symbol class and of the symbol definition. Nothing in this program writes
    // either, so both stay none and the interpreter reads the symbols in the 1998 dialect.
    static std::shared_ptr<VisualBasicFile> SymbolClass;
    static std::shared_ptr<VisualBasicFile> SymbolClassDefinition;

    // The version of the generated code: that of the symbol class, else that of the definition, else 1998.
    static std::int32_t VersionNumber();
    static void ShapeNamesInit();
    // The module's name resolver: it knows no names.
    static std::optional<std::string> CalculateExpression(const std::string& expression,
                                                          std::vector<TreeCell*>& fromReferences);
    // Passes the failure's message to the interpreter's log; showMessageBox changes nothing.
    static void HandleException(const std::exception& exception, bool showMessageBox = false);
};

// The interpreter's log sink: it accepts and drops every message.
class AbstractLogFile {
public:
    virtual ~AbstractLogFile() = default;
    static void AddToLog(const std::string& text) {}
    static void AddToLog(const std::string& text, std::int32_t value) {}
};

}  // namespace qzr::math
