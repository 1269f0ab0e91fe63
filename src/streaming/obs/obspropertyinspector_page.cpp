// The settings page of the OBS keys: status row, the scene, source and mixer choices, and the connection line.

#include "streaming/obs/obsdropdownselectbutton.h"
#include "streaming/obs/obspropertyinspector.h"
#include "widgets/inspectorcaption.h"
#include "widgets/inspectortext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QPushButton>
#include <QVBoxLayout>

using vt::inspector::translated;

namespace {

// These keys name the entries that writeChoice() puts into an action's settings and that
// updatePropertyInspectorDisplay() reads back. Renaming one makes a choice stored under the old
// key show as empty.
const QString kSceneCollection = QStringLiteral("sceneCollection");
const QString kScene = QStringLiteral("scene");
const QString kSourceId = QStringLiteral("sourceId");
const QString kMixerSourceId = QStringLiteral("mixerSourceId");

QLabel* rowCaption(const char* key, const char* fallback, QWidget* parent)
{
    QLabel* label = vt::inspector::captionLabel(translated(key, fallback), parent);
    label->setWordWrap(true);
    return label;
}

OBSDropDownSelectButton* dropDown(QWidget* parent)
{
    auto* button = new OBSDropDownSelectButton(parent);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(24);
    return button;
}

} // namespace

void OBSPropertyInspector::buildActionPage()
{
    auto* status = new QHBoxLayout;
    m_statusLabel = rowCaption("Status_", "状态：", this);
    m_viewConnectionButton = new QPushButton(translated("ViewConnectInfo", "查看连接信息"), this);
    m_viewConnectionButton->setToolTip(translated("ViewConnectInfoToolTips", "查看与 OBS Studio 连接的相关信息"));
    m_viewConnectionButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_viewConnectionButton->setFixedHeight(24);
    m_viewConnectionButton->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: rgb(61, 61, 61); border: 1px solid rgb(122, 122, 122); color: rgb(230, 230, "
        "230); }QPushButton:hover { background-color: rgb(71, 71, 71); }"));
    connect(m_viewConnectionButton, &QPushButton::clicked, this, &OBSPropertyInspector::showConnectInformation);
    status->addWidget(m_statusLabel);
    status->addWidget(m_viewConnectionButton);

    m_connectionLine = new QLabel(translated("NotConnectWithOBS", "未与 OBS Studio 建立连接"), this);
    m_connectionLine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_connectionLine->setWordWrap(true);
    m_connectionLine->setStyleSheet(QStringLiteral("QLabel { color: rgb(255, 255, 255); }"));

    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    layout->addLayout(status);
    // buildSettingsArea() also creates the labels and drop-downs that the update functions use
    // without a null check, so the page has to be built before any of them runs.
    layout->addWidget(buildSettingsArea());
    layout->addWidget(m_connectionLine);
}

QWidget* OBSPropertyInspector::buildSettingsArea()
{
    m_settingsArea = new QWidget(this);
    m_settingsArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_settingsArea->setStyleSheet(QStringLiteral("QLabel { color: rgb(255, 255, 255); }"));
    QWidget* area = m_settingsArea;

    m_collectionLabel = rowCaption("SceneCollection_", "场景集合：", area);
    m_collectionValue = new QLabel(area);
    m_collectionValue->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_collectionValue->setFixedHeight(24);
    m_collectionValue->setWordWrap(true);
    m_collectionDropDown = dropDown(area);
    m_sceneLabel = rowCaption("Scene_", "场景：", area);
    m_sceneDropDown = dropDown(area);
    m_sourceLabel = rowCaption("Source_", "来源：", area);
    m_sourceDropDown = dropDown(area);
    m_mixerDropDown = dropDown(area);

    // The first widget of a row must be its QLabel caption, because the cast below is used
    // unchecked. The source and mixer drop-downs can share a row since no action shows both:
    // Source shows the first and MixerAudio the second.
    const QList<QList<QWidget*>> rows {{m_collectionLabel, m_collectionValue, m_collectionDropDown},
        {m_sceneLabel, m_sceneDropDown}, {m_sourceLabel, m_sourceDropDown, m_mixerDropDown}};
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const QList<QWidget*>& widgets : rows) {
        // A drop-down shows its choice, which may be empty: assistive technology reads it by its row's caption.
        for (QWidget* widget : widgets.mid(1))
            widget->setAccessibleName(qobject_cast<QLabel*>(widgets.first())->text());
        auto* row = new QHBoxLayout;
        for (QWidget* widget : widgets)
            row->addWidget(widget);
        layout->addLayout(row);
    }
    m_collectionDropDown->hide();
    m_settingsArea->hide();

    connect(m_sceneDropDown, &OBSDropDownSelectButton::selectChange, this, &OBSPropertyInspector::onSelectOBSScene);
    connect(
        m_sourceDropDown, &OBSDropDownSelectButton::selectChange, this, &OBSPropertyInspector::onSelectOBSSceneItem);
    connect(
        m_mixerDropDown, &OBSDropDownSelectButton::selectChange, this, &OBSPropertyInspector::onSelectOBSMixerSource);
    return m_settingsArea;
}

// Remembers the action on show, then reveals only the rows its kind needs. The three m_shown
// fields are what writeChoice() later amends and sends, so they must be set before the user can
// choose anything. An action of another kind leaves the eight widgets hidden.
void OBSPropertyInspector::updatePropertyInspectorDisplay(
    const QString& actionUUID, const QString& context, const QJsonObject& settings)
{
    m_shownActionUUID = actionUUID;
    m_shownContext = context;
    m_shownSettings = settings;
    // Hiding everything first removes the rows of the action shown before. Going from a Source
    // action to a MixerAudio one, for example, must drop the scene row, which nothing below would
    // hide.
    for (QWidget* widget : QList<QWidget*> {m_collectionLabel, m_collectionValue, m_collectionDropDown, m_sceneLabel,
             m_sceneDropDown, m_sourceLabel, m_sourceDropDown, m_mixerDropDown})
        widget->hide();

    const Action action = actionOf(actionUUID);
    if (action == Action::Scene || action == Action::Source || action == Action::MixerAudio) {
        m_collectionLabel->show();
        m_collectionValue->show();
    }
    if (action == Action::Scene || action == Action::Source) {
        m_sceneLabel->show();
        // A key missing from the settings gives an undefined value, whose toString() is empty, so
        // a new action starts with a blank choice.
        m_sceneDropDown->setText(settings.value(kScene).toString());
        m_sceneDropDown->show();
    }
    if (action == Action::Source) {
        m_sourceLabel->show();
        m_sourceDropDown->setText(settings.value(kSourceId).toString());
        m_sourceDropDown->show();
        // The list is built from the scene text set in the branch above, so that branch has to run
        // first. Without a connection the rebuild is skipped and the stored choice is still shown.
        if (m_connected)
            updateSourceList(m_sceneDropDown->text());
    }
    if (action == Action::MixerAudio) {
        m_sourceLabel->show();
        m_mixerDropDown->setText(settings.value(kMixerSourceId).toString());
        m_mixerDropDown->show();
    }
    adjustSize();
}

void OBSPropertyInspector::updateSceneCollectionList(const QList<QString>& names)
{
    m_collectionDropDown->clearOBSOperation();
    m_collectionDropDown->setText(QString());
    m_collectionDropDown->insertOBSOperation(names);
    m_mirror.sceneCollections = names;
}

// Refills the scene drop-down from the names in the list and leaves its current text alone, then
// stores the list in the mirror.
void OBSPropertyInspector::updateSceneList(const OBSScenes& scenes)
{
    m_sceneDropDown->clearOBSOperation();
    const QJsonArray list = scenes.scenes();
    for (const QJsonValue& scene : list)
        m_sceneDropDown->insertOBSOperation(scene.toObject().value(QStringLiteral("sceneName")).toString());
    // The mirror's own list may be passed in just to refill the drop-down; the address test then
    // skips a pointless self-assignment. Any other list replaces the mirror's whole object, cached
    // scene items included.
    if (&scenes != &m_mirror.scenes)
        m_mirror.scenes = scenes;
}

// Lists the scene's items from the mirror's cache, so the result is only as complete as the items
// inserted there. For cached items mic (in group G), cam (no group) and G (a group), the outer
// loop skips mic, adds cam, then adds G followed by mic: cam, G, mic. A member whose group is not
// in the same scene's list does not appear.
void OBSPropertyInspector::updateSourceList(const QString& scene)
{
    m_sourceDropDown->clearOBSOperation();
    // With no scene chosen the drop-down stays empty, as it has already been cleared.
    if (scene.isEmpty())
        return;
    // A group's members follow their group and are never listed on their own.
    const QList<OBSSceneItem> items = m_mirror.scenes.sceneItemList(scene);
    for (const OBSSceneItem& item : items) {
        if (item.isGroup()) {
            m_sourceDropDown->insertOBSOperation(item.sourceName());
            for (const OBSSceneItem& member : items) {
                if (member.groupName() == item.sourceName())
                    m_sourceDropDown->insertOBSOperation(member.sourceName());
            }
        } else if (item.groupName().isEmpty()) {
            m_sourceDropDown->insertOBSOperation(item.sourceName());
        }
    }
}

// Only mixer kinds are offered in the drop-down, while the mirror keeps the full, unfiltered list
// of inputs.
void OBSPropertyInspector::updateInputList(const QList<OBSInput>& inputs)
{
    m_mixerDropDown->clearOBSOperation();
    for (const OBSInput& input : inputs) {
        if (isMixerInputKind(input.inputKind()))
            m_mixerDropDown->insertOBSOperation(input.inputName());
    }
    m_mirror.inputs = inputs;
}

// The source drop-down is refilled here because its entries depend on the scene. Both Scene and
// Source actions store a scene, so either kind may have its tracked copy updated.
void OBSPropertyInspector::onSelectOBSScene(const QString& name)
{
    m_sourceDropDown->setText(QString());
    updateSourceList(name);
    writeChoice({{kSceneCollection, m_mirror.currentSceneCollection}, {kScene, name}}, {Action::Scene, Action::Source});
}

// The scene is taken from the text of its drop-down, so the source is stored together with the
// scene it was picked from.
void OBSPropertyInspector::onSelectOBSSceneItem(const QString& name)
{
    writeChoice(
        {{kSceneCollection, m_mirror.currentSceneCollection}, {kScene, m_sceneDropDown->text()}, {kSourceId, name}},
        {Action::Source});
}

void OBSPropertyInspector::onSelectOBSMixerSource(const QString& name)
{
    writeChoice({{kSceneCollection, m_mirror.currentSceneCollection}, {kMixerSourceId, name}}, {Action::MixerAudio});
}

// Merges the changes into the shown settings, sends the complete object and brings the tracked
// copy of the action into line. Keys not named in the changes survive: {scene: A, x: 1} with the
// change {scene: B} becomes {scene: B, x: 1}.
void OBSPropertyInspector::writeChoice(const QJsonObject& changes, const QList<Action>& actions)
{
    for (auto change = changes.begin(); change != changes.end(); ++change)
        m_shownSettings.insert(change.key(), change.value());
    // Emitted before the lock is taken, so that directly connected slots do not run while this
    // function holds it.
    Q_EMIT sigSetSettings(m_shownContext, m_shownSettings);
    const QMutexLocker lock(&m_trackedActionsLock);
    for (OBSTrackedAction& tracked : m_trackedActions) {
        // Both the context and the action kind must match. If none does, the settings have still
        // been sent, but no tracked copy changes.
        if (tracked.context == m_shownContext && actions.contains(actionOf(tracked.actionUUID))) {
            tracked.settings = m_shownSettings;
            break;
        }
    }
}
