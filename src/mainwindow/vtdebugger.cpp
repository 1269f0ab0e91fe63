/*
 * Shows log lines in a read-only text box, each stamped with the time it arrives, and drops the
 * oldest blocks once MaximumLines is passed. The show, hide and close handlers maintain m_hidden,
 * which onPrintLog reads to decide between appending a line and dropping it.
 */
#include "mainwindow/vtdebugger.h"

#include <QDateTime>
#include <QTextEdit>

VTDebugger::VTDebugger(QWidget* parent)
    : QMainWindow(parent)
    , m_textEdit(new QTextEdit(this))
{
    setWindowFlags(Qt::WindowFlags(0x0A00C000));
    m_textEdit->document()->setMaximumBlockCount(MaximumLines);
    m_textEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_textEdit->setReadOnly(true);
    setCentralWidget(m_textEdit);
    setWindowTitle(QStringLiteral("Debugger"));
    setMinimumSize(800, 400);
    setStyleSheet(
        QStringLiteral("QMainWindow { background-color: rgb(255, 255, 255); }QTextEdit { color: rgb(0, 0, 0); }"));
}

QString VTDebugger::text() const
{
    return m_textEdit->toPlainText();
}

void VTDebugger::onPrintLog(const QString& text)
{
    // m_hidden starts as true, so lines that arrive before the first show are dropped as well.
    if (m_hidden) {
        return;
    }
    m_textEdit->append(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss.zzz")) + QLatin1Char(' ') + text);
}

void VTDebugger::closeEvent(QCloseEvent* event)
{
    m_hidden = true;
    QMainWindow::closeEvent(event);
}

void VTDebugger::showEvent(QShowEvent* event)
{
    m_hidden = false;
    QMainWindow::showEvent(event);
}

void VTDebugger::hideEvent(QHideEvent* event)
{
    m_hidden = true;
    QMainWindow::hideEvent(event);
}
