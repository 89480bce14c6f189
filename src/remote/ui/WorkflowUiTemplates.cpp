/*
 * Turns workflow property types and popup paths into templates, each pairing a resource path with
 * a function that builds a Qt widget under a given parent. A property type first picks its path
 * from a table with one column for editors and one for filters, while the group and the popups
 * start from fixed paths. Paths resolve by exact match in a single registry of builders, so a path
 * has to be spelled the same wherever it appears. The getters hand out references from
 * function-local static caches: one for editors, one for the group, one for filters and one shared
 * by the popups.
 */
#include "remote/ui/WorkflowUiTemplates.h"

#include <QLineEdit>

#include <array>
#include <utility>

#include "remote/ui/FilterProperty.h"
#include "remote/ui/WorkflowPopups.h"
#include "remote/ui/WorkflowProperty.h"

namespace qzr::remote::ui {
namespace {

using workflow::PropertyType;

// One row per property type; PathOf picks Editor or Filter through a pointer to member, so both
// managers share one search.
struct TypePaths {
    PropertyType Type;
    const char* Editor;
    const char* Filter;
};

// Types may share paths, as Integer and Decimal do. Each path here also needs an entry in
// Resources(), or LoadWorkflowUiTemplate finds nothing for it. Keep the array size equal to the
// number of rows: missing rows would be zero-filled, and their null paths can't be turned into a
// string_view.
constexpr std::array<TypePaths, 6> kTypePaths{{
    {PropertyType::Unknown, "Prefabs/UI/Ticketing/WorkflowTextInput",
     "Prefabs/UI/Ticketing/Properties/FilterPropertyString"},
    {PropertyType::Text, "Prefabs/UI/Ticketing/WorkflowTextInput",
     "Prefabs/UI/Ticketing/Properties/FilterPropertyString"},
    {PropertyType::Integer, "Prefabs/UI/Ticketing/WorkflowNumberInput",
     "Prefabs/UI/Ticketing/Properties/FilterPropertyNumber"},
    {PropertyType::Decimal, "Prefabs/UI/Ticketing/WorkflowNumberInput",
     "Prefabs/UI/Ticketing/Properties/FilterPropertyNumber"},
    {PropertyType::Date, "Prefabs/UI/Ticketing/WorkflowDateInput",
     "Prefabs/UI/Ticketing/Properties/FilterPropertyDate"},
    {PropertyType::CodeList, "Prefabs/UI/Ticketing/WorkflowDropdown",
     "Prefabs/UI/Ticketing/Properties/FilterPropertyDropdown"},
}};

// The type's path in one column of the table, or none.
std::optional<std::string_view> PathOf(PropertyType type, const char* TypePaths::*column) {
    // Rows are matched by their Type and not by position, so their order is free; with duplicates
    // the first row wins.
    for (const auto& entry : kTypePaths) {
        if (entry.Type == type) {
            // The view points at a string literal, so it stays valid after the return.
            return entry.*column;
        }
    }
    return std::nullopt;
}

// A text input whose field shows what it takes.
QWidget* BuildInput(QWidget* parent, const QString& placeholder, Qt::Alignment alignment) {
    auto* input = new WorkflowInput(parent);
    input->Input->setPlaceholderText(placeholder);
    input->Input->setAlignment(alignment);
    return input;
}

// A filter row with a text field, or with the list of a code list's entries.
QWidget* BuildFilterRow(QWidget* parent, bool codeList) {
    workflow::TemplateProperty property;
    // Only these two types ever reach a filter row built here. The number and date resources pass
    // false, so an Integer filter goes through FilterPropertyNumber and ends up with a property of
    // type Text.
    property.Type = codeList ? PropertyType::CodeList : PropertyType::Text;
    return new FilterProperty(std::move(property), {}, parent);
}

using Builder = std::function<QWidget*(QWidget*)>;

// The map is built on the first call and lives until the program ends. The transparent std::less<>
// lets find take a string_view without first making a std::string. Keys must be unique, since a
// repeated one would be dropped silently.
const std::map<std::string, Builder, std::less<>>& Resources() {
    static const std::map<std::string, Builder, std::less<>> resources{
        {"Prefabs/UI/Ticketing/WorkflowTextInput",
         [](QWidget* parent) { return BuildInput(parent, {}, Qt::AlignLeft | Qt::AlignVCenter); }},
        {"Prefabs/UI/Ticketing/WorkflowNumberInput",
         [](QWidget* parent) { return BuildInput(parent, {}, Qt::AlignRight | Qt::AlignVCenter); }},
        {"Prefabs/UI/Ticketing/WorkflowDateInput",
         [](QWidget* parent) {
             // The placeholder only shows while the field is empty and is never part of its text;
             // it doesn't enforce the format.
             return BuildInput(parent, QStringLiteral("yyyy-MM-dd"), Qt::AlignLeft | Qt::AlignVCenter);
         }},
        {"Prefabs/UI/Ticketing/WorkflowDropdown", [](QWidget* parent) { return new WorkflowDropdown(parent); }},
        {WorkflowPropertyUiTemplateManager::GroupTemplatePath,
         [](QWidget* parent) { return new WorkflowGroup(parent); }},
        {"Prefabs/UI/Ticketing/Properties/FilterPropertyString",
         [](QWidget* parent) { return BuildFilterRow(parent, false); }},
        {"Prefabs/UI/Ticketing/Properties/FilterPropertyNumber",
         [](QWidget* parent) { return BuildFilterRow(parent, false); }},
        {"Prefabs/UI/Ticketing/Properties/FilterPropertyDate",
         [](QWidget* parent) { return BuildFilterRow(parent, false); }},
        {"Prefabs/UI/Ticketing/Properties/FilterPropertyDropdown",
         [](QWidget* parent) { return BuildFilterRow(parent, true); }},
        {WorkflowPopupUiTemplateManager::AttachmentPath,
         [](QWidget* parent) { return new WorkflowAttachment(parent); }},
        {WorkflowPopupUiTemplateManager::AttachmentPopupPath,
         [](QWidget* parent) { return new WorkflowAttachmentPopup(parent); }},
        {WorkflowPopupUiTemplateManager::ErrorPopupPath,
         [](QWidget* parent) { return new WorkflowErrorPopup(parent); }},
        {WorkflowPopupUiTemplateManager::TextViewerPopupPath,
         [](QWidget* parent) { return new TextViewerPopup(parent); }},
        {WorkflowPopupUiTemplateManager::ImageViewerPopupPath,
         [](QWidget* parent) { return new ImageViewerPopup(parent); }},
        {WorkflowPopupUiTemplateManager::LinkPopupPath,
         [](QWidget* parent) { return new WorkflowLinkPopup(parent); }},
        {WorkflowPopupUiTemplateManager::PdfViewerPopupPath,
         [](QWidget* parent) { return new PdfViewerPopup(parent); }},
    };
    return resources;
}

// Serves a type the cache already holds without using the path. Otherwise a missing path throws
// before the cache is asked to load, so a type outside the table with number 9 gives "No prefab
// specified: 9".
const WorkflowUiTemplate& ByType(UiTemplateCache<PropertyType>& cache, PropertyType type,
                                 std::optional<std::string_view> path) {
    if (cache.Contains(type)) {
        return cache.Get(type, {});
    }
    if (!path) {
        throw base::NotImplementedError("No prefab specified: " + PropertyTypeName(type));
    }
    return cache.Get(type, *path);
}

// One cache serves all popup getters, keyed by a copy of the path, so two popups with equal paths
// would share a template.
const WorkflowUiTemplate& Popup(std::string_view path) {
    static UiTemplateCache<std::string> cache;
    return cache.Get(std::string(path), path);
}

}  // namespace

// Gives nullopt for an unregistered path and leaves the reaction to the caller. No widget is
// created here; that happens when the builder is called with a parent.
std::optional<WorkflowUiTemplate> LoadWorkflowUiTemplate(std::string_view path) {
    const auto& resources = Resources();
    const auto found = resources.find(path);
    if (found == resources.end()) {
        return std::nullopt;
    }
    return WorkflowUiTemplate{found->first, found->second};
}

std::string PropertyTypeName(PropertyType type) {
    // The position of a name is the enum's numeric value, so a new or reordered enumerator needs
    // the same change here.
    static constexpr std::array<const char*, 6> kNames{"Unknown", "Text", "Integer", "Decimal", "Date", "CodeList"};
    const auto number = static_cast<std::int32_t>(type);
    // The lower bound matters because a negative number would become a huge index when cast to
    // size_t. Numbers outside 0 to 5 come back as digits, such as "6".
    if (number >= 0 && number < static_cast<std::int32_t>(kNames.size())) {
        return kNames[static_cast<std::size_t>(number)];
    }
    return std::to_string(number);
}

std::optional<std::string_view> WorkflowPropertyUiTemplateManager::TemplatePath(PropertyType type) {
    return PathOf(type, &TypePaths::Editor);
}

const WorkflowUiTemplate& WorkflowPropertyUiTemplateManager::GetUiTemplate(PropertyType type) {
    // Kept apart from the filter cache, which has the same key type: in a shared cache, whichever
    // of editor or filter loaded first would be returned for both.
    static UiTemplateCache<PropertyType> cache;
    return ByType(cache, type, TemplatePath(type));
}

const WorkflowUiTemplate& WorkflowPropertyUiTemplateManager::GetGroupUiTemplate() {
    static UiTemplateCache<int> cache;
    // There is just one group template, so a constant key is enough.
    return cache.Get(0, GroupTemplatePath);
}

std::optional<std::string_view> WorkflowPropertyFilterUiTemplateManager::TemplatePath(PropertyType type) {
    return PathOf(type, &TypePaths::Filter);
}

const WorkflowUiTemplate& WorkflowPropertyFilterUiTemplateManager::GetUiTemplate(PropertyType type) {
    static UiTemplateCache<PropertyType> cache;
    // The path is looked up on every call, even when the cache then answers without it.
    return ByType(cache, type, TemplatePath(type));
}

const WorkflowUiTemplate& WorkflowPopupUiTemplateManager::GetAttachmentUiTemplate() {
    return Popup(AttachmentPath);
}
const WorkflowUiTemplate& WorkflowPopupUiTemplateManager::GetAttachmentPopupUiTemplate() {
    return Popup(AttachmentPopupPath);
}
const WorkflowUiTemplate& WorkflowPopupUiTemplateManager::GetErrorPopupUiTemplate() {
    return Popup(ErrorPopupPath);
}
const WorkflowUiTemplate& WorkflowPopupUiTemplateManager::GetLinkPopupUiTemplate() {
    return Popup(LinkPopupPath);
}
const WorkflowUiTemplate& WorkflowPopupUiTemplateManager::GetTextViewerPopupUiTemplate() {
    return Popup(TextViewerPopupPath);
}
const WorkflowUiTemplate& WorkflowPopupUiTemplateManager::GetImageViewerPopupUiTemplate() {
    return Popup(ImageViewerPopupPath);
}
const WorkflowUiTemplate& WorkflowPopupUiTemplateManager::GetPdfViewerPopupUiTemplate() {
    return Popup(PdfViewerPopupPath);
}

}  // namespace qzr::remote::ui
