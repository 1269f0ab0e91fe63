#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvel"));
    QApplication::setApplicationName(QStringLiteral("Vantor"));
    QTextStream(stdout) << "vantor: the main window is not built yet; the application core starts and exits.\n";
    return 0;
}
