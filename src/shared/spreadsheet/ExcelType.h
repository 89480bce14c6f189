#pragma once

// The bases of the workbook model. A model object that stands for something of the provider keeps the
// provider's own object beside it; the parts of a model object know the object they belong to.

#include <any>
#include <memory>
#include <utility>

#include "base/Errors.h"
#include "shared/spreadsheet/ExcelProviderInterfaces.h"

namespace qzr::shared::workbook {

// The provider's interface `Interface`; a provider without it is a base::NotSupportedError.
template <typename Interface>
Interface& ProviderAs(const std::shared_ptr<IExcelProvider>& provider) {
    auto* result = dynamic_cast<Interface*>(provider.get());
    if (result == nullptr) {
        throw base::NotSupportedError("The workbook provider lacks an interface");
    }
    return *result;
}

class ExcelType {
public:
    ExcelType(std::shared_ptr<IExcelProvider> excelProvider, std::any referencedObject)
        : _excelProvider(std::move(excelProvider)), _referencedObject(std::move(referencedObject)) {}
    virtual ~ExcelType() = default;
    // Model objects are handed out as new objects; copies would be new objects that are not.
    ExcelType(const ExcelType&) = delete;
    ExcelType& operator=(const ExcelType&) = delete;

    // The provider's workbook, worksheet or cell range behind this object.
    const std::any& ReferencedObject() const { return _referencedObject; }
    const std::shared_ptr<IExcelProvider>& ExcelProvider() const { return _excelProvider; }
    // Lets go of the provider's object (the provider's Close of a workbook does it); afterwards the
    // referenced object is empty.
    void ReleaseReferencedObject() { _referencedObject.reset(); }

private:
    std::shared_ptr<IExcelProvider> _excelProvider;
    std::any _referencedObject;
};

// A part of a model object; it lives as long as the object it belongs to.
template <typename T>
class ExcelSubType {
public:
    ExcelSubType(std::shared_ptr<IExcelProvider> excelProvider, T& parent)
        : _excelProvider(std::move(excelProvider)), _parent(&parent) {}
    ExcelSubType(const ExcelSubType&) = delete;
    ExcelSubType& operator=(const ExcelSubType&) = delete;

    const std::shared_ptr<IExcelProvider>& ExcelProvider() const { return _excelProvider; }
    T& Parent() const { return *_parent; }

private:
    std::shared_ptr<IExcelProvider> _excelProvider;
    T* _parent;
};

}  // namespace qzr::shared::workbook
