/*
 * Splits a seed's elements into the settings at its start and the drawing elements after them, and
 * keeps a running byte size as elements are added or cleared. The constructors read the seed
 * through ReadFile, which also notes the first colour table and the first design file header found
 * in Header; the units, origin and colour methods work through those two pointers. They own
 * nothing and point into Header, so those elements must stay there as long as the object is used.
 */
#include "output/dgn/DGNFile.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

#include "core/text/Format.h"
#include "output/dgn/DGNReader.h"
#include "output/dgn/DgnResources.h"

namespace qzr::output::dgn {

namespace {

constexpr std::array<std::uint8_t, 13> kHeaderTypes = {1, 5, 8, 9, 10, 37, 56, 61, 62, 63, 66, 87, 88};

}  // namespace

bool DGNFile::IsHeaderType(std::uint8_t type) {
    return std::find(kHeaderTypes.begin(), kHeaderTypes.end(), type) != kHeaderTypes.end();
}

// Lets the reader's own errors through as they are, as a stream has no name to add.
DGNFile::DGNFile(std::istream& stream) {
    ReadFile(stream);
}

DGNFile::DGNFile(const std::filesystem::path& fileName) {
    std::ifstream stream(fileName, std::ios::binary);
    if (!stream) {
        throw base::IOError(core::Format("The design file {0} cannot be opened.", fileName.string()));
    }
    // Errors in the content are thrown again as FormatError with the file name in front; the
    // IOError above lies outside this block and keeps its type.
    try {
        ReadFile(stream);
    } catch (const base::Error& error) {
        throw base::FormatError(
            core::Format("The design file {0} cannot be read: {1}", fileName.string(), error.what()));
    }
}

void DGNFile::ReadFile(std::istream& stream) {
    ReadElements(stream);
    for (const auto& element : Header) {
        if (_colors == nullptr) {
            _colors = dynamic_cast<ElementColorTable*>(element.get());
        }
        if (_tcb == nullptr) {
            _tcb = dynamic_cast<TCBElement*>(element.get());
        }
    }
    ColorTable = GetColorTable();
    Size = 0;
    for (const auto& element : Header) {
        Size += static_cast<std::int64_t>(element->FullLength());
    }
    for (const auto& element : Elements) {
        Size += static_cast<std::int64_t>(element->FullLength());
    }
}

void DGNFile::ReadElements(std::istream& stream) {
    bool inHeader = true;
    for (auto& element : DGNReader::ReadDGN(stream)) {
        // The first live element of another type closes the header for good, so a settings element
        // after it goes to Elements. A deleted element does not close it.
        if (inHeader && !IsHeaderType(element->Header.Type) && !element->Header.Deleted) {
            inHeader = false;
        }
        (inHeader ? Header : Elements).push_back(std::move(element));
    }
}

std::int32_t DGNFile::Scale() const {
    if (_tcb == nullptr) {
        throw base::FormatError("The seed file has no design file header to give its units.");
    }
    // A seed's units are outside data: their product is checked before it is believed.
    const std::int64_t scale = static_cast<std::int64_t>(_tcb->SubUnits()) * _tcb->MastreUnit();
    if (scale <= 0 || scale > std::numeric_limits<std::int32_t>::max()) {
        throw base::FormatError("The seed file's units (" + std::to_string(_tcb->SubUnits()) +
                                " sub units, " + std::to_string(_tcb->MastreUnit()) +
                                " master units) give no usable scale.");
    }
    return static_cast<std::int32_t>(scale);
}

math::Vector3D DGNFile::GlobalOrigin() const {
    if (_tcb == nullptr) {
        throw base::FormatError("The seed file has no design file header to give its origin.");
    }
    return _tcb->GlobalOrigin();
}

void DGNFile::AddElement(std::unique_ptr<ElementBase> element) {
    // The length is taken before the move, which leaves `element` null.
    Size += static_cast<std::int64_t>(element->FullLength());
    Elements.push_back(std::move(element));
}

void DGNFile::Clear() {
    // Header stays, so the colour table and design file header pointers remain valid and Size
    // falls back to the header's share.
    Elements.clear();
    Size = 0;
    for (const auto& element : Header) {
        Size += static_cast<std::int64_t>(element->FullLength());
    }
}

std::vector<math::types::Color32> DGNFile::GetColorTable() const {
    if (_colors != nullptr) {
        return _colors->Colors;
    }
    const std::span<const std::uint8_t> colors = Resources::DefaultColors();
    std::vector<math::types::Color32> table;
    table.reserve(256);
    for (std::size_t i = 0; i < 256; ++i) {
        // The default palette has three bytes per entry: entry 3 takes bytes 9, 10 and 11.
        table.emplace_back(colors[3 * i], colors[3 * i + 1], colors[3 * i + 2], 0);
    }
    return table;
}

void DGNFile::SetColorTable(const std::vector<math::types::Color32>& colors) {
    if (_colors == nullptr) {
        // Without a table of its own the file first gets the default one, so entries beyond a
        // shorter `colors` still have a value. Entries from 256 on are ignored.
        auto table = std::make_unique<ElementColorTable>(Resources::DefaultColorTable(), 0);
        _colors = table.get();
        Size += static_cast<std::int64_t>(table->FullLength());
        Header.push_back(std::move(table));
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(256, colors.size()); ++i) {
        _colors->Colors[i] = colors[i];
    }
    ColorTable = _colors->Colors;
}

}  // namespace qzr::output::dgn
