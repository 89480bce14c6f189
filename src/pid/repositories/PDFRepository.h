#pragma once

// The package's documents (data sheets, manuals) and the objects each is about, read once from
// Data/pdfMapping.bytes in the drawing mapping's format; its entries are marked as documents.

#include "pid/repositories/DrawingRepository.h"

namespace qzr::pid {

class PDFRepository final : public DrawingRepository {
public:
    using DrawingRepository::DrawingRepository;
    ~PDFRepository() override;

    void Start() override;
    platform::RequestPath GetDrawingMappingFilePath() const override;
    void NotifyObserver() override;
    void ConvertToExtendedDrawings() override { DrawingRepository::ConvertToExtendedDrawings(false, true); }
};

}  // namespace qzr::pid
