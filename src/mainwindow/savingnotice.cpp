#include "mainwindow/savingnotice.h"

#include "editions/vtcoreconfiguration.h"
#include "platform/files/storagefailure.h"

#include <QDir>
#include <QWidget>

SavingNotice::SavingNotice(QWidget* window)
    : QObject(window)
    , m_window(window)
{ }

bool SavingNotice::checkDataFolder(const QString& folder)
{
    const QString cause = StorageFailure::causeAt(folder);
    if (cause.isEmpty())
        return false;
    qCritical().noquote() << "The data folder" << folder << "cannot be written:" << cause;
    show(QMessageBox::Critical,
        tr("%1 cannot save anything in its data folder\n%2\n\nCause: %3\n\nScenes, keys and settings cannot be set "
           "up or kept until space is freed there or the folder can be written. Then start %1 again.")
            .arg(VTCoreConfiguration::getSoftwareName(), QDir::toNativeSeparators(folder), cause));
    return true;
}

void SavingNotice::showSavingStopped(const QString& folder, const QString& cause)
{
    m_stoppedFolder = QDir::toNativeSeparators(folder);
    show(QMessageBox::Warning,
        tr("Changes are not being saved: %1 cannot be written.\n\nCause: %2\n\nYour changes are kept while %3 runs "
           "and saved as soon as the folder can be written again (free some space, or make it writable). Quitting "
           "before that loses them.")
            .arg(m_stoppedFolder, cause, VTCoreConfiguration::getSoftwareName()));
}

void SavingNotice::showSavingResumed()
{
    show(QMessageBox::Information,
        tr("Changes are saved again: everything changed while %1 could not be written is on disk now.")
            .arg(m_stoppedFolder));
}

void SavingNotice::show(QMessageBox::Icon icon, const QString& text)
{
    if (m_box)
        m_box->close();
    auto* box = new QMessageBox(icon, VTCoreConfiguration::getSoftwareName(), text, QMessageBox::Ok, m_window);
    box->setObjectName(QStringLiteral("SavingNotice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    m_box = box;
    box->show();
}
