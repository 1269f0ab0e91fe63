/*
 * Exercises the store cache, a JSON file that lists downloaded items by category together with the
 * device models they are installed for. The tests change it through VTStoreCacheHandler, or write
 * it directly with writeCache(), and then compare the handler's answers or the file itself. The
 * file is shared state that init() removes before each test and each data row. The current device,
 * saved through Utilities, is shared too but is not reset, so tests that depend on it save it
 * first.
 */
#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The folder is created first because opening a file does not create its parent. A failed QVERIFY
// leaves only this helper: the test is marked as failed, but the caller carries on.
void writeCache(const QJsonObject& root)
{
    QDir().mkpath(Utilities::getVantorStoreCachePath());
    QFile file(VTStoreCacheHandler::storeCacheFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(root).toJson());
}

// A missing file and malformed JSON both give an empty object, so callers see absent categories
// instead of an error.
QJsonObject readCache()
{
    QFile file(VTStoreCacheHandler::storeCacheFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject entry(const QString& title, const QString& fileName, const QStringList& devices)
{
    return QJsonObject {{"title", title}, {"fileName", fileName}, {"localFile", ""}, {"serverFile", ""},
        {"device", QJsonArray::fromStringList(devices)}};
}

// A value that is not an object, or has no "device" array, gives an empty list.
QStringList devicesOf(const QJsonValue& value)
{
    QStringList devices;
    for (const QJsonValue& device : value.toObject().value("device").toArray())
        devices.append(device.toString());
    return devices;
}

} // namespace

class TstStoreCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    // Runs before every data row as well; the result is ignored because the file may not exist
    // yet.
    void init() { QFile::remove(VTStoreCacheHandler::storeCacheFilePath()); }

    void installAndUninstall_data();
    void installAndUninstall();
    void missingPluginFolderDropsItsEntries();
    void merge_data();
    void merge();
    void shippedDefaultCacheReads();
};

void TstStoreCache::installAndUninstall_data()
{
    // Steps "<operation> <category> <title> <model>"; the result: the category's entries as "title:models".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("deleteFolder");
    // Installing for Y a second time adds nothing: the models stay X,Y in the order of
    // installation.
    QTest::newRow("two models, one entry")
        << QStringList {"install plugins A X", "install plugins A Y", "install plugins A Y"} << QStringList {"A:X,Y"}
        << false;
    QTest::newRow("newest first") << QStringList {"install plugins A X", "install plugins B X"}
                                  << QStringList {"B:X", "A:X"} << false;
    // Y still lists the plugin, so its folder must stay.
    QTest::newRow("uninstall for one of two models")
        << QStringList {"install plugins A X", "install plugins A Y", "uninstall plugins A X"} << QStringList {"A:Y"}
        << false;
    // Without models the entry itself disappears, and the folder may be deleted.
    QTest::newRow("uninstall for the last model")
        << QStringList {"install plugins A X", "uninstall plugins A X"} << QStringList() << true;
    // Uninstalling on Y removes the entry although X lists it too; a plugin would have kept "S:X".
    QTest::newRow("a sound goes whatever models list it")
        << QStringList {"install sounds S X", "install sounds S Y", "uninstall sounds S Y"} << QStringList() << true;
    QTest::newRow("unknown category") << QStringList {"install fonts F X"} << QStringList() << true;
}

void TstStoreCache::installAndUninstall()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, entries);
    QFETCH(bool, deleteFolder);
    QString category;
    QString lastTitle;
    for (const QString& step : steps) {
        // Steps are split at single spaces, so titles and models in the table must not contain
        // any.
        const QStringList parts = step.split(' ');
        // updateStoreCacheData takes no model and works for the current device, so the device has
        // to be saved before each call.
        Utilities::saveCurrentDevice(parts.at(3));
        category = parts.at(1);
        lastTitle = parts.at(2);
        VTStoreCacheHandler::updateStoreCacheData(
            category, lastTitle, lastTitle + ".vtPlugin", "local", "server", parts.at(0));
    }
    QStringList found;
    // Only the last step's category is looked up, so a row must stay within one category.
    for (const QJsonValue& value : VTStoreCacheHandler::getDownloadedStoreCacheData(category, QString()))
        found.append(value.toObject().value("title").toString() + ':' + devicesOf(value).join(','));
    QCOMPARE(found, entries);
    // The folder question is put for plugins only, about the last title; in other rows the
    // deleteFolder column has no effect.
    if (category == "plugins")
        QCOMPARE(VTStoreCacheHandler::isDeletePluginDir(lastTitle, QString()), deleteFolder);
}

void TstStoreCache::missingPluginFolderDropsItsEntries()
{
    // Two entries point to a.vtPlugin, whose folder this test does not create. The icon entry has
    // no folder either but must survive, since only plugins are dropped this way.
    writeCache(QJsonObject {{"plugins",
                                QJsonArray {entry("A", "a.vtPlugin", {"X"}), entry("", "a.vtPlugin", {"Y"}),
                                    entry("B", "b.vtPlugin", {"X"})}},
        {"icons", QJsonArray {entry("I", "i", {"X"})}}});
    // Has to exist before the first query, or B would count as missing as well.
    QDir().mkpath(QDir(Utilities::getVantorPluginsPath()).filePath("b.vtPlugin"));
    QVERIFY(VTStoreCacheHandler::isPluginInstall("B", QString()));
    QVERIFY(!VTStoreCacheHandler::isPluginInstall("A", "a.vtPlugin"));
    // Reading the file directly shows that the queries above also rewrote it: three plugin entries
    // have become one.
    const QJsonObject root = readCache();
    QCOMPARE(root.value("plugins").toArray().size(), 1);
    QCOMPARE(root.value("icons").toArray().size(), 1);
    QCOMPARE(VTStoreCacheHandler::getDeviceArrayByPluginName("b.vtPlugin"), QStringList {"X"});
    // isPluginEnabled answers for the current device: B lists only X, so the answer changes once Y
    // is saved.
    Utilities::saveCurrentDevice("X");
    QVERIFY(VTStoreCacheHandler::isPluginEnabled("B", QString()));
    Utilities::saveCurrentDevice("Y");
    QVERIFY(!VTStoreCacheHandler::isPluginEnabled("B", QString()));
    // Y was listed only by an entry of the missing folder, so nothing is left for it.
    QCOMPARE(VTStoreCacheHandler::getDownloadedPluginsData("Y").size(), 0);
}

void TstStoreCache::merge_data()
{
    QTest::addColumn<QJsonObject>("cache");
    QTest::addColumn<QStringList>("merged");
    const QJsonObject shipped {
        {"plugins", QJsonArray {entry("A", "a.vtPlugin", {"X", "Y"}), entry("B", "b.vtPlugin", {"Z"})}}};
    // A gains Y from the shipped entry, C is in the cache only and stays, and B is appended with
    // its model Z.
    QTest::newRow("models added, new plugin at the end") << QJsonObject {
        {"plugins", QJsonArray {entry("A", "a.vtPlugin", {"X"}), entry("C", "c.vtPlugin", {"X"})}},
        {"sounds", QJsonArray {entry("S", "s", {"X"})}}} << QStringList {"A:X,Y", "C:X", "B:Z"};
    // The titles differ, but b.vtPlugin matches: the entry keeps its title "Other" and its models
    // become Q,Z.
    QTest::newRow("matched by file name") << QJsonObject {{"plugins", QJsonArray {entry("Other", "b.vtPlugin", {"Q"})}}}
                                          << QStringList {"Other:Q,Z", "A:X,Y"};
    QTest::newRow("no cache yet") << QJsonObject() << QStringList {"A:X,Y", "B:Z"};
}

void TstStoreCache::merge()
{
    QFETCH(QJsonObject, cache);
    QFETCH(QStringList, merged);
    // An empty object stands for "no cache file", the state init() leaves behind.
    if (!cache.isEmpty())
        writeCache(cache);
    QTemporaryDir folder;
    QFile shippedFile(folder.filePath("defaultPluginsCache.json"));
    QVERIFY(shippedFile.open(QIODevice::WriteOnly));
    shippedFile.write(QJsonDocument(
        QJsonObject {{"plugins", QJsonArray {entry("A", "a.vtPlugin", {"X", "Y"}), entry("B", "b.vtPlugin", {"Z"})}},
            {"music", QJsonArray {entry("M", "m", {"X"})}}})
                          .toJson());
    // Closing flushes the buffered text to disk; the handler opens the file by path and could
    // otherwise find it incomplete.
    shippedFile.close();
    QVERIFY(VTStoreCacheHandler::mergeStoreCacheData(shippedFile.fileName()));
    const QJsonObject root = readCache();
    QStringList found;
    for (const QJsonValue& value : root.value("plugins").toArray())
        found.append(value.toObject().value("title").toString() + ':' + devicesOf(value).join(','));
    QCOMPARE(found, merged);
    // Only plugins are merged into a cache that exists; a new cache is the shipped file as it is.
    QCOMPARE(root.contains("music"), cache.isEmpty());
    QCOMPARE(root.contains("sounds"), cache.contains("sounds"));
    QVERIFY(!VTStoreCacheHandler::mergeStoreCacheData(folder.filePath("missing.json")));
}

void TstStoreCache::shippedDefaultCacheReads()
{
    QFile shipped(VTStoreCacheHandler::defaultPluginsCachePath());
    QVERIFY2(shipped.open(QIODevice::ReadOnly), qPrintable(shipped.fileName()));
    // Malformed JSON or a "plugins" value that is no array also ends up empty here, so this checks
    // the file's form too.
    QVERIFY(!QJsonDocument::fromJson(shipped.readAll()).object().value("plugins").toArray().isEmpty());
    QVERIFY(!VTStoreCacheHandler::isDefaultPlugin("Vantor[L046D]", "com.corvel.vantor.obsstudio.vtPlugin"));
    QVERIFY(!VTStoreCacheHandler::isDefaultPlugin("Vantor[L046D]", QString()));
}

QTEST_MAIN(TstStoreCache)
#include "tst_storecache.moc"
