#pragma once

// What the user chooses for an export of model objects: the file type, the objects and the options of
// that type, carried from the export panel to the exporter.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "model/ids/ElementIdentifier.h"

namespace qzr::output::exporting {

enum class ExportFileType { Obj = 0, Fbx = 1, Dgn = 2 };

using ElementSet = std::set<model::elements::ElementIdentifier>;

class IExportSetting {
public:
    virtual ~IExportSetting() = default;
    virtual ExportFileType FileType() const = 0;
    virtual bool IncludeModelOffset() const = 0;
    virtual void SetIncludeModelOffset(bool value) = 0;
    virtual const ElementSet& SelectedElements() const = 0;
    virtual void SetSelectedElements(ElementSet value) = 0;
};

namespace detail {
template <ExportFileType Type>
class ExportSettingBase : public IExportSetting {
public:
    ExportFileType FileType() const override { return Type; }
    bool IncludeModelOffset() const override { return _includeModelOffset; }
    void SetIncludeModelOffset(bool value) override { _includeModelOffset = value; }
    const ElementSet& SelectedElements() const override { return _selectedElements; }
    void SetSelectedElements(ElementSet value) override { _selectedElements = std::move(value); }

private:
    bool _includeModelOffset = false;
    ElementSet _selectedElements;
};
}  // namespace detail

// With `SwapYZ` the file has (x, z, -y) for (x, y, z); with the model offset, full plant coordinates.
class ObjExportSetting final : public detail::ExportSettingBase<ExportFileType::Obj> {
public:
    bool SwapYZ = false;
};

class FbxExportSetting final : public detail::ExportSettingBase<ExportFileType::Fbx> {
public:
    bool SwapYZ = false;
    bool IncludeAttributes = false;
};

// `IncludeAttributes` also writes the attribute files beside the drawing.
class DgnExportSetting final : public detail::ExportSettingBase<ExportFileType::Dgn> {
public:
    bool IncludeAttributes = false;
};

class ExportUtilities {
public:
    ExportUtilities() = delete;
    // "obj", "fbx", "dgn".
    static std::string Extension(ExportFileType type);
    // "Obj", "Fbx", "Dgn".
    static std::string Name(ExportFileType type);
};

// The one setting of each type that the export panels share for the whole run.
class ExportSettingsMapping {
public:
    ExportSettingsMapping();
    IExportSetting& operator[](ExportFileType type) const { return *_settings.at(type); }

private:
    std::map<ExportFileType, std::shared_ptr<IExportSetting>> _settings;
};

}  // namespace qzr::output::exporting
