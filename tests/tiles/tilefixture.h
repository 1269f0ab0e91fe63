#pragma once

// A scene with one page in a fresh profiles folder, a device object of a given model, and installed plugin folders
// in the plugin catalogue (removed from disk again when the fixture ends), for the key tile's tests.

#include "appcore/languageutilities.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "support/callrecorder.h"
#include "support/installedplugins.h"
#include "support/pluginpeer.h"
#include "tiles/tilepicturecache.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace vt::test {

class TileFixture
{
public:
    explicit TileFixture(const QString& modelKey)
    {
        QDir().mkpath(Utilities::getVantorProfilePath());
        CallRecorder::instance()->clear();
        // Each fixture starts as a fresh run would: pictures a former fixture showed under the same plugin paths
        // are not remembered (the cache learns of changed files from the event loop, which tests do not run).
        TilePictureCache::clear();
        device = std::make_unique<VTDevice>(LanguageUtilities::instance());
        device->setCurrentDeviceUUID(modelKey);
        scene = VTProfileManager::instance()->createProfile(modelKey, QString());
        page = VTProfileManager::instance()->createPageProfile(modelKey, scene.folderName, QJsonObject());
    }
    ~TileFixture()
    {
        qDeleteAll(tiles);
        peers.clear();
        for (const QString& folder : std::as_const(pluginFolders))
            removePluginFolder(folder);
        // The next fixture writes other pictures at the same plugin paths.
        TilePictureCache::clear();
    }

    // Opens the device object on the plugged-in keypad of its model (a virtual one in tests); false when it does not
    // open or its write thread does not start.
    bool openDevice()
    {
        const ModelCatalogue::Model* model = ModelCatalogue::instance().model(device->getCurrentDeviceUUID());
        if (!model)
            return false;
        QSignalSpy started(device.get(), &VTDevice::sigWriteThreadHasStarted);
        device->openHidDevice(model->vendorId, model->productId, QString(), model->usagePage, model->usage);
        return device->isHidDeviceOpen() && started.wait(5000);
    }

    VTActionCanvasLabel* tile(int location, const QString& controller = QStringLiteral("Keypad"))
    {
        auto* created = new VTActionCanvasLabel(device.get());
        tiles.append(created);
        created->resize(80, 80);
        created->setLocation(location);
        created->setController(controller);
        created->setCurrentMainProfileName(scene.folderName);
        created->setCurrentMainProfilePath(scene.folderPath);
        created->setCurrentProfileName(page.folderName);
        created->setCurrentProfilePath(page.folderPath);
        created->resetActionData();
        return created;
    }

    // A plugin folder holding the given pictures (name relative to the folder, colour) and listing one action.
    QString plugin(const QString& uuid, const QJsonArray& states, const QList<QPair<QString, QColor>>& pictures = {},
        const QJsonObject& extra = {})
    {
        const QString folder = QDir(Utilities::getVantorPluginsPath()).filePath(uuid + QStringLiteral(".vtPlugin"));
        removePluginFolder(folder);
        for (const auto& picture : pictures)
            writePicture(QDir(folder).filePath(picture.first), picture.second);
        QDir().mkpath(folder);
        QJsonObject action = extra;
        action.insert(QStringLiteral("UUID"), uuid);
        action.insert(QStringLiteral("States"), states);
        installPlugin(QFileInfo(folder).fileName(), QJsonObject {{QStringLiteral("Actions"), QJsonArray {action}}});
        pluginFolders.append(folder);
        return folder;
    }

    // A plugin folder listing several actions (objects with at least "UUID").
    QString pluginWithActions(const QString& folderName, const QJsonArray& actions)
    {
        const QString folder = QDir(Utilities::getVantorPluginsPath()).filePath(folderName);
        removePluginFolder(folder);
        installPlugin(folderName, QJsonObject {{QStringLiteral("Actions"), actions}});
        pluginFolders.append(folder);
        return folder;
    }

    // The running plugin of that folder, connected to the plugin server; null when it could not register.
    PluginPeer* listen(const QString& pluginFolder)
    {
        peers.push_back(std::make_unique<PluginPeer>());
        if (!peers.back()->attach(pluginFolder))
            return nullptr;
        return peers.back().get();
    }

    static void writePicture(const QString& path, const QColor& color, const QSize& size = QSize(72, 72))
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        image.save(path);
    }

    QString customImage(const QString& name, const QColor& color = Qt::red) const
    {
        const QString path = QDir(page.folderPath).filePath(QStringLiteral("Images/") + name);
        writePicture(path, color);
        return path;
    }

    QJsonObject storedAction(const QString& folderPath, const QString& coordinates) const
    {
        QFile file(QDir(folderPath).filePath(QStringLiteral("manifest.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll())
            .object()
            .value(QLatin1String("Actions"))
            .toObject()
            .value(coordinates)
            .toObject();
    }

    static QJsonObject state(const QString& image, const QString& title = QString())
    {
        QJsonObject object {{QStringLiteral("Image"), image}, {QStringLiteral("Title"), title},
            {QStringLiteral("ShowTitle"), true}, {QStringLiteral("TitleColor"), QStringLiteral("#ffffff")},
            {QStringLiteral("TitleAlignment"), QStringLiteral("bottom")}, {QStringLiteral("FontSize"), 8}};
        return object;
    }

    std::unique_ptr<VTDevice> device;
    ProfileData scene;
    ProfileData page;
    QStringList pluginFolders;
    std::vector<std::unique_ptr<PluginPeer>> peers;
    QList<VTActionCanvasLabel*> tiles;
};

} // namespace vt::test
