// A multi-action put together in the editor, as a user does it, runs when its key is pressed on a virtual keypad:
// its texts arrive in a window of the test on the X server, in order and with the delays set in the editor.

#include "actions/vtactiondragrecord.h"
#include "catalogue/vtmultiactionconfigwidget.h"
#include "catalogue/vtmultiactionlistwidget.h"
#include "devices/vtactioncanvaswidget.h"
#include "editions/modelcatalogue.h"
#include "inspector/vtmultiactiondelaysconfigwidget.h"
#include "inspector/vtpropertyinspectorwidget.h"
#include "platform/device/vtdevice.h"
#include "platform/input/simulatedkeyboardevent.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "routedkeypad.h"
#include "support/inputrecorderwindow.h"
#include "support/testenvironment.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"
#include "widgets/vtspinbox.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

const QString kModel = QStringLiteral("Vantor[L714V2]");
const QString kText = QStringLiteral("com.corvel.vantor.system.text");
constexpr int kLocation = 3;

// The recorder window, with the moment each typed character was made. The X server stamps a key event when it
// makes it, so a test process that is slow to read an event does not move its time (a late first text would
// otherwise shorten the gap to the next).
class TimedRecorderWindow : public vt::test::InputRecorderWindow
{
public:
    bool recording = false;
    QList<QPair<QString, qint64>> arrivals;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!event->text().isEmpty() && recording)
            arrivals.append({event->text(), static_cast<qint64>(event->timestamp())});
        InputRecorderWindow::keyPressEvent(event);
    }
};

QMimeData* catalogueRecord(const QString& uuid)
{
    const QFileInfo folder(VTPluginManager::instance()->findPluginPathByUUID(uuid));
    return VTActionDragRecord::create(VTPluginManager::instance()->findActionDataFromPluginByUUID(uuid),
        Utilities::getManifestJsonData(folder.filePath()), folder.absolutePath(), folder.fileName());
}

void dropBelowTheRows(VTMultiActionListWidget* list, QMimeData* record)
{
    std::unique_ptr<QMimeData> owned(record);
    const QPoint below(60, (list->count() + 1) * VTMultiActionListWidget::kRowHeight);
    QDragEnterEvent enter(below, Qt::CopyAction, record, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QDropEvent drop(QPointF(below), Qt::CopyAction, record, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
}

} // namespace

class TestMultiActionEditorRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void builtInTheEditorRunsOnAKeyPress();

private:
    TimedRecorderWindow m_window;
    QTemporaryDir m_devicesFolder;
};

void TestMultiActionEditorRun::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY(m_devicesFolder.isValid());
    qputenv("VANTOR_VIRTUAL_DEVICES", m_devicesFolder.path().toLocal8Bit());
    VTPluginManager::instance()->loadPrivatePlugins();
    QVERIFY(SimulatedKeyboardEvent::isAvailable());
    QVERIFY(m_window.showFocused());
}

void TestMultiActionEditorRun::builtInTheEditorRunsOnAKeyPress()
{
    vt::test::RoutedKeypad routed(kModel, QStringLiteral("M1"), m_devicesFolder.path());
    QVERIFY(routed.isOpen());
    VirtualKeypad& keypad = routed.keypad;
    VTActionCanvasLabel* key = routed.key(kLocation);
    QVERIFY(key);
    const ActionData routine
        = vt::test::RoutedKeypad::place(key, QStringLiteral("com.corvel.vantor.multiactions.routine"), "Routine");
    key->setMultiActionData({});

    // The editor and the inspector, wired as the main window wires them.
    VTPropertyInspectorWidget inspector;
    VTMultiActionConfigWidget editor;
    connect(&editor, &VTMultiActionConfigWidget::sigMultiActionCurrentItemChanged, &inspector,
        &VTPropertyInspectorWidget::onMultiActionCurrentItemChanged);
    connect(&editor, &VTMultiActionConfigWidget::sigShowMultiActionDelaysConfigWidget, &inspector,
        &VTPropertyInspectorWidget::onShowMultiActionDelaysConfigWidget);
    connect(&editor, &VTMultiActionConfigWidget::sigHideMultiActionDelaysConfigWidget, &inspector,
        &VTPropertyInspectorWidget::onHideMultiActionDelaysConfigWidget);
    inspector.showActionPropertyInspectorWidget(key);
    inspector.onShowMultiActionConfigWidget();
    editor.resize(900, 700);
    editor.setAttribute(Qt::WA_ShowWithoutActivating);
    editor.show();
    editor.setMultiActionPointer(key);

    struct Item
    {
        const char* text;
        int delay1;
        int delay2;
    };
    const QList<Item> items {{"a", 1, 400}, {"b", 1, 700}, {"c", 5, 50}};
    for (const Item& item : items) {
        dropBelowTheRows(editor.listWidget(), catalogueRecord(kText));
        QCOMPARE(editor.listWidget()->currentRow(), editor.listWidget()->count() - 1);
        QTextEdit* text = inspector.systemPages().textField;
        QVERIFY(!inspector.systemPages().text->isHidden());
        QTest::keyClicks(text, QString::fromLatin1(item.text));
        VTMultiActionDelaysConfigWidget* delays = inspector.multiActionDelaysEditor();
        QVERIFY(!delays->isHidden());
        delays->clickDelayBox()->setValue(item.delay1);
        delays->betweenActionsDelayBox()->setValue(item.delay2);
    }
    editor.setMultiActionPointer(nullptr);
    inspector.onHideMultiActionConfigWidget();

    // The scene file holds exactly the three items with what was typed and set.
    QFile manifest(QDir(key->getCurrentProfilePath()).filePath(QStringLiteral("manifest.json")));
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    const QJsonArray stored = QJsonDocument::fromJson(manifest.readAll())
                                  .object()
                                  .value("Actions")
                                  .toObject()
                                  .value(routine.coordinates)
                                  .toObject()
                                  .value("Actions")
                                  .toArray();
    QCOMPARE(stored.size(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        const QJsonObject item = stored.at(i).toObject();
        QCOMPARE(item.value("UUID").toString(), kText);
        QCOMPARE(item.value("Settings").toObject().value("pastedText").toString(), QString::fromLatin1(items[i].text));
        QCOMPARE(item.value("MultiActionDelays").toObject(),
            QJsonObject({{"Delay1", items[i].delay1}, {"Delay2", items[i].delay2}}));
    }

    // The texts go where the keyboard focus is.
    QVERIFY(m_window.showFocused());
    m_window.clear();
    m_window.arrivals.clear();
    m_window.recording = true;
    QVERIFY(keypad.clickKey(kLocation));
    QTRY_COMPARE_WITH_TIMEOUT(m_window.arrivals.size(), 3, 10000);
    QCOMPARE(m_window.typedText, QStringLiteral("abc"));
    // Each text waits for the delays of the one before it; a loaded machine may add to a wait, never take from it.
    const qint64 slack = 1500;
    const qint64 firstGap = m_window.arrivals.at(1).second - m_window.arrivals.at(0).second;
    const qint64 secondGap = m_window.arrivals.at(2).second - m_window.arrivals.at(1).second;
    QVERIFY2(firstGap >= 1 + 400 - 20 && firstGap < 401 + slack, qPrintable(QString::number(firstGap)));
    QVERIFY2(secondGap >= 1 + 700 - 20 && secondGap < 701 + slack, qPrintable(QString::number(secondGap)));
    QTRY_VERIFY(!key->isMultiActionRunning());
}

QTEST_MAIN(TestMultiActionEditorRun)
#include "tst_multiactioneditorrun.moc"
