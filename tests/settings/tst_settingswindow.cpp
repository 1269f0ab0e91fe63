// The settings window's General page and tabs: the language menu of every edition and how a stored choice resolves,
// the language change and its restart, the consent a data reset needs, the tab buttons, the version label and the
// update calls.

#include "appcore/languageutilities.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/dialogs/custommessagebox.h"
#include "plugins/pluginlaunchinfo.h"
#include "profiles/utilities.h"
#include "settings/languagemenu.h"
#include "settings/vtsetting.h"
#include "support/testenvironment.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// Drives real settings windows and the language menu functions, and checks what each action
// stores, asks and signals. Widgets are found by object name or by button text, signals are
// counted with spies, and an answer hook plays the user at message boxes while it records each
// request. The stored language has to be written before a window is built, because the window
// resolves it during construction. The metatype declared here lets a button value travel through
// the test data columns.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

// The order matters as much as the names, since a language is stored as its index: 1 is English,
// and editions that add a language append it after index 7, so the first eight keep their meaning.
const QStringList kDefaultMenu {QStringLiteral("中文"), QStringLiteral("English"), QStringLiteral("Portugués"),
    QStringLiteral("Español"), QStringLiteral("Italiano"), QStringLiteral("Deutsch"), QStringLiteral("Français"),
    QStringLiteral("日本語")};

} // namespace

class TestSettingsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    // Runs after every data row, including failed ones, so that an answer scripted for one row
    // can't reply in the next. The recorded requests stay until answerWith clears them.
    void cleanup() { CustomMessageBox::setAnswerHook({}); }

    void languageMenuOfEachEdition_data();
    void languageMenuOfEachEdition();
    void constructionSavesTheResolvedLanguage_data();
    void constructionSavesTheResolvedLanguage();
    void languageChangeIsSavedAndRestartsWhateverTheAnswer_data();
    void languageChangeIsSavedAndRestartsWhateverTheAnswer();
    void dataResetNeedsOk_data();
    void dataResetNeedsOk();
    void tabButtonsShowOnePage();
    void doubleClickOnTheVersionOpensTheLog();
    void updateCallsGoToTheUpdater();

private:
    void answerWith(QMessageBox::StandardButton answer);
    // Copies of the boxes requested since the last answerWith call, in the order they were asked
    // for.
    QList<CustomMessageBox::Request> m_requests;
};

// Call this just before the action under test: it forgets earlier requests, so the sizes checked
// afterwards count that action's boxes alone.
void TestSettingsWindow::answerWith(QMessageBox::StandardButton answer)
{
    m_requests.clear();
    // The answer is captured by value because the hook outlives this call.
    CustomMessageBox::setAnswerHook([this, answer](const CustomMessageBox::Request& request) {
        m_requests.append(request);
        return answer;
    });
}

// The fallback column is the index that a stored value past the menu resolves to, and asks tells
// whether the edition wants a confirmation before the language changes.
void TestSettingsWindow::languageMenuOfEachEdition_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("fallback");
    QTest::addColumn<bool>("asks");

    QTest::newRow("ZORI") << "ZORI" << QStringList {"日本語", "English"} << 0 << false;
    QTest::newRow("TORVEK") << "TORVEK" << QStringList {"Polski", "English"} << 0 << false;
    // The default entries take 0 to 7, so the appended entry is 8, and here that one is the
    // fallback instead of English.
    QTest::newRow("TAMBRO") << "TAMBRO" << (QStringList(kDefaultMenu) << "한국어") << 8 << false;
    QTest::newRow("VQR-ONE") << "VQR-ONE" << QStringList {"English", "Portugués", "Español", "Italiano", "Français"}
                             << 0 << true;
    // With a single entry, the first and last index are both 0, and a stored 1 resolves back to 0.
    QTest::newRow("TULMO_ru") << "TULMO_ru" << QStringList {"Русский"} << 0 << false;
    QTest::newRow("Talvoreq") << "Talvoreq" << QStringList {"العربية", "English"} << 0 << false;
    QTest::newRow("VelkL719TC") << "VelkL719TC" << QStringList {"繁体中文", "English", "日本語"} << 0 << false;
    QTest::newRow("TULMO_zh_CN") << "TULMO_zh_CN" << QStringList {"中文", "繁体中文"} << 0 << false;
    QTest::newRow("VOSKAR_DECK") << "VOSKAR_DECK" << QStringList {"한국어", "English"} << 0 << false;
    QTest::newRow("vantorl719") << "vantorl719" << QStringList {"中文", "English", "日本語"} << 0 << false;
    QTest::newRow("TULMO") << "TULMO" << (QStringList(kDefaultMenu) << "Русский") << 1 << false;
    QTest::newRow("Coldmere") << "Coldmere"
                              << (QStringList(kDefaultMenu) << "Русский"
                                                            << "العربية")
                              << 1 << false;
    // Stands for an edition name without a menu of its own, which gets the default list and
    // English.
    QTest::newRow("any other edition") << "Corvel" << kDefaultMenu << 1 << false;
}

void TestSettingsWindow::languageMenuOfEachEdition()
{
    QFETCH(QString, edition);
    QFETCH(QStringList, entries);
    QFETCH(int, fallback);
    QFETCH(bool, asks);

    QCOMPARE(LanguageMenu::entries(edition), entries);
    const int last = int(entries.size()) - 1;
    // Every offered index stands for itself; one past the menu (and far past it) falls back.
    QCOMPARE(LanguageMenu::resolveIndex(edition, 0), 0);
    QCOMPARE(LanguageMenu::resolveIndex(edition, last), last);
    QCOMPARE(LanguageMenu::resolveIndex(edition, last + 1), fallback);
    // The longest menu in the table has ten entries, so its last index is 9 and 12 lies past the
    // end in every row.
    QCOMPARE(LanguageMenu::resolveIndex(edition, 12), fallback);
    // A fallback outside the menu would leave the combo box with nothing to select.
    QVERIFY(fallback <= last);
    QCOMPARE(LanguageMenu::asksBeforeChange(edition), asks);
}

// The rows follow the edition of this build, so their numbers come from its menu. With eight
// entries the first row stores 7 and the second stores 11.
void TestSettingsWindow::constructionSavesTheResolvedLanguage_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    const QString edition = VTCoreConfiguration::getSoftwareUUID();
    const int count = int(LanguageMenu::entries(edition).size());
    QTest::newRow("an offered index") << count - 1 << count - 1;
    QTest::newRow("past the menu") << count + 3 << LanguageMenu::resolveIndex(edition, count + 3);
}

void TestSettingsWindow::constructionSavesTheResolvedLanguage()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    answerWith(QMessageBox::Ok);
    // Stored before the window exists, since the constructor is what reads and resolves it.
    Utilities::saveLanguage(stored);
    VTSetting window;
    QSignalSpy restart(&window, &VTSetting::sigRestartApplication);

    auto* combo = window.findChild<QComboBox*>(QStringLiteral("LanguageComboBox"));
    QVERIFY(combo);
    QCOMPARE(combo->currentIndex(), shown);
    // The store has to agree with the combo box, so an index past the menu doesn't survive
    // construction.
    QCOMPARE(Utilities::getLanguage(VTCoreConfiguration::getSoftwareUUID()), shown);
    QVERIFY(m_requests.isEmpty());
    QCOMPARE(restart.count(), 0);
}

void TestSettingsWindow::languageChangeIsSavedAndRestartsWhateverTheAnswer_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("Ok") << QMessageBox::Ok;
    QTest::newRow("closed") << QMessageBox::NoButton;
}

void TestSettingsWindow::languageChangeIsSavedAndRestartsWhateverTheAnswer()
{
    QFETCH(QMessageBox::StandardButton, answer);
    const QString edition = VTCoreConfiguration::getSoftwareUUID();
    if (LanguageMenu::asksBeforeChange(edition))
        QSKIP("this build's edition asks before a language change");
    // Starting from 0 makes the switch to 1 a real change; a combo box doesn't signal when its
    // current index is set again.
    Utilities::saveLanguage(0);
    VTSetting window;
    QSignalSpy restart(&window, &VTSetting::sigRestartApplication);
    auto* combo = window.findChild<QComboBox*>(QStringLiteral("LanguageComboBox"));
    QVERIFY(combo && combo->count() > 1);
    // Installed after construction, so the single request expected below belongs to the language
    // change.
    answerWith(answer);

    combo->setCurrentIndex(1);
    QCOMPARE(restart.count(), 1);
    QCOMPARE(Utilities::getLanguage(edition), 1);
    QCOMPARE(m_requests.size(), 1);
    // Ok is the one button offered, so the box informs and doesn't ask. That is why closing it
    // leads to the same restart.
    QCOMPARE(m_requests.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(m_requests.first().text.contains(combo->itemText(1)));
}

void TestSettingsWindow::dataResetNeedsOk_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("reset");
    QTest::newRow("Ok") << QMessageBox::Ok << true;
    QTest::newRow("Cancel") << QMessageBox::Cancel << false;
    QTest::newRow("closed") << QMessageBox::NoButton << false;
}

// The reset signal goes out for Ok alone; Cancel and a closed box both count as a refusal.
void TestSettingsWindow::dataResetNeedsOk()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, reset);
    VTSetting window;
    QSignalSpy resetRequests(&window, &VTSetting::sigResetApplicationData);
    answerWith(answer);

    auto* button = window.findChild<QPushButton*>(QStringLiteral("ResetDataButton"));
    QVERIFY(button);
    // The click runs its handler, with the hooked box inside it, before it returns, so the results
    // can be read at once.
    button->click();
    QCOMPARE(resetRequests.count(), reset ? 1 : 0);
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests.first().kind, CustomMessageBox::Kind::Warning);
    // A way out in every edition.
    QCOMPARE(m_requests.first().buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(m_requests.first().defaultButton, QMessageBox::NoButton);
}

void TestSettingsWindow::tabButtonsShowOnePage()
{
    VTSetting window;
    QCOMPARE(window.size(), QSize(700, 540));
    QVERIFY(window.isWindow());
    const QStringList names {"General", "Device", "Scene", "Plugins", "DeviceAddress"};
    // Asks isHidden because this window is never shown: isVisible would be false for each page,
    // while isHidden reports just the pages that were hidden explicitly.
    auto pageShown = [&window](const QString& name) {
        return !window.findChild<QWidget*>(name + QStringLiteral("Page"))->isHidden();
    };
    for (const QString& name : names)
        QCOMPARE(pageShown(name), name == QLatin1String("General"));

    auto* scene = window.findChild<QToolButton*>(QStringLiteral("SceneTabButton"));
    scene->click();
    for (const QString& name : names) {
        QCOMPARE(pageShown(name), name == QLatin1String("Scene"));
        QCOMPARE(window.findChild<QToolButton*>(name + QStringLiteral("TabButton"))->isChecked(),
            name == QLatin1String("Scene"));
    }
    // The tab already shown stays shown.
    scene->click();
    // A lone checkable button would uncheck on its second click, leaving no tab selected.
    QVERIFY(scene->isChecked());
    QVERIFY(pageShown(QStringLiteral("Scene")));
}

void TestSettingsWindow::doubleClickOnTheVersionOpensTheLog()
{
    VTSetting window;
    window.show();
    QSignalSpy log(&window, &VTSetting::sigShowDebuggerWindow);
    auto* version = window.findChild<QLabel*>(QStringLiteral("VersionLabel"));
    QVERIFY(version);
    QVERIFY(version->text().endsWith(PluginLaunchInfo::getApplicationVersion()));
    // The page around the label is tried first, to prove that the label itself reacts and not the
    // whole page.
    QTest::mouseDClick(window.findChild<QWidget*>(QStringLiteral("GeneralPage")), Qt::LeftButton);
    QCOMPARE(log.count(), 0);
    QTest::mouseDClick(version, Qt::LeftButton);
    QCOMPARE(log.count(), 1);
}

// The updater is the main window's to make and connect: the window asks for it by signal, the button for a check
// that shows the answer, the main window's start-up for a silent one.
void TestSettingsWindow::updateCallsGoToTheUpdater()
{
    VTSetting window;
    QSignalSpy checks(&window, &VTSetting::sigCheckForUpdates);
    QSignalSpy closes(&window, &VTSetting::sigCloseUpdateWindow);
    QSignalSpy install(&window, &VTSetting::sigStartInstallNewVersion);
    QPushButton* check = nullptr;
    // The button is recognised by its translated text, so the lookup uses the same key and default
    // text as the translation.
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text()
            == LanguageUtilities::instance()->getTranslation(
                QStringLiteral("CheckForUpdates"), QStringLiteral("检查更新...")))
            check = button;
    }
    QVERIFY(check);
    check->click();
    window.checkForUpdatesInBackground();
    QCOMPARE(checks.count(), 2);
    // The signal's argument is the silent flag: false for the button's check, true for the
    // background one.
    QCOMPARE(checks.at(0).first().toBool(), false);
    QCOMPARE(checks.at(1).first().toBool(), true);
    window.closeUpdateWindow();
    QCOMPARE(closes.count(), 1);
    window.announceInstallNewVersion();
    QCOMPARE(install.count(), 1);
}

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
