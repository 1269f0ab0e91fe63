/*
 * Runs the update dialog from reading a feed to opening an installer, with a loopback HTTP server,
 * a recording desktop opener and an answer hook standing in for the network, the desktop and the
 * user. Before each test row init() builds a new server and opener, while the signing key from
 * initTestCase() is shared by the whole run. A test that checks for updates first sets what the
 * server answers, then takes a dialog from makeUpdater(), calls checkForUpdates() and presses
 * buttons. It then compares the dialog's text and buttons with the server's request log, the
 * recorded addresses and the files on disk.
 */
#include "appcore/downloader.h"
#include "editions/vtcoreconfiguration.h"
#include "online/updater.h"
#include "platform/crypto/installerverifier.h"
#include "platform/dialogs/custommessagebox.h"
#include "platform/system/desktopopener.h"
#include "profiles/utilities.h"
#include "support/loopbackhttpserver.h"
#include "support/mainthreadgap.h"
#include "support/peakmemory.h"
#include "support/testenvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

using vt::test::LoopbackHttpServer;
using vt::test::MainThreadGap;
using vt::test::PeakMemory;

namespace {

// The desktop as the updater sees it: records what it is asked to open, from whichever thread.
class RecordingOpener : public DesktopOpener
{
public:
    // The address is recorded even when the answer is false, so a test can tell a refused open
    // from one that was never tried: the "refused" row expects one address and no install signal.
    bool openUrl(const QUrl& url) override
    {
        QMutexLocker locker(&m_mutex);
        m_opened.append(url);
        return m_accepts;
    }
    QList<QUrl> opened() const
    {
        // The list is copied while the lock is held, so the caller can go through it while another
        // thread appends.
        QMutexLocker locker(&m_mutex);
        return m_opened;
    }
    // Call this before the click that starts the download, because openUrl() reads the flag when
    // the installer is ready.
    void setAccepts(bool accepts) { m_accepts = accepts; }

private:
    // Mutable because opened() is const and still has to lock.
    mutable QMutex m_mutex;
    QList<QUrl> m_opened;
    bool m_accepts = true;
};

// A signing key of the tests' own, standing in for the release key whose public half is in the edition table.
class SigningKey
{
public:
    // Each object generates its own 2048-bit RSA pair. The "another key" row relies on this: a
    // temporary SigningKey gives a public key that does not fit signatures made with m_key.
    SigningKey()
        : m_key(EVP_RSA_gen(2048))
    { }
    ~SigningKey() { EVP_PKEY_free(m_key); }
    // The destructor frees the raw key, so a copied object would free it a second time.
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    QByteArray publicPem() const
    {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, m_key);
        char* data = nullptr;
        // The pointer leads into the BIO's own buffer, so the bytes must be copied into the
        // QByteArray before BIO_free().
        const long size = BIO_get_mem_data(bio, &data);
        QByteArray pem(data, int(size));
        BIO_free(bio);
        return pem;
    }

    // Makes an RSA-PSS signature over the SHA-256 of the content, with a salt as long as the
    // digest (32 bytes). The verifier has to expect the same padding, so a change here needs one
    // there. The salt is random, so signing the same content twice gives different bytes.
    QByteArray sign(const QByteArray& content) const
    {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_PKEY_CTX* keyContext = nullptr;
        // The key context filled in here belongs to the digest context and goes away with it, so
        // it has no free call of its own.
        EVP_DigestSignInit(context, &keyContext, EVP_sha256(), nullptr, m_key);
        EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PSS_PADDING);
        EVP_PKEY_CTX_set_rsa_pss_saltlen(keyContext, RSA_PSS_SALTLEN_DIGEST);
        size_t length = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(content.constData());
        // With no output buffer the call only reports the space needed, 256 bytes for a 2048-bit
        // key. The second call signs and sets the length really used, to which the array is then
        // cut.
        EVP_DigestSign(context, nullptr, &length, bytes, size_t(content.size()));
        QByteArray signature(int(length), '\0');
        EVP_DigestSign(
            context, reinterpret_cast<unsigned char*>(signature.data()), &length, bytes, size_t(content.size()));
        EVP_MD_CTX_free(context);
        signature.truncate(int(length));
        return signature;
    }

private:
    EVP_PKEY* m_key = nullptr;
};

// The bytes differ at practically every position, so a part of a ranged download written to the
// wrong offset shows up when the file is compared.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Finds the button by its object name and gives null for an unknown one. The callers use the
// result without a check, so a renamed button in the dialog must be renamed here too.
QPushButton* button(const Updater& updater, const char* name)
{
    return updater.findChild<QPushButton*>(QLatin1String(name));
}

// The names of the buttons the dialog offers, in layout order.
QStringList shownButtons(const Updater& updater)
{
    QStringList shown;
    // The result follows the order of this list, so expected lists must keep it: "start" before
    // "notNow".
    for (const char* name : {"ok", "start", "notNow", "redownload", "cancel"}) {
        // Asks whether the button would show if the dialog did, so the result does not depend on
        // the dialog itself being on screen.
        if (button(updater, name)->isVisibleTo(&updater))
            shown.append(QLatin1String(name));
    }
    return shown;
}

} // namespace

class TstUpdater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void needToUpdate_data();
    void needToUpdate();
    void check_data();
    void check();
    void releaseNotesOfTheLanguage_data();
    void releaseNotesOfTheLanguage();
    void installerIsDownloadedCheckedAndOpened_data();
    void installerIsDownloadedCheckedAndOpened();
    void unverifiedInstallerIsNotOpened_data();
    void unverifiedInstallerIsNotOpened();
    void releaseNotesAreReadOnlyFromTheWeb_data();
    void releaseNotesAreReadOnlyFromTheWeb();
    void hostileFeedIsAFailedCheck_data();
    void hostileFeedIsAFailedCheck();
    void hostileInstallerDownloadSaysWhy_data();
    void hostileInstallerDownloadSaysWhy();
    void hostileFileNameDownloadsNothing_data();
    void hostileFileNameDownloadsNothing();
    void cancelAndClose_data();
    void cancelAndClose();
    void progressCountsBeyondThirtyTwoBits();

private:
    // Only the last part of fileUrl matters: it names the saved file. The bytes come from the
    // feed's downloadURL on the loopback server, so a host such as "any" need not exist.
    QJsonObject feed(const QString& version, const QString& fileUrl = QStringLiteral("http://any/setup.bin")) const;
    void serveFeed(const QJsonObject& feed);
    // The installer and its signature, which binds signedVersion to the bytes (of other bytes when not signedWell).
    void serveInstaller(const QByteArray& content, bool acceptRanges, bool signedWell = true,
        const QString& signedVersion = QStringLiteral("2.11.0.0"));
    QByteArray signatureOf(const QByteArray& content, const QString& version) const;
    std::unique_ptr<Updater> makeUpdater(bool online = true);

    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<SigningKey> m_key;
    // Shared with the dialog, so the test can still read the recorded addresses whatever the
    // dialog does with its own pointer.
    std::shared_ptr<RecordingOpener> m_opener;
    // The requests for message boxes in the current row, in the order they came.
    QList<CustomMessageBox::Request> m_boxes;
    // Read by the hook when a box is asked for, so a test can change it after init() has installed
    // the hook.
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
};

void TstUpdater::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // Generated once because making an RSA key is slow and no test alters it.
    m_key = std::make_unique<SigningKey>();
}

void TstUpdater::init()
{
    m_server = std::make_unique<LoopbackHttpServer>();
    // When this fails, Qt Test does not run the test function, so no row works with a server that
    // is not listening.
    QVERIFY(m_server->start());
    m_opener = std::make_shared<RecordingOpener>();
    m_boxes.clear();
    m_answer = QMessageBox::Ok;
    // The hook answers at once where a real box would wait for a user. It captures this object, so
    // it sees the current m_answer and m_boxes on each call.
    CustomMessageBox::setAnswerHook([this](const CustomMessageBox::Request& request) {
        m_boxes.append(request);
        return m_answer;
    });
    // Files left by an earlier row would spoil the checks that the folder is empty or that a file
    // does not exist.
    QDir(Utilities::getVantorUpdatePath()).removeRecursively();
}

void TstUpdater::cleanup()
{
    CustomMessageBox::setAnswerHook({});
}

// Builds the feed with addresses on the current server, so init() must have started it. The query
// in downloadURL tests two things: it must reach the server with the download, and ".sig" must be
// added to the path, not after the query. Otherwise the signature request would count as one more
// GET of download.bin.
QJsonObject TstUpdater::feed(const QString& version, const QString& fileUrl) const
{
    const QJsonObject notes {
        {"en", m_server->url("/notes/en.html").toString()}, {"zh_CN", m_server->url("/notes/zh.html").toString()}};
    return QJsonObject {{"CurrentVersion",
        QJsonObject {{"Version", version}, {"ReleaseNotes", notes}, {"fileURL", fileUrl},
            {"downloadURL", m_server->url("/files/download.bin?channel=stable").toString()}}}};
}

void TstUpdater::serveFeed(const QJsonObject& feed)
{
    m_server->serve("/update.json", QJsonDocument(feed).toJson(), false, "application/json");
    m_server->serve("/notes/en.html", "<h1>News</h1><p>English notes</p>", false, "text/html");
    m_server->serve("/notes/zh.html", "<p>Chinese notes</p>", false, "text/html");
}

// Signs a statement made of the version and the hex SHA-256 of the content, not the content
// itself. The statement comes from InstallerVerifier, so the tests sign the very form the dialog
// verifies.
QByteArray TstUpdater::signatureOf(const QByteArray& content, const QString& version) const
{
    return m_key->sign(InstallerVerifier::releaseStatement(
        version, QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
}

void TstUpdater::serveInstaller(
    const QByteArray& content, bool acceptRanges, bool signedWell, const QString& signedVersion)
{
    m_server->serve("/files/download.bin", content, acceptRanges);
    // With signedWell false the signature is well formed and made with the right key, but for
    // content one byte longer, so the mismatch of the hash alone must get it refused.
    m_server->serve("/files/download.bin.sig", signatureOf(signedWell ? content : content + "x", signedVersion), false);
}

// Replaces what would reach outside the test: the network probe, the feed address, the desktop and
// the public key. All are set before the dialog is returned, hence before a check; a test may set
// another verifier afterwards.
std::unique_ptr<Updater> TstUpdater::makeUpdater(bool online)
{
    auto updater = std::make_unique<Updater>();
    updater->setReachabilityProbe([online] { return online; });
    updater->setUpdateInformationUrl(m_server->url("/update.json").toString());
    updater->setDesktopOpener(m_opener);
    updater->setInstallerVerifier(InstallerVerifier(m_key->publicPem()));
    return updater;
}

void TstUpdater::needToUpdate_data()
{
    QTest::addColumn<QString>("published");
    QTest::addColumn<bool>("newer");
    QTest::newRow("next build") << "2.10.179.427" << true;
    QTest::newRow("next minor") << "2.11.0.0" << true;
    QTest::newRow("same") << "2.10.179.426" << false;
    QTest::newRow("older minor, larger parts") << "2.9.999.999" << false;
    QTest::newRow("major decides over a word") << "3.0.0.beta" << true;
    QTest::newRow("third part decides over a smaller fourth") << "2.10.180.0" << true;
    QTest::newRow("empty") << "" << false;
    // The missing fourth part counts as 0, which is below 426, so this version is older.
    QTest::newRow("three parts read as a fourth of 0") << "2.10.179" << false;
    QTest::newRow("three parts, newer third") << "2.10.180" << true;
    // The range of the parts differs: 5000000000 is kept as a number above 426 in the fourth
    // place, while in the first place of the next row it reads as 0, which is below 2.
    QTest::newRow("fourth part beyond 32 bits") << "2.10.179.5000000000" << true;
    QTest::newRow("first part beyond 32 bits reads as 0") << "5000000000.0.0.0" << false;
    QTest::newRow("words only") << "new.version" << false;
    QTest::newRow("parts after the fourth ignored") << "2.10.179.426.9" << false;
}

void TstUpdater::needToUpdate()
{
    QFETCH(QString, published);
    QFETCH(bool, newer);
    QCOMPARE(Updater::needToUpdate(published), newer);
}

// A silent check shows the dialog only for a newer version. A check the user asked for shows its
// result in the dialog, except offline, where an error box takes the dialog's place.
void TstUpdater::check_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("online");
    QTest::addColumn<QByteArray>("information");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("messageStart");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("errorBoxes");

    // These feeds have no ReleaseNotes, yet an offered update is expected to have a notes view.
    const QByteArray newer = "{\"CurrentVersion\":{\"Version\":\"2.11.0.0\"}}";
    const QByteArray same = "{\"CurrentVersion\":{\"Version\":\"2.10.179.426\"}}";
    const QStringList offer {"start", "notNow"};
    const QStringList ok {"ok"};
    const QString upToDate = QStringLiteral("你当前使用的版本已经是最新版本了！\nVantor 2.10.179.426");
    QTest::newRow("silent, newer") << true << true << newer << true << "检测到新版本：V2.11.0.0" << offer << 0;
    QTest::newRow("silent, same") << true << true << same << false << QString() << QStringList() << 0;
    QTest::newRow("silent, offline") << true << false << newer << false << QString() << QStringList() << 0;
    QTest::newRow("asked, newer") << false << true << newer << true << "检测到新版本：V2.11.0.0" << offer << 0;
    QTest::newRow("asked, same") << false << true << same << true << upToDate << ok << 0;
    // A feed that cannot be read is a failed check, not an up-to-date program.
    const QString failed = QStringLiteral("无法读取更新信息");
    QTest::newRow("asked, not JSON") << false << true << QByteArray("<html>") << true << failed << ok << 0;
    QTest::newRow("silent, not JSON") << true << true << QByteArray("<html>") << false << QString() << QStringList()
                                      << 0;
    QTest::newRow("asked, no version object")
        << false << true << QByteArray("{\"CurrentVersion\":\"2.11\"}") << true << failed << ok << 0;
    QTest::newRow("asked, offline") << false << false << newer << false << QString() << QStringList() << 1;
}

void TstUpdater::check()
{
    QFETCH(bool, silent);
    QFETCH(bool, online);
    QFETCH(QByteArray, information);
    QFETCH(bool, shown);
    QFETCH(QString, messageStart);
    QFETCH(QStringList, buttons);
    QFETCH(int, errorBoxes);
    m_server->serve("/update.json", information, false, "application/json");
    auto updater = makeUpdater(online);
    // An announced message that does not come fails the test, so it is announced only for the
    // unreadable feeds. They are told apart by this exact text, so the feeds in check_data() must
    // have no space around the colon.
    if (online && !information.contains("\"CurrentVersion\":{"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Update: no update information could be read"));
    // The comparisons follow without waiting: the request and the dialog's reaction are over when
    // this returns.
    updater->checkForUpdates(silent);

    QCOMPARE(updater->isVisible(), shown);
    QCOMPARE(m_boxes.size(), errorBoxes);
    if (errorBoxes) {
        QCOMPARE(m_boxes.first().kind, CustomMessageBox::Kind::Error);
        QCOMPARE(m_boxes.first().text, QStringLiteral("无法连接到网络！"));
    }
    // Offline, the probe must stop the check before a request is sent.
    QCOMPARE(m_server->count("GET", "/update.json"), online ? 1 : 0);
    if (!shown)
        return;
    QVERIFY2(updater->messageText().startsWith(messageStart), qPrintable(updater->messageText()));
    QCOMPARE(shownButtons(*updater), buttons);
    QCOMPARE(updater->releaseNotesView() != nullptr, buttons == QStringList({"start", "notNow"}));
    QVERIFY(!updater->progressBar()->isVisible());
}

void TstUpdater::releaseNotesOfTheLanguage_data()
{
    QTest::addColumn<QJsonValue>("ownEntry");
    QTest::addColumn<QString>("shown");
    QTest::newRow("notes of the language") << QJsonValue("/notes/zh.html") << "Chinese notes";
    QTest::newRow("empty entry falls back to en") << QJsonValue("") << "English notes";
    QTest::newRow("missing entry falls back to en") << QJsonValue(QJsonValue::Undefined) << "English notes";
}

void TstUpdater::releaseNotesOfTheLanguage()
{
    QFETCH(QJsonValue, ownEntry);
    QFETCH(QString, shown);
    // The first language of the edition's menu, which is not English.
    Utilities::saveLanguage(0);
    const QString language = Utilities::getLanguageString(VTCoreConfiguration::getSoftwareUUID());
    // If the language were English, the fallback could not be told from the language's own entry.
    QVERIFY(language != QLatin1String("en"));
    QJsonObject information = feed("2.11.0.0");
    QJsonObject version = information.value("CurrentVersion").toObject();
    QJsonObject notes {{"en", m_server->url("/notes/en.html").toString()}};
    // An undefined value leaves the language out of the notes, while an empty string puts in an
    // entry with no address. Both must lead to the English notes.
    if (!ownEntry.isUndefined())
        notes.insert(
            language, ownEntry.toString().isEmpty() ? QString() : m_server->url(ownEntry.toString()).toString());
    version.insert("ReleaseNotes", notes);
    information.insert("CurrentVersion", version);
    serveFeed(information);
    // Comes after serveFeed(), which serves plain notes at the same path. The word "ran" also
    // stands in the script's source, so the check below fails both when the script runs and when
    // its source is shown as text.
    m_server->serve("/notes/en.html",
        "<p>English notes</p><a href=\"file:///etc/passwd\">link</a><script>document.write('ran')</script>", false,
        "text/html");
    auto updater = makeUpdater();
    updater->checkForUpdates(true);
    // Done before the first check of the result, because a failing check leaves the function and
    // would leave language 0 set for later tests.
    Utilities::saveLanguage(1);

    QTextBrowser* view = updater->releaseNotesView();
    QVERIFY(view);
    QVERIFY2(view->toPlainText().contains(shown), qPrintable(view->toPlainText()));
    // Rich text only: no script runs and a link opens nothing.
    QVERIFY(!view->toPlainText().contains("ran"));
    QVERIFY(!view->openLinks());
    QVERIFY(!view->openExternalLinks());

    // Closing the dialog removes the notes view.
    updater->close();
    QVERIFY(!updater->releaseNotesView());
}

void TstUpdater::installerIsDownloadedCheckedAndOpened_data()
{
    QTest::addColumn<bool>("acceptRanges");
    QTest::newRow("eight ranged parts") << true;
    QTest::newRow("one request without Accept-Ranges") << false;
}

void TstUpdater::installerIsDownloadedCheckedAndOpened()
{
    QFETCH(bool, acceptRanges);
    // 204807 bytes do not divide evenly by eight (8 × 25600 leaves 7), so the split into parts has
    // to place the remainder correctly.
    const QByteArray content = randomBytes(200 * 1024 + 7);
    serveFeed(feed("2.11.0.0", "https://cdn.example/releases/Vantor-2.11.0.0.run"));
    serveInstaller(content, acceptRanges);
    auto updater = makeUpdater();
    updater->checkForUpdates(true);
    QVERIFY(updater->isVisible());
    QSignalSpy install(updater.get(), &Updater::sigStartInstallNewVersion);
    // The spies must exist before the click, since the download runs inside it and earlier signals
    // would be lost.
    QSignalSpy lengths(updater->downloader(), &Downloader::sigGetContentLength);

    button(*updater, "start")->click();
    QTRY_COMPARE(install.count(), 1);

    const QString target = QDir::toNativeSeparators(Utilities::getVantorUpdatePath() + "/Vantor-2.11.0.0.run");
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    QCOMPARE(m_opener->opened(), QList<QUrl> {QUrl::fromLocalFile(target)});
    QCOMPARE(updater->messageText(), QStringLiteral("新版本下载完成，开始安装..."));
    // The first reported length must be that of the whole installer, also when it is fetched in
    // parts.
    QCOMPARE(lengths.first().first().toLongLong(), qint64(content.size()));
    QCOMPARE(updater->progressBar()->value(), updater->progressBar()->maximum());
    int ranged = 0;
    for (const LoopbackHttpServer::Request& request : m_server->requests()) {
        // The signature and requests by other methods are left out, so only transfers of the
        // installer's bytes are counted.
        if (request.method == "GET" && request.path == "/files/download.bin") {
            QCOMPARE(request.url.query(), QStringLiteral("channel=stable"));
            ranged += request.headers.contains("range") ? 1 : 0;
        }
    }
    // With ranges the server sees eight GETs, each with a Range header. Without them it sees a
    // single GET that has none.
    QCOMPARE(m_server->count("GET", "/files/download.bin"), acceptRanges ? 8 : 1);
    QCOMPARE(ranged, acceptRanges ? 8 : 0);
    QCOMPARE(m_server->count("GET", "/files/download.bin.sig"), 1);
}

// Each fault leaves the download itself intact, so the reason must come from the signature check
// or, for "refused", from the desktop after the signature was accepted.
void TstUpdater::unverifiedInstallerIsNotOpened_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("signature of other bytes") << "bad"
                                              << "the signature does not match the installer";
    // An old signed installer offered under a newer number.
    QTest::newRow("signature of another version") << "old version"
                                                  << "the signature does not match the installer and its version";
    // Made with the right key over the raw bytes, this signature says nothing about the version
    // and must not count.
    QTest::newRow("signature of the bare installer") << "bare"
                                                     << "the signature does not match the installer";
    QTest::newRow("no signature on the server") << "missing"
                                                << "the installer has no signature";
    QTest::newRow("no key in the edition") << "no key"
                                           << "no public key for installer signatures is configured";
    QTest::newRow("another key") << "other key"
                                 << "the signature does not match the installer";
    QTest::newRow("desktop refuses") << "refused"
                                     << "the desktop cannot open";
}

void TstUpdater::unverifiedInstallerIsNotOpened()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    const QByteArray content = randomBytes(4096);
    serveFeed(feed("2.11.0.0"));
    serveInstaller(content, true, fault != "bad", fault == "old version" ? "2.10.0.0" : "2.11.0.0");
    if (fault == "bare")
        m_server->serve("/files/download.bin.sig", m_key->sign(content), false);
    if (fault == "missing")
        m_server->fail("/files/download.bin.sig", 404);
    auto updater = makeUpdater();
    if (fault == "no key")
        updater->setInstallerVerifier(InstallerVerifier());
    // The temporary key may go at the end of the statement, because publicPem() returns a copy of
    // the text.
    if (fault == "other key")
        updater->setInstallerVerifier(InstallerVerifier(SigningKey().publicPem()));
    m_opener->setAccepts(fault != "refused");
    updater->checkForUpdates(false);
    QSignalSpy install(updater.get(), &Updater::sigStartInstallNewVersion);

    button(*updater, "start")->click();
    // The message may change after the click has returned, so it is waited for.
    QTRY_VERIFY(updater->messageText().startsWith(QStringLiteral("安装程序未打开：")));
    QVERIFY2(updater->messageText().contains(reason), qPrintable(updater->messageText()));
    // Only the "refused" row gets as far as the desktop. Even there the install signal must not
    // come, as nothing was opened.
    QCOMPARE(m_opener->opened().size(), fault == "refused" ? 1 : 0);
    QCOMPARE(install.count(), 0);
    QVERIFY(updater->isVisible());
    QCOMPARE(shownButtons(*updater), QStringList {"ok"});
    button(*updater, "ok")->click();
    QVERIFY(!updater->isVisible());
}

void TstUpdater::releaseNotesAreReadOnlyFromTheWeb_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("local file") << "file:///etc/passwd";
    QTest::newRow("data address") << "data:text/html,<p>forged</p>";
    // The path exists on the test server, so if it were resolved against the feed's address, the
    // request count at the end would show it.
    QTest::newRow("relative path") << "/notes/en.html";
}

void TstUpdater::releaseNotesAreReadOnlyFromTheWeb()
{
    QFETCH(QString, address);
    QJsonObject information = feed("2.11.0.0");
    QJsonObject version = information.value("CurrentVersion").toObject();
    // Both languages get the address, so the row does not depend on which language is set.
    version.insert("ReleaseNotes", QJsonObject {{"en", address}, {"zh_CN", address}});
    information.insert("CurrentVersion", version);
    serveFeed(information);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("release notes address .* is not an http\\(s\\) address"));
    auto updater = makeUpdater();
    updater->checkForUpdates(true);
    // The update is still offered, without notes.
    QCOMPARE(shownButtons(*updater), (QStringList {"start", "notNow"}));
    QVERIFY(updater->releaseNotesView());
    QCOMPARE(updater->releaseNotesView()->toPlainText(), QString());
    QCOMPARE(m_server->count("GET", "/notes/en.html"), 0);
}

void TstUpdater::hostileFeedIsAFailedCheck_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("feed without end") << "endless";
    QTest::newRow("huge feed") << "huge";
    QTest::newRow("stalled feed") << "stall";
}

// Each feed must end as an unreadable one, within bounds on time and memory. The huge feed is 4
// GiB, one byte more than an unsigned 32-bit number can hold. The stalled one stops after 20
// bytes, so only the timeout can end it.
void TstUpdater::hostileFeedIsAFailedCheck()
{
    QFETCH(QString, kind);
    if (kind == "endless")
        m_server->serveMade("/update.json", LoopbackHttpServer::kEndless);
    else if (kind == "huge")
        m_server->serveMade("/update.json", qint64(4) * 1024 * 1024 * 1024);
    else
        m_server->stallAfter("/update.json", QJsonDocument(feed("2.11.0.0")).toJson(), 20, false);
    auto updater = makeUpdater();
    QVERIFY(updater->checkIsNetworkOnline());
    // Must be set before the check, which waits for the request inside the call.
    updater->downloader()->setRequestTimeoutMs(1000);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Request of .* failed"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Update: no update information could be read"));
    // Both are created right before the call, so that the check is what they measure and not the
    // setup.
    MainThreadGap gap;
    PeakMemory memory;
    updater->checkForUpdates(false);
    QVERIFY2(gap.withinLimits(), qPrintable(gap.describe()));
    QVERIFY2(memory.withinLimit(), qPrintable(memory.describe()));
    QVERIFY(updater->isVisible());
    QCOMPARE(updater->messageText(), QStringLiteral("无法读取更新信息"));
    QCOMPARE(shownButtons(*updater), QStringList {"ok"});
}

// The numbers in the reasons come from the test body: 16 MiB is the size limit and 1 s the request
// timeout set there, so they must change together.
void TstUpdater::hostileInstallerDownloadSaysWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("installer without end") << "endless"
                                           << "the download is larger than the limit of 16 MiB";
    QTest::newRow("installer beyond the limit") << "huge"
                                                << "the download is larger than the limit of 16 MiB";
    QTest::newRow("stalled installer") << "stall"
                                       << "the server sent nothing for 1 s";
}

void TstUpdater::hostileInstallerDownloadSaysWhy()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    serveFeed(feed("2.11.0.0", "https://cdn.example/releases/Vantor-2.11.0.0.run"));
    if (kind == "endless")
        m_server->serveMade("/files/download.bin", LoopbackHttpServer::kEndless);
    else if (kind == "huge")
        m_server->serveMade("/files/download.bin", qint64(20) * 1024 * 1024 * 1024);
    else
        m_server->stallAfter("/files/download.bin", randomBytes(100000), 1000);
    auto updater = makeUpdater();
    // The limit is lowered so that the endless installer and the one of 20 GiB reach it quickly.
    updater->setInstallerSizeLimit(qint64(16) * 1024 * 1024);
    updater->checkForUpdates(true);
    updater->downloader()->setRequestTimeoutMs(1000);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Download of .*"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("downloadError"));
    MainThreadGap gap;
    PeakMemory memory;
    button(*updater, "start")->click(); // returns when the download has ended
    QVERIFY2(gap.withinLimits(), qPrintable(gap.describe()));
    QVERIFY2(memory.withinLimit(), qPrintable(memory.describe()));
    QCOMPARE(updater->messageText(), QStringLiteral("Download error: ") + reason);
    // Hidden files are listed too, so a partial download under a dotted name would also be found.
    QCOMPARE(QDir(Utilities::getVantorUpdatePath()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // A download that failed must not lead on to the signature.
    QCOMPARE(m_server->count("GET", "/files/download.bin.sig"), 0);
    QCOMPARE(m_opener->opened().size(), 0);
}

// None of these addresses ends in a usable file name, so getFileName() must return an empty string
// for each.
void TstUpdater::hostileFileNameDownloadsNothing_data()
{
    QTest::addColumn<QString>("fileUrl");
    QTest::newRow("ends in a slash") << "https://cdn.example/releases/";
    QTest::newRow("parent folder") << "https://cdn.example/releases/..";
    // After the last slash this reads ..\..\autostart.sh, which is a climb of two folders where
    // the backslash separates paths.
    QTest::newRow("backslash climb") << "https://cdn.example/..\\..\\autostart.sh";
    QTest::newRow("current folder") << ".";
    QTest::newRow("empty") << "";
}

void TstUpdater::hostileFileNameDownloadsNothing()
{
    QFETCH(QString, fileUrl);
    serveFeed(feed("2.11.0.0", fileUrl));
    // The installer and its signature are in order, so only the file name can stop the download.
    serveInstaller(randomBytes(1024), true);
    auto updater = makeUpdater();
    updater->checkForUpdates(true);
    QCOMPARE(updater->getFileName(fileUrl), QString());

    button(*updater, "start")->click();
    // Neither method reached the server, so the name was refused before the first request.
    QCOMPARE(m_server->count("HEAD", "/files/download.bin"), 0);
    QCOMPARE(m_server->count("GET", "/files/download.bin"), 0);
    QCOMPARE(shownButtons(*updater), QStringList {"cancel"});
    QCOMPARE(QDir(Utilities::getVantorUpdatePath()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(m_opener->opened().size(), 0);
}

void TstUpdater::cancelAndClose_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<int>("questions");
    QTest::newRow("cancel answered Cancel keeps the download") << "cancel" << QMessageBox::Cancel << true << 1;
    QTest::newRow("cancel answered Ok stops it") << "cancel" << QMessageBox::Ok << false << 1;
    QTest::newRow("closing stops it without a question") << "close" << QMessageBox::Ok << false << 0;
}

void TstUpdater::cancelAndClose()
{
    QFETCH(QString, how);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, goesOn);
    QFETCH(int, questions);
    const QByteArray content = randomBytes(64 * 1024);
    serveFeed(feed("2.11.0.0"));
    // One request that stops after 1024 of 65536 bytes: progress is reported, but the download
    // cannot finish before the test acts.
    m_server->stallAfter("/files/download.bin", content, 1024, false);
    // A valid signature is served so that a missing signature cannot be what keeps the installer
    // from being opened.
    m_server->serve("/files/download.bin.sig", signatureOf(content, "2.11.0.0"), false);
    auto updater = makeUpdater();
    updater->checkForUpdates(true);
    m_answer = answer;
    Updater* dialog = updater.get();
    bool goingOnAfterAction = false;
    bool acted = false;
    // The slot refers to local variables. That works because the click below returns only when the
    // download has ended, so they exist while it reports progress.
    connect(updater->downloader(), &Downloader::sigUpdateDownloadProgress, this, [&, dialog] {
        if (acted)
            return;
        // Progress can be reported many times; the action must happen once, or the number of
        // questions would be wrong.
        acted = true;
        // Delayed to the next turn of the event loop, so the dialog is not closed from inside the
        // downloader's own signal.
        QTimer::singleShot(0, this, [&, dialog] {
            if (how == "cancel")
                dialog->cancelUpdate();
            else
                dialog->close();
            // Answered with Cancel, the dialog stays and the download goes on: end it now.
            goingOnAfterAction = dialog->isVisible() && dialog->isDownloading();
            // The state is noted first. Without this close the stalled download would hold up the
            // click until it timed out.
            if (goingOnAfterAction)
                dialog->close();
        });
    });
    button(*updater, "start")->click(); // returns when the download has ended

    QVERIFY(acted);
    QCOMPARE(goingOnAfterAction, goesOn);
    QCOMPARE(m_boxes.size(), questions);
    if (questions) {
        QCOMPARE(m_boxes.first().kind, CustomMessageBox::Kind::Critical);
        QCOMPARE(m_boxes.first().title, QStringLiteral("取消下载"));
    }
    QVERIFY(!updater->isVisible());
    QVERIFY(!updater->isDownloading());
    // The feed's default address ends in setup.bin, so this is where a finished download would be.
    QVERIFY(!QFile::exists(Utilities::getVantorUpdatePath() + "/setup.bin"));
    QCOMPARE(m_opener->opened().size(), 0);
}

// 5 GiB is 5368709120, more than the int range of a QProgressBar (up to 2147483647), so the dialog
// has to scale the values. Cut to 32 bits the length would be 1073741824, and half of the download
// would already overfill the bar.
void TstUpdater::progressCountsBeyondThirtyTwoBits()
{
    Updater updater;
    const qint64 fiveGiB = qint64(5) << 30;
    updater.updateTotalLength(fiveGiB);
    QProgressBar* bar = updater.progressBar();
    // A maximum of 0 would let the comparisons below pass with a bar that never moves.
    QVERIFY(bar->maximum() > 0);
    updater.updateDownloadProgress(fiveGiB / 2);
    // Scaling to whole steps may round, so one step of difference is allowed at the half; the end
    // must match exactly.
    QVERIFY(qAbs(bar->value() - bar->maximum() / 2) <= 1);
    updater.updateDownloadProgress(fiveGiB);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(updater.messageText(), QStringLiteral("正在下载新版本，请稍候..."));
}

QTEST_MAIN(TstUpdater)
#include "tst_updater.moc"
