/*
 * Slides a two-line notice in, waits and slides it out again. showPropertyAnimationTips fills the
 * labels and starts the motion; the slidIn signal starts the single-shot timer, and its timeout, a
 * click or hidePropertyAnimationTips all end in leave. The display time therefore counts from
 * slidIn, not from the show call.
 */
#include "settings/vtpropertyanimationtips.h"

#include "settings/slideinmotion.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

constexpr int kTipsY = 10;

} // namespace

VTPropertyAnimationTips::VTPropertyAnimationTips(QWidget* parent)
    : QLabel(parent)
    , m_motion(new SlideInMotion(this, kTipsY))
    , m_icon(new QLabel(this))
    , m_firstLine(new QLabel(this))
    , m_secondLine(new QLabel(this))
    , m_statusIcon(new QLabel(this))
{
    m_displayTimer.setSingleShot(true);
    m_displayTimer.setTimerType(Qt::PreciseTimer);
    // m_displayTimeMs is read when the signal arrives, so the time given by the latest show call
    // applies.
    connect(m_motion, &SlideInMotion::slidIn, this, [this] { m_displayTimer.start(m_displayTimeMs); });
    connect(&m_displayTimer, &QTimer::timeout, this, [this] { QTimer::singleShot(0, this, [this] { leave(); }); });

    m_icon->setFixedSize(36, 36);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setScaledContents(true);
    m_icon->setPixmap(QPixmap(QStringLiteral(":/images/default.png")));
    m_statusIcon->setMaximumSize(24, 24);
    m_statusIcon->setAlignment(Qt::AlignCenter);
    m_statusIcon->setScaledContents(true);

    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    lines->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lines->addWidget(m_firstLine);
    lines->addWidget(m_secondLine);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 8, 20, 8);
    row->setSpacing(20);
    row->addWidget(m_icon);
    row->addLayout(lines, 1);
    row->addWidget(m_statusIcon);
    setStyleSheet(QStringLiteral("QLabel { background-color: rgb(56, 56, 56); border-radius: 10px; }"));
    hide();
}

void VTPropertyAnimationTips::showPropertyAnimationTips(
    const QString& firstText, const QString& secondText, const QPixmap& icon, int displayTimeMs)
{
    m_first.apply(m_firstLine, 700, firstText, NotificationTextStyle::Fit::Whole);
    m_second.apply(m_secondLine, 400, secondText, NotificationTextStyle::Fit::Whole);
    // The caller's picture goes to the status label on the right; the left icon keeps the
    // default.png set in the constructor.
    m_statusIcon->setPixmap(icon);
    m_displayTimeMs = displayTimeMs;
    m_motion->slideIn();
}

void VTPropertyAnimationTips::leave()
{
    // A notice sent away early must not be sent away again by its own timer.
    if (m_displayTimer.isActive())
        m_displayTimer.stop();
    m_motion->slideOut();
}

void VTPropertyAnimationTips::hidePropertyAnimationTips()
{
    leave();
}

void VTPropertyAnimationTips::updateLocation(const QSize& parentSize)
{
    m_motion->updateLocation(parentSize);
}

void VTPropertyAnimationTips::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT sigShowNotificationWidget();
    QTimer::singleShot(kLeaveAfterClickMs, this, [this] { leave(); });
    QLabel::mousePressEvent(event);
}

void VTPropertyAnimationTips::paintEvent(QPaintEvent* event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    // QLabel::paintEvent opens its own painter on this widget, and two cannot be active on it at
    // once, so this one ends first. By then PE_Widget has drawn the style sheet's background
    // beneath the label's content.
    painter.end();
    QLabel::paintEvent(event);
}
