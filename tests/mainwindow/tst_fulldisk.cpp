// The real main window with its data folder on a file system that is full (a tmpfs of its own when run as root): what
// the user is told at a first start that cannot set anything up, and once at the start and once at the end of an
// outage during which keys were edited.

#include "appcore/apppaths.h"
#include "appcore/settingsstore.h"
#include "devices/vtactioncanvaswidget.h"
#include "mainwindow/savingnotice.h"
#include "mainwindow/vantor.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "support/fakesubwindows.h"
#include "support/fullfilesystem.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"

#include <QMessageBox>
#include <QtTest>

#include <memory>

using vt::test::FullFileSystem;

namespace {

const QString kModel = QStringLiteral("Vantor[L714]");
constexpr qint64 kDiskBytes = 96 * 1024 * 1024;

// The saving notices as they are shown, in order: their kinds and texts.
class ShownNotices : public QObject
{
public:
    ShownNotices() { qApp->installEventFilter(this); }
    ~ShownNotices() override { qApp->removeEventFilter(this); }

    QList<QMessageBox::Icon> icons;
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show && box->objectName() == QLatin1String("SavingNotice")) {
            icons.append(box->icon());
            texts.append(box->text());
        }
        return false;
    }
};

QString expectedCause(const FullFileSystem& disk)
{
    // The words of the file system: a tmpfs that is full, else the file-size limit that stands in for it.
    return disk.isMounted() ? QStringLiteral("No space left on device") : QStringLiteral("File too large");
}

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void firstStartSaysWhatIsWrong();
    void outageIsToldAtItsStartAndItsEnd();

private:
    // Puts the data folder on the disk, empty, as before a first start.
    bool useDisk(const FullFileSystem& disk);
    std::unique_ptr<Vantor> makeWindow();

    vt::test::SocketFolder m_devicesFolder;
};

void TestFullDisk::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QCoreApplication::setOrganizationName(QStringLiteral("Corvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantor"));
    QVERIFY(m_devicesFolder.isValid());
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_devicesFolder.path()));
}

void TestFullDisk::cleanup()
{
    VTProfileManager::release();
}

bool TestFullDisk::useDisk(const FullFileSystem& disk)
{
    const QString data = AppPaths::getAppDataLocation();
    QFile::remove(data);
    QDir(data).removeRecursively();
    return disk.isValid() && QDir().mkpath(QFileInfo(data).path()) && QFile::link(disk.path(), data);
}

std::unique_ptr<Vantor> TestFullDisk::makeWindow()
{
    VTPluginManager::reviveAfterRelease();
    return std::make_unique<Vantor>(std::make_unique<vt::test::FakeSubWindowFactory>());
}

void TestFullDisk::firstStartSaysWhatIsWrong()
{
    FullFileSystem disk(kDiskBytes);
    QVERIFY(useDisk(disk));
    QVERIFY(disk.fill());
    ShownNotices notices;

    std::unique_ptr<Vantor> window = makeWindow();
    window->show();
    QCOMPARE(notices.texts.size(), 1);
    QCOMPARE(notices.icons.first(), QMessageBox::Critical);
    const QString text = notices.texts.first();
    QVERIFY2(text.contains(AppPaths::getAppDataLocation()), qPrintable(text));
    QVERIFY2(text.contains(expectedCause(disk)), qPrintable(text));
    QMessageBox* box = window->savingNotice()->shownBox();
    QVERIFY(box && box->isVisible());
    // The box waits for the user without holding the window up.
    QVERIFY(!box->isModal());
    QVERIFY(window->isVisible());
    disk.release();
}

void TestFullDisk::outageIsToldAtItsStartAndItsEnd()
{
    FullFileSystem disk(kDiskBytes);
    QVERIFY(useDisk(disk));
    Utilities::saveCurrentDevice(kModel);
    // The shipped default scenes count as installed: the keypad shows the scene made for it.
    Utilities::alreadyCopyDefaultProfile();
    SettingsStore::alreadyCopyDefaultRV50Profile();
    VirtualKeypad keypad(kModel, QStringLiteral("FD1"));
    QVERIFY(keypad.start(m_devicesFolder.path()));
    ShownNotices notices;
    std::unique_ptr<Vantor> window = makeWindow();
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(keypad.isConnected(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!window->canvas()->getCurrentDisplayActionCanvasLabel().isEmpty(), 10000);
    QVERIFY(notices.texts.isEmpty());
    VTActionCanvasLabel* tile = window->canvas()->getCurrentDisplayActionCanvasLabel().first();
    ActionData record;
    record.uuid = QStringLiteral("com.corvel.vantor.system.open");
    record.actionID = VTProfileManager::instance()->getTheUniqueActionID();
    tile->setActionData(record);

    QVERIFY(disk.fill());
    const QString path(300, QLatin1Char('p'));
    for (int edit = 1; edit <= 5; ++edit)
        tile->setSettings(QJsonObject {{"path", path}, {"edit", edit}});
    QTRY_COMPARE(notices.texts.size(), 1);
    QCOMPARE(notices.icons.first(), QMessageBox::Warning);
    QVERIFY2(notices.texts.first().contains(AppPaths::getVantorProfilePath()), qPrintable(notices.texts.first()));
    QVERIFY2(notices.texts.first().contains(expectedCause(disk)), qPrintable(notices.texts.first()));

    disk.release();
    QTRY_COMPARE_WITH_TIMEOUT(notices.texts.size(), 2, 60000);
    QCOMPARE(notices.icons.at(1), QMessageBox::Information);
    QVERIFY2(notices.texts.at(1).contains(AppPaths::getVantorProfilePath()), qPrintable(notices.texts.at(1)));
    const QJsonObject stored = VTProfileManager(AppPaths::getVantorProfilePath())
                                   .readProfile(tile->getCurrentProfilePath() + QStringLiteral("/manifest.json"))
                                   .object();
    QCOMPARE(stored.value("Actions").toObject().value(tile->getActionData().coordinates).toObject().value("Settings"),
        QJsonValue(QJsonObject {{"path", path}, {"edit", 5}}));

    // Saving works: a further edit is told nothing.
    tile->setSettings(QJsonObject {{"edit", 6}});
    QCOMPARE(notices.texts.size(), 2);
}

QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
