/*
 * Keeps the page's list widget and m_cache, a table from list item to scene entry, in step, and
 * turns user actions on the list and the bar into signals and store calls. A rebuild empties both,
 * merges the stored display order with the store's entries and adds the rows again. Handlers find
 * a scene by its item pointer, so an entry has to be in m_cache before its item becomes current
 * and has to leave it before the item is deleted. Binding changes go through storeAppIdentifier,
 * removals through askAndRemove.
 */
#include "scenes/vtprofileeditor.h"

#include "appcore/languageutilities.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/dialogs/custommessagebox.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "scenes/vtprofilelistwidget.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The editor constructed last, or null; an older editor being destroyed leaves a newer one
// registered.
VTProfileEditor* s_instance = nullptr;

QString translated(const char* key, const char* fallback)
{
    return LanguageUtilities::instance()->getTranslation(QLatin1String(key), QString::fromUtf8(fallback));
}

QString iconButtonStyle(const QString& name)
{
    return QStringLiteral("QPushButton { border: none; image: url(:/images/%1_icon_6f6f6f.png); outline: none; }"
                          "QPushButton:hover { image: url(:/images/%1_icon_888888.png); }")
        .arg(name);
}

// The drop-down arrow gets no width, so the combo box looks like an icon button; the list has a
// minimum width of its own because the box is fixed at 24 pixels.
QString comboStyle(const QString& name)
{
    return QStringLiteral("QComboBox { border: none; image: url(:/images/%1_icon_6f6f6f.png); }"
                          "QComboBox:hover { image: url(:/images/%1_icon_888888.png); }"
                          "QComboBox::drop-down { width: 0px; border: none; }"
                          "QComboBox QAbstractItemView { min-width: 200px; border: 1px solid black; "
                          "background-color: lightgrey; color: black; selection-background-color: blue; "
                          "selection-color: white; }"
                          "QComboBox QAbstractItemView::item { height: 30px; }")
        .arg(name);
}

QPushButton* makeBarButton(QWidget* parent, const QString& toolTip, const QString& icon, bool enabled)
{
    auto* button = new QPushButton(parent);
    button->setMinimumHeight(24);
    button->setToolTip(toolTip);
    button->setStyleSheet(iconButtonStyle(icon));
    button->setEnabled(enabled);
    return button;
}

QComboBox* makeBarComboBox(QWidget* parent, const QString& toolTip, const QString& icon,
    const QList<QPair<const char*, const char*>>& entries, bool enabled)
{
    auto* combo = new QComboBox(parent);
    combo->setMinimumHeight(24);
    combo->setFixedWidth(24);
    combo->setToolTip(toolTip);
    combo->setStyleSheet(comboStyle(icon));
    combo->setView(new QListView(combo));
    for (const auto& entry : entries) {
        const QString text = translated(entry.first, entry.second);
        combo->addItem(QIcon(), text);
        combo->setItemData(combo->count() - 1, text, Qt::ToolTipRole);
    }
    // Adding the first entry to an empty combo box makes it current, so the selection is cleared
    // after the loop.
    combo->setCurrentIndex(-1);
    combo->setEnabled(enabled);
    return combo;
}

} // namespace

VTProfileEditor::VTProfileEditor(QWidget* parent)
    : QWidget(parent)
{
    s_instance = this;
    m_list = new VTProfileListWidget(this);
    connectList();

    m_bar = new QWidget(this);
    m_bar->setFixedHeight(32);
    m_bar->setStyleSheet(QStringLiteral("QWidget { background-color: rgb(45, 45, 45); border-width: 1px 0px 0px 0px; "
                                        "border-style: solid; border-color: black; }"));
    m_createButton = makeBarButton(m_bar, translated("CreateScene", "创建场景"), QStringLiteral("add"), true);
    connect(m_createButton, &QPushButton::clicked, this, &VTProfileEditor::sigCreateProfile);
    // Removing, renaming and exporting start disabled because no row is current yet;
    // onSelectedProfileItemChanged switches them from then on.
    m_removeButton
        = makeBarButton(m_bar, translated("RemoveSelectedScene", "删除选中的场景"), QStringLiteral("remove"), false);
    connect(m_removeButton, &QPushButton::clicked, this, &VTProfileEditor::onRemoveProfile);
    m_renameButton
        = makeBarButton(m_bar, translated("RenameSelectedScene", "重命名选中的场景"), QStringLiteral("edit"), false);
    connect(m_renameButton, &QPushButton::clicked, this, &VTProfileEditor::onRenameProfile);

    m_importComboBox = makeBarComboBox(m_bar, translated("ImportScene", "导入场景"), QStringLiteral("import"),
        {{"Import_A_Folder", "导入一个文件夹"}, {"ImportOneOrMoreFiles", "导入一个或者多个文件"}}, true);
    // The index is reset after the handler has run, so the handler can still read the choice;
    // activated also fires when the same entry is picked twice.
    connect(m_importComboBox, qOverload<int>(&QComboBox::activated), this, [this] {
        onImportProfileComboBox(QString());
        m_importComboBox->setCurrentIndex(-1);
    });
    m_exportComboBox
        = makeBarComboBox(m_bar, translated("ExportSelectedScene", "导出选中的场景"), QStringLiteral("export"),
            {{"ExportAllScenarios", "导出全部场景"}, {"ExportSelectedScene", "导出选中的场景"}}, false);
    connect(m_exportComboBox, qOverload<int>(&QComboBox::activated), this, [this] {
        onExportProfileComboBox();
        m_exportComboBox->setCurrentIndex(-1);
    });

    auto* barLayout = new QHBoxLayout(m_bar);
    barLayout->setContentsMargins(3, 3, 3, 3);
    barLayout->addWidget(m_createButton);
    barLayout->addWidget(m_removeButton);
    barLayout->addStretch();
    barLayout->addWidget(m_renameButton);
    barLayout->addWidget(m_importComboBox);
    barLayout->addWidget(m_exportComboBox);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_bar);
    setStyleSheet(QStringLiteral("QWidget { background-color: rgb(45, 45, 45); }"));

    VTProfileManager* store = VTProfileManager::instance();
    connect(store, &VTProfileManager::sigExportProfile, this, &VTProfileEditor::onExportFinished);
    connect(store, &VTProfileManager::sigImportProfileFailed, this, &VTProfileEditor::onImportFailed);
}

VTProfileEditor::~VTProfileEditor()
{
    if (s_instance == this)
        s_instance = nullptr;
}

VTProfileEditor* VTProfileEditor::getInstance()
{
    return s_instance;
}

void VTProfileEditor::connectList()
{
    // The handles are kept so that disconnectList can cut exactly these connections. A second call
    // without disconnectList in between would deliver the list's signals twice and lose the first
    // handles.
    m_listConnections = {
        connect(m_list, &VTProfileListWidget::sigProfileItemPositionChanged, this,
            &VTProfileEditor::sigProfileItemPositionChanged),
        connect(m_list, &QListWidget::currentItemChanged, this, &VTProfileEditor::onSelectedProfileItemChanged),
        connect(m_list, &VTProfileListWidget::sigProfileNameChanged, this, &VTProfileEditor::onProfileNameChanged),
        connect(m_list, &VTProfileListWidget::sigRemoveProfile, this, &VTProfileEditor::onRemoveProfile),
        connect(m_list, &VTProfileListWidget::sigExportProfile, this, &VTProfileEditor::onExportProfile),
    };
}

void VTProfileEditor::disconnectList()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_listConnections))
        disconnect(connection);
    m_listConnections.clear();
}

void VTProfileEditor::clearProfileCache()
{
    // The list is cut off first: clear deletes the items, and a change of the current item during
    // it would reach handlers that look up m_cache by pointers about to dangle. The cache is
    // emptied before the signals are connected again.
    disconnectList();
    m_list->clear();
    m_cache.clear();
    connectList();
}

void VTProfileEditor::initProfileListWidget(const QString& modelKey)
{
    clearProfileCache();
    const QList<ProfileInformation> entries
        = VTProfileManager::instance()->getManifestProfileNameList().value(modelKey);
    QStringList identifiers;
    for (const ProfileInformation& entry : entries)
        identifiers.append(entry.profileID);
    const QString edition = VTCoreConfiguration::getSoftwareUUID();
    // With entries A, B, C and a returned order C, X, A, the missing B is appended to give C, X,
    // A, B; the loop below drops X, which has no entry, and C, A, B is stored and shown.
    QStringList order = Utilities::getDisplayProfileList(edition, modelKey, identifiers);
    for (const QString& identifier : std::as_const(identifiers)) {
        if (!order.contains(identifier))
            order.append(identifier);
    }
    QList<ProfileInformation> ordered;
    QStringList kept;
    for (const QString& identifier : std::as_const(order)) {
        for (const ProfileInformation& entry : entries) {
            if (entry.profileID == identifier) {
                ordered.append(entry);
                kept.append(identifier);
                break;
            }
        }
    }
    Utilities::updateDisplayProfileList(edition, modelKey, kept);
    addProfile(ordered);
    // A rebuild leaves no scene current: the bar and the binding panel say so too.
    onSelectedProfileItemChanged(nullptr, nullptr);
}

void VTProfileEditor::addProfile(const QList<ProfileInformation>& entries)
{
    for (const ProfileInformation& entry : entries)
        addProfile(entry);
}

QListWidgetItem* VTProfileEditor::addProfile(const ProfileInformation& entry)
{
    QListWidgetItem* item
        = m_list->addCustomItem(QStringLiteral(":/images/menu_icon_24.png"), entry.name, entry.appIdentifier);
    m_cache.insert(item, entry);
    return item;
}

void VTProfileEditor::updateProfileListWidget(const ProfileInformation& entry, bool remove)
{
    if (remove) {
        removeProfile(entry);
        return;
    }
    // addProfile has cached the entry by the time the item becomes current, so
    // onSelectedProfileItemChanged can read its binding.
    m_list->setCurrentItem(addProfile(entry));
}

void VTProfileEditor::renameProfile(const ProfileInformation& entry)
{
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        // The cached name and NameRole change together: the removal question and the clash message
        // read the role, while the signals carry the cached entry. A scene that is not in the list
        // is ignored.
        if (it.value().isSameProfile(entry)) {
            it.value().name = entry.name;
            it.key()->setData(VTProfileListWidget::NameRole, entry.name);
            return;
        }
    }
}

void VTProfileEditor::removeProfile(const ProfileInformation& entry)
{
    // Folders are compared with native separators on both sides, so on Windows C:/a and C:\a count
    // as the same.
    const QString folder = QDir::toNativeSeparators(entry.folderPath);
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const ProfileInformation cached = m_cache.value(item);
        if (cached.profileID == entry.profileID && QDir::toNativeSeparators(cached.folderPath) == folder) {
            // The user is asked here too and may keep the scene. The loop ends at once, since a
            // confirmed removal deletes the item and shifts the rows after it.
            askAndRemove(item);
            return;
        }
    }
}

QListWidgetItem* VTProfileEditor::getSelectedProfileItem() const
{
    return m_list->currentItem();
}

void VTProfileEditor::onSelectedProfileItemChanged(QListWidgetItem* current, QListWidgetItem* previous)
{
    Q_UNUSED(previous)
    m_removeButton->setEnabled(current);
    m_renameButton->setEnabled(current);
    m_exportComboBox->setEnabled(current);
    if (current)
        Q_EMIT sigSelectItem(m_cache.value(current).appIdentifier);
    else
        Q_EMIT sigDeselectItem();
}

void VTProfileEditor::onProfileNameChanged(QListWidgetItem* item, const QString& name)
{
    // The check comes before operator[], which would add an empty entry for an item it does not
    // know.
    if (!item || !m_cache.contains(item))
        return;
    m_cache[item].name = name;
    Q_EMIT sigRenameProfile(m_cache.value(item));
}

void VTProfileEditor::onRemoveProfile()
{
    if (QListWidgetItem* item = m_list->currentItem())
        askAndRemove(item);
}

void VTProfileEditor::askAndRemove(QListWidgetItem* item)
{
    const QString name = item->data(VTProfileListWidget::NameRole).toString();
    const QMessageBox::StandardButton answer = CustomMessageBox::showQuestion(LanguageUtilities::instance(), nullptr,
        translated("Scene", "场景"), translated("RemoveSceneToolTips", "确定要删除场景“%1”吗？").arg(name),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    // Taking the entry first lets isEmpty tell whether this was the last scene: with one scene the
    // cache is now empty and the flag is true, with three it holds two and the flag is false.
    const ProfileInformation entry = m_cache.take(item);
    Q_EMIT sigRemoveProfile(entry, m_cache.isEmpty());
    // Deleting an item takes it out of the list widget, which may move the current item to a
    // neighbour, so the selection is cleared afterwards. The handler is called directly as well,
    // because setCurrentItem emits nothing when no item is current already.
    delete item;
    m_list->setCurrentItem(nullptr);
    onSelectedProfileItemChanged(nullptr, nullptr);
}

void VTProfileEditor::onRenameProfile()
{
    m_list->onTriggeredRenameProfile();
}

void VTProfileEditor::storeAppIdentifier(QListWidgetItem* item, const QString& appIdentifier)
{
    // Row, cache, store and listeners get the new binding in this order, so the signal carries the
    // updated entry. The item must be in m_cache already, or operator[] would add an empty entry
    // and save that.
    m_list->setAppIdentifier(item, appIdentifier);
    ProfileInformation& entry = m_cache[item];
    entry.appIdentifier = appIdentifier;
    VTProfileManager::instance()->saveProfileAppIdentifier(entry);
    Q_EMIT sigProfileAppIdentifierChanged(entry);
}

void VTProfileEditor::onAppIdentifierChanged(const QString& appIdentifier)
{
    QListWidgetItem* current = m_list->currentItem();
    if (!current || !m_cache.contains(current))
        return;
    // The none entry is stored as no binding: its text changes with the language, an empty value does not.
    const QString noneText = translated("None", "无");
    const QString value = appIdentifier == noneText ? QString() : appIdentifier;
    // VTProfileConfigurator reports a binding back when it is merely shown; an unchanged value
    // ends here without a write or a clash search.
    if (m_cache.value(current).appIdentifier == value)
        return;
    storeAppIdentifier(current, value);
    // Several scenes may have no binding, so an empty value clashes with none.
    if (value.isEmpty())
        return;
    // A binding, "*" included, belongs to one scene: if the current row 2 takes the value row 0
    // holds, row 2 is saved first, then row 0 is cleared and the message names scene 1. Ending at
    // the first clash is enough as long as the value had one holder before.
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        if (item == current || m_cache.value(item).appIdentifier != value)
            continue;
        storeAppIdentifier(item, QString());
        Q_EMIT sigConflictReminder(
            translated("DefaultSceneClashToolTips",
                "检测到第%1个场景“%2”关联的应用程序与此场景冲突，已取消前者与应用程序的关联。")
                .arg(QString::number(row + 1), item->data(VTProfileListWidget::NameRole).toString()));
        return;
    }
}
