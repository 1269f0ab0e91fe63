/*
 * Tests the cache without a disk: its reader callback serves profiles from a map and notes each
 * path it is asked for, so a test can check what the cache returns and also which reads that cost.
 * Profiles enter either complete, with put, or merely announced, with putUnread, which takes a
 * name, a path and the identifiers one to a line. init gives each test an empty map, an empty log
 * and a new cache.
 */
#include "profiles/profilecache.h"
#include "support/testenvironment.h"

#include <QJsonArray>
#include <QTest>

namespace {

const QString kMain = QStringLiteral("/scenes/MAIN.vtProfile");

QString pagePath(const QString& name)
{
    return kMain + QStringLiteral("/profiles/") + name;
}

// The folder name is the last part of the path, so pagePath("P1.vtProfile") gives "P1.vtProfile".
// The two have to agree, because the cache looks profiles up by both.
ProfileData profileAt(const QString& folderPath, const QJsonObject& actions)
{
    ProfileData profile;
    profile.folderPath = folderPath;
    profile.folderName = folderPath.section(QLatin1Char('/'), -1);
    profile.manifestDocument = QJsonDocument(QJsonObject {{"Actions", actions}});
    return profile;
}

// A key that opens a child profile. The ProfileUUID in its settings is the link by which
// findParentOf recognises the page as the child's parent.
QJsonObject folderKey(const QString& child)
{
    return QJsonObject {{"0,0",
        QJsonObject {{"ActionID", "k1"}, {"UUID", "com.corvel.vantor.profile.openchild"},
            {"Settings", QJsonObject {{"ProfileUUID", child}}}}}};
}

} // namespace

// The cache on its own, with a reader that plays the file system: which profiles are read, when, and what an
// unread profile already promises (its identifiers, its place under its scene).
class TestProfileCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    void init();

    void unreadProfileIsReadOnceWhenAskedFor();
    void unreadableProfileIsDropped();
    void putOverAnUnreadProfileWins();
    void parentSearchReadsOnlyThatScene();
    void newIdentifiersAvoidUnreadOnes();
    void batchOfIdentifiersAvoidsTakenAndRepeatsNone();
    void takeUnderRemovesUnreadProfilesToo();
    void foundOnlyByItsNameAndPath();
    void droppingOneKeepsTheOthersInPlace();

private:
    // Paths in the order they were read, repeats included, so a second read of the same profile
    // shows up.
    QStringList m_read;
    QHash<QString, ProfileData> m_files;
    // Declared last and therefore destroyed first, because its reader uses the two members above.
    std::unique_ptr<ProfileCache> m_cache;
};

void TestProfileCache::init()
{
    m_read.clear();
    m_files.clear();
    m_cache = std::make_unique<ProfileCache>([this](const QString& folderPath) {
        m_read.append(folderPath);
        // A path that was not entered gives an empty profile, which is how a test plays a folder
        // that cannot be read.
        return m_files.value(folderPath);
    });
}

void TestProfileCache::unreadProfileIsReadOnceWhenAskedFor()
{
    m_files.insert(pagePath("P1.vtProfile"), profileAt(pagePath("P1.vtProfile"), folderKey("F.vtProfile")));
    m_cache->putUnread("P1.vtProfile", pagePath("P1.vtProfile"), "k1\n");
    QVERIFY(m_cache->contains("P1.vtProfile", pagePath("P1.vtProfile")));
    // Announcing a profile and asking whether it is there must not read it.
    QVERIFY(m_read.isEmpty());

    // The first round causes the read, and the second has to be answered from memory.
    for (int round = 0; round < 2; ++round) {
        const std::optional<ProfileData> page = m_cache->find("P1.vtProfile", pagePath("P1.vtProfile"));
        QVERIFY(page);
        QCOMPARE(page->manifestObject(), m_files.value(pagePath("P1.vtProfile")).manifestObject());
    }
    QCOMPARE(m_read, QStringList {pagePath("P1.vtProfile")});
}

// The path was never put into m_files, so the first find gets an empty profile. From then on the
// entry is gone, and update reports false instead of handing out an empty profile.
void TestProfileCache::unreadableProfileIsDropped()
{
    m_cache->putUnread("GONE.vtProfile", pagePath("GONE.vtProfile"), QByteArray());
    QVERIFY(!m_cache->find("GONE.vtProfile", pagePath("GONE.vtProfile")));
    QVERIFY(!m_cache->contains("GONE.vtProfile", pagePath("GONE.vtProfile")));
    QVERIFY(!m_cache->update("GONE.vtProfile", pagePath("GONE.vtProfile"), [](ProfileData&) {}));
}

void TestProfileCache::putOverAnUnreadProfileWins()
{
    // The version put in has a key and the one in the file has none, so the comparison tells which
    // of them the cache returned.
    const ProfileData changed = profileAt(pagePath("P1.vtProfile"), QJsonObject {{"1,0", QJsonObject {}}});
    m_files.insert(pagePath("P1.vtProfile"), profileAt(pagePath("P1.vtProfile"), QJsonObject()));
    m_cache->putUnread("P1.vtProfile", pagePath("P1.vtProfile"), QByteArray());
    m_cache->put(changed);
    QCOMPARE(m_cache->find("P1.vtProfile", pagePath("P1.vtProfile"))->manifestObject(), changed.manifestObject());
    QVERIFY(m_read.isEmpty());
}

void TestProfileCache::parentSearchReadsOnlyThatScene()
{
    m_files.insert(pagePath("P1.vtProfile"), profileAt(pagePath("P1.vtProfile"), folderKey("F.vtProfile")));
    m_cache->putUnread("P1.vtProfile", pagePath("P1.vtProfile"), "k1\n");
    m_cache->putUnread("OTHER.vtProfile", "/scenes/OTHER.vtProfile/profiles/O.vtProfile", QByteArray());
    // This path begins with the same characters as the scene's path but is not inside it. Matching
    // the bare text without a separator would read it.
    m_cache->putUnread("OTHER.vtProfile", "/scenes/MAIN.vtProfileX", QByteArray());

    const std::optional<ProfileData> parent = m_cache->findParentOf("F.vtProfile", kMain);
    QVERIFY(parent);
    QCOMPARE(parent->folderName, QStringLiteral("P1.vtProfile"));
    QCOMPARE(m_read, QStringList {pagePath("P1.vtProfile")});
}

void TestProfileCache::newIdentifiersAvoidUnreadOnes()
{
    // Covers the places an identifier may be taken: the text of an unread page, a key of a page in
    // memory, and an item nested in that key's action.
    m_cache->putUnread("P1.vtProfile", pagePath("P1.vtProfile"), "taken-1\ntaken-2\n");
    m_cache->put(profileAt(pagePath("P2.vtProfile"),
        QJsonObject {{"0,0",
            QJsonObject {{"ActionID", "taken-3"}, {"Actions", QJsonArray {QJsonObject {{"ActionID", "taken-4"}}}}}}}));
    // The first call passes over five taken ones and returns "fresh-1"; the second rejects that
    // one and returns "fresh-2". The eight values are then used up, so the list has no value left
    // for a needless draw.
    QStringList drawn {"taken-1", "taken-2", "taken-3", "taken-4", "taken-1", "fresh-1", "fresh-1", "fresh-2"};
    auto draw = [&drawn] { return drawn.takeFirst(); };
    QCOMPARE(m_cache->issueActionID(draw), QStringLiteral("fresh-1"));
    // Handed out once, never again, even before anything bears it.
    QCOMPARE(m_cache->issueActionID(draw), QStringLiteral("fresh-2"));
    QVERIFY(m_read.isEmpty());
}

void TestProfileCache::batchOfIdentifiersAvoidsTakenAndRepeatsNone()
{
    m_cache->putUnread("P1.vtProfile", pagePath("P1.vtProfile"), "taken-1\n");
    m_cache->put(profileAt(pagePath("P2.vtProfile"), QJsonObject {{"0,0", QJsonObject {{"ActionID", "taken-2"}}}}));
    // One call takes "issued-1". The batch of two then skips "taken-1", keeps "fresh-1", skips
    // "taken-2", the repeated "fresh-1" and "issued-1", and keeps "fresh-2". That leaves "fresh-3"
    // for the last call.
    QStringList drawn {"issued-1", "taken-1", "fresh-1", "taken-2", "fresh-1", "issued-1", "fresh-2", "fresh-3"};
    auto draw = [&drawn] { return drawn.takeFirst(); };
    QCOMPARE(m_cache->issueActionID(draw), QStringLiteral("issued-1"));
    QCOMPARE(m_cache->issueActionIDs(2, draw), (QStringList {"fresh-1", "fresh-2"}));
    // A batch of none must not draw, or "fresh-3" would be missing below.
    QCOMPARE(m_cache->issueActionIDs(0, draw), QStringList());
    QCOMPARE(m_cache->issueActionID(draw), QStringLiteral("fresh-3"));
    QVERIFY(m_read.isEmpty());
}

void TestProfileCache::takeUnderRemovesUnreadProfilesToo()
{
    m_cache->putUnread("P1.vtProfile", pagePath("P1.vtProfile"), QByteArray());
    m_cache->put(profileAt(kMain, QJsonObject()));
    m_cache->putUnread("KEEP.vtProfile", "/scenes/KEEP.vtProfile", QByteArray());
    // Two are taken: the scene at the given path itself and the unread page below it.
    QCOMPARE(m_cache->takeUnder(kMain).size(), 2);
    QVERIFY(!m_cache->contains("P1.vtProfile", pagePath("P1.vtProfile")));
    QVERIFY(m_cache->contains("KEEP.vtProfile", "/scenes/KEEP.vtProfile"));
    QVERIFY(m_read.isEmpty());
}

void TestProfileCache::foundOnlyByItsNameAndPath()
{
    m_cache->put(profileAt(pagePath("P1.vtProfile"), QJsonObject()));
    m_cache->putUnread("P2.vtProfile", pagePath("P2.vtProfile"), QByteArray());
    QVERIFY(m_cache->contains("P1.vtProfile", pagePath("P1.vtProfile")));
    QVERIFY(m_cache->contains("P2.vtProfile", pagePath("P2.vtProfile")));
    // The other's name at a path, or a name at another path, finds nothing.
    QVERIFY(!m_cache->contains("P2.vtProfile", pagePath("P1.vtProfile")));
    // The path belongs to the unread profile but the name does not. The mismatch has to be noticed
    // before anything is read, as the empty log at the end shows.
    QVERIFY(!m_cache->find("P1.vtProfile", pagePath("P2.vtProfile")));
    QVERIFY(!m_cache->find("P1.vtProfile", "/elsewhere/P1.vtProfile"));
    QVERIFY(m_read.isEmpty());
}

// The dropped profile is second of four, so the two behind it move from places 2 and 3 to 1 and 2.
// An index not updated with them would find the wrong profile or none.
void TestProfileCache::droppingOneKeepsTheOthersInPlace()
{
    const QStringList names {"A.vtProfile", "GONE.vtProfile", "B.vtProfile", "C.vtProfile"};
    for (const QString& name : names) {
        // Each page gets a key named after itself, which shows below whether the content returned
        // belongs to the name asked for. The one left out becomes the unreadable one.
        if (name != QLatin1String("GONE.vtProfile"))
            m_files.insert(pagePath(name), profileAt(pagePath(name), QJsonObject {{name, QJsonObject {}}}));
        m_cache->putUnread(name, pagePath(name), QByteArray());
    }
    QVERIFY(!m_cache->find("GONE.vtProfile", pagePath("GONE.vtProfile")));
    // The profiles after the dropped one moved up a place; each is still found as itself.
    for (const QString& name : QStringList {"A.vtProfile", "B.vtProfile", "C.vtProfile"}) {
        const std::optional<ProfileData> found = m_cache->find(name, pagePath(name));
        QVERIFY2(found, qPrintable(name));
        QCOMPARE(found->folderPath, pagePath(name));
        QVERIFY(found->manifestObject().value("Actions").toObject().contains(name));
    }
}

QTEST_GUILESS_MAIN(TestProfileCache)
#include "tst_profilecache.moc"
