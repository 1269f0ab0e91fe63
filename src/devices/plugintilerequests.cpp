/*
 * Answers requests that name a key by its context. A handler looks up the tile through
 * findPluginTile, which also applies the sender check, then changes it and has the views redraw
 * and send it when its look is affected. Pictures sent as data URIs pass decodeImage first, and
 * the accepted bytes are remembered in m_checkedPictures. Settings written from one side of a key,
 * plugin or inspector, are reported to the other side, and global settings are stored under the
 * plugin's folder name. The sender is read from VTPluginServer at the moment of the check, so
 * lookups have to run while the message is being handled.
 */
#include "devices/plugintilerequests.h"

#include "devices/deviceviews.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/device/vtdevice.h"
#include "platform/keychain/vtcontroller.h"
#include "plugins/pluginhostservices.h"
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "profiles/actionuuids.h"
#include "profiles/plugindata.h"
#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"
#include "tiles/tilepicturecache.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// A picture a plugin sends is refused beyond these sizes: the text of its data URI, and its pixels.
constexpr qint64 kMaximumImageUriLength = VTPluginServer::kLargestPictureBytes;
// 16,777,216 pixels; the LL factors make the product 64-bit from the start.
constexpr qint64 kMaximumImagePixels = 4096LL * 4096LL;

// Brings a path into one form, so that two spellings of a folder compare equal: absolute, forward
// slashes, no "..", no trailing slash. "plugins/a/../b/" and "plugins/b" give the same text. The
// comparison stays textual: letter case counts and symbolic links are not followed.
QString normalFolder(const QString& path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

// The folder name of the plugin that owns the tile's action, the key of its global settings.
QString pluginFolderName(VTActionCanvasLabel* tile)
{
    // An empty path gives an empty name, which getGlobalSettings takes as nothing to read.
    return QFileInfo(VTPluginManager::instance()->findPluginPathByUUID(tile->getActionUUID())).fileName();
}

// Whether the peer whose message is being handled may act on the tile: a plugin on keys of its own actions, an
// inspector on the key it is open for. Requests that come from inside the application have no such peer.
bool belongsToSender(VTActionCanvasLabel* tile)
{
    const PluginCode sender = VTPluginServer::instance()->currentSender();
    if (!sender.isRegistered)
        return true;
    // An inspector is matched by the key's inspector context and not by plugin folder, so other
    // keys of the same plugin stay out of its reach.
    if (sender.isPropertyInspector)
        return tile->getPropertyInspectorContext() == sender.uuid;
    const QString owner = VTPluginManager::instance()->findPluginPathByUUID(tile->getActionUUID());
    // Both paths must be known before they are compared: two empty ones would be equal and let the
    // request through.
    return !owner.isEmpty() && !sender.pluginPath.isEmpty() && normalFolder(owner) == normalFolder(sender.pluginPath);
}

// A context naming a registry entry (a plugin's own identifier) is honoured only from that plugin.
bool mayUseRegistration(const QString& identifier)
{
    // Asked where no tile answers to the context, so that belongsToSender had nothing to decide
    // on.
    const PluginCode sender = VTPluginServer::instance()->currentSender();
    return !sender.isRegistered || sender.uuid == identifier;
}

// The bytes of an image data URI, when it decodes to a picture within the limits; the reason otherwise.
QByteArray decodeImage(const QString& dataUri, QString* refusal)
{
    // The length of the text is tested before anything is decoded, so an oversized message costs
    // no decoding.
    if (dataUri.size() > kMaximumImageUriLength) {
        *refusal = QStringLiteral("it is larger than %1 bytes").arg(kMaximumImageUriLength);
        return {};
    }
    const QByteArray bytes = Utilities::getImageFromDataURIScheme(dataUri);
    if (bytes.isEmpty()) {
        *refusal = QStringLiteral("it is no image data URI");
        return {};
    }
    // 5 is the length of "data:". In "data:image/png;base64,..." the scan stops at the semicolon
    // at index 14, and the nine characters from 5 on give "image/png". Parameters and data stay
    // out, so an "svg" that happens to occur in the base64 text does not count.
    qsizetype end = 5;
    while (end < dataUri.size() && dataUri.at(end) != QLatin1Char(';') && dataUri.at(end) != QLatin1Char(','))
        ++end;
    const QStringView mediaType = QStringView(dataUri).mid(5, end - 5);
    if (mediaType.contains(QLatin1String("svg"), Qt::CaseInsensitive)) {
        // A drawing may only refer to its own parts or embedded data, never to files or addresses.
        static const QRegularExpression external(
            QStringLiteral("(?:href|src)\\s*=\\s*[\"']\\s*(?!#|data:)"), QRegularExpression::CaseInsensitiveOption);
        // The decoded text is searched, not the URI. href="#part" and src='data:...' pass,
        // href="picture.png" matches and refuses the whole drawing.
        if (external.match(QString::fromUtf8(bytes)).hasMatch()) {
            *refusal = QStringLiteral("the drawing refers to outside files");
            return {};
        }
    }
    // Decoded into the keys' picture cache: the key's pictures are made from this decoded picture.
    bool tooLarge = false;
    // The decoded picture serves only as the test here; the caller gets the undecoded bytes.
    // tooLarge tells the two reasons for a null picture apart.
    if (TilePictureCache::decode(bytes, kMaximumImagePixels, &tooLarge).isNull()) {
        *refusal = tooLarge ? QStringLiteral("it has more than %1 pixels").arg(kMaximumImagePixels)
                            : QStringLiteral("it does not decode");
        return {};
    }
    return bytes;
}

// Reports a tile's settings together with its place, state and controller. Callers give the
// inspector's context as target when the inspector is to hear, and an empty target when the report
// is for the key's plugin.
void sendSettings(const QString& target, VTActionCanvasLabel* tile)
{
    VTPluginServer::instance()->didReceiveSettings(target, tile->getActionUUID(), tile->getContext(),
        tile->getCurrentDeviceUUID(), tile->getController(), tile->getSettings(), tile->getColumn(), tile->getRow(),
        tile->getState(), tile->isInMultiAction());
}

} // namespace

// The views are kept by reference and must outlive this object. The cache's limit counts bytes,
// not entries, so insertions have to state their cost in bytes.
PluginTileRequests::PluginTileRequests(const DeviceViews& views, QObject* parent)
    : QObject(parent)
    , m_views(views)
    , m_globalSettings(VTController::keychainService(), VTController::formerKeychainServices())
    , m_checkedPictures(kCheckedPicturesBudgetBytes)
{ }

// Looks the whole text of the URI up before decoding it. Refusals are not remembered: a refused
// picture is decoded again each time, which also fills in the reason again. On a hit the refusal
// text is left untouched.
QByteArray PluginTileRequests::checkedPicture(const QString& dataUri, QString* refusal)
{
    // The cache owns the object and may delete it at a later insertion, so the bytes are returned
    // by value and the pointer is not kept.
    if (const QByteArray* known = m_checkedPictures.object(dataUri))
        return *known;
    QByteArray bytes = decodeImage(dataUri, refusal);
    // The cost covers key and value: 1,000 characters of text at two bytes each and 700 picture
    // bytes count as 2,700. An entry above the whole budget is deleted by QCache at once; the
    // caller still gets the picture, because the cache was given an object of its own.
    if (!bytes.isEmpty())
        m_checkedPictures.insert(
            dataUri, new QByteArray(bytes), dataUri.size() * qsizetype(sizeof(QChar)) + bytes.size());
    return bytes;
}

// Ownership is part of the search and not a check on its result: a tile that passes the test but
// belongs to another plugin is skipped and the search goes on. Null means no such tile, and
// callers drop the request silently.
VTActionCanvasLabel* PluginTileRequests::findPluginTile(const std::function<bool(VTActionCanvasLabel*)>& test) const
{
    for (VTActionCanvasLabel* tile : m_views.allTiles()) {
        // The ownership check comes last because it looks up plugin paths, which is needed only
        // for tiles that already match.
        if (tile->haveAction() && test(tile) && belongsToSender(tile))
            return tile;
    }
    return nullptr;
}

// Devices are announced before the keys, so a plugin knows the keypad by the time its keys appear
// on it.
void PluginTileRequests::registerPlugin(const QString& identifier)
{
    if (identifier.isEmpty())
        return;
    VTPluginServer* server = VTPluginServer::instance();
    for (VTDeviceDisplayWidget* view : std::as_const(m_views.views())) {
        VTDevice* device = view->getCurrentDevice();
        if (device && device->isHidDeviceOpen())
            server->deviceDidConnect(identifier, device->getCurrentDeviceUUID(),
                VTCoreConfiguration::getDeviceInfoName(device->getCurrentDeviceUUID()));
    }
    // Lamps are announced by vendor, product and serial number, where keypads go by their device
    // UUID and name.
    for (VTDevice* lamp : std::as_const(m_views.lamps())) {
        if (lamp->isHidDeviceOpen())
            server->deviceDidConnect(identifier, lamp->getVid(), lamp->getPid(), lamp->getSerialNumber());
    }
    // An identifier without an existing plugin folder has heard of the devices by now, but no keys
    // appear to it.
    const PluginCode plugin = VTPluginManager::instance()->getPluginCode(identifier);
    if (plugin.pluginPath.isEmpty() || !QFileInfo::exists(plugin.pluginPath))
        return;
    const QJsonArray actions
        = Utilities::getManifestJsonData(plugin.pluginPath).value(QLatin1String("Actions")).toArray();
    // The manifest names the plugin's actions. Each view gets the complete list of UUIDs, not just
    // those placed on it; an action without a UUID adds an empty string.
    QList<QString> uuids;
    for (const QJsonValue& action : actions)
        uuids.append(action.toObject().value(QLatin1String("UUID")).toString());
    if (uuids.isEmpty())
        return;
    for (VTDeviceDisplayWidget* view : std::as_const(m_views.views()))
        view->willAppear(uuids);
}

// Only the current view is searched. The inspector first gets the settings of its key, then the
// monitored applications that are already running.
void PluginTileRequests::registerPropertyInspector(const QString& identifier)
{
    if (identifier.isEmpty() || !m_views.current())
        return;
    m_views.current()->propertyInspectorDidAppear(identifier);
    for (VTActionCanvasLabel* tile : m_views.current()->getActionCanvasLabelList()) {
        if (!tile->haveAction() || tile->getPropertyInspectorContext() != identifier)
            continue;
        sendSettings(identifier, tile);
        const QStringList applications
            = VTPluginManager::instance()->getApplicationToMonitorByActionUUID(tile->getActionUUID());
        // The inspector was not connected when these applications started, so their launch is
        // reported to it now.
        for (const QString& application : applications) {
            if (!application.isEmpty() && PluginHostServices::instance()->applicationIsLaunched(application))
                VTPluginServer::instance()->applicationDidLaunch(identifier, application);
        }
        // One inspector stands for one key, so the search ends at the first match.
        return;
    }
}

void PluginTileRequests::propertyInspectorDidDisappear(const QString& identifier)
{
    if (m_views.current())
        m_views.current()->propertyInspectorDidDisappear(identifier);
}

// Changes the displayed title of the key with this context; target is stored with it.
void PluginTileRequests::setTitle(const QString& context, const QString& title, int target, int state)
{
    VTActionCanvasLabel* tile = findPluginTile([&](VTActionCanvasLabel* candidate) {
        // A title the key already shows fails the test, so a plugin that repeats its title causes
        // no redraw and no traffic to the device.
        return candidate->getContext() == context && candidate->getTmpDisplayString() != title;
    });
    if (!tile)
        return;
    tile->setTmpDisplayString(title);
    tile->setTarget(target);
    // -1 leaves the key's state as it is.
    if (state != -1)
        tile->setState(state);
    m_views.redrawAndSend(tile);
}

// Takes three forms of picture: empty text removes the plugin's picture, a data URI is checked and
// stored as bytes, and other text is handed to the tile's own setImage.
void PluginTileRequests::setImage(const QString& context, const QString& image, int target, int state)
{
    VTActionCanvasLabel* tile
        = findPluginTile([&](VTActionCanvasLabel* candidate) { return candidate->getContext() == context; });
    if (!tile)
        return;
    if (image.isEmpty()) {
        tile->setTmpDisplayImageData({});
        // Without the plugin's picture the key's own picture plays again when it is an animation.
        tile->tryToStartMotionGraphMovie();
    } else if (image.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        QString refusal;
        // A data URI of another media type, such as "data:text/plain,...", is not decoded at all.
        // It leaves the refusal empty, and the general reason below is filled in.
        const QByteArray bytes = image.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive)
            ? checkedPicture(image, &refusal)
            : QByteArray();
        if (bytes.isEmpty()) {
            if (refusal.isEmpty())
                refusal = QStringLiteral("it is not an image");
            qWarning().noquote()
                << QStringLiteral("A plugin's picture for key %1 was not shown: %2").arg(context, refusal);
            // Leaves before target and state are set, so a refused picture changes nothing on the
            // key.
            return;
        }
        // A still picture of the plugin's ends a playing animation, whose frames the device would show instead.
        if (image.startsWith(QLatin1String("data:image/gif;base64,"), Qt::CaseInsensitive))
            tile->tryToStartMotionGraphMovie(image);
        else
            tile->tryToStopMotionGraphMovie();
        tile->setTmpDisplayImageData(bytes);
    } else {
        tile->setImage(image);
    }
    tile->setTarget(target);
    if (state != -1)
        tile->setState(state);
    m_views.redrawAndSend(tile);
}

// Serves both sides of a key: the context may be the key's own or that of its inspector.
void PluginTileRequests::getSettings(const QString& context)
{
    VTActionCanvasLabel* tile = findPluginTile([&](VTActionCanvasLabel* candidate) {
        return candidate->getPropertyInspectorContext() == context || candidate->getContext() == context;
    });
    if (!tile)
        return;
    // The answer goes back to the side that asked: to the inspector under its own context,
    // otherwise with an empty target.
    sendSettings(tile->getPropertyInspectorContext() == context ? context : QString(), tile);
}

// Stores the settings and tells the side that did not send them, so the sender gets no echo of its
// own change.
void PluginTileRequests::setSettings(const QString& context, const QJsonObject& settings)
{
    VTActionCanvasLabel* tile = findPluginTile([&](VTActionCanvasLabel* candidate) {
        return candidate->getContext() == context || candidate->getPropertyInspectorContext() == context;
    });
    if (!tile)
        return;
    // Decided by which of the two contexts matched; if both were equal, the request would count as
    // the plugin's.
    const bool fromPlugin = tile->getContext() == context;
    // Stored before the report, because sendSettings reads the settings back from the tile.
    tile->setSettings(settings);
    if (!fromPlugin)
        sendSettings(QString(), tile);
    else if (!tile->getPropertyInspectorContext().isEmpty())
        sendSettings(tile->getPropertyInspectorContext(), tile);
}

// Stores the settings without telling the inspector or the plugin, unlike setSettings.
void PluginTileRequests::setPrivatePluginActionSettings(const QString& context, const QJsonObject& settings)
{
    // An empty context would equal that of a tile that has none, so it is turned away before the
    // search.
    if (context.isEmpty())
        return;
    if (VTActionCanvasLabel* tile
        = findPluginTile([&](VTActionCanvasLabel* candidate) { return candidate->getContext() == context; }))
        tile->setSettings(settings);
}

// The range is part of the search: a key with two states takes 0 and 1, while 2, -1 or the state
// it already has finds no tile and draws nothing.
void PluginTileRequests::setState(const QString& context, int state)
{
    VTActionCanvasLabel* tile = findPluginTile([&](VTActionCanvasLabel* candidate) {
        return candidate->getContext() == context && candidate->getState() != state && state >= 0
            && state < candidate->getStates().size();
    });
    if (!tile)
        return;
    tile->setState(state);
    m_views.redrawAndSend(tile);
}

void PluginTileRequests::sendToPropertyInspector(
    const QString& context, const QString& message, const QString& actionUUID)
{
    if (VTActionCanvasLabel* tile = findPluginTile([&](VTActionCanvasLabel* candidate) {
            // Peers made with the common SDK name no action: the context (and the sender's ownership) tells the key.
            return candidate->isOnClickStyles() && (actionUUID.isEmpty() || candidate->getActionUUID() == actionUUID)
                && candidate->getContext() == context;
        }))
        tile->sendToPropertyInspector(message);
}

// The counterpart of sendToPropertyInspector. Each direction names the key by the sender's own
// context, so here the inspector's context is compared. The action must match as well; an empty
// one is no wildcard here.
void PluginTileRequests::sendToPlugin(
    const QString& context, const QString& message, const QString& actionUUID, const QJsonObject& payload)
{
    Q_UNUSED(payload)
    if (VTActionCanvasLabel* tile = findPluginTile([&](VTActionCanvasLabel* candidate) {
            return candidate->isOnClickStyles() && candidate->getActionUUID() == actionUUID
                && candidate->getPropertyInspectorContext() == context;
        }))
        tile->sendToPlugin(message);
}

// Carries lamp commands, as a file, as bytes or both. With a lamp type they go to connected lamps,
// without one to the device of the key.
void PluginTileRequests::sendToDevice(const QString& context, const QString& actionUUID, const QJsonObject& payload)
{
    VTActionCanvasLabel* tile = findPluginTile([&](VTActionCanvasLabel* candidate) {
        return candidate->isOnClickStyles() && candidate->getActionUUID() == actionUUID
            && candidate->getContext() == context;
    });
    if (payload.value(QLatin1String("controlType")).toString() != QLatin1String("lampControl"))
        return;
    const QString lampType = payload.value(QLatin1String("lampType")).toString();
    const QString file = payload.value(QLatin1String("lampControlFile")).toString();
    QList<unsigned char> bytes;
    // Each entry becomes one byte, its fraction cut off and its low eight bits kept: 300 gives 44,
    // -1 gives 255. An entry that is no number becomes 0 and is not left out, so the bytes after
    // it keep their positions.
    for (const QJsonValue& value : payload.value(QLatin1String("lampControlArray")).toArray())
        bytes.append(value.isDouble() ? static_cast<unsigned char>(static_cast<qint64>(value.toDouble()) & 0xff) : 0);
    // The type is only tested for being present; vendor and product number choose the lamp.
    if (!lampType.isEmpty()) {
        const QJsonObject device = payload.value(QLatin1String("device")).toObject();
        const int vendorId = device.value(QLatin1String("vid")).toInt();
        const int productId = device.value(QLatin1String("pid")).toInt();
        // The loop does not stop at a match: two lamps of the same model both get the command.
        // When file and bytes are both given, the file is added first.
        for (VTDevice* lamp : std::as_const(m_views.lamps())) {
            if (lamp->getVid() != vendorId || lamp->getPid() != productId)
                continue;
            if (!file.isEmpty())
                lamp->addLampControlCommand(file, false);
            if (!bytes.isEmpty())
                lamp->addLampControlCommand(bytes, false);
        }
        return;
    }
    // The tile matters only on this path, where the command goes through the key.
    if (!tile)
        return;
    if (!file.isEmpty())
        tile->sendToDevice(file);
    if (!bytes.isEmpty())
        tile->sendToDevice(bytes);
}

// Announces the placed actions to their plugins, leaving out those whose plugin counts as removed
// on the tile's device.
void PluginTileRequests::privatePluginActionWillAppear()
{
    for (VTActionCanvasLabel* tile : m_views.allTiles()) {
        if (tile->haveAction()
            && !VTPluginManager::isPluginRemoved(tile->getCurrentDeviceUUID(), tile->getActionUUID()))
            tile->announcePrivatePluginWillAppear(tile->getActionUUID());
    }
}

// The context is either an inspector's, which leads through its tile to the plugin's folder, or
// the plugin's own identifier. Both give the same key, so plugin and inspector read the same
// settings.
void PluginTileRequests::getGlobalSettings(const QString& context)
{
    QString key;
    if (VTActionCanvasLabel* tile = findPluginTile(
            [&](VTActionCanvasLabel* candidate) { return candidate->getPropertyInspectorContext() == context; })) {
        key = pluginFolderName(tile);
    } else if (mayUseRegistration(context)) {
        key = VTPluginManager::instance()->getPluginCode(context).folderName;
    }
    if (key.isEmpty())
        return;
    // Answered also when the keychain does not answer: a plugin awaiting its settings must not hang.
    m_globalSettings.read(key, this, [context](const QJsonObject& settings) {
        // The answer can come after this method has returned, so the lambda holds a copy of the
        // context and not a reference.
        VTPluginServer::instance()->didReceiveGlobalSettings(context, settings);
    });
}

// Stores the settings as compact JSON text and passes the object itself on to the other side. The
// context may name a key, its inspector or the plugin as a whole.
void PluginTileRequests::setGlobalSettings(const QString& context, const QJsonObject& settings)
{
    const QString text = QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact));
    VTPluginServer* server = VTPluginServer::instance();
    VTPluginManager* manager = VTPluginManager::instance();
    if (VTActionCanvasLabel* tile = findPluginTile([&](VTActionCanvasLabel* candidate) {
            return candidate->getContext() == context || candidate->getPropertyInspectorContext() == context;
        })) {
        // The tile leads to the plugin's folder, whose name is the storage key. A change made in
        // the inspector is reported to the plugin under its registered identifier; one made
        // through the key goes to the inspector if one is open.
        const QString pluginPath = manager->findPluginPathByUUID(tile->getActionUUID());
        m_globalSettings.write(QFileInfo(pluginPath).fileName(), text);
        if (tile->getPropertyInspectorContext() == context)
            server->didReceiveGlobalSettings(manager->getPluginCode(QString(), pluginPath).uuid, settings);
        else if (!tile->getPropertyInspectorContext().isEmpty())
            server->didReceiveGlobalSettings(tile->getPropertyInspectorContext(), settings);
        return;
    }
    // No tile answers to the context, so it can only be a plugin's own identifier.
    if (!mayUseRegistration(context))
        return;
    const QString folderName = manager->getPluginCode(context).folderName;
    if (folderName.isEmpty())
        return;
    m_globalSettings.write(folderName, text);
    // No key was named, so a tile of the same plugin with an open inspector is looked for by
    // folder name. The first one found is told and the search ends.
    for (VTActionCanvasLabel* tile : m_views.allTiles()) {
        if (tile->haveAction() && !tile->getPropertyInspectorContext().isEmpty()
            && pluginFolderName(tile) == folderName) {
            server->didReceiveGlobalSettings(tile->getPropertyInspectorContext(), settings);
            return;
        }
    }
}

void PluginTileRequests::pluginsChanged(
    const QString& modelKey, const QString& pluginName, const QString& pluginsFolder)
{
    // The selection is dropped before any tile is updated.
    m_views.clearSelection();
    // Called after plugins were installed or removed: the tiles must not be drawn from what was known before.
    if (VTPluginManager* plugins = VTPluginManager::instance())
        plugins->forgetPluginAvailability();
    // An empty model key means the tiles of all models.
    const QList<VTActionCanvasLabel*> tiles
        = modelKey.isEmpty() ? m_views.allTiles() : m_views.tilesOf(modelKey, QString());
    // Without a plugin to look for, the tiles are only drawn anew, and no plugin is reported as
    // removed.
    if (pluginName.isEmpty() || pluginsFolder.isEmpty()) {
        for (VTActionCanvasLabel* tile : tiles)
            tile->updateThisPixmap();
        return;
    }
    VTPluginManager* manager = VTPluginManager::instance();
    const QString pluginFolder = QDir::toNativeSeparators(pluginsFolder + QLatin1Char('/') + pluginName);
    const QStringList restrictedModels = ModelCatalogue::instance().modelList(QStringLiteral("obsStudioRemovedModels"));
    // Tiles are picked by the folder of their action's plugin. Both paths are brought to native
    // separators, as mixed slashes would make equal folders differ.
    for (VTActionCanvasLabel* tile : tiles) {
        const QString uuid = tile->getActionData().uuid;
        if (uuid.isEmpty()
            || QDir::toNativeSeparators(manager->findPluginPathByUUID(uuid))
                != QDir::toNativeSeparators(QDir::cleanPath(pluginFolder)))
            continue;
        // Stands when the plugin's folder is gone; a folder that exists has the manifest decide.
        bool removed = true;
        if (QFileInfo::exists(pluginFolder)) {
            // The plugin may be of either kind, so the private data is asked when there is no
            // third-party manifest.
            QJsonObject manifest = manager->getThirdPartyPluginData(pluginName);
            if (manifest.isEmpty())
                manifest = manager->getPrivatePluginData(pluginName);
            const PluginData plugin(manifest);
            // Without actions in the manifest there is nothing to judge the model by, and the
            // plugin counts as present.
            if (plugin.actions.isEmpty()) {
                removed = false;
            } else {
                // A plugin listed for the tile's device is present. An unlisted one counts as
                // removed, unless it uses the private API; then only the plugin named below is
                // removed, and only on the restricted models.
                const bool listed = VTStoreCacheHandler::getDeviceArrayByPluginName(pluginName)
                                        .contains(tile->getCurrentDeviceUUID());
                removed = !listed
                    && (!plugin.privateAPI
                        || (restrictedModels.contains(tile->getCurrentDeviceUUID())
                            && pluginName == QLatin1String("com.corvel.vantor.obsstudio.vtPlugin")));
            }
        }
        // Called for a present plugin too, so a tile marked as removed earlier recovers when its
        // plugin comes back.
        tile->thePluginHaveBeenRemoved(removed, true);
    }
}
