// The YouTube client with a locked keychain: a real gnome-keyring whose collection is locked, on a display where its
// password prompt appears and waits for the user. A signed-in user's client is made without waiting for it, holds
// the requests made meanwhile, and is signed in and sends them once the keychain answers; the stored sign-in stays.

#include "streaming/youtube/youtube.h"
#include "support/fakeyoutubeprovider.h"
#include "support/keyringcollection.h"
#include "support/logcapture.h"
#include "youtubesignin.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kEmail = QStringLiteral("streamer@example.com");
const QString kRefreshTokenEntry = QStringLiteral("google/refreshtoken");

} // namespace

class TestYouTubeLockedKeychain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void signedInOnceTheKeychainAnswers();
};

void TestYouTubeLockedKeychain::initTestCase()
{
    QVERIFY2(vt::test::prepareYouTubeTests(), vt::test::kNeedsKeyring);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QFAIL("needs a display for the keychain's prompt: ctest runs it through run-with-display.sh");
}

void TestYouTubeLockedKeychain::signedInOnceTheKeychainAnswers()
{
    std::unique_ptr<vt::test::FakeYouTubeProvider> provider = vt::test::startYouTubeProvider();
    QVERIFY(provider);
    {
        YouTube client;
        QVERIFY(vt::test::signIn(client, *provider, kEmail));
    }
    const QString refreshToken
        = vt::test::KeyringCollection::storedText(YouTube::keychainService(), kRefreshTokenEntry);
    QVERIFY(!refreshToken.isEmpty());
    const qsizetype requestsBefore = provider->requests().size();
    QVERIFY(vt::test::KeyringCollection::lock());

    vt::test::LogCapture log;
    YouTube restarted;
    QSignalSpy results(&restarted, &YouTube::updateGetViewersCountsRequestResult);
    QSignalSpy failed(&restarted, &YouTube::linkingFailed);
    restarted.getViewersCounts();
    // Made and asked while the keychain had not answered: nothing waited for it, and nothing was given up on.
    QVERIFY(!restarted.getLinkedStatus());
    QCOMPARE(results.size(), 0);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(provider->requests().size(), requestsBefore);
    QCOMPARE(log.count(QtWarningMsg, QStringLiteral("OAuth:")), 0);

    QVERIFY(vt::test::KeyringCollection::unlockWithoutPrompt());
    QTRY_VERIFY(restarted.getLinkedStatus());
    QTRY_COMPARE(results.size(), 1);
    QCOMPARE(results.at(0).value(0).toString(), QStringLiteral("Succeeded in get viewers counts."));
    QCOMPARE(failed.size(), 0);
    QCOMPARE(log.count(QtWarningMsg, QStringLiteral("keychain")), 0);
    QCOMPARE(vt::test::KeyringCollection::storedText(YouTube::keychainService(), kRefreshTokenEntry), refreshToken);

    restarted.logoutCurrentAccount();
}

QTEST_MAIN(TestYouTubeLockedKeychain)
#include "tst_youtubelockedkeychain.moc"
