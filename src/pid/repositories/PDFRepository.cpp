/*
 * Registers the repository with the instance locator and then starts its load, supplies the path
 * and the notification that differ from other drawing repositories, and withdraws the registration
 * on destruction.
 */
#include "pid/repositories/PDFRepository.h"

#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"

namespace qzr::pid {

PDFRepository::~PDFRepository() {
    core::InstanceLocator::UnregisterInstance<PDFRepository>(this);
}

void PDFRepository::Start() {
    // Registered first, so that code the load reaches can already resolve the repository.
    core::InstanceLocator::RegisterInstance<PDFRepository>(this, false);
    StartLoad();
}

platform::RequestPath PDFRepository::GetDrawingMappingFilePath() const {
    return _paths->GetPdfMappingFilePath();
}

void PDFRepository::NotifyObserver() {
    core::InitializationObserver::Notify<PDFRepository>(this);
}

}  // namespace qzr::pid
