/*
 * Gives each export file type its extension, its name and one default setting.
 */
#include "output/export/ExportSettings.h"

namespace qzr::output::exporting {

std::string ExportUtilities::Extension(ExportFileType type) {
    switch (type) {
        case ExportFileType::Obj:
            return "obj";
        case ExportFileType::Fbx:
            return "fbx";
        case ExportFileType::Dgn:
            return "dgn";
    }
    // Reached only by a value that is no enumerator, which gets an empty string.
    return {};
}

std::string ExportUtilities::Name(ExportFileType type) {
    switch (type) {
        case ExportFileType::Obj:
            return "Obj";
        case ExportFileType::Fbx:
            return "Fbx";
        case ExportFileType::Dgn:
            return "Dgn";
    }
    return {};
}

// Each enumerator needs an entry here, since operator[] looks it up with at(), which throws for a
// missing key.
ExportSettingsMapping::ExportSettingsMapping() {
    _settings[ExportFileType::Obj] = std::make_shared<ObjExportSetting>();
    _settings[ExportFileType::Fbx] = std::make_shared<FbxExportSetting>();
    _settings[ExportFileType::Dgn] = std::make_shared<DgnExportSetting>();
}

}  // namespace qzr::output::exporting
