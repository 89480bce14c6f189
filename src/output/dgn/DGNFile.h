#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <vector>

#include "math/algebra/Vector3D.h"
#include "math/types/Color32.h"
#include "output/dgn/DgnElements.h"

namespace qzr::output::dgn {

// A design file being filled: the settings elements of its seed, written at the start of every part, and
// the drawing elements after them.
class DGNFile {
public:
    // The seed's leading header elements (and deleted elements among them) become `Header`.
    explicit DGNFile(std::istream& stream);
    // base::IOError naming the file when it cannot be opened.
    explicit DGNFile(const std::filesystem::path& fileName);
    virtual ~DGNFile() = default;

    std::vector<std::unique_ptr<ElementBase>> Header;
    std::vector<std::unique_ptr<ElementBase>> Elements;
    // Entry 0 the background, entry n + 1 colour index n.
    std::vector<math::types::Color32> ColorTable;
    std::int64_t Size = 0;

    // UOR per master unit and the origin, in UOR, of the seed's design file header (base::FormatError
    // without one).
    std::int32_t Scale() const;
    math::Vector3D GlobalOrigin() const;

    virtual void AddElement(std::unique_ptr<ElementBase> element);
    void Clear();
    std::vector<math::types::Color32> GetColorTable() const;
    void SetColorTable(const std::vector<math::types::Color32>& colors);

    static bool IsHeaderType(std::uint8_t type);

private:
    void ReadFile(std::istream& stream);
    void ReadElements(std::istream& stream);

    ElementColorTable* _colors = nullptr;
    TCBElement* _tcb = nullptr;
};

}  // namespace qzr::output::dgn
