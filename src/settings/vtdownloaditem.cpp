/*
 * Shows what its owner reports and cancels nothing itself: a click on the button only emits
 * sigCancelDownload with the product and file given at construction. The row stays as it is until
 * the owner reacts. The owner sets the size before the progress, because the bar ignores values
 * beyond its maximum.
 */
#include "settings/vtdownloaditem.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

VTDownloadItem::VTDownloadItem(const QString& productID, const QString& downloadFile, QWidget* parent)
    : QLabel(parent)
    , m_productID(productID)
    , m_downloadFile(downloadFile)
    , m_name(new QLabel(this))
    , m_progress(new QProgressBar(this))
    , m_cancel(new QPushButton(this))
{
    m_name->setWordWrap(true);
    m_name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = m_name->font();
    font.setWeight(QFont::Bold);
    font.setPointSize(8);
    m_name->setFont(font);
    // The fixed width also gives setDownloadItemName a valid measure before the row has ever been
    // laid out.
    m_name->setFixedSize(100, 36);
    m_name->setStyleSheet(
        QStringLiteral("QLabel { background-color: rgb(60, 60, 60); color: rgb(255, 255, 255); border: none; }"));
    m_progress->setMinimum(0);
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->setStyleSheet(QStringLiteral("QProgressBar { background-color: white; color: black; }"));
    m_cancel->setFixedSize(18, 18);
    // A click on the button leaves the keyboard focus where it was.
    m_cancel->setFocusPolicy(Qt::NoFocus);
    m_cancel->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: rgb(60, 60, 60); border: none; background-position: center; "
        "background-repeat: no-repeat; background-image: url(:/images/cancel_close_delete_icon_969696.png); }"
        "QPushButton:hover { background-image: url(:/images/cancel_close_delete_icon_255255255.png); }"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { Q_EMIT sigCancelDownload(m_productID, m_downloadFile); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 0, 5, 0);
    row->setSpacing(10);
    row->addWidget(m_name);
    row->addWidget(m_progress, 1);
    row->addWidget(m_cancel);
    // Selecting by class name keeps the border off the name label, which is a plain QLabel. The
    // name has to follow if the class is renamed.
    setStyleSheet(QStringLiteral(
        "VTDownloadItem { background-color: rgb(60, 60, 60); color: rgb(255, 255, 255); border: 1px solid; }"));
}

// Cuts the name to the label's width in its bold font, with the full name in the tooltip.
void VTDownloadItem::setDownloadItemName(const QString& name)
{
    m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideRight, m_name->width()));
    m_name->setToolTip(name);
}

// Must use the same unit as the progress. Until it is called the bar has Qt's default maximum of
// 100, so a progress of 150 would not show.
void VTDownloadItem::setDownloadSize(int size)
{
    if (m_progress->maximum() != size)
        m_progress->setMaximum(size);
}

void VTDownloadItem::setCurrentDownloadProgress(int progress)
{
    m_progress->setValue(progress);
}
