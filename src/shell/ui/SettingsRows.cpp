/*
 * Builds form rows whose controls show the value of a GUI state key and write the user's edits
 * back to it. Values travel from the store to the control through Follow, and from the control to
 * the store and the user's configuration through Change. A row connects its control's signal after
 * the first value is shown. The handlers fetch the store again whenever they run, instead of
 * keeping a pointer to it.
 */
#include "shell/ui/SettingsRows.h"

#include <QFrame>
#include <QHBoxLayout>

#include <utility>

#include "shared/colors/ColorHelper.h"
#include "shell/settings/UserConfiguration.h"
#include "shell/ui/ConfigKeyColorApplier.h"

namespace qzr::shell::settingsrows {

core::GuiStateHandler* Store() {
    return core::GuiStateHandler::Instance();
}

void Change(ConfigKey key, core::Value value) {
    if (auto* store = Store()) {
        store->Set(key, std::move(value));
        // Reads the value back from the store, because the argument has just been moved from; what
        // is recorded is what the store holds now.
        settings::UserConfiguration::RecordGuiState(key, store->Get(key));
    }
}

void Follow(ConfigKey key, core::OwnerToken owner, const std::function<void()>& show) {
    show();
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [key, show](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            if (args.Key == key) {
                show();
            }
        },
        std::move(owner));
}

QLabel* Label(QWidget* parent, TermAccessor term) {
    auto* label = new QLabel(parent);
    BindText(label, term);
    return label;
}

QCheckBox* BoolRow(QFormLayout* form, QWidget* parent, TermAccessor term, ConfigKey key,
                   core::OwnerToken owner, const char* name) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    form->addRow(Label(parent, term), box);
    Follow(key, owner, [box, key] {
        // setChecked emits toggled when the state differs, and without the blocker that would send
        // the shown value back through Change as if the user had picked it.
        const QSignalBlocker block(box);
        box->setChecked(core::GuiStateHandler::Is(key));
    });
    QObject::connect(box, &QCheckBox::toggled, box, [key](bool on) { Change(key, on); });
    return box;
}

QLineEdit* ColorRow(QFormLayout* form, QWidget* parent, TermAccessor term, ConfigKey key,
                    core::OwnerToken owner, const char* name) {
    auto* row = new QWidget(parent);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(row);
    edit->setObjectName(name);
    // The colour itself beside its text.
    auto* swatch = new QLabel(row);
    swatch->setObjectName(QString(name) + "Swatch");
    const int side = edit->sizeHint().height();
    swatch->setFixedSize(side, side);
    swatch->setFrameShape(QFrame::Box);
    new ConfigKeyColorApplier(swatch, key, Store());
    rowLayout->addWidget(edit, 1);
    rowLayout->addWidget(swatch);
    form->addRow(Label(parent, term), row);
    const auto show = [edit, key] {
        if (const auto* store = Store()) {
            const QSignalBlocker block(edit);
            edit->setText(QString::fromStdString(store->GetValue<std::string>(key)));
        }
    };
    Follow(key, owner, show);
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, key, show] {
        // The parsed colour is not used further. The trimmed text is what gets stored, so "
        // #00FF00 " is committed as "#00FF00", while "reddish" is replaced by the value in force.
        math::types::Color32 color;
        const std::string text = edit->text().trimmed().toStdString();
        if (Store() != nullptr && shared::ColorHelper::TryGetColorFromHex(text, color)) {
            Change(key, text);
        } else {
            show();
        }
    });
    return edit;
}

QDoubleSpinBox* FloatSpin(QWidget* parent, ConfigKey key, core::OwnerToken owner, const char* name,
                          double minimum, double maximum, int decimals) {
    auto* spin = new QDoubleSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    spin->setDecimals(decimals);
    Follow(key, owner, [spin, key] {
        if (const auto* store = Store()) {
            const QSignalBlocker block(spin);
            spin->setValue(static_cast<double>(store->GetValue<float>(key)));
        }
    });
    QObject::connect(spin, &QDoubleSpinBox::editingFinished, spin, [spin, key] {
        // editingFinished also comes when the field merely loses focus, so an unchanged value is
        // dropped here. The comparison is made in float: a stored 0.1F widens to about
        // 0.1000000015 as a double and would differ from the box's 0.1, yet as floats the two are
        // equal.
        if (const auto* store = Store();
            store != nullptr && static_cast<float>(spin->value()) != store->GetValue<float>(key)) {
            Change(key, static_cast<float>(spin->value()));
        }
    });
    return spin;
}

}  // namespace qzr::shell::settingsrows
