// ScreenCaptureTool -language <code> -softwareUUID <edition> -output <file> [-region x,y,width,height]
//
// Shows a still picture of the screen and lets the user drag the area to keep (or takes the given region without
// asking). The chosen area is written as PNG to the output file, and the line "vantor_screenshot" on standard
// output tells the caller that the file holds a capture. A cancel, or a file that cannot be written, ends with
// exit code 1 and nothing on standard output.

#include "capturewindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

QString argumentAfter(const QStringList& arguments, const QString& name)
{
    const int index = arguments.indexOf(name);
    return index >= 0 && index + 1 < arguments.size() ? arguments.at(index + 1) : QString();
}

bool parseRegion(const QString& text, QRect& region)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    region = QRect(values[0], values[1], values[2], values[3]);
    return region.isValid();
}

int answer(const QImage& picture, const QString& output)
{
    if (picture.isNull() || !picture.save(output, "PNG")) {
        QTextStream(stderr) << "ScreenCaptureTool: the capture could not be written to " << output << "\n";
        return 1;
    }
    QTextStream(stdout) << "vantor_screenshot\n";
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString output = argumentAfter(arguments, QStringLiteral("-output"));
    if (output.isEmpty()) {
        QTextStream(stderr) << "ScreenCaptureTool: -output <file> is required\n";
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        QTextStream(stderr) << "ScreenCaptureTool: no screen to capture\n";
        return 1;
    }
    const QImage still = screen->grabWindow(0).toImage();

    const QString regionText = argumentAfter(arguments, QStringLiteral("-region"));
    if (!regionText.isEmpty()) {
        QRect region;
        if (!parseRegion(regionText, region)) {
            QTextStream(stderr) << "ScreenCaptureTool: -region wants x,y,width,height\n";
            return 2;
        }
        return answer(still.copy(region.intersected(still.rect())), output);
    }

    CaptureWindow window(still);
    int code = 1;
    QObject::connect(&window, &CaptureWindow::areaChosen, &app, [&](const QImage& picture) {
        code = answer(picture, output);
        app.quit();
    });
    QObject::connect(&window, &CaptureWindow::cancelled, &app, &QApplication::quit);
    window.setGeometry(screen->geometry());
    window.showFullScreen();
    app.exec();
    return code;
}
