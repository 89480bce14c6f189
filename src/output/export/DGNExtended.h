#pragma once

// The one way the rest of the viewer writes design files: objects, each a list of shape definitions with
// the linkage of the object, become cells of elements in one or more files; the palette is fitted to the
// colours the objects use; the label and control files go beside them on request.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "math/types/Color32.h"
#include "output/dgn/DGNFile.h"
#include "output/dgn/DgnTypes.h"
#include "output/dgn/PrimitivesFactory.h"
#include "output/dgn/ShapeGenerator.h"

namespace qzr::output::exporting {

using DgnObject = std::vector<dgn::ExtendedShapeDefinition>;

class DGNExtended {
public:
    static constexpr std::int64_t MaxFileSize = 31000000;
    // Components of one cell stay within this many bytes.
    static constexpr std::size_t MaxCellBytes = 65390;

    // The seed is the named file, or our own when `baseDGN` is empty. With an output file name, parts of
    // at most 31,000,000 bytes are written while elements arrive, so memory holds only the current part.
    DGNExtended(const std::string& baseDGN, const std::string& outputFile);

    bool SaveRawData = false;
    bool SaveOnTheFly() const { return !_outputFile.empty(); }
    const dgn::PrimitivesFactory& ElementFactory() const { return *_elementFactory; }
    const std::vector<std::string>& OutputFiles() const { return _outputFiles; }
    const dgn::DGNFile& File() const { return *_dgnFile; }
    // Called with the share of the objects of AddShapes done (0 to 1) after each object.
    std::function<void(double)> Progress;

    // base::ArgumentError "DGN file can use only 255 colors!" when the objects use more colours.
    void AddShapes(const std::vector<DgnObject>& objects);
    void AddObject(const DgnObject& object);
    dgn::ElementSequence CreateShape(const dgn::ExtendedShapeDefinition& shape);
    void AddElement(std::unique_ptr<dgn::ElementBase> element);

    void SetColor(const math::types::Color32& color);
    // The DGN colour index (palette position − 1) of the colour, or of the nearest one.
    std::optional<std::uint8_t> GetColorIndexByUColor(const math::types::Color32& color,
                                                      bool exactMatch) const;
    void SetUsedColors(const std::vector<math::types::Color32>& usedColors);

    std::vector<std::string> SaveDgn(const std::string& fileName);
    void AddLinkageMappings(std::vector<dgn::LinkageMapping> mappings);
    void SaveDrv(const std::string& fileName);
    void SaveDri(const std::string& fileName, const std::string& labelFileName,
                 const std::vector<std::string>& dgnFileNames) const;

private:
    void WritePart();

    std::unique_ptr<dgn::DGNFile> _dgnFile;
    std::uint8_t _defaultColor = 1;
    std::string _outputFile;
    dgn::ShapeGenerator _shapeGenerator;
    std::unique_ptr<dgn::PrimitivesFactory> _elementFactory;
    std::vector<std::string> _outputFiles;
    std::optional<std::vector<DgnObject>> _objects;
    std::optional<std::vector<dgn::LinkageMapping>> _mappings;
};

}  // namespace qzr::output::exporting
