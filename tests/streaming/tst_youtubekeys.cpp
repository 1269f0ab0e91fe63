// The two YouTube keys end to end: the real main window serving a virtual keypad, its YouTube panel signed in against
// the loopback provider. A press on the keypad's chat key posts the key's message; a press on a viewers key fetches
// the count, which every viewers key then shows on its picture.

#include "appcore/settingsstore.h"
#include "devices/vtactioncanvaswidget.h"
#include "mainwindow/vantor.h"
#include "platform/device/deviceprotocol.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "streaming/youtube/youtube.h"
#include "streaming/youtube/youtubepluginwidget.h"
#include "support/fakesubwindows.h"
#include "support/fakeyoutubeprovider.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"
#include "youtubesignin.h"

#include <QJsonDocument>
#include <QPushButton>
#include <QtTest>

#include <memory>

using vt::test::FakeYouTubeProvider;

namespace {

const QString kModel = QStringLiteral("Vantor[L714]");
const QString kEmail = QStringLiteral("streamer@example.com");

// Full refreshes the keypad received: each begins by clearing every key.
int refreshes(const VirtualKeypad& keypad)
{
    int count = 0;
    for (const VirtualKeypad::ReceivedCommand& command : keypad.receivedCommands())
        count += command.command == DeviceProtocol::ClearAll ? 1 : 0;
    return count;
}

VTActionCanvasLabel* tileAt(Vantor& window, int location)
{
    for (VTActionCanvasLabel* tile : window.canvas()->getCurrentDisplayActionCanvasLabel()) {
        if (tile->getLocation() == location)
            return tile;
    }
    return nullptr;
}

void place(VTActionCanvasLabel* tile, const QString& action, const QJsonObject& settings = {})
{
    ActionData record;
    record.uuid = QStringLiteral("com.corvel.vantor.youtube.") + action;
    record.name = action;
    record.settings = settings;
    record.states = QJsonArray {QJsonObject {{"Title", ""}, {"ShowTitle", true}, {"TitleColor", "#ffffff"},
        {"TitleAlignment", "bottom"}, {"FontSize", "8"}}};
    tile->setActionData(record);
}

} // namespace

class TestYouTubeKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keypadPressesPostTheMessageAndShowTheCount();

private:
    vt::test::SocketFolder m_devicesFolder;
};

void TestYouTubeKeys::initTestCase()
{
    QVERIFY2(vt::test::prepareYouTubeTests(), vt::test::kNeedsKeyring);
    QVERIFY(m_devicesFolder.isValid());
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_devicesFolder.path()));
    Utilities::alreadyCopyDefaultProfile();
    SettingsStore::alreadyCopyDefaultRV50Profile();
    Utilities::saveCurrentDevice(kModel);
}

void TestYouTubeKeys::keypadPressesPostTheMessageAndShowTheCount()
{
    const auto provider = vt::test::startYouTubeProvider();
    QVERIFY(provider);
    VirtualKeypad keypad(kModel, QStringLiteral("YT1"));
    QVERIFY(keypad.start(m_devicesFolder.path()));
    VTPluginManager::reviveAfterRelease();
    Vantor window(std::make_unique<vt::test::FakeSubWindowFactory>());
    window.show();
    // Keys placed before the first full refresh would be drawn over by the scene's own.
    QTRY_VERIFY_WITH_TIMEOUT(refreshes(keypad) >= 1 && tileAt(window, 3), 10000);

    // Signed in through the panel's login button, as the user does.
    auto* panel = window.findChild<YouTubePluginWidget*>();
    QVERIFY(panel);
    auto* client = panel->findChild<YouTube*>();
    QVERIFY(client);
    QPushButton* login = nullptr;
    for (QPushButton* button : panel->findChildren<QPushButton*>())
        login = button->isVisibleTo(panel) && !login ? button : login;
    QVERIFY(login);
    const int before = int(FakeYouTubeProvider::openedAddresses().size());
    QTest::mouseClick(login, Qt::LeftButton);
    QVERIFY(vt::test::completeSignIn(*client, *provider, before, kEmail));

    VTActionCanvasLabel* chatKey = tileAt(window, 1);
    VTActionCanvasLabel* viewersKey = tileAt(window, 2);
    VTActionCanvasLabel* otherViewersKey = tileAt(window, 3);
    QVERIFY(chatKey && viewersKey && otherViewersKey);
    place(chatKey, QStringLiteral("chatmessage"), {{"chatmessage", "Hello from the keypad \"live\""}});
    place(viewersKey, QStringLiteral("viewers"));
    place(otherViewersKey, QStringLiteral("viewers"));
    // Without a picture or a title of its own a viewers key is blank until a count arrives.
    const QByteArray withoutCount = keypad.keyImage(2);

    QVERIFY(keypad.clickKey(1));
    QTRY_COMPARE_WITH_TIMEOUT(provider->chatBodies().size(), 1, 8000);
    const QJsonObject posted = QJsonDocument::fromJson(provider->chatBodies().constFirst()).object();
    QCOMPARE(posted.value("snippet")["textMessageDetails"]["messageText"].toString(),
        QStringLiteral("Hello from the keypad \"live\""));

    QVERIFY(keypad.clickKey(2));
    QTRY_VERIFY_WITH_TIMEOUT(!keypad.keyImage(2).isEmpty() && keypad.keyImage(2) != withoutCount, 8000);
    // Both viewers keys show the same count, and it is the count that drew the picture: another number draws another
    // one, the fetched number the same one again.
    const QByteArray withCount = keypad.keyImage(2);
    QTRY_COMPARE(keypad.keyImage(3), withCount);
    otherViewersKey->setYouTubeViewersCounts(QStringLiteral("99"));
    QTRY_VERIFY(keypad.keyImage(3) != withCount);
    otherViewersKey->setYouTubeViewersCounts(QStringLiteral("1234"));
    QTRY_COMPARE(keypad.keyImage(3), withCount);
    QCOMPARE(provider->count("GET", FakeYouTubeProvider::videosPath()), 1);
    // The chat key's own picture has no count on it.
    QVERIFY(keypad.keyImage(1) != withCount);

    client->logoutCurrentAccount();
}

QTEST_MAIN(TestYouTubeKeys)
#include "tst_youtubekeys.moc"
