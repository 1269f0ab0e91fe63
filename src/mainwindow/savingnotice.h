#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// What the user is told when the data folder cannot be written (a full disk, a read-only home): a message box over the
// main window that does not hold the program up, since plugins and keys go on changing scenes meanwhile. One box when
// saving stops, naming the folder and the cause; one when everything kept meanwhile is saved. A newer box replaces an
// older one that is still open.
class SavingNotice : public QObject
{
    Q_OBJECT

public:
    explicit SavingNotice(QWidget* window);

    // At start: a box when nothing can be written in the data folder, which a first start needs to set itself up.
    // True when one was shown.
    bool checkDataFolder(const QString& folder);

    void showSavingStopped(const QString& folder, const QString& cause);
    void showSavingResumed();

    // The box on screen; null once it was closed.
    QMessageBox* shownBox() const { return m_box; }

private:
    void show(QMessageBox::Icon icon, const QString& message);

    QWidget* m_window;
    QPointer<QMessageBox> m_box;
    QString m_stoppedFolder;
};
