/*
 * Passes a copied key action through the system clipboard as one QMimeData object. put writes the
 * action, its scene path and its picture file as dynamic properties, and read rebuilds an entry
 * from them once the object name matches. The other functions serve a paste: they check the
 * controller, give nested items new identifiers and rename the picture of the state in use. No
 * state is held between calls, so each read parses the clipboard again.
 */
#include "tiles/tileclipboard.h"

#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

constexpr const char* kCopyRecordName = "vtCopyAction";
constexpr const char* kActionDataProperty = "vtActionData";
constexpr const char* kMainProfilePathProperty = "vtActionMainVTProfilePath";
constexpr const char* kCustomImageProperty = "vtActionCustomImageFilePath";

} // namespace

void TileClipboard::put(const Entry& entry)
{
    // setMimeData hands ownership to the clipboard, so the record is not deleted here.
    auto* record = new QMimeData;
    record->setObjectName(QLatin1String(kCopyRecordName));
    record->setProperty(kActionDataProperty, Utilities::getActionDataObject(entry.action));
    record->setProperty(kMainProfilePathProperty, entry.mainProfilePath);
    // Left unset, the property reads back as an invalid QVariant and so as an empty path, which
    // means no picture.
    if (!entry.customImageFile.isEmpty())
        record->setProperty(kCustomImageProperty, entry.customImageFile);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear(QClipboard::Clipboard);
    clipboard->setMimeData(record, QClipboard::Clipboard);
}

std::optional<TileClipboard::Entry> TileClipboard::read()
{
    const QMimeData* record = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!record || record->objectName() != QLatin1String(kCopyRecordName))
        return std::nullopt;
    Entry entry;
    entry.action = Utilities::QJsonObjectToActionData(record->property(kActionDataProperty).toJsonObject());
    entry.mainProfilePath = record->property(kMainProfilePathProperty).toString();
    entry.customImageFile = record->property(kCustomImageProperty).toString();
    return entry;
}

void TileClipboard::clear()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

bool TileClipboard::fitsController(const Entry& entry, const QString& controller)
{
    if (entry.action.controller != controller)
        return false;
    // The flag comes from the plugin's catalogue record, looked up by uuid, not from the copied
    // action.
    const ActionData catalogued(VTPluginManager::instance()->findActionDataFromPluginByUUID(entry.action.uuid));
    return !catalogued.onlySupportedInMultiActions;
}

QJsonArray TileClipboard::withNewItemIdentifiers(QJsonArray items)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        QJsonObject item = items.at(i).toObject();
        if (item.contains(QLatin1String("ActionID")))
            item.insert(QStringLiteral("ActionID"), VTProfileManager::instance()->getTheUniqueActionID());
        items.replace(i, item);
    }
    return items;
}

void TileClipboard::renameStatePicture(ActionData& action, const QString& newName)
{
    int state = action.state;
    // A "State" setting wins over action.state: with state 0, "State" 1 and two states, the second
    // state's picture is renamed. An index outside the list leaves the action unchanged.
    if (action.settings.contains(QLatin1String("State")))
        state = action.settings.value(QLatin1String("State")).toInt(0);
    if (state < 0 || state >= action.states.size())
        return;
    QJsonObject object = action.states.at(state).toObject();
    object.insert(QStringLiteral("Image"), newName);
    action.states.replace(state, object);
}
