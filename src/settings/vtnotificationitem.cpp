/*
 * Arranges one notification as a row of unread dot, icon, two text lines and a second icon.
 * updateDisplay fills the texts and the second icon, updateNotificationItemState the dot; neither
 * touches the other's part, so a new row needs both calls.
 */
#include "settings/vtnotificationitem.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The object names are what the style sheet's # selectors match, so a name has to change in both
// places.
QLabel* childLabel(const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

} // namespace

VTNotificationItem::VTNotificationItem(QWidget* parent)
    : QLabel(parent)
    , m_isRead(childLabel("isReadLabel", this))
    , m_tipsIcon(childLabel("tipsIconLabel", this))
    , m_titleLabel(childLabel("titleLabel", this))
    , m_messageLabel(childLabel("messageLabel", this))
    , m_tipsInfoIcon(childLabel("tipsInfoIconLabel", this))
{
    m_isRead->setFixedSize(8, 8);
    m_tipsIcon->setFixedSize(36, 36);
    m_tipsIcon->setAlignment(Qt::AlignCenter);
    // Stretches any picture to the fixed 36 x 36, whatever its own size.
    m_tipsIcon->setScaledContents(true);
    m_tipsIcon->setPixmap(QPixmap(QStringLiteral(":/images/default.png")));
    for (QLabel* line : {m_titleLabel, m_messageLabel}) {
        line->setWordWrap(true);
        // Keeps the layout from squeezing a word-wrapped label into a narrow column.
        line->setMinimumWidth(280);
    }
    m_tipsInfoIcon->setMaximumSize(24, 24);
    m_tipsInfoIcon->setAlignment(Qt::AlignCenter);
    m_tipsInfoIcon->setScaledContents(true);

    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lines->addWidget(m_titleLabel);
    lines->addWidget(m_messageLabel);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 2, 10, 2);
    row->setSpacing(5);
    row->addWidget(m_isRead);
    row->addWidget(m_tipsIcon);
    row->addSpacing(5);
    // The text lines take all the spare width; the icons keep theirs.
    row->addLayout(lines, 1);
    row->addSpacing(5);
    row->addWidget(m_tipsInfoIcon);

    // The first rule matches the row itself, which is a QLabel too, and all its child labels. The
    // more specific # rules then take the border off each child, so only the row keeps one.
    setStyleSheet(
        QStringLiteral("QLabel { background-color: rgb(60, 60, 60); color: rgb(255, 255, 255); border: 1px solid; }"
                       "QLabel#isReadLabel { border: none; border-radius: 4px; }"
                       "QLabel#tipsIconLabel, QLabel#titleLabel, QLabel#tipsInfoIconLabel { border: none; }"
                       "QLabel#messageLabel { border: none; color: rgb(230, 230, 230); }"));
}

// Title and message differ in weight, 700 against 400. The second icon is replaced each time, and
// a null pixmap clears it.
void VTNotificationItem::updateDisplay(const QString& title, const QString& message, const QPixmap& icon)
{
    m_title.apply(m_titleLabel, 700, title, NotificationTextStyle::Fit::ElideWithTooltip);
    m_message.apply(m_messageLabel, 400, message, NotificationTextStyle::Fit::ElideWithTooltip);
    m_tipsInfoIcon->setPixmap(icon);
}

// Draws the dot afresh on a transparent picture, so a read item loses its earlier dot. In the 8 x
// 8 label it covers pixels 1 to 6, which leaves a rim of one pixel for the smoothed edge.
void VTNotificationItem::updateNotificationItemState(bool unread)
{
    const int w = m_isRead->width();
    const int h = m_isRead->height();
    QPixmap dot(w, h);
    dot.fill(Qt::transparent);
    if (unread) {
        QPainter painter(&dot);
        const QColor blue(0, 120, 255);
        // Filled without an outline, which would reach one pixel past the rectangle: from (w/2 - 3, h/2 - 3) to
        // (w/2 + 2, h/2 + 2), both corners included, 6 x 6 pixels.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(blue);
        painter.drawEllipse(QRectF(QRect(w / 2 - 3, h / 2 - 3, 6, 6)));
    }
    m_isRead->setPixmap(dot);
}

// The child labels set no cursor and take over the row's, so the hand shows over the whole row.
// Moving between the children does not count as leaving it.
void VTNotificationItem::enterEvent(QEnterEvent* event)
{
    setCursor(Qt::PointingHandCursor);
    QLabel::enterEvent(event);
}

void VTNotificationItem::leaveEvent(QEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QLabel::leaveEvent(event);
}
