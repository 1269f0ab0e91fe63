/*
 * Tests the helpers that deal with the desktop and the network, along with random strings, data
 * URIs, icons, file names and labels. In place of the desktop's URL opener, recordOpen() is
 * installed for the whole run and notes each address and the thread it arrived on. Opening happens
 * on other threads, so the recorded lists are guarded by mutexes, read as copies and polled with
 * the QTRY macros. HTTP requests go to a server inside the test or to a closed local port, so no
 * outside host is needed.
 */
#include "appcore/desktoprequests.h"
#include "profiles/utilities.h"
#include "support/testenvironment.h"
#include "widgets/adaptivelabel.h"
#include "widgets/applicationicon.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMutex>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// One call to the opener: the address it was given and whether it ran on the application's main
// thread.
struct Opened
{
    QString url;
    bool onMainThread = true;
};

// Guards the list below, which the opener appends to from other threads while the test polls it.
QMutex openedMutex;
QList<Opened> opened;

// Has the signature DesktopRequests expects of an opener and reports success without starting
// anything. The thread is compared at the moment of the call, since the test cannot find it out
// later.
bool recordOpen(const QString& url)
{
    QMutexLocker locker(&openedMutex);
    opened.append({url, QThread::currentThread() == qApp->thread()});
    return true;
}

// Returns a copy made under the lock, so callers can loop over it while further entries arrive.
QList<Opened> openedSoFar()
{
    QMutexLocker locker(&openedMutex);
    return opened;
}

// A Qt message handler may be called from any thread, so this list needs a lock as well.
QMutex warningsMutex;
QStringList warnings;

// While this handler is installed, messages of other types are dropped: they are neither recorded
// nor printed.
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg) {
        QMutexLocker locker(&warningsMutex);
        warnings.append(text);
    }
}

QStringList warningsSoFar()
{
    QMutexLocker locker(&warningsMutex);
    return warnings;
}

// Encodes a small picture in memory, so the data URI rows have real PNG bytes without a file on
// disk. QBuffer writes straight into the returned array.
QByteArray pngBytes()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class tst_System : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        vt::test::prepareTestEnvironment();
        // Must happen before the first test that opens something, or the real desktop would be
        // asked.
        DesktopRequests::setUrlOpener(&recordOpen);
    }

    void cleanupTestCase() { DesktopRequests::setUrlOpener(nullptr); }

    // The opening tests wait for an exact number of entries, so those of an earlier test or row
    // must be gone.
    void init()
    {
        QMutexLocker locker(&openedMutex);
        opened.clear();
    }

    // The patterns are anchored at both ends and use *, so they check every character and also
    // accept the empty string of length 0.
    void randomStrings_data()
    {
        QTest::addColumn<bool>("upper");
        QTest::addColumn<bool>("lower");
        QTest::addColumn<QString>("alphabet");

        QTest::newRow("identifiers: upper case and digits") << true << false << "^[A-Z0-9]*$";
        QTest::newRow("request keys: both cases and digits") << true << true << "^[A-Za-z0-9]*$";
        QTest::newRow("lower case and digits") << false << true << "^[a-z0-9]*$";
        QTest::newRow("digits alone") << false << false << "^[0-9]*$";
    }

    void randomStrings()
    {
        QFETCH(bool, upper);
        QFETCH(bool, lower);
        QFETCH(QString, alphabet);

        const QRegularExpression allowed(alphabet);
        QString all;
        // Length 0 must give an empty string and not a minimum length. The texts are joined
        // because a short one cannot be expected to contain every class: 0 + 1 + 32 + 400
        // characters are enough.
        for (const unsigned int length : {0u, 1u, 32u, 400u}) {
            const QString text = Utilities::getRandomString(length, upper, lower);
            QCOMPARE(text.size(), int(length));
            QVERIFY2(allowed.match(text).hasMatch(), qPrintable(text));
            all += text;
        }
        // Every class the flags allow shows up in 433 draws.
        QVERIFY(all.contains(QRegularExpression(QStringLiteral("[0-9]"))));
        // Comparing with the flag checks both directions: letters must appear when allowed and
        // must be absent when not.
        QCOMPARE(all.contains(QRegularExpression(QStringLiteral("[A-Z]"))), upper);
        QCOMPARE(all.contains(QRegularExpression(QStringLiteral("[a-z]"))), lower);
        // With 36 possible characters in 32 places, two equal strings are practically impossible
        // by chance. A generator restarted from the same seed for each call would fail here.
        QVERIFY(Utilities::getRandomString(32, true, false) != Utilities::getRandomString(32, true, false));
    }

    void serverPortsAreFourDigitsAbove1023()
    {
        // The range has 9999 - 1024 + 1 = 8976 values, so 2000 draws sample it and do not visit
        // every port.
        for (int i = 0; i < 2000; ++i) {
            const int port = Utilities::getsARandomServerPort();
            QVERIFY2(port >= 1024 && port <= 9999, qPrintable(QString::number(port)));
        }
    }

    // Rows with empty bytes are URIs that must be refused; the others must give back exactly the
    // bytes that were encoded.
    void dataUris_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QByteArray>("bytes");

        const QByteArray png = pngBytes();
        const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)";
        QTest::newRow("png in Base64") << "data:image/png;base64," + QString::fromLatin1(png.toBase64()) << png;
        // The bytes are still those of a PNG. Only the media type decides whether the URI is
        // accepted, and the content is not compared with it.
        QTest::newRow("jpg media type") << "data:image/jpg;base64," + QString::fromLatin1(png.toBase64()) << png;
        QTest::newRow("Base64 with a charset")
            << "data:image/png;charset=utf-8;base64," + QString::fromLatin1(png.toBase64()) << png;
        QTest::newRow("upper-case media type") << "data:IMAGE/PNG;BASE64," + QString::fromLatin1(png.toBase64()) << png;
        // Without the Base64 mark the payload is percent-encoded text and has to be decoded as
        // such. The next row has nothing escaped and must come through unchanged.
        QTest::newRow("plain svg with a charset")
            << "data:image/svg+xml;charset=utf8," + QString::fromLatin1(svg.toPercentEncoding()) << svg;
        QTest::newRow("plain svg left unescaped") << "data:image/svg+xml," + QString::fromUtf8(svg) << svg;
        // The payload is well-formed Base64 here and in the next row, so only the media type can
        // be the reason for the refusal.
        QTest::newRow("other media type") << "data:text/plain;base64,aGVsbG8=" << QByteArray();
        QTest::newRow("unlisted image type") << "data:image/tiff;base64,aGVsbG8=" << QByteArray();
        QTest::newRow("no comma") << "data:image/png;base64" << QByteArray();
        QTest::newRow("a file path") << "/home/user/image.png" << QByteArray();
        QTest::newRow("empty text") << "" << QByteArray();
    }

    void dataUris()
    {
        QFETCH(QString, uri);
        QFETCH(QByteArray, bytes);

        const QByteArray decoded = Utilities::getImageFromDataURIScheme(uri);
        QCOMPARE(decoded, bytes);
        // A refused URI gives bytes from which QImage makes a null image, so code that loads the
        // result can test for that.
        if (bytes.isEmpty()) {
            QVERIFY(QImage::fromData(decoded).isNull());
        }
    }

    void webAddressesOpenOnAnotherThread_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");

        // Blanks and the line break around the address are removed before the scheme is added;
        // otherwise they would end up inside the URL.
        QTest::newRow("bare host gets the web scheme") << "  www.example.com/a?b=1 \n"
                                                       << "http://www.example.com/a?b=1";
        QTest::newRow("http kept") << "http://example.com"
                                   << "http://example.com";
        QTest::newRow("https kept") << "https://example.com/x"
                                    << "https://example.com/x";
        QTest::newRow("scheme in capitals kept") << "HTTPS://EXAMPLE.COM"
                                                 << "HTTPS://EXAMPLE.COM";
        QTest::newRow("local file is not opened as a file") << "file:///etc/passwd"
                                                            << "http://file:///etc/passwd";
        QTest::newRow("script scheme is not run") << "javascript:alert(1)"
                                                  << "http://javascript:alert(1)";
    }

    void webAddressesOpenOnAnotherThread()
    {
        QFETCH(QString, address);
        QFETCH(QString, opened);

        Utilities::openWebUrl(address);
        // The opener runs on another thread and may do so after openWebUrl() has returned, so the
        // test has to wait. The fetched string hides the global list of the same name, which is
        // reached through openedSoFar().
        QTRY_COMPARE(openedSoFar().size(), 1);
        QCOMPARE(openedSoFar().first().url, opened);
        QVERIFY(!openedSoFar().first().onMainThread);
    }

    void filesOpenOnAnotherThread()
    {
        QTemporaryDir dir(QDir::homePath() + QStringLiteral("/scratch-XXXXXX"));
        const QString file = dir.filePath(QStringLiteral("notes and more.txt"));
        // Creates an empty file; the temporary QFile closes it at the end of the statement.
        QFile(file).open(QIODevice::WriteOnly);

        // The absent file and the empty path must not reach the opener. Only the existing file and
        // the folder do, which makes two entries.
        Utilities::openFile(dir.filePath(QStringLiteral("absent.txt")), true, {QStringLiteral("--flag")});
        Utilities::openFile(QString(), false, {});
        Utilities::openFile(file, false, {});
        Utilities::openFileUrl(dir.path());

        QTRY_COMPARE(openedSoFar().size(), 2);
        QStringList urls;
        for (const Opened& entry : openedSoFar()) {
            QVERIFY(!entry.onMainThread);
            urls << entry.url;
        }
        // The requests may run on different threads, so their order is not fixed; both lists are
        // sorted before they are compared.
        urls.sort();
        QStringList expected {QUrl::fromLocalFile(file).toString(), QUrl::fromLocalFile(dir.path()).toString()};
        expected.sort();
        QCOMPARE(urls, expected);
    }

    void httpRequestMethods_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("verb");

        QTest::newRow("1 is POST") << 1 << "POST";
        QTest::newRow("2 is GET (the website action)") << 2 << "GET";
        QTest::newRow("3 is PUT") << 3 << "PUT";
        QTest::newRow("4 is DELETE") << 4 << "DELETE";
        // 0 is outside the numbers 1 to 4 listed above and so tests the fallback.
        QTest::newRow("anything else is GET") << 0 << "GET";
    }

    void httpRequestMethods()
    {
        QFETCH(int, method);
        QFETCH(QString, verb);

        QTcpServer server;
        // Port 0 lets the system choose a free port, so test runs side by side do not collide.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QString requestLine;
        // The server lives in the test's own thread, so these handlers run only while QTRY_COMPARE
        // below processes events.
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, &requestLine] {
                // Data may arrive in pieces, so nothing is read before a whole line is there. Once
                // the line is stored, later data is ignored and the reply is sent only once.
                if (requestLine.isEmpty() && socket->canReadLine()) {
                    requestLine = QString::fromLatin1(socket->readLine()).trimmed();
                    // The length of 0 and the closing connection tell the client that the reply is
                    // complete, so it does not wait for a body.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                }
            });
        });

        // The blanks around the address must be removed before the request is made. With method 1
        // the server should then see "POST /hook?x=1 HTTP/1.1".
        QString address = QStringLiteral("  http://127.0.0.1:%1/hook?x=1  ").arg(server.serverPort());
        Utilities::sendHttpReqult(address, method);
        QTRY_COMPARE(requestLine, verb + QStringLiteral(" /hook?x=1 HTTP/1.1"));
    }

    void failedHttpRequestIsLogged()
    {
        // Listening briefly and closing again yields a port number on which nothing answers, so
        // the connection is refused at once and no timeout is needed.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        QString address = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
        closed.close();

        {
            // The inner block releases the lock before the handler can run. QMutex is not
            // recursive, so a warning logged on this thread while it was held would block for
            // good.
            QMutexLocker locker(&warningsMutex);
            warnings.clear();
        }
        const QtMessageHandler previous = qInstallMessageHandler(&recordWarning);
        Utilities::sendHttpReqult(address, 2);
        QTRY_VERIFY(!warningsSoFar().isEmpty());
        // Gives the messages back to QTest's handler, so that later tests can use ignoreMessage()
        // and have their output printed.
        qInstallMessageHandler(previous);
        QVERIFY2(warningsSoFar().first().contains(QStringLiteral("failed")), qPrintable(warningsSoFar().first()));
    }

    // An existing file, a link to it and a folder must each have an icon, even though the file is
    // empty and has no suffix. A missing or empty path must give a null icon, not a general one.
    void applicationIcons()
    {
        QTemporaryDir dir(QDir::homePath() + QStringLiteral("/scratch-XXXXXX"));
        const QString file = dir.filePath(QStringLiteral("tool"));
        QFile(file).open(QIODevice::WriteOnly);
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(file, link));

        QVERIFY(!ApplicationIcon::getApplicationIcon(file).isNull());
        QVERIFY(!ApplicationIcon::getApplicationIcon(link).isNull());
        QVERIFY(!ApplicationIcon::getApplicationIcon(dir.path()).isNull());
        QVERIFY(ApplicationIcon::getApplicationIcon(dir.filePath(QStringLiteral("absent"))).isNull());
        QVERIFY(ApplicationIcon::getApplicationIcon(QString()).isNull());
    }

    void applicationFileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");

        QTest::newRow("executable") << "/usr/bin/node"
                                    << "node";
        QTest::newRow("bundle") << "/Applications/Foo Bar.app"
                                << "Foo Bar";
        // The separator at the end has to go first, because the part after the last "/" would
        // otherwise be empty.
        QTest::newRow("bundle with a separator at the end") << "/Applications/Foo.app/"
                                                            << "Foo";
        QTest::newRow("only the last suffix goes") << "/opt/archive.tar.gz"
                                                   << "archive.tar";
        // This entry is not a path and must pass through unchanged.
        QTest::newRow("any application") << "*"
                                         << "*";
        QTest::newRow("empty") << ""
                               << "";
    }

    void applicationFileNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(Utilities::getApplicationFileName(path), name);
    }

    void adaptiveLabel()
    {
        QVERIFY(!AdaptiveLabel::QLabelDisplaysTextAdaptively(nullptr));

        QLabel label;
        // Starts from values that differ from the expected ones, so the change to Expanding can be
        // seen. Height-for-width is switched on beforehand to show that the flag is still set
        // afterwards; a fresh QSizePolicy would have it off.
        QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        label.setSizePolicy(policy);
        QVERIFY(AdaptiveLabel::QLabelDisplaysTextAdaptively(&label));
        QCOMPARE(label.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(label.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        QVERIFY(label.sizePolicy().hasHeightForWidth());
        QVERIFY(label.wordWrap());
    }

    void defaultFontFamilyIsTheApplicationsFont()
    {
        const QFont previous = QApplication::font();
        QFont font = previous;
        font.setFamily(QStringLiteral("DejaVu Sans"));
        QApplication::setFont(font);
        // Compares with what QApplication reports and not with the literal name, so the test does
        // not depend on how Qt treats that family on the machine.
        QCOMPARE(Utilities::getSoftwareDefaultFontFamily(), QApplication::font().family());
        // The font belongs to the whole application and would otherwise stay changed for whatever
        // runs next.
        QApplication::setFont(previous);
    }
};

// QLabel and the application font need a full QApplication, which the guiless variant does not
// create.
QTEST_MAIN(tst_System)
#include "tst_system.moc"
