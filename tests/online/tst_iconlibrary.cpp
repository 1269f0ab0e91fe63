/*
 * Drives the icon library with packs written to disk: the tests build folders holding a manifest,
 * an icon list and small PNG files, open a single VTIconListWidget or a whole VTIconLibrary on
 * them, then send mouse presses, search text or store requests. Tests of a single grid keep their
 * packs in a temporary folder, while tests of the window write to the user's icon folder, where
 * the library looks. Packs there must be written before the library is constructed, or be passed
 * to it by a later call. The last test follows a press from the grid through the property
 * inspector to a virtual keypad.
 */
#include "editions/modelcatalogue.h"
#include "inspector/inspectorfixture.h"
#include "inspector/vtactionpropertyinspectorlabel.h"
#include "inspector/vtpropertyinspectorwidget.h"
#include "online/vticonlibrary.h"
#include "online/vticonlibrarycategory.h"
#include "online/vticonlistwidget.h"
#include "platform/dialogs/custommessagebox.h"
#include "profiles/utilities.h"
#include "support/creationtime.h"
#include "support/testenvironment.h"
#include "virtualkeypad.h"
#include "widgets/vtsearchbox.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using vt::test::builtIn;

namespace {

// One entry of a pack's icons.json. Trailing members may be left out, so {"a.png", {}} is a
// picture without tags under the default name.
struct Picture
{
    QString path;
    QStringList tags;
    QString name = QStringLiteral("picture");
};

// Keeps order and duplicates, so the same call serves for the icons.json entry and for the value
// expected in the grid item. No tags give an empty array, not a missing key.
QJsonArray tagsOf(const QStringList& tags)
{
    QJsonArray array;
    for (const QString& tag : tags)
        array.append(tag);
    return array;
}

// QVERIFY in a helper marks the running test as failed but returns only from this function, so the
// caller carries on. An existing file is replaced.
void writeJson(const QString& path, const QJsonDocument& document)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(document.toJson());
}

// A pack folder "<name>" inside folder, with a manifest and one small picture per element (files are made for paths
// that stay in the pack).
QString writePack(const QString& folder, const QString& name, const QList<Picture>& pictures,
    const QString& packName = QString(), QColor colour = Qt::red)
{
    const QString pack = folder + QLatin1Char('/') + name;
    QDir().mkpath(pack + QStringLiteral("/icons"));
    // An empty packName falls back to the folder name, ending included: "p.vtIconPack" is then
    // also the display name. Version 1.2 and licence CC0 are expected again by the tests, and the
    // URL is left out on purpose of the test that reads it back as an empty string.
    writeJson(pack + QStringLiteral("/manifest.json"),
        QJsonDocument(QJsonObject {{"Name", packName.isEmpty() ? name : packName}, {"Version", "1.2"},
            {"Icon", "icons/a.png"}, {"Author", "Tests"}, {"License", "CC0"}}));
    QJsonArray elements;
    for (const Picture& picture : pictures) {
        QJsonObject element {{"name", picture.name}, {"tags", tagsOf(picture.tags)}};
        // Null and empty differ here: a null path leaves the key out, while an empty one is
        // written as an empty string. Neither gets a picture file.
        if (!picture.path.isNull())
            element.insert("path", picture.path);
        elements.append(element);
        // Paths count from the icons folder. Without the ".." check, "../manifest.json" would
        // overwrite the manifest just written, and a longer climb would write outside the pack.
        if (!picture.path.isEmpty() && !picture.path.contains(QLatin1String(".."))) {
            QImage image(72, 72, QImage::Format_RGB32);
            image.fill(colour);
            // QImage::save makes no folders, so "sub/b.png" needs its "sub" first.
            QDir().mkpath(QFileInfo(pack + QStringLiteral("/icons/") + picture.path).absolutePath());
            image.save(pack + QStringLiteral("/icons/") + picture.path, "PNG");
        }
    }
    writeJson(pack + QStringLiteral("/icons.json"), QJsonDocument(elements));
    return pack;
}

// A count of 3 gives p0.png, p1.png and p2.png, all with the same tags; 0 gives an empty list,
// which stands for an empty pack.
QList<Picture> numbered(int count, const QStringList& tags = {})
{
    QList<Picture> pictures;
    for (int index = 0; index < count; ++index)
        pictures.append({QStringLiteral("p%1.png").arg(index), tags});
    return pictures;
}

// The open menu, once it is shown; the action runs while the menu is still up, then the menu closes.
void onMenu(std::function<void(QMenu*)> action, bool* seen)
{
    // The zero timer fires once an event loop runs, so onMenu must be called before the press that
    // opens the menu. The bool behind seen, and whatever the action captures by reference, must
    // live until then.
    QTimer::singleShot(0, [action, seen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        *seen = menu != nullptr;
        // No popup is a valid outcome: seen stays false and the action is skipped, which is how
        // the test of a private pack notices that no menu came.
        if (!menu)
            return;
        action(menu);
        menu->close();
    });
}

// The rectangle is in viewport coordinates, so presses at this point must be sent to
// grid->viewport(), not to the grid. The row must exist, as item(row) is null otherwise.
QPoint centreOfRow(VTIconListWidget* grid, int row)
{
    return grid->visualItemRect(grid->item(row)).center();
}

} // namespace

// Qt Test runs the slots in the order declared, with init and cleanup around each test and each of
// its data rows. A slot ending in _data supplies the rows for the test of the same name.
class TstIconLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void itemsFollowTheIconList();
    void pathsLeavingThePackAreRefused_data();
    void pathsLeavingThePackAreRefused();
    void gridHeights_data();
    void gridHeights();
    void rightPressMenu_data();
    void rightPressMenu();
    void uninstallFromTheMenu_data();
    void uninstallFromTheMenu();
    void packsAreListedPrivateFirst();
    void togglingAPackFitsTheContent();
    void searchAndCancelRestoreTheExpandedPacks();
    void searchMatchingNothingHidesEveryPack();
    void storeRequestsReplaceAndRemovePacks();
    void clickedPictureReachesTheKeypad();

private:
    // Replaced by init for every test or data row, which also deletes the folder before it with
    // the packs inside.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString userIcons() const { return Utilities::getVantorIconsPath(); }
};

void TstIconLibrary::initTestCase()
{
    vt::test::prepareTestEnvironment();
}

void TstIconLibrary::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    // The library lists whatever lies in this folder, so a pack left by an earlier test would
    // shift the indexes and counts the tests rely on.
    QDir(userIcons()).removeRecursively();
    QDir().mkpath(userIcons());
}

void TstIconLibrary::cleanup()
{
    // A hook may hold references to locals of the test that set it, so it must not outlive that
    // test.
    CustomMessageBox::setAnswerHook({});
}

void TstIconLibrary::itemsFollowTheIconList()
{
    // The list holds the odd cases: the same file twice, a picture in a subfolder, an entry with
    // the default name, and one whose null path leaves the key out.
    const QList<Picture> pictures {
        {"a.png", {"one"}, "first"}, {"sub/b.png", {}, "second"}, {"a.png", {"x", "y"}}, {QString(), {}, "no path"}};
    writePack(m_folder->path(), "sky.vtIconPack", pictures, "Sky");
    VTIconListWidget grid;
    grid.initIconListWidget("sky.vtIconPack", m_folder->path());

    const QString icons = QDir::toNativeSeparators(m_folder->path() + "/sky.vtIconPack/icons/");
    QCOMPARE(grid.getIconPackAbsolutePath(), QDir::toNativeSeparators(m_folder->path() + "/sky.vtIconPack"));
    QCOMPARE(grid.getIconPackName(), QStringLiteral("Sky"));
    QCOMPARE(grid.getIconPackVersion(), QStringLiteral("1.2"));
    QCOMPARE(grid.getIconPackLicense(), QStringLiteral("CC0"));
    QCOMPARE(grid.getIconPackURL(), QString());
    // Four entries give four items. The repeated "a.png" is not merged, and the entry without a
    // path keeps its place with the bare icons folder as its path.
    const QStringList expectedPaths {icons + "a.png", icons + "sub/b.png", icons + "a.png", icons};
    QCOMPARE(grid.getItemsList().size(), expectedPaths.size());
    for (int row = 0; row < expectedPaths.size(); ++row) {
        QListWidgetItem* item = grid.getItemsList().at(row);
        // The grid's own list and the rows of the widget must stay in step, because other tests
        // address the pictures by row.
        QCOMPARE(grid.item(row), item);
        // The item carries its data by role: the full path in UserRole, the name in the next one
        // and the tags as a JSON array after that. The visible text stays empty, so the name
        // appears nowhere on the item itself.
        QCOMPARE(item->data(Qt::UserRole).toString(), expectedPaths.at(row));
        QCOMPARE(item->data(Qt::UserRole + 1).toString(), pictures.at(row).name);
        QCOMPARE(item->data(Qt::UserRole + 2).toJsonArray(), tagsOf(pictures.at(row).tags));
        QVERIFY(item->text().isEmpty());
    }
    QVERIFY(!grid.getItemsList().at(1)->icon().isNull());
}

// Each path is resolved from the icons folder. "../manifest.json" therefore ends inside the pack
// and is kept, although it climbs, while "../../outside.png" ends beside the pack and is dropped.
void TstIconLibrary::pathsLeavingThePackAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("kept");
    QTest::newRow("picture in the pack") << "a.png" << true;
    QTest::newRow("manifest beside the icons folder") << "../manifest.json" << true;
    QTest::newRow("parent of the pack") << "../../outside.png" << false;
    QTest::newRow("deep climb") << "sub/../../../../etc/passwd" << false;
    // The text of this path never leaves the pack; only following the link shows where the file
    // really lies.
    QTest::newRow("link to a file outside") << "link.png" << false;
}

void TstIconLibrary::pathsLeavingThePackAreRefused()
{
    QFETCH(QString, path);
    QFETCH(bool, kept);
    // The first entry is the same in every row and must survive, so the count is 2 when the second
    // path is kept and 1 when it is refused.
    const QString pack = writePack(m_folder->path(), "p.vtIconPack", {{"a.png", {}}, {path, {}}});
    // The file beside the pack really exists, so its refusal cannot be put down to a missing file.
    QImage(8, 8, QImage::Format_RGB32).save(m_folder->path() + "/outside.png");
    // In the link row writePack has just made a real link.png, and QFile::link does not replace an
    // existing file. In the other rows there is nothing to remove.
    QFile::remove(pack + "/icons/link.png");
    QVERIFY(QFile::link(m_folder->path() + "/outside.png", pack + "/icons/link.png"));
    VTIconListWidget grid;
    grid.initIconListWidget("p.vtIconPack", m_folder->path());
    QCOMPARE(grid.count(), kept ? 2 : 1);
    QCOMPARE(grid.item(0)->data(Qt::UserRole).toString(), QDir::toNativeSeparators(pack + "/icons/") + "a.png");
}

// The heights come to 67 for each started row plus 2. Nine pictures in four columns need three
// rows, 3 * 67 + 2 = 203; eight need two, 136; an empty pack keeps just the 2.
void TstIconLibrary::gridHeights_data()
{
    QTest::addColumn<int>("headerWidth");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("height");
    QTest::newRow("nine pictures in four columns") << 270 << 9 << 203;
    QTest::newRow("eight pictures in four columns") << 270 << 8 << 136;
    QTest::newRow("one full row") << 270 << 4 << 69;
    QTest::newRow("empty pack") << 270 << 0 << 2;
    // A width too small for one picture still counts as one column, so three pictures make three
    // rows and the column count never reaches zero.
    QTest::newRow("narrower than one picture") << 40 << 3 << 203;
    QTest::newRow("exactly one column") << 68 << 2 << 136;
}

void TstIconLibrary::gridHeights()
{
    QFETCH(int, headerWidth);
    QFETCH(int, items);
    QFETCH(int, height);
    QCOMPARE(VTIconLibrary::gridHeight(headerWidth, items), height);
}

void TstIconLibrary::rightPressMenu_data()
{
    QTest::addColumn<bool>("isPrivate");
    QTest::newRow("user pack") << false;
    QTest::newRow("pack of the application") << true;
}

// Checks that a right press opens a menu only on a pack that is not private and never chooses a
// picture, and then how the left presses after it are counted.
void TstIconLibrary::rightPressMenu()
{
    QFETCH(bool, isPrivate);
    writePack(m_folder->path(), "p.vtIconPack", numbered(3), "Pack");
    VTIconListWidget grid;
    grid.initIconListWidget("p.vtIconPack", m_folder->path());
    grid.setIsPrivateIconPack(isPrivate);
    // The three pictures fill only the top of this area, which leaves empty space for the last
    // press of the test.
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy picked(&grid, &VTIconListWidget::sigSelectIcon);

    bool menuSeen = false;
    QString label;
    onMenu(
        [&label](QMenu* menu) {
            auto* row = menu->findChild<QLabel*>();
            label = row ? row->text() : QString();
            // The first entry is a disabled title row whose label shows name and version; the
            // second is the one uninstallFromTheMenu triggers.
            QCOMPARE(menu->actions().size(), 2);
            QVERIFY(!menu->actions().at(0)->isEnabled());
        },
        &menuSeen);
    QTest::mousePress(grid.viewport(), Qt::RightButton, {}, centreOfRow(&grid, 0));
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // Without a menu the wait above can pass at once, leaving the timer of onMenu still queued. It
    // must run here, so that menuSeen is settled before it is compared.
    QApplication::processEvents();
    QCOMPARE(menuSeen, !isPrivate);
    if (!isPrivate)
        QCOMPARE(label, QStringLiteral("Pack 1.2"));
    QCOMPARE(picked.count(), 0);

    // After the menu the first left press chooses nothing; without a menu it chooses at once.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, centreOfRow(&grid, 1));
    QCOMPARE(picked.count(), isPrivate ? 1 : 0);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, centreOfRow(&grid, 2));
    // The user pack lost its first left press to the menu, so after two presses it has one choice
    // and the private pack two.
    QCOMPARE(picked.count(), isPrivate ? 2 : 1);
    QCOMPARE(picked.last().at(0).toString(), grid.item(2)->data(Qt::UserRole).toString());
    QCOMPARE(picked.last().at(1).toBool(), true);

    // Below the last row there is no picture to choose.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(5, grid.viewport()->height() - 3));
    QCOMPARE(picked.count(), isPrivate ? 2 : 1);
}

void TstIconLibrary::uninstallFromTheMenu_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("confirmed") << QMessageBox::Ok;
    QTest::newRow("cancelled") << QMessageBox::Cancel;
}

// Follows one uninstall from the menu entry through the question to the folder on disk, once
// confirmed and once cancelled.
void TstIconLibrary::uninstallFromTheMenu()
{
    QFETCH(QMessageBox::StandardButton, answer);
    const QString pack = writePack(userIcons(), "gone.vtIconPack", numbered(2), "Gone");
    writePack(userIcons(), "kept.vtIconPack", numbered(1), "Kept");
    CustomMessageBox::Request asked;
    // The hook answers in place of the message box, so nothing waits for a user, and it keeps the
    // request for the checks below.
    CustomMessageBox::setAnswerHook([&asked, answer](const CustomMessageBox::Request& request) {
        asked = request;
        return answer;
    });
    VTIconLibrary library;
    library.resize(480, 600);
    library.show();
    QVERIFY(QTest::qWaitForWindowExposed(&library));
    // The packs of the application are listed as well, so the checks compare with this count
    // instead of a fixed number.
    const int packs = library.grids().size();
    VTIconListWidget* grid = nullptr;
    for (VTIconListWidget* candidate : library.grids()) {
        if (candidate->getIconPackFileName() == QLatin1String("gone.vtIconPack"))
            grid = candidate;
    }
    QVERIFY(grid);
    // headers() and grids() run in parallel: the same index gives the header and the grid of one
    // pack.
    const int index = static_cast<int>(library.grids().indexOf(grid));
    // Packs start collapsed, and the right press below needs a visible grid, so the header is
    // clicked open first.
    QTest::mouseClick(library.headers().at(index), Qt::LeftButton);
    QVERIFY(grid->isVisible());

    QSignalSpy uninstalled(&library, &VTIconLibrary::sigUninstallIconLibrary);
    // Recorded while the signal is being handled, because afterwards the folder is gone and the
    // order of signal and removal could no longer be told.
    bool folderThereAtSignal = false;
    connect(&library, &VTIconLibrary::sigUninstallIconLibrary, this,
        [&folderThereAtSignal, pack] { folderThereAtSignal = QDir(pack).exists(); });
    bool menuSeen = false;
    onMenu([](QMenu* menu) { menu->actions().at(1)->trigger(); }, &menuSeen);
    QTest::mousePress(grid->viewport(), Qt::RightButton, {}, centreOfRow(grid, 0));
    QTRY_VERIFY(menuSeen);

    QCOMPARE(asked.kind, CustomMessageBox::Kind::Warning);
    QCOMPARE(asked.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QVERIFY(asked.text.contains(QStringLiteral("Gone")));
    if (answer == QMessageBox::Ok) {
        QCOMPARE(uninstalled.count(), 1);
        // The second argument is the folder name, not the display name "Gone" that the question
        // shows.
        QCOMPARE(uninstalled.first(), (QVariantList {"icons", "gone.vtIconPack"}));
        QVERIFY(folderThereAtSignal);
        QVERIFY(!QDir(pack).exists());
        // The grid has left the list by now, so this branch asks the library and no longer uses
        // the grid pointer.
        QCOMPARE(library.grids().size(), packs - 1);
        QCOMPARE(library.headers().size(), packs - 1);
        QCOMPARE(library.contentWidget()->height(), library.getCurrentHeight());
    } else {
        QCOMPARE(uninstalled.count(), 0);
        QVERIFY(QDir(pack).exists());
        QCOMPARE(library.grids().size(), packs);
        QVERIFY(grid->isVisible());
    }
}

void TstIconLibrary::packsAreListedPrivateFirst()
{
    // Made one after the other, each created strictly later than the one before where the file system keeps
    // creation times: then they decide, else the names.
    QDateTime previous;
    for (const QString& name : {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("c")}) {
        // Packs made in quick succession could share a creation time, and their order would then
        // not be settled by it.
        QVERIFY(vt::test::waitForLaterCreationTime(userIcons(), previous));
        const QString pack = writePack(userIcons(), name + ".vtIconPack", numbered(1), name.toUpper());
        previous = QFileInfo(pack).birthTime();
    }
    writePack(userIcons(), "notes", numbered(1), "Not a pack");
    // Neither this folder nor "notes" is expected in the list: one has the pack ending in
    // capitals, the other has none.
    QDir().mkpath(userIcons() + "/d.VTICONPACK");
    // An invalid birth time means the file system does not report creation times, and the test
    // then expects the order by name.
    const bool timesKept = QFileInfo(userIcons() + "/b.vtIconPack").birthTime().isValid();

    VTIconLibrary library;
    QStringList names;
    QList<bool> privateFlags;
    for (const VTIconListWidget* grid : library.grids()) {
        names.append(grid->getIconPackFileName());
        privateFlags.append(grid->isPrivateIconPack());
    }
    // The shipped packs are read from their folder rather than spelled out, so adding one does not
    // break the test. The check below makes sure that the list is not empty.
    const QStringList shipped = VTIconLibrary::packFolderNames(VTIconLibrary::privateIconsFolder());
    QVERIFY2(shipped.contains("com.corvel.vantor.basics.vtIconPack"), qPrintable(shipped.join(',')));
    const QStringList userOrder = timesKept ? QStringList {"b.vtIconPack", "A.vtIconPack", "c.vtIconPack"}
                                            : QStringList {"A.vtIconPack", "b.vtIconPack", "c.vtIconPack"};
    QCOMPARE(names, shipped + userOrder);
    const QList<bool> expectedFlags = QList<bool>(shipped.size(), true) + QList<bool> {false, false, false};
    QCOMPARE(privateFlags, expectedFlags);
    // The second user pack shows whether time or name decided: b, A, c by creation puts A there,
    // while A, b, c by name puts b there, whose display name is "B".
    QCOMPARE(library.headers().at(shipped.size() + 1)->getCategory(), timesKept ? QString("A (1)") : QString("B (1)"));
    // Every pack starts collapsed.
    for (const VTIconListWidget* grid : library.grids())
        QVERIFY(!grid->isVisibleTo(library.contentWidget()));
    // A collapsed pack adds only its header, 50 high, so three headers would come to 150.
    QCOMPARE(library.getCurrentHeight(), 50 * static_cast<int>(library.headers().size()));
}

void TstIconLibrary::togglingAPackFitsTheContent()
{
    writePack(userIcons(), "nine.vtIconPack", numbered(9), "Nine");
    VTIconLibrary library;
    library.resize(480, 600);
    library.show();
    QVERIFY(QTest::qWaitForWindowExposed(&library));
    // User packs follow the private ones, so the only user pack is the last.
    VTIconLibraryCategory* header = library.headers().constLast();
    VTIconListWidget* grid = library.grids().constLast();
    // This is the height with every grid closed; opening a pack must add exactly the height of its
    // grid, and closing it must bring this value back.
    const int collapsed = library.getCurrentHeight();

    QTest::mouseClick(header, Qt::LeftButton);
    QVERIFY(grid->isVisible());
    QVERIFY(header->isActionsShow());
    QCOMPARE(header->arrowPicture(), QStringLiteral(":/images/arrow_down_icon_dark.png"));
    // The height follows from the header's width, not the grid's own. At a width of 270, nine
    // pictures would give 203.
    QCOMPARE(grid->height(), VTIconLibrary::gridHeight(header->width(), 9));
    QCOMPARE(library.contentWidget()->height(), collapsed + grid->height());
    // Every picture is in sight: no scrolling inside a grid.
    QVERIFY(grid->visualItemRect(grid->item(8)).bottom() < grid->height());

    QTest::mouseClick(header, Qt::LeftButton);
    QVERIFY(!grid->isVisible());
    QVERIFY(!header->isActionsShow());
    QCOMPARE(header->arrowPicture(), QStringLiteral(":/images/arrow_right_icon_dark.png"));
    QCOMPARE(library.contentWidget()->height(), collapsed);
}

void TstIconLibrary::searchAndCancelRestoreTheExpandedPacks()
{
    writePack(userIcons(), "1.vtIconPack", {{"red.png", {"red", "dark"}}, {"plain.png", {}}, {"blue.png", {"blue"}}},
        "Colours");
    writePack(userIcons(), "2.vtIconPack", {{"g.png", {"Green"}}}, "Green");
    writePack(userIcons(), "3.vtIconPack", {{"u.png", {}}, {"v.png", {}}}, "Untagged");
    VTIconLibrary library;
    library.resize(480, 600);
    library.show();
    QVERIFY(QTest::qWaitForWindowExposed(&library));
    // The three user packs come last, so the two lambdas count from here: 0 is "Colours", 1 is
    // "Green" and 2 is "Untagged", however many packs are shipped.
    const int first = static_cast<int>(library.grids().size()) - 3;
    auto grid = [&](int pack) { return library.grids().at(first + pack); };
    auto header = [&](int pack) { return library.headers().at(first + pack); };
    // One pack is opened before the search, so that the test can tell restored states from packs
    // that are merely all closed.
    QTest::mouseClick(header(1), Qt::LeftButton);
    QVERIFY(grid(1)->isVisible());

    // A picture is shown by its first matching tag ("dark"), hidden when none matches.
    library.searchBox()->setText("ar");
    QVERIFY(grid(0)->isVisible());
    QVERIFY(header(0)->isActionsShow());
    QVERIFY(!grid(0)->isRowHidden(0));
    QVERIFY(!grid(0)->isRowHidden(1)); // no tags: left as it was
    QVERIFY(grid(0)->isRowHidden(2));
    // This pack was open before, but "Green" does not contain "ar", so the search closes it and
    // hides its header.
    QVERIFY(!grid(1)->isVisible());
    QVERIFY(!header(1)->isVisible());
    QVERIFY(!header(2)->isVisible()); // untagged pictures never match
    // The height still counts the rows the search hides, and every header.
    QCOMPARE(grid(0)->height(), VTIconLibrary::gridHeight(header(0)->width(), 3));
    // Summed over all grids, since a shipped pack may have a tag that matches as well and would
    // then be open too.
    int shown = 0;
    for (VTIconListWidget* each : library.grids())
        shown += each->isVisible() ? each->height() : 0;
    QCOMPARE(library.contentWidget()->height(), 50 * static_cast<int>(library.headers().size()) + shown);

    // Letter case matters.
    library.searchBox()->setText("green");
    QVERIFY(!grid(1)->isVisible());
    library.searchBox()->setText("Gre");
    QVERIFY(grid(1)->isVisible());
    QVERIFY(!grid(0)->isVisible());

    // The text went from "ar" through "green" to "Gre" without being cleared, and yet the state
    // from before the first search comes back: only the green pack is open, and the hidden rows
    // are shown again.
    library.searchBox()->clear();
    QVERIFY(!grid(0)->isVisible());
    QVERIFY(!grid(0)->isRowHidden(2));
    QVERIFY(grid(1)->isVisible());
    QVERIFY(header(1)->isActionsShow());
    QVERIFY(!grid(2)->isVisible());
    for (VTIconLibraryCategory* each : library.headers())
        QVERIFY(each->isVisible());

    // The next search stores the states afresh: collapse the green pack, search and clear again.
    QTest::mouseClick(header(1), Qt::LeftButton);
    library.searchBox()->setText("Gre");
    library.searchBox()->clear();
    QVERIFY(!grid(1)->isVisible());
}

void TstIconLibrary::searchMatchingNothingHidesEveryPack()
{
    writePack(userIcons(), "1.vtIconPack", {{"a.png", {"alpha"}}}, "One");
    // A pack without pictures is still listed, and it has no picture that could match.
    writePack(userIcons(), "2.vtIconPack", {}, "Empty");
    VTIconLibrary library;
    library.resize(480, 600);
    library.show();
    QVERIFY(QTest::qWaitForWindowExposed(&library));
    library.searchBox()->setText("zzz");
    for (int index = 0; index < library.grids().size(); ++index) {
        QVERIFY(!library.grids().at(index)->isVisible());
        QVERIFY(!library.headers().at(index)->isVisible());
    }
    // No grid adds height here, but the hidden headers still count 50 each.
    QCOMPARE(library.contentWidget()->height(), 50 * static_cast<int>(library.headers().size()));
    QCOMPARE(library.headers().constLast()->getCategory(), QStringLiteral("Empty (0)"));
}

void TstIconLibrary::storeRequestsReplaceAndRemovePacks()
{
    const QString pack = writePack(userIcons(), "store.vtIconPack", numbered(2), "Store");
    VTIconLibrary library;
    library.resize(480, 600);
    library.show();
    QVERIFY(QTest::qWaitForWindowExposed(&library));
    const int packs = static_cast<int>(library.grids().size());
    // The spy stays empty to the end: removal asked for by the store does not send the signal that
    // the menu sends.
    QSignalSpy uninstalled(&library, &VTIconLibrary::sigUninstallIconLibrary);

    // A pack the window does not show: nothing changes.
    library.requestUninstallIconPack("other.vtIconPack", userIcons());
    library.requestUpadteIconPack("other.vtIconPack", userIcons());
    QCOMPARE(library.grids().size(), packs);

    // The new files are put in place before the update is requested; the library then only has to
    // read the folder again.
    QDir(pack).removeRecursively();
    writePack(userIcons(), "store.vtIconPack", numbered(5), "Store v2");
    // Kept to compare the address only; the grid behind it is replaced by the update and must not
    // be used afterwards.
    VTIconListWidget* old = library.grids().constLast();
    library.requestUpadteIconPack("store.vtIconPack", userIcons());
    QCOMPARE(library.grids().size(), packs);
    VTIconListWidget* replaced = library.grids().constLast();
    QVERIFY(replaced != old);
    QCOMPARE(replaced->count(), 5);
    // The replacement takes the old pack's place at the end of the list and starts collapsed. The
    // click below shows that its new header is connected too.
    QVERIFY(!replaced->isVisibleTo(library.contentWidget()));
    QCOMPARE(library.headers().constLast()->getCategory(), QStringLiteral("Store v2 (5)"));
    QTest::mouseClick(library.headers().constLast(), Qt::LeftButton);
    QVERIFY(replaced->isVisible());

    // A store install adds the pack at the end; a folder without the pack ending is no pack.
    writePack(userIcons(), "late", numbered(1), "Not a pack");
    library.loadIconPack("late", userIcons(), false);
    QCOMPARE(library.grids().size(), packs);
    writePack(userIcons(), "late.vtIconPack", numbered(1), "Late");
    library.loadIconPack("late.vtIconPack", userIcons(), false);
    QCOMPARE(library.headers().constLast()->getCategory(), QStringLiteral("Late (1)"));
    QVERIFY(!library.grids().constLast()->isPrivateIconPack());

    // This request deletes the folder on disk as well as the grid and header, while the pack added
    // after it stays listed.
    library.requestUninstallIconPack("store.vtIconPack", userIcons());
    QCOMPARE(uninstalled.count(), 0);
    QVERIFY(!QDir(pack).exists());
    QVERIFY(!library.grids().contains(replaced));
    QCOMPARE(library.headers().size(), library.grids().size());
    QCOMPARE(library.contentWidget()->height(), library.getCurrentHeight());
}

void TstIconLibrary::clickedPictureReachesTheKeypad()
{
    const QString model = QStringLiteral("Vantor[L714V2]");
    qputenv("VANTOR_VIRTUAL_DEVICES", m_folder->path().toLocal8Bit());
    // The environment variable names the folder in which the keypad is started, so both must be
    // set up before the device is opened.
    VirtualKeypad keypad(model, QStringLiteral("S1"));
    QVERIFY(keypad.start(m_folder->path()));
    vt::test::InspectorFixture fixture(model);
    VTDevice* device = fixture.device();
    // The spy must exist before the device is opened, or an early start of the write thread could
    // be missed.
    QSignalSpy started(device, &VTDevice::sigWriteThreadHasStarted);
    const ModelCatalogue::Model* catalogued = keypad.model();
    device->openHidDevice(
        catalogued->vendorId, catalogued->productId, QString(), catalogued->usagePage, catalogued->usage);
    QVERIFY(device->isHidDeviceOpen());
    QVERIFY(started.wait(5000));
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.text"));
    VTPropertyInspectorWidget panel;
    panel.show();
    // The inspector has to show the tile before a picture is chosen, since the chosen picture goes
    // to the action it is showing.
    panel.showActionPropertyInspectorWidget(tile);
    const int location = tile->getLocation();

    writePack(userIcons(), "blue.vtIconPack", numbered(2), "Blue", QColor(0, 0, 255));
    VTIconLibrary library;
    connect(&library, &VTIconLibrary::sigUpdateActionIcon, panel.getActionPropertyInspectorLabel(),
        &VTActionPropertyInspectorLabel::loadCustomImage);
    library.resize(480, 600);
    library.show();
    QVERIFY(QTest::qWaitForWindowExposed(&library));
    VTIconListWidget* grid = library.grids().constLast();
    QTest::mouseClick(library.headers().constLast(), Qt::LeftButton);

    // Read before the press, so that only an update caused by the press can end the wait.
    const int finishes = keypad.finishCount();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, centreOfRow(grid, 1));
    QTRY_VERIFY_WITH_TIMEOUT(keypad.finishCount() > finishes, 5000);
    const QImage shown = QImage::fromData(keypad.keyImage(location));
    QVERIFY(!shown.isNull());
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // Bounds instead of the exact (0, 0, 255) let small colour shifts on the way to the key pass,
    // while a red or blank key still fails.
    QVERIFY2(centre.blue() > 200 && centre.red() < 60 && centre.green() < 60, qPrintable(centre.name()));
    // The picture must also be stored in the first state of the action, not just sent to the key.
    QVERIFY(!fixture.storedAction().value("States").toArray().at(0).toObject().value("Image").toString().isEmpty());
}

QTEST_MAIN(TstIconLibrary)
#include "tst_iconlibrary.moc"
