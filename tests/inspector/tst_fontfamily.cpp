/*
 * Checks the font family button against the fonts registered from resources: their order, the
 * family a new button shows, the signal sent on a pick and the font an edition puts first. The
 * registration is static state shared by all buttons, so initTestCase fills it before the first
 * button is built. A test that registers for another edition has to register again before it ends.
 */
#include "editions/vtcoreconfiguration.h"
#include "inspector/fontfamilyselectbutton.h"

#include <QAction>
#include <QFontDatabase>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The timer is armed before the click because code placed after the click would run only once the
// click had been fully handled. The family is captured by value, since the lambda runs later than
// the statement that creates it.
void pick(FontFamilySelectButton& button, const QString& family)
{
    QTimer::singleShot(0, &button, [&button, family] {
        QMenu* menu = button.menu();
        for (QAction* action : menu->actions()) {
            // Without a matching action the menu keeps its own active action, and Return acts on
            // that one.
            if (action->text() == family)
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(&button, Qt::LeftButton);
}

} // namespace

class TstFontFamily : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void resourceFontsAreRegisteredLastFirst();
    void pickingAnotherFamilySignals();
    void unknownCurrentFamilyMarksNothing();
    void japaneseEditionLeadsWithItsOwnFont();
};

void TstFontFamily::initTestCase()
{
    FontFamilySelectButton::initExternalFont();
}

void TstFontFamily::resourceFontsAreRegisteredLastFirst()
{
    const auto fonts = FontFamilySelectButton::registeredFonts();
    QCOMPARE(fonts.size(), 4);
    QCOMPARE(fonts.first().second, QStringLiteral("Liberation Serif"));
    QCOMPARE(fonts.last().second, QStringLiteral("DejaVu Sans"));
    QCOMPARE(FontFamilySelectButton::getDefaultFontFamilyName(), QStringLiteral("DejaVu Sans"));
    FontFamilySelectButton button;
    QCOMPARE(button.text(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(button.families(), (QStringList {"Liberation Serif", "Liberation Sans", "DejaVu Serif", "DejaVu Sans"}));
}

void TstFontFamily::pickingAnotherFamilySignals()
{
    FontFamilySelectButton button;
    button.show();
    QSignalSpy picks(&button, &FontFamilySelectButton::selectFontFamily);
    pick(button, "DejaVu Sans");
    // Picking the family already shown sends no signal, but its action still has to be the menu's
    // default.
    QCOMPARE(picks.count(), 0);
    QCOMPARE(button.menu()->defaultAction()->text(), QStringLiteral("DejaVu Sans"));
    pick(button, "Liberation Sans");
    QCOMPARE(picks.count(), 1);
    QCOMPARE(picks.at(0).at(0).toString(), QStringLiteral("Liberation Sans"));
    QCOMPARE(button.text(), QStringLiteral("Liberation Sans"));
}

void TstFontFamily::unknownCurrentFamilyMarksNothing()
{
    FontFamilySelectButton button;
    button.setText("Some System Font");
    button.show();
    QSignalSpy picks(&button, &FontFamilySelectButton::selectFontFamily);
    pick(button, "DejaVu Serif");
    // The picked family may carry an icon by now, so its action passes unconditionally; the others
    // must have none.
    for (QAction* action : button.menu()->actions())
        QCOMPARE(action->text() == "DejaVu Serif" ? true : action->icon().isNull(), true);
    QCOMPARE(picks.count(), 1);
}

void TstFontFamily::japaneseEditionLeadsWithItsOwnFont()
{
    VTCoreConfiguration::setEditionFolderOverride("ZORI");
    FontFamilySelectButton::initExternalFont();
    VTCoreConfiguration::setEditionFolderOverride({});
    const auto fonts = FontFamilySelectButton::registeredFonts();
    FontFamilySelectButton button;
    const QStringList families = button.families();
    // The default edition's registration again, for whatever runs after.
    FontFamilySelectButton::initExternalFont();

    // The checks wait until the default edition is registered again, because a failing QCOMPARE
    // returns from the function at once.
    QCOMPARE(fonts.size(), 5);
    QCOMPARE(fonts.first().second, QStringLiteral("Sawarabi Gothic"));
    QCOMPARE(button.text(), QStringLiteral("Sawarabi Gothic"));
    QCOMPARE(families,
        (QStringList {"Sawarabi Gothic", "Liberation Serif", "Liberation Sans", "DejaVu Serif", "DejaVu Sans"}));
    QVERIFY(QFontDatabase::writingSystems("Sawarabi Gothic").contains(QFontDatabase::Japanese));
}

QTEST_MAIN(TstFontFamily)
#include "tst_fontfamily.moc"
