#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"

#include <QtTest>

namespace {

const QString kBrightness = QStringLiteral("com.corvel.vantor.device.brightness");
const QString kVolume = QStringLiteral("com.corvel.vantor.system.volume");

QList<VTActionCanvasLabel*> knobTiles(const VTDeviceDisplayWidget* view)
{
    QList<VTActionCanvasLabel*> knobs;
    for (VTActionCanvasLabel* tile : view->getActionCanvasLabelList()) {
        if (tile->getController() == QLatin1String("Knob"))
            knobs.append(tile);
    }
    return knobs;
}

void giveAction(VTActionCanvasLabel* tile, const QString& uuid)
{
    ActionData action = tile->getActionData();
    action.uuid = uuid;
    action.controller = QStringLiteral("Knob");
    tile->setActionData(action);
    tile->setTmpDisplayString(QString());
}

} // namespace

// The brightness shown on the knobs of the device-brightness action: after the settings page's slider and after a
// knob turn, on virtual keypads of a model with a text title and of the model whose knob panel draws level bars.
class TestKnobDisplays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void brightnessKnobsShowTheLevel_data();
    void brightnessKnobsShowTheLevel();

private:
    vt::test::SocketFolder m_devicesFolder;
};

void TestKnobDisplays::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY(m_devicesFolder.isValid());
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_devicesFolder.path()));
}

void TestKnobDisplays::brightnessKnobsShowTheLevel_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<bool>("fromTheSlider");
    QTest::addColumn<bool>("titled");
    QTest::newRow("slider, titled knobs") << "Velk-RV50" << true << true;
    QTest::newRow("slider, level-bar panel is titled too") << "Velk-RV70" << true << true;
    QTest::newRow("knob turn, titled knobs") << "Velk-RV50" << false << true;
    QTest::newRow("knob turn, level-bar panel shows no text") << "Velk-RV70" << false << false;
}

void TestKnobDisplays::brightnessKnobsShowTheLevel()
{
    QFETCH(QString, modelKey);
    QFETCH(bool, fromTheSlider);
    QFETCH(bool, titled);

    VirtualKeypad keypad(modelKey, QStringLiteral("K1"));
    QVERIFY(keypad.start(m_devicesFolder.path()));
    VTActionCanvasWidget router;
    const ModelCatalogue::Model* model = ModelCatalogue::instance().model(modelKey);
    VTDevice* device = router.onDeviceConnected(model->vendorId, model->productId, QString(), -1, -1);
    QVERIFY(device && device->isHidDeviceOpen());
    router.updateCurrentWidgetDisplay(modelKey, QString(), false);
    VTDeviceDisplayWidget* view = router.getCurrentDisplayWidget();
    QVERIFY(view);
    const QList<VTActionCanvasLabel*> knobs = knobTiles(view);
    QVERIFY(knobs.size() >= 2);
    giveAction(knobs.at(0), kBrightness);
    giveAction(knobs.at(1), kVolume);

    device->decreaseBrightness(100);
    device->increaseBrightness(35);
    const int level = device->getCurrentBrightness();
    QVERIFY(level > 0 && level < 100);
    if (fromTheSlider)
        router.onUpdateDeviceBrightnessDisplay();
    else
        router.onUpdateTmpDeviceBrightnessDisplay(device);

    QCOMPARE(knobs.at(0)->getTmpDisplayString(), titled ? QStringLiteral("%1%").arg(level) : QString());
    QCOMPARE(knobs.at(1)->getTmpDisplayString(), QString());
    router.closeAllDeviceConnected();
}

QTEST_MAIN(TestKnobDisplays)
#include "tst_knobdisplays.moc"
