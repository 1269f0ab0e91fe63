/*
 * Runs a popup that edits a title's style and passes edits on as signals. initControlState loads a
 * style into the controls; after that, clicks go through the slots and lambdas wired in the
 * constructor, which update the state, restyle the buttons and then emit. The position and toggle
 * buttons are plain push buttons, so a selection shows through the style sheet alone, while bold,
 * italic and underline are remembered in their own flags. The colour hook is static and shared by
 * all instances.
 */
#include "inspector/fontstylewidget.h"

#include "inspector/fontfamilyselectbutton.h"
#include "widgets/inspectortext.h"
#include "widgets/vtspinbox.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using vt::inspector::translated;

namespace {

// These numbers go out with sendFontPosition and come in through initControlState, so both
// directions depend on the same values.
constexpr int kBottom = 68;
constexpr int kCentre = 132;
constexpr int kTop = 36;

// There is no hover rule here, so a selected button keeps its blue under the pointer.
const QString kSelectedLook = QStringLiteral("QPushButton { background-color: rgb(0, 120, 255); border: none; }"
                                             "QPushButton:pressed { background-color: rgb(40, 40, 40); }");
const QString kNormalLook = QStringLiteral("QPushButton { background-color: rgb(85, 85, 85); border: none; }"
                                           "QPushButton:hover { background-color: rgb(100, 100, 100); }"
                                           "QPushButton:pressed { background-color: rgb(40, 40, 40); }");

// The function-local static is built at the first call, so a hook can be set before any widget
// exists, whatever the order of static initialization.
FontStyleWidget::ColorHook& colorHook()
{
    static FontStyleWidget::ColorHook hook;
    return hook;
}

// The group must already have a layout, as group() gives it, because the button is added through
// it. Three buttons of 36 pixels fill the group's 108 exactly.
QPushButton* groupButton(QWidget* group, const QString& toolTip, const QString& icon)
{
    auto* button = new QPushButton(group);
    button->setFixedSize(36, 26);
    button->setToolTip(toolTip);
    button->setIcon(QIcon(icon));
    button->setStyleSheet(kNormalLook);
    group->layout()->addWidget(button);
    return button;
}

QWidget* group(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setFixedSize(108, 26);
    widget->setStyleSheet(QStringLiteral("QWidget { background-color: rgb(85, 85, 85); }"));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return widget;
}

} // namespace

// An empty hook brings the real dialog back, since changedFontColor tests the hook before calling
// it.
void FontStyleWidget::setColorHook(ColorHook hook)
{
    colorHook() = std::move(hook);
}

// The defaults are set before the connections at the end, so building the popup emits none of its
// signals. Until a style is loaded it shows the bottom position, 16 pt and white.
FontStyleWidget::FontStyleWidget(QWidget* parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Popup);
    setFixedSize(300, 150);
    setStyleSheet(QStringLiteral("QWidget { background-color: rgb(61, 61, 61); }"));

    m_showTitle = new QCheckBox(translated("DoNotShowTitle", "不显示标题"), this);
    m_showTitle->setFixedHeight(26);
    m_showTitle->setToolTip(translated("DoNotShowTitleToolTips", "是否显示标题"));
    m_showTitle->setStyleSheet(QStringLiteral("QCheckBox { color: rgb(255, 255, 255); }QCheckBox::indicator { width: "
                                              "18px; height: 18px; }QCheckBox:focus { outline: none; }"));
    QWidget* positions = group(this);
    m_bottom = groupButton(positions, translated("Bottom", "底部居中"), QStringLiteral(":/images/bottom.png"));
    m_centre = groupButton(positions, translated("Center", "居中"), QStringLiteral(":/images/center.png"));
    m_top = groupButton(positions, translated("Top", "顶部居中"), QStringLiteral(":/images/top.png"));
    m_bottom->setStyleSheet(kSelectedLook);

    m_family = new FontFamilySelectButton(this);
    m_family->setFixedHeight(26);

    m_size = new VTSpinBox(this);
    m_size->setFixedSize(64, 26);
    m_size->enableDeselect(true);
    m_size->setFocusPolicy(Qt::NoFocus);
    m_size->setToolTip(translated("FontSize", "字体大小"));
    // The spin box clamps to this range: a size of 50 given to initControlState is shown as 42.
    m_size->setRange(6, 42);
    m_size->setSingleStep(1);
    m_size->setValue(16);
    m_size->setSuffix(QStringLiteral(" pt"));
    QWidget* styles = group(this);
    m_bold = groupButton(styles, translated("Bold", "加粗"), QStringLiteral(":/images/bold.png"));
    m_italic = groupButton(styles, translated("Italic", "斜体"), QStringLiteral(":/images/italic.png"));
    m_underline = groupButton(styles, translated("UnderLine", "下划线"), QStringLiteral(":/images/underline.png"));
    m_colorButton = new QPushButton(this);
    m_colorButton->setFixedSize(36, 26);
    m_colorButton->setToolTip(translated("Color", "颜色"));
    restyleColor();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    auto* first = new QHBoxLayout;
    first->addWidget(m_showTitle);
    first->addWidget(positions);
    layout->addLayout(first);
    layout->addWidget(m_family);
    auto* last = new QHBoxLayout;
    last->addWidget(m_size);
    last->addSpacing(50);
    last->addWidget(styles);
    last->addWidget(m_colorButton);
    layout->addLayout(last);

    connect(m_showTitle, &QCheckBox::stateChanged, this,
        [this](int state) { Q_EMIT sendIsShowTitle(Qt::CheckState(state)); });
    // The three buttons share one slot, which tells them apart by the sender.
    for (QPushButton* button : {m_bottom, m_centre, m_top})
        connect(button, &QPushButton::clicked, this, &FontStyleWidget::clickedFontPositionButton);
    connect(m_family, &FontFamilySelectButton::selectFontFamily, this, &FontStyleWidget::sendFontFamily);
    connect(m_size, &QSpinBox::valueChanged, this, &FontStyleWidget::sendFontSize);
    // The button is not checkable, so the flag is the only record of its state. It is flipped
    // first so that the look and the signal both carry the new value: from false, a click turns
    // the button blue and sends true. Italic and underline work the same way.
    connect(m_bold, &QPushButton::clicked, this, [this] {
        m_isBold = !m_isBold;
        restyleFlags();
        Q_EMIT sendFontBoldState(m_isBold);
    });
    connect(m_italic, &QPushButton::clicked, this, [this] {
        m_isItalic = !m_isItalic;
        restyleFlags();
        Q_EMIT sendFontItalicState(m_isItalic);
    });
    connect(m_underline, &QPushButton::clicked, this, [this] {
        m_isUnderline = !m_isUnderline;
        restyleFlags();
        Q_EMIT sendFontUnderLineState(m_isUnderline);
    });
    connect(m_colorButton, &QPushButton::clicked, this, &FontStyleWidget::changedFontColor);
}

// An unknown value yields the bottom button, so a caller that must tell the difference checks the
// value first, as initControlState does.
QPushButton* FontStyleWidget::positionButton(int position) const
{
    if (position == kTop)
        return m_top;
    if (position == kCentre)
        return m_centre;
    return m_bottom;
}

// Restyling all three buttons clears the previous selection; the chosen position is kept nowhere
// else.
void FontStyleWidget::selectPosition(QPushButton* selected)
{
    for (QPushButton* button : {m_bottom, m_centre, m_top})
        button->setStyleSheet(button == selected ? kSelectedLook : kNormalLook);
}

// Emits nothing, so it serves both the click handlers and the loading of a style.
void FontStyleWidget::restyleFlags()
{
    m_bold->setStyleSheet(m_isBold ? kSelectedLook : kNormalLook);
    m_italic->setStyleSheet(m_isItalic ? kSelectedLook : kNormalLook);
    m_underline->setStyleSheet(m_isUnderline ? kSelectedLook : kNormalLook);
}

// White gives rgb(255, 255, 255). Alpha does not show in the button, though m_color keeps it.
void FontStyleWidget::restyleColor()
{
    m_colorButton->setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(%1, %2, %3); border: none; }")
                                     .arg(m_color.red())
                                     .arg(m_color.green())
                                     .arg(m_color.blue()));
}

// Position, the three flags and the colour are loaded without emitting their signals. The check
// box reports a changed state through stateChanged, just as it does for a click.
void FontStyleWidget::initControlState(Qt::CheckState state, int position, const QString& fontFamily, int fontSize,
    bool bold, bool italic, bool underline, const QColor& color)
{
    m_showTitle->setCheckState(state);
    // An unknown position leaves the previous selection in place instead of falling back to the
    // bottom button.
    if (position == kTop || position == kCentre || position == kBottom)
        selectPosition(positionButton(position));
    m_family->setText(fontFamily);
    m_size->setValue(fontSize);
    m_isBold = bold;
    m_isItalic = italic;
    m_isUnderline = underline;
    restyleFlags();
    // An invalid colour keeps the one shown before.
    if (color.isValid()) {
        m_color = color;
        restyleColor();
    }
}

void FontStyleWidget::clickedFontPositionButton()
{
    // The sender is null when the slot is called directly rather than by a signal; the bottom
    // button is then selected and 68 is sent.
    auto* button = qobject_cast<QPushButton*>(sender());
    selectPosition(button ? button : m_bottom);
    Q_EMIT sendFontPosition(button == m_top ? kTop : button == m_centre ? kCentre : kBottom);
}

void FontStyleWidget::changedFontColor()
{
    // Hook and dialog both start from the current colour and answer a cancel with an invalid one,
    // which leaves m_color untouched and sends nothing.
    const QColor chosen = colorHook() ? colorHook()(m_color)
                                      : QColorDialog::getColor(m_color, nullptr, translated("SelectColor", "选择颜色"));
    if (chosen.isValid()) {
        m_color = chosen;
        restyleColor();
        Q_EMIT sendFontColor(m_color);
    }
    // A popup can close when the dialog opens, so it is shown again afterwards, after a cancel
    // too.
    show();
}
