/*
 * Tells the user, in one message box at a time, that the data folder cannot be written or that
 * saving works again. The three public notices build their text and hand it to show, which
 * replaces an open box. showSavingStopped remembers the folder that showSavingResumed names later,
 * so it has to come first.
 */
#include "mainwindow/savingnotice.h"

#include "editions/vtcoreconfiguration.h"
#include "platform/files/storagefailure.h"

#include "appcore/languageutilities.h"

#include <QDir>
#include <QWidget>

SavingNotice::SavingNotice(QWidget* window)
    : QObject(window)
    , m_window(window)
{ }

bool SavingNotice::checkDataFolder(const QString& folder)
{
    // An empty cause means that no problem was found, and no box appears.
    const QString cause = StorageFailure::causeAt(folder);
    if (cause.isEmpty())
        return false;
    qCritical().noquote() << "The data folder" << folder << "cannot be written:" << cause;
    show(QMessageBox::Critical,
        LanguageUtilities::instance()
            ->getTranslation(QStringLiteral("DataFolderNotWritable"),
                QStringLiteral("%1 无法在其数据文件夹中保存任何内容\n%2\n\n原因：%3\n\n"
                               "在该处释放空间或该文件夹可以写入之前，无法创建或保存场景、按键和设置。"
                               "之后请重新启动 %1。"))
            .arg(VTCoreConfiguration::getSoftwareName(), QDir::toNativeSeparators(folder), cause));
    return true;
}

void SavingNotice::showSavingStopped(const QString& folder, const QString& cause)
{
    // Kept in native form because showSavingResumed gets no folder of its own.
    m_stoppedFolder = QDir::toNativeSeparators(folder);
    show(QMessageBox::Warning,
        LanguageUtilities::instance()
            ->getTranslation(QStringLiteral("ChangesNotSaved"),
                QStringLiteral("更改未被保存：无法写入 %1。\n\n原因：%2\n\n"
                               "%3 运行期间会保留您的更改，并在该文件夹可以写入后立即保存"
                               "（请释放一些空间，或使其可写）。在此之前退出将丢失这些更改。"))
            .arg(m_stoppedFolder, cause, VTCoreConfiguration::getSoftwareName()));
}

void SavingNotice::showSavingResumed()
{
    show(QMessageBox::Information,
        LanguageUtilities::instance()
            ->getTranslation(QStringLiteral("ChangesSavedAgain"),
                QStringLiteral("更改已重新保存：%1 无法写入期间的所有更改现已保存到磁盘。"))
            .arg(m_stoppedFolder));
}

void SavingNotice::show(QMessageBox::Icon icon, const QString& message)
{
    // The old box deletes itself after closing, and m_box is pointed at the new one below.
    if (m_box)
        m_box->close();
    auto* box = new QMessageBox(icon, VTCoreConfiguration::getSoftwareName(), message, QMessageBox::Ok, m_window);
    box->setObjectName(QStringLiteral("SavingNotice"));
    // Because the box deletes itself, m_box is a QPointer: it turns null on deletion instead of
    // dangling.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    m_box = box;
    // Unlike exec, show returns at once, so the caller goes on while the box is open.
    box->show();
}
