#pragma once

// The pictures of the object tree (screenshots and photos) shown as one-page PDFs in tabs of the PDF
// viewer.

#include <functional>
#include <utility>

#include "trees/PictureObject.h"

namespace qzr::pid {
class PDFController;
}

namespace qzr::output {

// Pictures as PDF documents, shown in the PDF views of `documents` (asked when shown; none: nothing is
// shown).
class PictureViewer final : public trees::IPictureViewer {
public:
    using DocumentsSource = std::function<pid::PDFController*()>;
    explicit PictureViewer(DocumentsSource documents) : _documents(std::move(documents)) {}

    std::vector<std::uint8_t> GenerateDocumentFromJpg(const std::vector<std::uint8_t>& jpeg) override;
    void ShowPdf(const std::string& name, interaction::TabViewType type, const core::Guid& identifier,
                 std::vector<std::uint8_t> pdf, std::function<void(bool)> opened) override;

private:
    DocumentsSource _documents;
};

}  // namespace qzr::output
