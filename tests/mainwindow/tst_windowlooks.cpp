// The program's windows as a user meets them on a desktop: the settings, the store and the icon library open over
// the main window, and the dialogs and boxes that have no style sheet of their own, or one that sets only a
// background, are dark like the program and their text stands out from it.

#include "appcore/settingsstore.h"
#include "mainwindow/vantor.h"
#include "mainwindow/vttoolbarwidget.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "settings/vtuploaddialog.h"
#include "support/fakesubwindows.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"
#include "widgets/programtheme.h"
#include "widgets/vtsearchbox.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QtMath>
#include <QtTest>

#include <functional>

namespace {

// Relative luminance of an sRGB colour: each channel, from 0 to 1, is made linear and then
// weighted by how bright the eye finds it. The weights add up to 1, so black gives 0 and white
// gives 1. Alpha is not taken into account.
double luminance(const QColor& colour)
{
    // The sRGB curve has a straight piece near black and a power curve above it. A channel of 0.5
    // becomes about 0.214, which is why plain averages of channels would misjudge contrast.
    const auto linear
        = [](double channel) { return channel <= 0.04045 ? channel / 12.92 : qPow((channel + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// The contrast of two colours as readability guidelines measure it: 1 (none) to 21 (black on white).
double contrast(const QColor& first, const QColor& second)
{
    // Sorting the two first makes the result the same whichever colour is passed as text and which
    // as ground.
    const double lighter = qMax(luminance(first), luminance(second));
    const double darker = qMin(luminance(first), luminance(second));
    // The 0.05 keeps the division defined for pure black: white on black is 1.05 / 0.05 = 21, and
    // two equal colours give 1.
    return (lighter + 0.05) / (darker + 0.05);
}

} // namespace

// Both tests run on data rows, and each row makes its own windows. What they share is set once in
// initTestCase(): the environment, the marks for the default scenes and the program's theme,
// without which the darkness checks would measure Qt's own palette.
class TestWindowLooks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void subWindowsOpenOverTheMainWindow_data();
    void subWindowsOpenOverTheMainWindow();
    void dialogsAreDarkAndReadable_data();
    void dialogsAreDarkAndReadable();

private:
    // Held for the whole run, because the environment variable set in initTestCase() names its
    // path.
    vt::test::SocketFolder m_devicesFolder;
};

void TestWindowLooks::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY(m_devicesFolder.isValid());
    qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_devicesFolder.path()));
    // The default scenes count as installed, because each row makes a new main window after an
    // earlier one has released the plugin manager.
    Utilities::alreadyCopyDefaultProfile();
    SettingsStore::alreadyCopyDefaultRV50Profile();
    // As the program does before its first window.
    ProgramTheme::apply();
}

void TestWindowLooks::subWindowsOpenOverTheMainWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QPoint>("mainWindowAt");
    QTest::addColumn<bool>("centred");
    // Three windows at two places of the main window make six rows.
    for (const QString& window :
        {QStringLiteral("settings"), QStringLiteral("store"), QStringLiteral("icon library")}) {
        QTest::addRow("%s over the main window", qPrintable(window)) << window << QPoint(120, 90) << true;
        // Centred on a main window half off the screen's right edge, it would leave the screen: it stays on it.
        QTest::addRow("%s beside a main window off the edge", qPrintable(window))
            << window << QPoint(1500, 90) << false;
    }
}

void TestWindowLooks::subWindowsOpenOverTheMainWindow()
{
    QFETCH(QString, window);
    QFETCH(QPoint, mainWindowAt);
    QFETCH(bool, centred);
    // Closing a main window releases the plugin manager, so it has to be revived before the next
    // row's window is built.
    VTPluginManager::reviveAfterRelease();
    Vantor main(std::make_unique<vt::test::FakeSubWindowFactory>());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.move(mainWindowAt);
    // A window system may carry out a move later, so the position is polled. It is the frame that
    // move() places, hence frameGeometry().
    QTRY_COMPARE(main.frameGeometry().topLeft(), mainWindowAt);

    // The three lambdas have different types, so each is wrapped in std::function to give the
    // conditional operator a common one. Settings and store are opened by the toolbar's signals,
    // as a click would; the icon library is opened by a direct call.
    const std::function<QWidget*()> open = window == QLatin1String("settings") ? std::function<QWidget*()>([&main] {
        Q_EMIT main.toolbar()->sigShowVantorSettingInterface();
        return static_cast<QWidget*>(main.settingWindow());
    })
        : window == QLatin1String("store")                                     ? std::function<QWidget*()>([&main] {
              Q_EMIT main.toolbar()->sigShowVantorStoreInterface(QString());
              return static_cast<QWidget*>(main.storeWindow());
          })
                                                                               : std::function<QWidget*()>([&main] {
                                                 main.showIconLibraryWindow();
                                                 return static_cast<QWidget*>(main.iconLibrary());
                                             });
    QWidget* opened = open();
    QVERIFY(opened);
    const QRect placed = opened->geometry();
    // The available area leaves out panels and task bars, so a window partly under one fails as
    // well.
    const QRect screen = main.screen()->availableGeometry();
    QVERIFY2(screen.contains(placed),
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
    if (centred) {
        const QPoint offset = placed.center() - main.frameGeometry().center();
        // Allows for rounding when odd and even sizes are centred: 1 px across and 1 px down
        // passes, 2 and 1 does not.
        QVERIFY2(offset.manhattanLength() <= 2,
            qPrintable(QStringLiteral("%1 px, %2 px off the centre").arg(offset.x()).arg(offset.y())));
    }
    // The pointer came from the main window's getter, so the test closes the window and does not
    // delete it.
    opened->close();
}

void TestWindowLooks::dialogsAreDarkAndReadable_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("upload progress dialog") << "upload";
    QTest::newRow("message box") << "message";
    QTest::newRow("file dialog's list") << "file";
    QTest::newRow("icon library's search box") << "search";
}

void TestWindowLooks::dialogsAreDarkAndReadable()
{
    QFETCH(QString, dialog);
    std::unique_ptr<QWidget> window;
    // The child whose colours are measured. It belongs to the window, so it must not be used after
    // the window is gone.
    QWidget* text = nullptr;
    if (dialog == QLatin1String("upload")) {
        window = std::make_unique<VTUploadDialog>();
        text = window->findChild<QLabel*>();
    } else if (dialog == QLatin1String("message")) {
        window = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("Tips"),
            QStringLiteral("Make sure the device is connected"), QMessageBox::Ok);
        // A message box also has a label for its icon; Qt's object name picks the one that shows
        // the message.
        text = window->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    } else if (dialog == QLatin1String("file")) {
        auto* files = new QFileDialog(nullptr, QStringLiteral("Select a document"), QDir::tempPath());
        // A native dialog has no Qt widgets to look into. The option makes Qt build its own, and
        // must be set before the list is looked up.
        files->setOption(QFileDialog::DontUseNativeDialog);
        window.reset(files);
        text = window->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    } else {
        window = std::make_unique<vt::test::FakeIconLibrary>();
        text = window->findChild<VTSearchBox*>();
    }
    // The lookups go by type or object name and give null when a dialog's make-up changes.
    QVERIFY(text);
    window->show();
    // Palettes are read once the window is on screen, since style sheets and the style are applied
    // to widgets when they are first shown.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const QPalette& colours = text->palette();
    // The widget is asked which palette roles it uses instead of assuming them, as not all widgets
    // draw with the same pair.
    const QColor background = colours.color(text->backgroundRole());
    const QColor foreground = colours.color(text->foregroundRole());
    // Lightness runs from 0 to 255, so this asks for a ground darker than about two fifths of the
    // scale.
    QVERIFY2(background.lightness() < 100, qPrintable(background.name()));
    // 4.5 is the least contrast the web accessibility guidelines ask for text of normal size.
    QVERIFY2(contrast(foreground, background) >= 4.5,
        qPrintable(QStringLiteral("%1 on %2").arg(foreground.name(), background.name())));
    // The window around it is dark too.
    QVERIFY2(window->palette().color(QPalette::Window).lightness() < 100,
        qPrintable(window->palette().color(QPalette::Window).name()));
}

QTEST_MAIN(TestWindowLooks)
#include "tst_windowlooks.moc"
