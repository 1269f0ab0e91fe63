/*
 * Turns a page's change of one setting into a saved record and an updated tile. The two write
 * methods copy the current Settings, change one key and pass the whole object to saveSettings.
 * Saving doesn't redraw anything, so after a change that shows in the picture the caller also uses
 * showEditedPicture or refreshKeyPicture.
 */
#include "inspector/editedkey.h"

#include "appcore/languageutilities.h"
#include "inspector/actionsettingsschema.h"
#include "inspector/vtactionpropertyinspectorlabel.h"
#include "platform/dialogs/custommessagebox.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QJsonArray>

// The dialog parent owns this object; the image well isn't owned, must not be null and has to
// outlive its use here.
EditedKey::EditedKey(VTActionPropertyInspectorLabel* imageWell, QWidget* dialogParent)
    : QObject(dialogParent)
    , m_imageWell(imageWell)
    , m_dialogParent(dialogParent)
{ }

VTActionCanvasLabel* EditedKey::tile() const
{
    return m_imageWell->getActionCanvasLabel();
}

bool EditedKey::saveSettings(VTActionCanvasLabel* tile, const QJsonObject& settings)
{
    ActionData record = tile->model().record;
    const int item = tile->model().selectedItemIndex;
    // The tile's own selected index picks the target, not m_currentItemIndex. Being -1 or past the
    // end means the key's own Settings. The entry is a copy, so it has to be put back into the
    // array.
    if (item >= 0 && item < record.actions.size()) {
        QJsonObject entry = record.actions.at(item).toObject();
        entry.insert(QStringLiteral("Settings"), settings);
        record.actions.replace(item, entry);
    } else {
        record.settings = settings;
    }
    if (!VTProfileManager::instance()->onInsertAction(tile->model().profileName, tile->model().profilePath, record)) {
        qCritical().noquote() << "Inspector: the setting could not be saved; the key keeps its stored settings";
        LanguageUtilities* language = LanguageUtilities::instance();
        CustomMessageBox::showError(language, m_dialogParent,
            language->getTranslation(QStringLiteral("Error"), QStringLiteral("错误")),
            language->getTranslation(QStringLiteral("SaveSettingsFailed"), QStringLiteral("设置未能保存。")));
        return false;
    }
    tile->setSettings(settings);
    return true;
}

bool EditedKey::writeSetting(const QString& settingName, const QJsonValue& value)
{
    VTActionCanvasLabel* edited = tile();
    if (!edited || m_filling)
        return false;
    const QString uuid = edited->model().actionUUID();
    QJsonObject settings = edited->model().settings();
    // The comparison uses the value as read, so a default isn't stored needlessly: with PageIndex
    // absent, writing 1 saves nothing.
    if (ActionSettingsSchema::value(uuid, settings, settingName) == value)
        return false;
    settings.insert(settingName, value);
    return saveSettings(edited, settings);
}

void EditedKey::writeOwnSetting(const QString& settingName, const QJsonValue& value)
{
    VTActionCanvasLabel* edited = tile();
    if (!edited || m_filling)
        return;
    QJsonObject settings = edited->model().settings();
    settings.insert(settingName, value);
    saveSettings(edited, settings);
}

void EditedKey::refreshKeyPicture(VTActionCanvasLabel* tile)
{
    // The tile must be redrawn first, since the image well and the send both use its current
    // picture.
    tile->updateThisPixmap();
    m_imageWell->setPixmap(tile->getThisPixmap());
    tile->sendThisPixmap();
}

void EditedKey::showEditedPicture(VTActionCanvasLabel* tile)
{
    if (isItemEdited()) {
        m_imageWell->setPixmap(tile->getMultiActionItemPixmap(m_currentItemIndex));
        return;
    }
    refreshKeyPicture(tile);
}

void EditedKey::announceItemTitle(const QString& title)
{
    Q_EMIT itemTitleChanged(title, m_currentItemIndex);
}
