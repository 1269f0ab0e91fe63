/*
 * Builds two spin boxes, each with an icon, and reports both values together when either one
 * changes. makeBox connects each box to onDelaysChanged and holds m_boxChanging up around that
 * call; the slot emits only while the flag is up. Values set from code take the same path, so
 * setMultiActionDelays also emits for each box whose value moves.
 */
#include "inspector/vtmultiactiondelaysconfigwidget.h"

#include "appcore/languageutilities.h"
#include "widgets/vtspinbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace {

constexpr int kMinimumDelayMs = 1;
constexpr int kMaximumDelayMs = 5000;
constexpr int kRowHeight = 24;

const char kBoxStyleSheet[] = R"(
QSpinBox { color: rgb(255, 255, 255); background-color: rgb(85, 85, 85); border-radius: 3px; }
QSpinBox::up-button, QSpinBox::down-button { background-color: rgb(85, 85, 85); border-width: 2px; }
QSpinBox::up-button:hover, QSpinBox::down-button:hover { background-color: rgb(100, 100, 100); }
QSpinBox::up-button:pressed, QSpinBox::down-button:pressed { background-color: rgb(90, 90, 90); }
QSpinBox::up-arrow { image: url(:/images/arrow_up_icon.png); }
QSpinBox::down-arrow { image: url(:/images/arrow_down_icon.png); }
)";

} // namespace

VTMultiActionDelaysConfigWidget::VTMultiActionDelaysConfigWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(makeIconLabel(QStringLiteral(":/images/keydownup.png"),
        QStringLiteral("MultiactionClickDelayToolTips"), QStringLiteral("按键按下到按键释放的延迟")));
    m_clickDelayBox = makeBox(1);
    layout->addWidget(m_clickDelayBox);
    layout->addSpacing(5);
    layout->addWidget(makeIconLabel(QStringLiteral(":/images/keykey.png"),
        QStringLiteral("MultiactionKeykeyDelayToolTips"), QStringLiteral("两个动作之间的延迟")));
    m_betweenActionsDelayBox = makeBox(100);
    layout->addWidget(m_betweenActionsDelayBox);
}

void VTMultiActionDelaysConfigWidget::setMultiActionDelays(int delay1, int delay2)
{
    // The boxes' own range does the clamping: below the minimum shows 1, above the maximum 5000.
    m_clickDelayBox->setValue(delay1);
    // When both values are new, two signals go out. With 1 and 100 shown, setting 20 and 300
    // reports (20, 100) first, then (20, 300).
    m_betweenActionsDelayBox->setValue(delay2);
}

void VTMultiActionDelaysConfigWidget::onDelaysChanged(int value)
{
    Q_UNUSED(value)
    if (!m_boxChanging)
        return;
    Q_EMIT sigDelaysChanged(m_clickDelayBox->value(), m_betweenActionsDelayBox->value());
}

VTSpinBox* VTMultiActionDelaysConfigWidget::makeBox(int value)
{
    auto* box = new VTSpinBox(this);
    box->setKeyboardTracking(false);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setFixedHeight(kRowHeight);
    box->setObjectName(QStringLiteral("clickDelaySpinBox"));
    box->setRange(kMinimumDelayMs, kMaximumDelayMs);
    box->setSingleStep(1);
    // The range has to be set first: QSpinBox starts with 0 to 99, which would cut 100 to 99. The
    // signal is connected after this line, because onDelaysChanged reads both box pointers and
    // they are still null while the first box is being made.
    box->setValue(value);
    box->setPrefix(QString());
    box->setSuffix(QStringLiteral(" ms"));
    box->setStyleSheet(QString::fromLatin1(kBoxStyleSheet));
    connect(box, &QSpinBox::valueChanged, this, [this](int changed) {
        m_boxChanging = true;
        onDelaysChanged(changed);
        m_boxChanging = false;
    });
    return box;
}

QLabel* VTMultiActionDelaysConfigWidget::makeIconLabel(
    const QString& picture, const QString& toolTipKey, const QString& toolTipFallback)
{
    auto* label = new QLabel(this);
    label->setScaledContents(true);
    label->setFixedSize(50, kRowHeight);
    label->setPixmap(QPixmap(picture));
    label->setToolTip(LanguageUtilities::instance()->getTranslation(toolTipKey, toolTipFallback));
    return label;
}
