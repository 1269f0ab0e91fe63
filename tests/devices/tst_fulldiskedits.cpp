// A plugin edits its key while nothing can be written in the data folder, on a real full file system: every edit is
// acknowledged and answered from memory, and all of it is on disk once space is free again, for the next start too.

#include "appcore/apppaths.h"
#include "devices/vtactioncanvaswidget.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "support/fakepluginhostservices.h"
#include "support/fullfilesystem.h"
#include "support/installedplugins.h"
#include "support/pluginpeer.h"
#include "support/testenvironment.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using vt::test::PluginPeer;

namespace {

const QString kModel = QStringLiteral("Vantor[L714V2]");
const QString kAction = QStringLiteral("com.example.fulldisk.a");
constexpr qint64 kDiskBytes = 64 * 1024 * 1024;

QJsonObject request(const QString& event, const QString& context, const QJsonObject& payload = {})
{
    return QJsonObject {{"event", event}, {"context", context}, {"payload", payload}};
}

// The key's settings as a manifest holds them.
QJsonObject settingsIn(const QJsonDocument& manifest, const QString& coordinates)
{
    return manifest.object().value("Actions").toObject().value(coordinates).toObject().value("Settings").toObject();
}

} // namespace

class TstFullDiskEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void editsWaitForSpaceAndReachTheNextStart();

private:
    // Sends and waits until the server handled it (the answer to a later request comes after it).
    void deliver(const QJsonObject& message);
    QJsonObject storedSettings() const;

    vt::test::FullFileSystem m_disk {kDiskBytes};
    QTemporaryDir m_devices;
    std::unique_ptr<vt::test::FakePluginHostServices> m_services;
    std::unique_ptr<VirtualKeypad> m_keypad;
    std::unique_ptr<VTActionCanvasWidget> m_router;
    std::unique_ptr<PluginPeer> m_plugin;
    VTActionCanvasLabel* m_tile = nullptr;
};

void TstFullDiskEdits::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY(m_disk.isValid());
    // The whole data folder lies on the file system that fills.
    const QString data = AppPaths::getAppDataLocation();
    QVERIFY(QDir(data).removeRecursively());
    QVERIFY(QFile::link(m_disk.path(), data));
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_devices.path()));
    m_services = std::make_unique<vt::test::FakePluginHostServices>();
    Utilities::saveCurrentDevice(kModel);
    const QString folder = vt::test::installActionPlugin(kAction);

    m_keypad = std::make_unique<VirtualKeypad>(kModel, QStringLiteral("F1"));
    QVERIFY(m_keypad->start(m_devices.path()));
    m_router = std::make_unique<VTActionCanvasWidget>();
    VTPluginServer* server = VTPluginServer::instance();
    connect(server, &VTPluginServer::sigRegisterPlugin, m_router.get(), &VTActionCanvasWidget::onRegisterPlugin);
    connect(server, &VTPluginServer::sigGetSettings, m_router.get(), &VTActionCanvasWidget::onGetSettings);
    connect(server, &VTPluginServer::sigSetSettings, m_router.get(), &VTActionCanvasWidget::onSetSettings);
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(kModel);
    VTDevice* device = m_router->onDeviceConnected(model->vendorId, model->productId, QString(), -1, -1);
    QVERIFY(device && device->isHidDeviceOpen());
    m_router->updateCurrentWidgetDisplay(kModel, QString(), false);
    QVERIFY(!m_router->getAllActionCanvasLabel().isEmpty());
    m_tile = m_router->getAllActionCanvasLabel().first();
    ActionData record;
    record.uuid = kAction;
    record.actionID = QStringLiteral("ffff-0001");
    m_tile->setActionData(record);

    m_plugin = std::make_unique<PluginPeer>();
    QVERIFY(m_plugin->attach(folder));
    m_plugin->settle();
}

void TstFullDiskEdits::cleanupTestCase()
{
    m_disk.release();
    m_plugin.reset();
    m_router.reset();
    m_keypad.reset();
    m_services.reset();
}

void TstFullDiskEdits::deliver(const QJsonObject& message)
{
    m_plugin->send(message);
    m_plugin->settle();
}

QJsonObject TstFullDiskEdits::storedSettings() const
{
    const QString manifest = m_tile->getCurrentProfilePath() + QStringLiteral("/manifest.json");
    QFile file(manifest);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return settingsIn(QJsonDocument::fromJson(file.readAll()), m_tile->getActionData().coordinates);
}

void TstFullDiskEdits::editsWaitForSpaceAndReachTheNextStart()
{
    const QString context = QStringLiteral("ffff0001");
    deliver(request("setSettings", context, {{"volume", 1}}));
    QCOMPARE(storedSettings(), (QJsonObject {{"volume", 1}}));

    VTProfileManager* store = VTProfileManager::instance();
    QSignalSpy stopped(store, &VTProfileManager::sigSavingStopped);
    QSignalSpy resumed(store, &VTProfileManager::sigSavingResumed);
    QVERIFY(m_disk.fill());
    constexpr int kEdits = 30;
    for (int volume = 2; volume <= kEdits; ++volume)
        deliver(request("setSettings", context, {{"volume", volume}, {"note", QString(200, QLatin1Char('n'))}}));
    const QJsonObject last {{"volume", kEdits}, {"note", QString(200, QLatin1Char('n'))}};

    // Answered with the newest edit, though the file still holds the one before the disk filled.
    m_plugin->send(request("getSettings", context));
    const QJsonObject answer = m_plugin->waitFor("didReceiveSettings");
    QCOMPARE(answer.value("payload").toObject().value("settings").toObject(), last);
    QCOMPARE(storedSettings(), (QJsonObject {{"volume", 1}}));
    QCOMPARE(stopped.count(), 1);
    QVERIFY(stopped.first().at(0).toString().startsWith(AppPaths::getVantorProfilePath()));
    QVERIFY(!stopped.first().at(1).toString().isEmpty());
    QCOMPARE(resumed.count(), 0);

    // Space again, and no edit needed to have the kept ones written.
    m_disk.release();
    QVERIFY(resumed.wait(60000));
    QCOMPARE(storedSettings(), last);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(resumed.count(), 1);

    // The next start reads what the disk holds.
    VTProfileManager restarted(AppPaths::getVantorProfilePath());
    const QString manifest = m_tile->getCurrentProfilePath() + QStringLiteral("/manifest.json");
    QCOMPARE(settingsIn(restarted.readProfile(manifest), m_tile->getActionData().coordinates), last);
}

QTEST_MAIN(TstFullDiskEdits)
#include "tst_fulldiskedits.moc"
