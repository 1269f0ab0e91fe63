/*
 * Turns what is dropped on a key into paths and action records, and rewrites the stored files that
 * a move between keys affects. The first functions read the drag and decide whether the tile takes
 * it; the next adapt a catalogue action or build an "open" action from a file; the last two move
 * old-layout pictures and exchange records on every page. No tile state is kept here: callers pass
 * records in and install the results themselves.
 */
#include "tiles/tiledroprules.h"

#include "actions/actionregistry.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/tileuuids.h"

#include <QDir>
#include <QJsonArray>
#include <QMimeData>
#include <QUrl>

using namespace vt::tiles;

namespace {

// A catalogue state written with the old key names gets the current ones.
QJsonObject withCurrentStateKeys(QJsonObject state)
{
    // Does nothing when the old key is absent. When both keys are present, the old key's value
    // replaces the current one, and removing the old key means a second run changes nothing.
    const auto move = [&state](const QString& from, const QString& to, auto convert) {
        if (!state.contains(from))
            return;
        state.insert(to, convert(state.value(from)));
        state.remove(from);
    };
    move(QStringLiteral("TitleShow"), QStringLiteral("ShowTitle"), [](const QJsonValue& v) { return v.toBool(); });
    move(QStringLiteral("FFamily"), QStringLiteral("FontFamily"), [](const QJsonValue& v) { return v.toString(); });
    move(QStringLiteral("FStyle"), QStringLiteral("FontStyle"), [](const QJsonValue& v) { return v.toString(); });
    // The size may be stored as text or as a number: "12" and 12 both become 12, and text that is
    // not a number becomes 0.
    move(QStringLiteral("FSize"), QStringLiteral("FontSize"), [](const QJsonValue& v) {
        if (v.isString())
            return v.toString().toInt();
        return v.toInt();
    });
    move(QStringLiteral("FUnderline"), QStringLiteral("FontUnderline"), [](const QJsonValue& v) { return v.toBool(); });
    return state;
}

} // namespace

QString TileDropRules::droppedFilePath(const QMimeData* data, bool* isFileDrop)
{
    *isFileDrop = false;
    if (!data)
        return {};
    // File managers offer a URI list; a dropped "file:///" text is a URL too, so blanks, "%" and names in any script
    // arrive as they are on disk.
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        // Of several dropped files only the first is used. A list that starts with a web address
        // falls through to the text check below.
        if (!urls.isEmpty() && urls.first().isLocalFile()) {
            *isFileDrop = true;
            return urls.first().toLocalFile();
        }
    }
    const QString text = data->text();
    if (!text.startsWith(QLatin1String("file:///")))
        return {};
    *isFileDrop = true;
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    return QUrl(firstLine, QUrl::TolerantMode).toLocalFile();
}

bool TileDropRules::takesCatalogueAction(const ActionData& action, const QString& controller)
{
    return vt::actions::isOfferedOn(action.controllers, controller);
}

void TileDropRules::prepareCatalogueStates(ActionData& action, const QString& knobPictureSet)
{
    // With an empty set only the key names are brought up to date. With a set, each state of the
    // microphone or hotkey action gets the same picture, whose file name starts with the set's
    // name.
    const bool ownKnobPictures = !knobPictureSet.isEmpty();
    for (qsizetype i = 0; i < action.states.size(); ++i) {
        QJsonObject state = withCurrentStateKeys(action.states.at(i).toObject());
        if (ownKnobPictures && action.uuid == kMicrophone)
            state.insert(
                QStringLiteral("Image"), QStringLiteral("Images/%1_micUnmuteDefaultAction.png").arg(knobPictureSet));
        else if (ownKnobPictures && action.uuid == kHotkey)
            state.insert(
                QStringLiteral("Image"), QStringLiteral("Images/%1_btn_custom_trigger_hotkey.gif").arg(knobPictureSet));
        action.states.replace(i, state);
    }
}

ActionData TileDropRules::fileAction(
    ActionData base, const FileInformation& file, bool link, const QString& image, int titleFontSize)
{
    // A file or folder is opened through its resolved target; for a link the value is replaced
    // below by the link's own path.
    QJsonObject settings {{QStringLiteral("path"), file.targetFilePath}};
    if (link) {
        // The link itself is opened, as a command.
        settings.insert(QStringLiteral("path"), file.filePath);
        settings.insert(QStringLiteral("isCmd"), true);
    }
    const QJsonObject state {{"Image", image}, {"MultiActionImage", ""}, {"Name", ""}, {"Title", file.baseName},
        {"ShowTitle", true}, {"TitleColor", "#ffffff"}, {"TitleAlignment", "bottom"},
        {"FontFamily", Utilities::getSoftwareDefaultFontFamily()}, {"FontStyle", "Regular"},
        {"FontSize", titleFontSize}, {"FontUnderline", false}};
    // Fields not assigned from here on, such as the identifier and the place, stay as the caller's
    // record had them.
    base.settings = settings;
    base.state = 0;
    base.states = QJsonArray {state};
    base.icon = QStringLiteral("Images/launch_white");
    base.name = QStringLiteral("Open");
    base.tooltip = QStringLiteral("Open an app, file or folder");
    base.uuid = kSystemOpen;
    base.propertyInspectorPath.clear();
    base.supportedInMultiActions = true;
    base.disableCaching = false;
    base.visibleInActionsList = false;
    return base;
}

void TileDropRules::moveOldKeyPictures(ActionData& record, const QString& profilePath, int column, int row)
{
    if (record.states.isEmpty())
        return;
    const QString images = QDir::toNativeSeparators(profilePath + QStringLiteral("/Images"));
    QDir().mkpath(images);
    const QString old = QDir::toNativeSeparators(
        QStringLiteral("%1/%2,%3/CustomImages/state0.png").arg(profilePath).arg(column).arg(row));
    for (qsizetype i = 0; i < record.states.size(); ++i) {
        QJsonObject state = record.states.at(i).toObject();
        // Only states that still carry the old layout's fixed name are touched, so a record
        // already moved passes through unchanged.
        if (state.value(QLatin1String("Image")).toString() != QLatin1String("state0.png"))
            continue;
        const QString name = VTProfileManager::instance()->getCustomImagesName(profilePath, QStringLiteral("png"));
        // The old file is deleted only after a successful copy, so a failed copy does not lose the
        // picture.
        if (Utilities::copyFileToPath(old, QDir::toNativeSeparators(images + QLatin1Char('/') + name), false))
            Utilities::deleteFile(old);
        state.insert(QStringLiteral("Image"), name);
        record.states.replace(i, state);
    }
}

void TileDropRules::exchangeOnEveryPage(
    const ActionData& moving, const ActionData& other, int fromColumn, int fromRow, bool targetHolds)
{
    VTProfileManager* store = VTProfileManager::instance();
    const QStringList names = store->getAllPageVTProfileNames();
    const QStringList paths = store->getAllPageVTProfilePaths();
    // The two lists run in parallel, one name and one path per page; the loop ends with the
    // shorter one.
    for (qsizetype i = 0; i < names.size() && i < paths.size(); ++i) {
        // Read before either write, because writing moving may replace the record in this cell.
        // The page's own record is used, as the key beside the page change can hold a different
        // action on each page.
        ActionData held = store->onGetAction(names.at(i), paths.at(i), fromColumn, fromRow);
        held.coordinates = other.coordinates;
        // The write order matters when both records touch the same cell, since the later write is
        // the one that stays.
        if (targetHolds) {
            store->onInsertAction(names.at(i), paths.at(i), moving);
            store->onInsertAction(names.at(i), paths.at(i), held);
        } else {
            store->onInsertAction(names.at(i), paths.at(i), held);
            store->onInsertAction(names.at(i), paths.at(i), moving);
        }
    }
}
