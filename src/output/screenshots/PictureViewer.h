#pragma once

// The pictures of the object tree (screenshots and photos) shown as one-page PDFs in tabs of the PDF
// viewer.

#include "trees/PictureObject.h"

namespace qzr::output {

class PictureViewer final : public trees::IPictureViewer {
public:
    std::vector<std::uint8_t> GenerateDocumentFromJpg(const std::vector<std::uint8_t>& jpeg) override;
    void ShowPdf(const std::string& name, interaction::TabViewType type, const core::Guid& identifier,
                 std::vector<std::uint8_t> pdf, std::function<void(bool)> opened) override;
};

}  // namespace qzr::output
