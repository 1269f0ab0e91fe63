/*
 * Runs Downloader against an HTTP server on the loopback interface and checks its signals, the
 * requests it sent and the files it left. Each test gets a new server and an empty folder from
 * init(), makes a path of the server behave well or badly, then fetches a small text with
 * downloadAppInformation or a file with readyToDownload. The latter returns only once the download
 * has ended, so the spies can be checked right after it, and slots that cancel, delete or start
 * another download run inside that call. In the failure tests a file already at the target has to
 * survive unchanged, with nothing beside it.
 */
#include "appcore/downloader.h"
#include "profiles/utilities.h"
#include "support/fullfilesystem.h"
#include "support/loopbackhttpserver.h"
#include "support/mainthreadgap.h"
#include "support/peakmemory.h"
#include "support/testbytes.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using vt::test::LoopbackHttpServer;
using vt::test::MainThreadGap;
using vt::test::PeakMemory;

class tst_Downloader : public QObject
{
    Q_OBJECT

private:
    // Replaced in init(), so the request counts start from zero for each data row.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;

    static QByteArray makeBody(int size) { return vt::test::incompressibleBytes(size); }

    QString target() const { return m_dir->filePath(QStringLiteral("installer.pkg")); }

    // A file that cannot be opened gives a marker text instead of nothing; otherwise the
    // empty-file download would pass even if no file had been created.
    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The file is flushed and closed when the function returns, so the old content is on disk
    // before a download starts.
    void writeTarget(const QByteArray& content) const
    {
        QFile file(target());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Nothing but the target itself (when expected) may stay behind: no temporary or partial files.
    QStringList leftovers() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden); }

    // Counts the GETs that asked for a byte range, which is the number of parts actually
    // requested. The HEAD of the size probe and plain GETs are left out. Header names are looked
    // up in lower case.
    int rangedGets(const QString& path) const
    {
        int count = 0;
        for (const auto& request : m_server->requests())
            count += request.method == "GET" && request.path == path && request.headers.contains("range") ? 1 : 0;
        return count;
    }

private slots:
    void initTestCase()
    {
        vt::test::prepareTestEnvironment();
        QVERIFY(QDir().mkpath(Utilities::getVantorConfigPath()));
    }

    // Runs before each data row as well. Assigning the new folder object deletes the previous
    // folder with its content.
    void init()
    {
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->start());
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void probeHostIsASetting_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("online");
        // Being offline is a detail for the caller to report; a setting that names no host is a fault.
        QTest::addColumn<int>("level");
        // A level of -1 means that no message is expected.
        QTest::newRow("loopback name") << "localhost" << true << -1;
        QTest::newRow("loopback address") << "127.0.0.1" << true << -1;
        // The top-level name "invalid" is reserved and never resolves, so this row does not depend
        // on the network the test runs in.
        QTest::newRow("name that cannot resolve") << "nonexistent.invalid" << false << int(QtDebugMsg);
        QTest::newRow("no host configured") << "" << false << int(QtCriticalMsg);
    }

    void probeHostIsASetting()
    {
        QFETCH(QString, host);
        QFETCH(bool, online);
        QFETCH(int, level);
        {
            // The inner block destroys the settings object, which writes the value to the file
            // before the Downloader is created.
            QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Network/probeHost"), host);
        }
        if (level >= 0)
            QTest::ignoreMessage(QtMsgType(level), QRegularExpression(QStringLiteral("Network check")));
        Downloader downloader;
        QCOMPARE(downloader.checkIsNetworkOnline(), online);
    }

    void appInformation_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("followRedirects");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain GET") << "/info.json" << true << QByteArray(R"({"CurrentVersion":{}})");
        QTest::newRow("redirect followed") << "/moved" << true << QByteArray(R"({"CurrentVersion":{}})");
        QTest::newRow("redirect not followed") << "/moved" << false << QByteArray();
        QTest::newRow("missing page") << "/nothing" << true << QByteArray();
        QTest::newRow("server error") << "/broken" << true << QByteArray();
    }

    void appInformation()
    {
        QFETCH(QString, path);
        QFETCH(bool, followRedirects);
        QFETCH(QByteArray, expected);
        m_server->serve(QStringLiteral("/info.json"), R"({"CurrentVersion":{}})", false, "application/json");
        m_server->redirect(QStringLiteral("/moved"), QStringLiteral("/info.json"));
        m_server->fail(QStringLiteral("/broken"), 500, "oops");
        // Only the missing page and the server error must be logged. The redirect that is not
        // followed gives an empty answer too, but no warning is asked for.
        if (expected.isEmpty() && followRedirects)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Request of .* failed")));
        Downloader downloader;
        QCOMPARE(downloader.downloadAppInformation(m_server->url(path).toString(), followRedirects), expected);
        // The page is fetched once, directly or through the redirect, and not at all in the rows
        // that end empty. This also shows that a redirect not followed is not requested behind the
        // caller's back.
        QCOMPARE(m_server->count("GET", QStringLiteral("/info.json")), expected.isEmpty() ? 0 : 1);
    }

    void appInformationFromAClosedPort()
    {
        // Listening on port 0 lets the system pick a free port. Once the server is closed nothing
        // listens there, so the connection is refused at once instead of reaching some other
        // service.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Request of .* failed")));
        Downloader downloader;
        QVERIFY(downloader.downloadAppInformation(QStringLiteral("http://127.0.0.1:%1/x").arg(port), true).isEmpty());
    }

    void appInformationFromAStalledServer()
    {
        m_server->stallAfter(QStringLiteral("/info.json"), R"({"CurrentVersion":{}})", 5, false);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Request of .* failed")));
        Downloader downloader;
        // The server never finishes its answer, so the timeout is what ends the request; a short
        // one keeps the test short.
        downloader.setRequestTimeoutMs(200);
        QVERIFY(
            downloader.downloadAppInformation(m_server->url(QStringLiteral("/info.json")).toString(), true).isEmpty());
    }

    // Feeds, notes and signatures are small: a server that sends more, or never stops, gets nothing read whole.
    void appInformationIsBounded_data()
    {
        // 0 selects the server that stalls; other values are the size of the body the server
        // makes, with kEndless for one that does not stop.
        QTest::addColumn<qint64>("madeBytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("body without end") << LoopbackHttpServer::kEndless << "larger than the limit";
        QTest::newRow("huge body") << qint64(200) * 1024 * 1024 << "larger than the limit";
        QTest::newRow("stall after the first bytes") << qint64(0) << "sent nothing for";
    }

    void appInformationIsBounded()
    {
        QFETCH(qint64, madeBytes);
        QFETCH(QString, reason);
        if (madeBytes != 0)
            m_server->serveMade(QStringLiteral("/info.json"), madeBytes);
        else
            m_server->stallAfter(QStringLiteral("/info.json"), makeBody(100000), 10, false);
        // The reason is appended to the pattern unescaped, which works because none of the reasons
        // contains a character with a special meaning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Request of .* failed: .*") + reason));
        Downloader downloader;
        downloader.setRequestTimeoutMs(300);
        // Both measurements start after the server has been set up, so building the test body does
        // not count towards them.
        MainThreadGap gap;
        PeakMemory memory;
        // What had arrived before the limit or the timeout must not be handed out as if it were
        // the whole answer.
        QVERIFY(
            downloader.downloadAppInformation(m_server->url(QStringLiteral("/info.json")).toString(), true).isEmpty());
        QVERIFY2(gap.withinLimits(), qPrintable(gap.describe()));
        QVERIFY2(memory.withinLimit(), qPrintable(memory.describe()));
    }

    // A hostile or broken server ends the download with a message; the old file stays, no partial file is left.
    void hostileServersEndTheDownload_data()
    {
        // The kind picks the server's behaviour and the parts are what the caller asks for. Too
        // large a body and silence are each tried with one request and with several, because the
        // two ways of downloading have to stop by themselves.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("reason");
        QTest::newRow("body without end") << "endless" << 1 << "the download is larger than the limit of 32 MiB";
        QTest::newRow("announced length beyond the limit, in parts")
            << "huge" << 8 << "the download is larger than the limit of 32 MiB";
        QTest::newRow("announced length beyond the limit")
            << "huge" << 1 << "the download is larger than the limit of 32 MiB";
        QTest::newRow("stall in one GET") << "stall" << 1 << "the server sent nothing for 1 s";
        QTest::newRow("stall in parts") << "stall" << 4 << "the server sent nothing for 1 s";
        QTest::newRow("size probe without an answer") << "silent" << 4 << "the server sent nothing for 1 s";
    }

    void hostileServersEndTheDownload()
    {
        QFETCH(QString, kind);
        QFETCH(int, parts);
        QFETCH(QString, reason);
        const QString path = QStringLiteral("/setup.pkg");
        if (kind == QLatin1String("endless")) {
            m_server->serveMade(path, LoopbackHttpServer::kEndless);
        } else if (kind == QLatin1String("huge")) {
            // The first factor is made 64 bits wide because the product, 17179869184, does not fit
            // an int. It is 512 times the limit of 32 MiB set below.
            m_server->serveMade(path, qint64(16) * 1024 * 1024 * 1024);
        } else if (kind == QLatin1String("stall")) {
            m_server->stallAfter(path, makeBody(100000), 2000);
        } else {
            // Answers no request at all, the HEAD included, so the download already fails while
            // asking for the size.
            m_server->handle(path, [](const LoopbackHttpServer::Request&) {
                LoopbackHttpServer::Response response;
                response.silent = true;
                return response;
            });
        }
        writeTarget("the installer from last time");

        Downloader downloader;
        downloader.setSizeLimit(qint64(32) * 1024 * 1024);
        // These 1000 ms are the "1 s" in the expected reasons.
        downloader.setRequestTimeoutMs(1000);
        QSignalSpy completed(&downloader, &Downloader::sigDownloadCompleted);
        QSignalSpy failed(&downloader, &Downloader::sigDownloadError);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Download of .*") + reason));
        MainThreadGap gap;
        PeakMemory memory;
        downloader.readyToDownload(m_server->url(path).toString(), target(), parts, true);

        QVERIFY2(gap.withinLimits(), qPrintable(gap.describe()));
        QVERIFY2(memory.withinLimit(), qPrintable(memory.describe()));
        QCOMPARE(completed.count(), 0);
        // Exactly one error, even when four parts stall at the same time.
        QCOMPARE(failed.count(), 1);
        // The second argument is the text for the user. It is compared in full, while the log line
        // only has to contain it.
        QCOMPARE(failed.at(0).at(1).toString(), reason);
        QVERIFY(!downloader.isDownloading());
        QCOMPARE(contentOf(target()), QByteArray("the installer from last time"));
        QCOMPARE(leftovers(), QStringList {QStringLiteral("installer.pkg")});
    }

    void downloadsWholeFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("parts");
        QTest::addColumn<bool>("acceptRanges");
        // How many GETs with a byte range the server should see; 0 stands for a single plain GET
        // or none.
        QTest::addColumn<int>("expectedRanges");
        QTest::newRow("one part: one plain GET") << 100000 << 1 << true << 0;
        QTest::newRow("four parts") << 100000 << 4 << true << 4;
        // 1000003 divided by 8 is 125000 with 3 left over, so equal parts would lose the last
        // three bytes.
        QTest::newRow("eight parts of an odd size") << 1000003 << 8 << true << 8;
        // A part needs at least one byte, so 3 bytes give three requests although eight parts were
        // asked for.
        QTest::newRow("more parts than bytes") << 3 << 8 << true << 3;
        QTest::newRow("server without ranges: one GET") << 50000 << 8 << false << 0;
        // An empty file has no byte that a range could name, so no ranged request may be sent. The
        // older file still has to be replaced by an empty one.
        QTest::newRow("empty file") << 0 << 4 << true << 0;
    }

    void downloadsWholeFile()
    {
        QFETCH(int, size);
        QFETCH(int, parts);
        QFETCH(bool, acceptRanges);
        QFETCH(int, expectedRanges);
        const QByteArray body = makeBody(size);
        m_server->serve(QStringLiteral("/setup.pkg"), body, acceptRanges);
        writeTarget("an older installer that must be replaced");

        Downloader downloader;
        QSignalSpy length(&downloader, &Downloader::sigGetContentLength);
        QSignalSpy progress(&downloader, &Downloader::sigUpdateDownloadProgress);
        QSignalSpy progressWithTotal(&downloader, &Downloader::sigUpdateDownloadProgressWithTotalSize);
        QSignalSpy completed(&downloader, &Downloader::sigDownloadCompleted);
        QSignalSpy failed(&downloader, &Downloader::sigDownloadError);
        bool busyDuringDownload = false;
        // The state is sampled from inside the download, because by the time readyToDownload
        // returns it is already false again.
        connect(&downloader, &Downloader::sigGetContentLength, this,
            [&] { busyDuringDownload = downloader.isDownloading(); });

        downloader.readyToDownload(m_server->url(QStringLiteral("/setup.pkg")).toString(), target(), parts, true);

        QCOMPARE(failed.count(), 0);
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.at(0).at(0).toString(), target());
        QVERIFY(busyDuringDownload);
        QVERIFY(!downloader.isDownloading());
        // The length is announced once for the whole file, not once for each part.
        QCOMPARE(length.count(), 1);
        QCOMPARE(length.at(0).at(0).toLongLong(), qint64(size));
        QVERIFY(contentOf(target()) == body);
        QCOMPARE(leftovers(), QStringList {QStringLiteral("installer.pkg")});
        // One size probe is made whatever the number of parts, and also when a single GET follows.
        QCOMPARE(m_server->count("HEAD", QStringLiteral("/setup.pkg")), 1);
        QCOMPARE(rangedGets(QStringLiteral("/setup.pkg")), expectedRanges);
        // An empty file need not report progress. Otherwise the last report must equal the full
        // size, so with several parts it has to be their sum and not the count of one part.
        if (size > 0) {
            QVERIFY(progress.count() > 0);
            QCOMPARE(progress.last().at(0).toLongLong(), qint64(size));
            QCOMPARE(progressWithTotal.last().at(0).toLongLong(), qint64(size));
            QCOMPARE(progressWithTotal.last().at(1).toLongLong(), qint64(size));
        }
    }

    void redirectsAreFollowedOnce()
    {
        const QByteArray body = makeBody(40000);
        m_server->serve(QStringLiteral("/files/setup.pkg"), body);
        m_server->redirect(QStringLiteral("/latest"), QStringLiteral("/files/setup.pkg"), 301);
        Downloader downloader;
        QSignalSpy completed(&downloader, &Downloader::sigDownloadCompleted);
        downloader.readyToDownload(m_server->url(QStringLiteral("/latest")).toString(), target(), 4, true);
        QCOMPARE(completed.count(), 1);
        QVERIFY(contentOf(target()) == body);
        // Only the size probe went through the redirect; the parts go straight to where it ended.
        QCOMPARE(m_server->count("HEAD", QStringLiteral("/latest")), 1);
        QCOMPARE(m_server->count("GET", QStringLiteral("/latest")), 0);
        QCOMPARE(rangedGets(QStringLiteral("/files/setup.pkg")), 4);
    }

    void failuresLeaveTheTargetAlone_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("followRedirects");
        // A dropped connection is seen either as the close itself or as a body shorter than announced, depending on
        // which the network stack notices first: both are reported failures.
        QTest::addColumn<QList<int>>("errors");
        const QList<int> dropped {int(QNetworkReply::RemoteHostClosedError), int(QNetworkReply::ProtocolFailure)};
        QTest::newRow("missing file at the size probe")
            << "/missing" << true << QList<int> {int(QNetworkReply::ContentNotFoundError)};
        // The size probe gets the redirect itself as its answer, and this has to be reported as an
        // error, not taken for a file.
        QTest::newRow("redirect not followed")
            << "/latest" << false << QList<int> {int(QNetworkReply::ProtocolFailure)};
        QTest::newRow("one part answers 500")
            << "/flaky" << true << QList<int> {int(QNetworkReply::InternalServerError)};
        QTest::newRow("one part drops the connection") << "/dropping" << true << dropped;
        QTest::newRow("server ignores the byte range")
            << "/lying" << true << QList<int> {int(QNetworkReply::ProtocolFailure)};
        QTest::newRow("single GET drops the connection") << "/dropping-single" << true << dropped;
    }

    void failuresLeaveTheTargetAlone()
    {
        QFETCH(QString, path);
        QFETCH(bool, followRedirects);
        QFETCH(QList<int>, errors);
        const QByteArray body = makeBody(60000);
        m_server->serve(QStringLiteral("/files/setup.pkg"), body);
        m_server->redirect(QStringLiteral("/latest"), QStringLiteral("/files/setup.pkg"));
        // Only a GET that starts at byte 0 succeeds; the others get status 500. The probe is
        // answered normally, so the failure comes once the parts are under way, and a part that
        // did arrive must not save the download.
        m_server->handle(QStringLiteral("/flaky"), [body](const LoopbackHttpServer::Request& request) {
            LoopbackHttpServer::Response response = LoopbackHttpServer::bodyResponse(request, body, true);
            if (request.method == "GET" && !request.headers.value("range").startsWith("bytes=0-")) {
                response.status = 500;
                response.body = "part failed";
            }
            return response;
        });
        // Here it is the first part that breaks off, after 100 bytes, while the other parts can
        // complete. A check of the last part alone would miss it.
        m_server->handle(QStringLiteral("/dropping"), [body](const LoopbackHttpServer::Request& request) {
            LoopbackHttpServer::Response response = LoopbackHttpServer::bodyResponse(request, body, true);
            if (request.method == "GET" && request.headers.value("range").startsWith("bytes=0-"))
                response.sendBodyBytes = 100; // then the connection closes, short of the announced length
            return response;
        });
        // The range is taken out of a copy of the request, so each part is answered with all 60000
        // bytes. Written at the offsets of the parts these would give a damaged file, so the
        // download has to refuse them.
        m_server->handle(QStringLiteral("/lying"), [body](const LoopbackHttpServer::Request& request) {
            LoopbackHttpServer::Request withoutRange = request;
            withoutRange.headers.remove("range");
            return LoopbackHttpServer::bodyResponse(withoutRange, body, true);
        });
        // Without range support the file is fetched with one GET, so this tests the break in the
        // single-request path although four parts are asked for below.
        m_server->handle(QStringLiteral("/dropping-single"), [body](const LoopbackHttpServer::Request& request) {
            LoopbackHttpServer::Response response = LoopbackHttpServer::bodyResponse(request, body, false);
            if (request.method == "GET")
                response.sendBodyBytes = 1000;
            return response;
        });
        writeTarget("the installer from last time");

        Downloader downloader;
        QSignalSpy completed(&downloader, &Downloader::sigDownloadCompleted);
        QSignalSpy failed(&downloader, &Downloader::sigDownloadError);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Download of .* failed")));
        downloader.readyToDownload(m_server->url(path).toString(), target(), 4, followRedirects);

        QCOMPARE(completed.count(), 0);
        // Several parts can fail in the same download, as with /flaky, yet the caller hears of it
        // once.
        QCOMPARE(failed.count(), 1);
        // The spy holds the error as a variant of the enum type; it becomes an int to be looked up
        // in the row's list of accepted codes.
        const int error = int(failed.at(0).at(0).value<QNetworkReply::NetworkError>());
        QVERIFY2(errors.contains(error), qPrintable(QStringLiteral("unexpected error %1").arg(error)));
        QVERIFY(!failed.at(0).at(1).toString().isEmpty());
        QVERIFY(!downloader.isDownloading());
        QCOMPARE(contentOf(target()), QByteArray("the installer from last time"));
        QCOMPARE(leftovers(), QStringList {QStringLiteral("installer.pkg")});
    }

    void fullDiskLeavesTheTargetAlone_data()
    {
        QTest::addColumn<int>("parts");
        QTest::newRow("one part") << 1;
        QTest::newRow("four parts") << 4;
    }

    void fullDiskLeavesTheTargetAlone()
    {
        QFETCH(int, parts);
        // Smaller than the file's write buffer: only the last flush before the rename meets the full disk.
        m_server->serve(QStringLiteral("/setup.pkg"), makeBody(8000));
        // The target lies on this file system and not in m_dir, so the disk can be filled without
        // touching the rest of the test.
        vt::test::FullFileSystem disk;
        QVERIFY(disk.isValid());
        const QString onDisk = disk.filePath(QStringLiteral("installer.pkg"));
        {
            // Written and closed before the disk is filled, otherwise the old installer itself
            // would not fit.
            QFile file(onDisk);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the installer from last time");
        }
        QVERIFY(disk.fill());

        Downloader downloader;
        QSignalSpy completed(&downloader, &Downloader::sigDownloadCompleted);
        QSignalSpy failed(&downloader, &Downloader::sigDownloadError);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Cannot write .*installer.pkg")));
        downloader.readyToDownload(m_server->url(QStringLiteral("/setup.pkg")).toString(), onDisk, parts, true);
        // The checks below only read, so the space can be given back as soon as the download has
        // ended.
        disk.release();

        QCOMPARE(completed.count(), 0);
        QCOMPARE(failed.count(), 1);
        // The old content can only survive if the new bytes went to another file first; the folder
        // listing then shows that this one was removed again.
        QCOMPARE(contentOf(onDisk), QByteArray("the installer from last time"));
        QCOMPARE(
            QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("installer.pkg")});
    }

    void cancelFromASlot_data()
    {
        QTest::addColumn<int>("parts");
        // True for a download in parts, which cancelDownload stops; false for a single request,
        // which cancelSingleDownload stops.
        QTest::addColumn<bool>("cancelParts");
        QTest::newRow("download in parts, cancelDownload") << 4 << true;
        QTest::newRow("one-request download, cancelSingleDownload") << 1 << false;
    }

    void cancelFromASlot()
    {
        QFETCH(int, parts);
        QFETCH(bool, cancelParts);
        // The server stalls after the first bytes, so the download reports progress but cannot
        // complete before the slot cancels it.
        m_server->stallAfter(QStringLiteral("/slow"), makeBody(80000), 500);
        Downloader downloader;
        QSignalSpy completed(&downloader, &Downloader::sigDownloadCompleted);
        QSignalSpy failed(&downloader, &Downloader::sigDownloadError);
        connect(&downloader, &Downloader::sigUpdateDownloadProgress, this, [&] {
            // The kind that is not running must not stop anything.
            cancelParts ? downloader.cancelSingleDownload() : downloader.cancelDownload();
            QVERIFY(downloader.isDownloading());
            cancelParts ? downloader.cancelDownload() : downloader.cancelSingleDownload();
        });
        downloader.readyToDownload(m_server->url(QStringLiteral("/slow")).toString(), target(), parts, true);
        // Cancelling is neither success nor failure, so neither signal is sent; a caller waiting
        // for one of them would wait in vain.
        QCOMPARE(completed.count(), 0);
        QCOMPARE(failed.count(), 0);
        QVERIFY(!downloader.isDownloading());
        // No older file was placed here, so even the target must be absent.
        QVERIFY(leftovers().isEmpty());
    }

    void otherKindOfCancelLeavesTheDownloadRunning()
    {
        const QByteArray body = makeBody(200000);
        m_server->serve(QStringLiteral("/setup.pkg"), body);
        Downloader downloader;
        QSignalSpy completed(&downloader, &Downloader::sigDownloadCompleted);
        // Sends the wrong kind of cancel at each progress report, and the file still has to arrive
        // complete and unchanged.
        connect(&downloader, &Downloader::sigUpdateDownloadProgress, this, [&] { downloader.cancelSingleDownload(); });
        downloader.readyToDownload(m_server->url(QStringLiteral("/setup.pkg")).toString(), target(), 4, true);
        QCOMPARE(completed.count(), 1);
        QVERIFY(contentOf(target()) == body);
    }

    void deletedFromASlotWhileWaiting()
    {
        m_server->stallAfter(QStringLiteral("/slow"), makeBody(80000), 500);
        // The guarded pointer turns null when the object is deleted, which lets the test see that
        // the slot really ran.
        QPointer<Downloader> downloader = new Downloader;
        connect(downloader, &Downloader::sigUpdateDownloadProgress, this, [&] {
            downloader->cancelDownload();
            // readyToDownload of this same object is still on the call stack here. After the slot
            // returns it must not touch a member again, or it would use freed memory.
            delete downloader;
        });
        downloader->readyToDownload(m_server->url(QStringLiteral("/slow")).toString(), target(), 4, true);
        QVERIFY(downloader.isNull());
        // Polls while the event loop runs, because the temporary files may be removed only after
        // the call has returned.
        QTRY_VERIFY(leftovers().isEmpty());
    }

    void secondDownloadWhileOneRunsIsRefused()
    {
        m_server->stallAfter(QStringLiteral("/slow"), makeBody(80000), 500);
        m_server->serve(QStringLiteral("/other"), "x");
        Downloader downloader;
        QSignalSpy completed(&downloader, &Downloader::sigDownloadCompleted);
        connect(&downloader, &Downloader::sigUpdateDownloadProgress, this, [&] {
            // Has to be announced before the nested call, which logs the refusal while it runs.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("another download is running")));
            downloader.readyToDownload(
                m_server->url(QStringLiteral("/other")).toString(), m_dir->filePath(QStringLiteral("other")), 1, true);
            // The first download is still active after the refusal and its server has stalled, so
            // it is cancelled to let the outer call return.
            downloader.cancelDownload();
        });
        downloader.readyToDownload(m_server->url(QStringLiteral("/slow")).toString(), target(), 4, true);
        QCOMPARE(completed.count(), 0);
        // The refusal comes before any network traffic: not even the size of the second file was
        // asked for.
        QCOMPARE(m_server->count("HEAD", QStringLiteral("/other")), 0);
    }
};

// The guiless main provides the QCoreApplication whose event loop the network requests, timeouts
// and slots depend on.
QTEST_GUILESS_MAIN(tst_Downloader)
#include "tst_downloader.moc"
