/*
 * Checks how the multimedia chooser translates between the position of an entry in its menu and
 * the multimedia index it reports. The controller type, device model and action UUID given to
 * setController() decide which entries there are, so that call comes before the lookups. One test
 * walks tables in both directions; the other selects an entry by index and checks position,
 * caption and signal.
 */
#include "inspector/multimediaactionselectbutton.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kMultimedia = QStringLiteral("com.corvel.vantor.system.multimedia");
const QString kVolume = QStringLiteral("com.corvel.vantor.system.volume");

} // namespace

class TstMultimediaChooser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mappings_data();
    void mappings();
    void setCurrentIndexShowsTheEntry();
};

void TstMultimediaChooser::mappings_data()
{
    QTest::addColumn<QString>("controller");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QList<int>>("positionToIndex");
    QTest::addColumn<QList<int>>("indexToPosition");

    // Positions 6 and 10 have no index of their own and answer 0, so index 6 sits at position 7
    // and index 9 at position 11. The last value in each list is for a number past the end, which
    // also gives 0.
    QTest::newRow("keypad") << "Keypad"
                            << "Velk-RV50" << kMultimedia << 12 << QList<int> {0, 1, 2, 3, 4, 5, 0, 6, 7, 8, 0, 9, 0}
                            << QList<int> {0, 1, 2, 3, 4, 5, 7, 8, 9, 11, 0};
    QTest::newRow("knob, two entries") << "Knob"
                                       << "Velk-RV50" << kMultimedia << 2 << QList<int> {18, 22, 0} << QList<int> {0};
    // With a single entry the position doesn't matter: 0 and the out-of-range 1 both give 22.
    QTest::newRow("RV70 media knob") << "Knob"
                                     << "Velk-RV70" << kMultimedia << 1 << QList<int> {22, 22} << QList<int> {0};
    QTest::newRow("RV70 volume knob") << "Knob"
                                      << "Velk-RV70" << kVolume << 1 << QList<int> {18, 18} << QList<int> {0};
}

void TstMultimediaChooser::mappings()
{
    QFETCH(QString, controller);
    QFETCH(QString, model);
    QFETCH(QString, uuid);
    QFETCH(int, entries);
    QFETCH(QList<int>, positionToIndex);
    QFETCH(QList<int>, indexToPosition);

    MultimediaActionSelectButton chooser;
    chooser.setController(controller, model, uuid);
    QCOMPARE(chooser.menu()->actions().size(), entries);
    for (int position = 0; position < positionToIndex.size(); ++position)
        QCOMPARE(chooser.getPracticalMultimediaActionIndex(position), positionToIndex.at(position));
    for (int index = 0; index < indexToPosition.size(); ++index)
        QCOMPARE(chooser.getMultimediaMenuActionIndex(index), indexToPosition.at(index));
    // Index 22 is checked apart from the loop, which counts from 0 and would need a list of 23
    // values to reach it.
    if (controller == "Knob" && entries == 2)
        QCOMPARE(chooser.getMultimediaMenuActionIndex(22), 1);
}

void TstMultimediaChooser::setCurrentIndexShowsTheEntry()
{
    MultimediaActionSelectButton chooser;
    QSignalSpy changes(&chooser, &MultimediaActionSelectButton::multimediaActionChanged);
    // No entries have been set up yet, so there is nothing to select and nothing is signalled.
    chooser.setCurrentIndex(6);
    QCOMPARE(changes.count(), 0);
    chooser.setController("Keypad", "Velk-RV50", kMultimedia);
    chooser.setCurrentIndex(6);
    QCOMPARE(chooser.currentPosition(), 7);
    QCOMPARE(chooser.text(), QStringLiteral("静音"));
    QCOMPARE(changes.count(), 1);
    // The signal carries the index 6, not the menu position 7.
    QCOMPARE(changes.at(0).at(0).toInt(), 6);
    chooser.setController("SecondaryScreen", "Velk-RV50", kMultimedia);
    QCOMPARE(chooser.menu()->actions().size(), 12);
    // This controller has as many entries as the keypad, but position 1 gives 0 where the keypad
    // gives 1.
    QCOMPARE(chooser.getPracticalMultimediaActionIndex(1), 0);
}

QTEST_MAIN(TstMultimediaChooser)
#include "tst_multimediachooser.moc"
