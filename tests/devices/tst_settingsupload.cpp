// The key settings upload seen on a virtual keypad of the one model that keeps its keys: the records in their
// order, the key records' JSON, the address record, and the cases that send nothing.

#include "appcore/languageutilities.h"
#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/modelcatalogue.h"
#include "platform/device/imagestruct.h"
#include "platform/device/vtdevice.h"
#include "platform/dialogs/custommessagebox.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "support/installedplugins.h"
#include "support/testenvironment.h"
#include "virtualkeypad.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kModel = QStringLiteral("Vantor[L716]");
// Stored as the password key's text, then searched for as UTF-8 bytes in the extra data of each
// uploaded record.
const QString kSecret = QStringLiteral("s3cret-typed-text");

// Builds a key with a single state that shows its title. The name is the last part of the uuid:
// "com.corvel.vantor.system.hotkey" gives "hotkey". The action ID comes from the profile store, so
// no two keys need one made up by hand.
ActionData action(const QString& coordinates, const QString& uuid, const QJsonObject& settings = {})
{
    ActionData record;
    record.coordinates = coordinates;
    record.uuid = uuid;
    record.name = uuid.section(QLatin1Char('.'), -1);
    record.actionID = VTProfileManager::instance()->getTheUniqueActionID();
    record.settings = settings;
    record.states = QJsonArray {QJsonObject {{"Title", record.name}, {"ShowTitle", true}}};
    return record;
}

// Works on its own copy of the record and keeps only the first state, now with an image and no
// title. The image is a bare file name; the tests save the file under the Images folder of the
// profile that holds the key.
ActionData withPicture(ActionData record, const QString& image)
{
    QJsonObject state = record.states.first().toObject();
    state.insert("Image", image);
    state.insert("ShowTitle", false);
    record.states = QJsonArray {state};
    return record;
}

bool savePicture(const QString& path, Qt::GlobalColor colour)
{
    QImage image(144, 144, QImage::Format_RGB32);
    image.fill(colour);
    // The folder is made first because QImage::save does not create directories. The format
    // follows from the file's suffix.
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path);
}

// The colour in the middle of a JPEG picture, rounded to the nearest pure colour.
QColor centreOf(const QByteArray& jpeg)
{
    const QImage image = QImage::fromData(jpeg, "JPG");
    // JPEG is lossy, so an exact comparison could fail. A centre of (2, 0, 253) becomes (0, 0,
    // 255), which equals Qt::blue.
    const QColor colour = image.pixelColor(image.width() / 2, image.height() / 2);
    return QColor(colour.red() > 127 ? 255 : 0, colour.green() > 127 ? 255 : 0, colour.blue() > 127 ? 255 : 0);
}

int locationOf(const QString& coordinates)
{
    return Utilities::getLocationByCoordinates(kModel, coordinates);
}

} // namespace

// Each test builds a scene in the profile store, connects a virtual keypad through the canvas
// widget, calls sendSettingsToDevice and then looks at what the keypad received and which tips
// were shown.
class TestSettingsUpload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void uploadHoldsTheKeysTheirFolderAndTheAddress_data();
    void uploadHoldsTheKeysTheirFolderAndTheAddress();
    void nothingIsSent_data();
    void nothingIsSent();

private:
    QString addressFile() const { return QDir(Utilities::getVantorConfigPath()).filePath("VantorDeviceAddress.json"); }

    QTemporaryDir m_devicesFolder;
    // Texts of the message boxes raised since init(), in order.
    QStringList m_tips;
};

void TestSettingsUpload::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY(QDir().mkpath(Utilities::getVantorConfigPath()));
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_devicesFolder.path()));
    // Installed, so that their keys show their own pictures rather than the removed-plugin one.
    vt::test::installActionPlugin(QStringLiteral("com.corvel.vantor.system.hotkey"));
    vt::test::installActionPlugin(QStringLiteral("com.corvel.vantor.system.password"));
    // Answers each message box with Ok at once, so the test does not wait for a person, and keeps
    // its text for the checks.
    CustomMessageBox::setAnswerHook([this](const CustomMessageBox::Request& request) {
        m_tips.append(request.text);
        return QMessageBox::Ok;
    });
}

void TestSettingsUpload::init()
{
    m_tips.clear();
    // A row that wrote the address file leaves it behind; removing it here keeps the next row from
    // uploading an address it did not ask for.
    QFile::remove(addressFile());
}

void TestSettingsUpload::cleanup()
{
    // Runs after a failed row too, so the current device chosen by one row does not carry over
    // into the next.
    Utilities::saveCurrentDevice(QStringLiteral("UnknownDevice"));
}

void TestSettingsUpload::uploadHoldsTheKeysTheirFolderAndTheAddress_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("without an address file") << QByteArray();
    QTest::newRow("with an address file") << QByteArray(
        R"({"Gateway": "10.0.0.1", "IP Address": "10.0.0.2", "MAC": "02:00:00:00:00:01", "Mask": "255.0.0.0"})");
}

void TestSettingsUpload::uploadHoldsTheKeysTheirFolderAndTheAddress()
{
    QFETCH(QByteArray, address);
    // An empty value stands for no file at all. The file object closes at the end of this block,
    // which flushes the bytes to disk before the upload.
    if (!address.isEmpty()) {
        QFile file(addressFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(address);
    }
    VTProfileManager* store = VTProfileManager::instance();
    const ProfileData scene = store->createProfile(kModel, QString());
    Utilities::saveDeviceConfig(kModel, scene.folderName, scene.folderPath);
    Utilities::saveCurrentDevice(kModel);
    // A folder key, then a password key; the folder holds its way back and a hotkey. The last two show pictures of
    // their own profiles, a blue one and a red one.
    const ProfileData folder = store->createFolderActionProfile(kModel, scene.folderName);
    QVERIFY(!folder.isEmpty());
    QVERIFY(savePicture(folder.folderPath + "/Images/BLUEKEY.png", Qt::blue));
    QVERIFY(savePicture(scene.folderPath + "/Images/REDKEY.png", Qt::red));
    // The folder's hotkey is stored before the folder key that leads to it, yet the upload is
    // expected to list the folder key first.
    QVERIFY(store->onInsertAction(folder.folderName, folder.folderPath,
        withPicture(action("1,0", "com.corvel.vantor.system.hotkey"), "BLUEKEY.png")));
    // The ProfileUUID setting ties this key to the folder: it holds the folder profile's name.
    QVERIFY(store->onInsertAction(scene.folderName, scene.folderPath,
        action("0,0", "com.corvel.vantor.profile.openchild", {{"ProfileUUID", folder.folderName}})));
    QVERIFY(store->onInsertAction(scene.folderName, scene.folderPath,
        withPicture(
            action("2,1", "com.corvel.vantor.system.password", {{"pastedText", kSecret}, {"isSendingEnter", true}}),
            "REDKEY.png")));

    VirtualKeypad keypad(kModel, QStringLiteral("A1"));
    QVERIFY(keypad.start(m_devicesFolder.path()));
    VTActionCanvasWidget router;
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(kModel);
    VTDevice* device = router.onDeviceConnected(model->vendorId, model->productId, QString(), -1, -1);
    QVERIFY(device && device->isHidDeviceOpen());
    // As the main window does once the current device is known.
    router.updateCurrentWidgetDisplay(kModel, QString(), false);
    QVERIFY(router.getCurrentDisplayWidget());
    // The spy must exist before the upload starts. Its count is read straight after the call,
    // without waiting, so the signal has to be emitted during sendSettingsToDevice.
    QSignalSpy progress(&router, &VTActionCanvasWidget::sigShowUploadProgressDialog);

    router.sendSettingsToDevice();
    // The announced total is one more than the records the keypad keeps. Without an address it is
    // 5 for four key records; with one it is 6 for four key records and the address.
    const int expected = address.isEmpty() ? 5 : 6;
    QCOMPARE(progress.count(), 1);
    QCOMPARE(progress.first().at(0).value<VTDevice*>(), device);
    QCOMPARE(progress.first().at(1).toInt(), expected);
    // An upload must exist before first() may be called, and it must be finished before its
    // records are copied, or the list could be incomplete.
    QTRY_COMPARE(keypad.uploads().size(), 1);
    QTRY_VERIFY(keypad.uploads().first().finished);
    const QList<ImageStruct> records = keypad.uploads().first().records;
    QCOMPARE(records.size(), expected - 1);

    const int folderMarker = locationOf("0,0") + 1;
    // Each pair is argument1 and argument2. The second is the key's own location; the first is 1
    // for keys of the scene and folderMarker for keys inside the folder. The expected order is the
    // folder key, the way back at "0,0", the hotkey at "1,0", then the password key at "2,1", so a
    // folder's contents follow its key directly.
    const QList<QPair<int, int>> keys {{1, locationOf("0,0")}, {folderMarker, locationOf("0,0")},
        {folderMarker, locationOf("1,0")}, {1, locationOf("2,1")}};
    const QStringList positions {"0,0", "0,0", "1,0", "2,1"};
    for (int i = 0; i < keys.size(); ++i) {
        const ImageStruct& record = records.at(i);
        QCOMPARE(record.type, int(ImageStructType::KeyRecord));
        QCOMPARE(qMakePair(record.argument1, record.argument2), keys.at(i));
        QCOMPARE(record.location, 0);
        QVERIFY2(record.data.startsWith("\xff\xd8"), "each key goes with its picture as JPEG");
        const QJsonObject json = QJsonDocument::fromJson(record.extraData1).object();
        // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing the whole
        // list also catches an extra field, such as the action ID.
        QCOMPARE(json.keys(), QStringList({"Name", "Position", "Settings", "State", "States", "UUID"}));
        QCOMPARE(json.value("Position").toString(), positions.at(i));
        // Parsing and writing the JSON again must give the same bytes, which holds only for the
        // compact form without spaces or line breaks.
        QCOMPARE(record.extraData1, QJsonDocument(json).toJson(QJsonDocument::Compact));
    }
    // Record 2 is the hotkey in the folder and record 3 the password key in the scene, so the
    // colours show that each image was looked up in its own profile.
    QCOMPARE(centreOf(records.at(2).data), QColor(Qt::blue));
    QCOMPARE(centreOf(records.at(3).data), QColor(Qt::red));
    const QJsonObject password = QJsonDocument::fromJson(records.at(3).extraData1).object();
    QCOMPARE(password.value("UUID").toString(), QStringLiteral("com.corvel.vantor.system.password"));
    // A missing value also reads as an empty string, so this holds whether the text was blanked or
    // dropped. The flag checked next shows that the other settings survive.
    QCOMPARE(password.value("Settings").toObject().value("pastedText").toString(), QString());
    QCOMPARE(password.value("Settings").toObject().value("isSendingEnter").toBool(), true);
    for (const ImageStruct& record : records)
        QVERIFY2(!record.extraData1.contains(kSecret.toUtf8()), "no password text reaches the device");
    if (!address.isEmpty()) {
        QCOMPARE(records.last().type, int(ImageStructType::DeviceAddress));
        // The file's text has spaces after its colons and commas, so the record matches the
        // compact form and not the raw file bytes.
        QCOMPARE(records.last().extraData1, QJsonDocument::fromJson(address).toJson(QJsonDocument::Compact));
    }
    QVERIFY(m_tips.isEmpty());
    router.closeAllDeviceConnected();
}

void TestSettingsUpload::nothingIsSent_data()
{
    // The situation steers the branches of the test. An empty tip means the upload is refused
    // without a message.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("tip");

    QTest::newRow("another model is the current device") << "other model" << QString();
    QTest::newRow("no device view is shown")
        << "no view" << LanguageUtilities::instance()->getTranslation("MakeSureDeviceConnedted", "请确保已连接设备！");
    QTest::newRow("the scene has no keys")
        << "empty scene"
        << LanguageUtilities::instance()->getTranslation("PleaseSetOperations", "请先配置相关操作，再进行保存！");
}

void TestSettingsUpload::nothingIsSent()
{
    QFETCH(QString, situation);
    QFETCH(QString, tip);
    VTProfileManager* store = VTProfileManager::instance();
    const ProfileData scene = store->createProfile(kModel, QString());
    Utilities::saveDeviceConfig(kModel, scene.folderName, scene.folderPath);
    // Every other situation gets a key, so an empty scene cannot be what stops the upload there.
    if (situation != "empty scene")
        QVERIFY(store->onInsertAction(
            scene.folderName, scene.folderPath, action("0,0", "com.corvel.vantor.system.hotkey")));
    Utilities::saveCurrentDevice(kModel);

    VirtualKeypad keypad(kModel, QStringLiteral("A1"));
    QVERIFY(keypad.start(m_devicesFolder.path()));
    VTActionCanvasWidget router;
    // In the "no view" case the keypad is running, but the router is never told about it and so
    // has no view to show.
    if (situation != "no view") {
        const ModelCatalogue::Model* model = ModelCatalogue::instance().model(kModel);
        QVERIFY(router.onDeviceConnected(model->vendorId, model->productId, QString(), -1, -1));
        router.updateCurrentWidgetDisplay(kModel, QString(), false);
    }
    // Switched only after the view is up, so the connected keypad and its scene are in order and
    // just the current device differs.
    if (situation == "other model")
        Utilities::saveCurrentDevice(QStringLiteral("Vantor[L714]"));
    QSignalSpy progress(&router, &VTActionCanvasWidget::sigShowUploadProgressDialog);

    router.sendSettingsToDevice();
    QCOMPARE(progress.count(), 0);
    // The whole list is compared, so a second message box fails the test as much as a missing one.
    QCOMPARE(m_tips, tip.isEmpty() ? QStringList() : QStringList {tip});
    QVERIFY(keypad.uploads().isEmpty());
    router.closeAllDeviceConnected();
}

QTEST_MAIN(TestSettingsUpload)
#include "tst_settingsupload.moc"
