// vt-splash
//
// Reads a picture from standard input (a 4-byte big-endian length, then the encoded picture), shows it centred on
// the screen in a frameless window, and prints "shown <width>x<height>" on standard output once it is on screen.
// The caller ends it with SIGTERM; it also ends when its standard input closes, which happens when the caller dies,
// so a splash never outlives the program that started it. A picture that cannot be read ends it with exit code 1.

#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QtEndian>

#include <cstdio>
#include <unistd.h>

namespace {

// The largest picture accepted: a splash is a few hundred kilobytes.
constexpr quint32 kMaximumBytes = 32u * 1024u * 1024u;

class SplashReader : public QObject
{
public:
    SplashReader()
        : m_notifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &SplashReader::readInput);
    }

private:
    void readInput()
    {
        char buffer[65536];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            QCoreApplication::exit(m_shown ? 0 : 1);
            return;
        }
        if (m_shown)
            return;
        m_input.append(buffer, int(count));
        if (m_input.size() < 4)
            return;
        const quint32 length = qFromBigEndian<quint32>(m_input.constData());
        if (length == 0 || length > kMaximumBytes) {
            std::fputs("vt-splash: the picture's length is not acceptable\n", stderr);
            QCoreApplication::exit(1);
            return;
        }
        if (quint32(m_input.size()) - 4 < length)
            return;
        show(QImage::fromData(m_input.mid(4, int(length))));
    }

    void show(const QImage& picture)
    {
        if (picture.isNull()) {
            std::fputs("vt-splash: the picture cannot be read\n", stderr);
            QCoreApplication::exit(1);
            return;
        }
        m_shown = true;
        m_input.clear();
        m_window.setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_window.setAttribute(Qt::WA_TranslucentBackground);
        m_window.setPixmap(QPixmap::fromImage(picture));
        m_window.resize(picture.size());
        if (QScreen* screen = QGuiApplication::primaryScreen())
            m_window.move(screen->availableGeometry().center() - m_window.rect().center());
        m_window.show();
        std::printf("shown %dx%d\n", picture.width(), picture.height());
        std::fflush(stdout);
    }

    QSocketNotifier m_notifier;
    QByteArray m_input;
    QLabel m_window;
    bool m_shown = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    SplashReader reader;
    return QApplication::exec();
}
