#include "tools/ui/AnimationPlayerPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "shared/containers/ContainerFileTypes.h"
#include "shared/containers/FeatureTypes.h"
#include "shell/MenuCommands.h"
#include "shell/ui/FileChooserManager.h"
#include "tools/animation/AnimationPersistenceManager.h"

namespace qzr::tools {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

std::string AnimationFileExtension() {
    return shared::ContainerFileTypes::Shared()[shared::FeatureTypes::AnimationConfiguration];
}

}  // namespace

AnimationPlayerPanel::AnimationPlayerPanel(QWidget* parent) : QDockWidget(tr("Animation"), parent) {
    setObjectName("AnimationPlayer");
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    _name = new QLabel(content);
    _name->setObjectName("AnimationNameText");
    layout->addWidget(_name);
    auto* row = new QHBoxLayout;
    _playPause = new QPushButton(tr("Play"), content);
    _playPause->setObjectName("PlayPause");
    _startTime = new QLabel(content);
    _startTime->setObjectName("StartTimeDisplay");
    _timeline = new QSlider(Qt::Horizontal, content);
    _timeline->setObjectName("Timeline");
    _timeline->setRange(0, SliderSteps);
    _endTime = new QLabel(content);
    _endTime->setObjectName("EndTimeDisplay");
    row->addWidget(_playPause);
    row->addWidget(_startTime);
    row->addWidget(_timeline, 1);
    row->addWidget(_endTime);
    layout->addLayout(row);
    auto* second = new QHBoxLayout;
    _time = new QLabel(content);
    _time->setObjectName("TimeText");
    _speed = new QComboBox(content);
    _speed->setObjectName("PlaybackSpeed");
    _close = new QPushButton(tr("Close"), content);
    _close->setObjectName("Close");
    second->addWidget(_time, 1);
    second->addWidget(_speed);
    _edit = new QPushButton(tr("Edit"), content);
    _edit->setObjectName("Edit");
    second->addWidget(_edit);
    second->addWidget(_close);
    layout->addLayout(second);
    _status = new QLabel(content);
    _status->setObjectName("Status");
    _status->setWordWrap(true);
    layout->addWidget(_status);
    setWidget(content);

    connect(_playPause, &QPushButton::clicked, this, [this] {
        if (_controller) {
            _controller->PlayPausePressed();
        }
    });
    connect(_timeline, &QSlider::valueChanged, this, [this](int value) {
        if (!_refreshing && _controller) {
            _controller->SliderUpdate(static_cast<float>(value) / SliderSteps);
        }
    });
    connect(_speed, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (_refreshing || index < 0 || !_speedsFor || !_controller) {
            return;
        }
        const auto option = animation::AnimationPlayerController::GetDropdownOption(*_speedsFor);
        if (static_cast<std::size_t>(index) < option.Values.size()) {
            _controller->SetPlaybackSpeed(option.Values[static_cast<std::size_t>(index)]);
        }
    });
    // The editor takes the open animation; the player gives way to it.
    connect(_edit, &QPushButton::clicked, this, [this] {
        hide();
        shell::MenuCommands::Execute(interaction::UIID::CreateAnimation);
    });
    connect(_close, &QPushButton::clicked, this, [this] {
        if (_controller) {
            _controller->CloseAnimation();
        }
        hide();
    });
    Refresh();
}

void AnimationPlayerPanel::Bind(std::shared_ptr<animation::AnimationPersistenceManager> manager) {
    if (manager == _manager) {
        return;
    }
    _controller.reset();
    _manager = std::move(manager);
    if (_manager) {
        _controller = std::make_unique<animation::AnimationPlayerController>(*_manager);
        _controller->Changed.Subscribe([this] { Refresh(); });
    }
    Refresh();
}

bool AnimationPlayerPanel::BindLoadedModel() {
    auto* manager = core::InstanceLocator::Resolve<animation::AnimationPersistenceManager>();
    if (manager == nullptr) {
        _status->setText(tr("Animations need a loaded model."));
        show();
        return false;
    }
    Bind(manager->shared_from_this());
    return true;
}

AnimationPlayerPanel::~AnimationPlayerPanel() {
    _controller.reset();
}

void AnimationPlayerPanel::LoadFile(const std::string& path) {
    if (!BindLoadedModel()) {
        return;
    }
    try {
        _manager->Load(path);
        _status->clear();
    } catch (const std::exception& error) {
        core::Logger().LogError(error.what());
        _status->setText(Text(error.what()));
    }
    show();
    raise();
}

void AnimationPlayerPanel::SaveFile(const std::string& path) {
    if (!_manager) {
        return;
    }
    try {
        _manager->Save(path);
        _status->setText(tr("Saved %1").arg(Text(path)));
    } catch (const std::exception& error) {
        core::Logger().LogError(error.what());
        _status->setText(Text(error.what()));
    }
}

void AnimationPlayerPanel::Refresh() {
    if (!_controller) {
        _name->clear();
        _playPause->setEnabled(false);
        _timeline->setEnabled(false);
        return;
    }
    _refreshing = true;
    const auto& c = *_controller;
    _name->setText(Text(c.HasAnimation() ? c.Name() : std::string()));
    _playPause->setEnabled(c.HasAnimation());
    _edit->setEnabled(c.HasAnimation());
    _timeline->setEnabled(c.HasAnimation());
    _playPause->setText(c.IsPlaying() ? tr("Pause") : tr("Play"));
    _timeline->setValue(static_cast<int>(std::lround(c.Progress() * SliderSteps)));
    const auto type = c.BeginType();
    _startTime->setText(Text(animation::AnimationPlayerController::FormatTimespan(c.Start(), type)));
    _endTime->setText(Text(animation::AnimationPlayerController::FormatTimespan(c.End(), type)));
    _time->setText(Text(animation::AnimationPlayerController::FormatTimespan(c.CurrentTime(), type)));
    const auto speedsFor = type.value_or(animation::AnimationBeginType::Simple);
    if (_speedsFor != speedsFor) {
        _speedsFor = speedsFor;
        const auto option = animation::AnimationPlayerController::GetDropdownOption(speedsFor);
        _speed->clear();
        for (const auto& entry : option.DisplayList) {
            _speed->addItem(Text(entry));
        }
        _speed->setCurrentIndex(option.StartValue);
    }
    _refreshing = false;
}

AnimationPlayerPanel* InstallAnimationPlayer(QMainWindow& window) {
    auto* panel = new AnimationPlayerPanel(&window);
    window.addDockWidget(Qt::BottomDockWidgetArea, panel);
    panel->hide();
    using interaction::UIID;
    const QPointer<AnimationPlayerPanel> guarded(panel);
    shell::MenuCommands::Set(UIID::LoadAnimationFile, [guarded] {
        auto* chooser = core::InstanceLocator::Resolve<shell::FileChooserManager>();
        if (chooser == nullptr || guarded.isNull() || !guarded->BindLoadedModel()) {
            return;
        }
        chooser->Show(shell::OpenSaveEnum::Open, AnimationFileExtension(),
                      shell::FileChooserManager::StringCallback([guarded](const std::string& path) {
                          if (!guarded.isNull()) {
                              guarded->LoadFile(path);
                          }
                      }));
    });
    shell::MenuCommands::Set(UIID::SaveAnimationFile, [guarded] {
        auto* chooser = core::InstanceLocator::Resolve<shell::FileChooserManager>();
        if (chooser == nullptr || guarded.isNull() || guarded->Controller() == nullptr ||
            !guarded->Controller()->HasAnimation()) {
            return;
        }
        chooser->Show(shell::OpenSaveEnum::Save, AnimationFileExtension(),
                      shell::FileChooserManager::StringCallback([guarded](const std::string& path) {
                          if (!guarded.isNull()) {
                              guarded->SaveFile(path);
                          }
                      }));
    });
    return panel;
}

}  // namespace qzr::tools
