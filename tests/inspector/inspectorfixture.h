#pragma once

// A key tile of a real page profile on disk, for the inspector's tests: the scene and page are created through the
// profile store in the test's own data folder, so every save the inspector makes can be read back from the manifest.

#include "appcore/languageutilities.h"
#include "platform/device/vtdevice.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "support/testenvironment.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <memory>

namespace vt::test {

inline const QString kPrefix = QStringLiteral("com.corvel.vantor.");

inline QString builtIn(const QString& shortUuid)
{
    return kPrefix + shortUuid;
}

class InspectorFixture
{
public:
    explicit InspectorFixture(const QString& model = QStringLiteral("Velk-RV50"))
    {
        QDir().mkpath(Utilities::getVantorProfilePath());
        // The built-in actions belong to the plugins shipped with the program.
        VTPluginManager::instance()->loadPrivatePlugins();
        m_device = std::make_unique<VTDevice>(LanguageUtilities::instance());
        m_device->setCurrentDeviceUUID(model);
        m_model = model;
        m_scene = VTProfileManager::instance()->createProfile(model, QString());
        m_page = VTProfileManager::instance()->createPageProfile(model, m_scene.folderName, QJsonObject());
    }
    ~InspectorFixture() { qDeleteAll(m_tiles); }

    bool isValid() const { return !m_scene.isEmpty() && !m_page.isEmpty(); }
    const ProfileData& page() const { return m_page; }
    VTDevice* device() const { return m_device.get(); }

    // A tile at column 0, row 0 (or the given place) holding an action of the UUID with the settings and states.
    VTActionCanvasLabel* tile(const QString& uuid, const QJsonObject& settings = {},
        const QString& controller = QStringLiteral("Keypad"), const QJsonArray& states = {}, int column = 0,
        int row = 0)
    {
        auto* tile = new VTActionCanvasLabel(m_device.get());
        m_tiles.append(tile);
        tile->setLocation(Utilities::getLocationByCoordinates(m_model, column, row));
        tile->setColumn(column);
        tile->setRow(row);
        tile->setController(controller);
        tile->setCurrentMainProfileName(m_scene.folderName);
        tile->setCurrentMainProfilePath(m_scene.folderPath);
        tile->setCurrentProfileName(m_page.folderName);
        tile->setCurrentProfilePath(m_page.folderPath);
        ActionData data;
        data.coordinates = ActionData::coordinatesKey(column, row);
        data.uuid = uuid;
        data.name = QStringLiteral("Action");
        data.controller = controller;
        data.settings = settings;
        data.states = states.isEmpty() ? QJsonArray {QJsonObject {{QStringLiteral("Title"), QString()}}} : states;
        data.actionID = VTProfileManager::instance()->getTheUniqueActionID();
        tile->setActionData(data);
        // Stored at once, as a placed action is, so that the manifest on disk holds it.
        tile->setSettings(settings);
        return tile;
    }

    // The action at the tile's place as the manifest on disk holds it.
    QJsonObject storedAction(int column = 0, int row = 0) const
    {
        QFile file(QDir(m_page.folderPath).filePath(QStringLiteral("manifest.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
        return manifest.value(QLatin1String("Actions"))
            .toObject()
            .value(ActionData::coordinatesKey(column, row))
            .toObject();
    }

    QJsonObject storedSettings(int column = 0, int row = 0) const
    {
        return storedAction(column, row).value(QLatin1String("Settings")).toObject();
    }

private:
    QString m_model;
    std::unique_ptr<VTDevice> m_device;
    ProfileData m_scene;
    ProfileData m_page;
    QList<VTActionCanvasLabel*> m_tiles;
};

} // namespace vt::test
