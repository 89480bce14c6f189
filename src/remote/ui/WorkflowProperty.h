#pragma once

// The editors of a ticket's properties: a text field converted by the property's kind, or a list of
// code list entries; each shows whether its last check passed.

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "remote/workflow/PropertyValidation.h"

namespace qzr::remote::workflow {
class WorkflowDataAccess;
}

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace qzr::remote::ui {

class WorkflowProperty : public QWidget {
    Q_OBJECT

public:
    explicit WorkflowProperty(QWidget* parent = nullptr);

    // The value for the ticket's property map, or none.
    virtual std::optional<workflow::LooseValue> GetValue() const = 0;
    // Checks the current input, colours the indicator and says whether it is valid.
    virtual bool Validate() = 0;
    // Empties the editor and shows it as valid.
    virtual void ResetInput() = 0;

    void SetValidationIndicator(bool valid);
    void CheckIfValid() { Validate(); }
    bool ShownValid() const { return _shownValid; }

    QLabel* Name = nullptr;
    QLabel* ValidationIndicator = nullptr;
    std::string PropertyName;
    workflow::PropertyType Type = workflow::PropertyType::Unknown;
    // The template property the editor stands for (empty for the ticket's fixed fields).
    workflow::TemplateProperty Definition;
    bool Required = false;
    QColor ValidColor = QColor::fromRgbF(1, 1, 1, 1);
    QColor InvalidColor = QColor::fromRgbF(1, 0, 0, 1);

protected:
    // Where the derived editor puts its field.
    void AddField(QWidget* field);

private:
    bool _shownValid = true;
};

// A text field; its value is the one of its last successful check.
class WorkflowInput : public WorkflowProperty {
    Q_OBJECT

public:
    explicit WorkflowInput(QWidget* parent = nullptr);

    std::optional<workflow::LooseValue> GetValue() const override { return _validatedValue; }
    bool Validate() override;
    void ResetInput() override;

    QString Value() const;
    void SetValue(const QString& value);

    QLineEdit* Input = nullptr;

private:
    std::optional<workflow::LooseValue> _validatedValue;
};

struct WorkflowDropdownItem {
    std::int32_t Id = 0;
    std::string Label;
};

// A searchable list whose entries carry an id; its first entry is "No selection". With several
// choices allowed the entries are a list of check boxes instead (`Choices`), kept in the order the user
// ticked them.
class WorkflowDropdown : public WorkflowProperty {
    Q_OBJECT

public:
    explicit WorkflowDropdown(QWidget* parent = nullptr);

    std::optional<workflow::LooseValue> GetValue() const override;
    bool Validate() override;
    void ResetInput() override;

    void SetOptions(const std::vector<WorkflowDropdownItem>& items);
    // The chosen id (the first one ticked when several may be).
    std::optional<std::int32_t> SelectedId() const;
    void SetSelection(std::optional<std::int32_t> id);

    void SetMultiSelect(bool multiSelect);
    bool MultiSelect() const { return Choices != nullptr; }
    // The ticked ids in the order they were ticked.
    std::vector<std::int32_t> SelectedIds() const;
    // Ticks these ids, in this order; others of the list are unticked.
    void SetSelectedIds(const std::vector<std::int32_t>& ids);

    QComboBox* Dropdown = nullptr;
    QListWidget* Choices = nullptr;

private:
    std::vector<std::int32_t> _ticked;
    bool _filling = false;
};

// A titled header of a group of editors.
class WorkflowGroup : public QWidget {
    Q_OBJECT

public:
    explicit WorkflowGroup(QWidget* parent = nullptr);
    QLabel* Title = nullptr;
};

// The editors and group headers, made from their templates (WorkflowUiTemplates.h).
class WorkflowPropertyFactory {
public:
    // The editor of the type's template, its Type set (a base::NotImplementedError for a type without
    // a template).
    static std::unique_ptr<WorkflowProperty> Create(workflow::PropertyType type);
    static std::unique_ptr<WorkflowGroup> CreateGroup();
    // The dropdown's options become the entries of the code list, from the workflow server client
    // `client` (none: no options). The required flag changes nothing here (the editor keeps its own).
    static void FillDropdown(const workflow::WorkflowDataAccess* client, std::int32_t codeListId,
                             WorkflowDropdown& dropdown, bool required);
};

}  // namespace qzr::remote::ui
