/*
 * Builds the whole page once in the constructor and afterwards only shows or hides rows and swaps
 * the button list to suit the event. Values come in through the setters and go out as signals: the
 * choosers and radio buttons are wired straight to the page's signals, while the text fields pass
 * through slots that turn their text into numbers. To switch the event from code, call the
 * matching show function as well as setDefaultMouseEvent, which by itself touches only the
 * chooser.
 */
#include "inspector/mouseeventpluginwidget.h"

#include "appcore/languageutilities.h"
#include "inspector/customselectbutton.h"
#include "widgets/inspectorcaption.h"
#include "widgets/inspectortext.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using vt::inspector::translated;

namespace {

QLabel* rowLabel(const QString& caption, QWidget* parent)
{
    return vt::inspector::captionLabel(caption, parent);
}

// setValidator takes no ownership: the validator keeps its own parent, so one instance can serve
// both position fields.
QLineEdit* field(const QString& placeholder, QValidator* validator, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setFixedHeight(24);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setStyleSheet(
        QStringLiteral("QLineEdit { color: rgb(255, 255, 255); border: 1px solid rgb(122, 122, 122); }"));
    edit->setPlaceholderText(placeholder);
    edit->setValidator(validator);
    return edit;
}

// One row: a plain widget with a margin-free horizontal layout holding the given widgets (the last stretched).
QWidget* row(QWidget* parent, const QList<QWidget*>& widgets, bool stretchLast)
{
    // Widgets made with another parent move into rowWidget when its layout takes them, so hiding
    // the row hides them too.
    auto* rowWidget = new QWidget(parent);
    auto* layout = new QHBoxLayout(rowWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < widgets.size(); ++i)
        layout->addWidget(widgets.at(i), stretchLast && i == widgets.size() - 1 ? 1 : 0);
    return rowWidget;
}

// An empty text gives the caller's value, while a text that is no number gives 0: with empty at
// -1, a blank field yields -1, a lone minus sign 0 and "120" yields 120.
int numberOr(const QString& value, int empty)
{
    if (value.isEmpty())
        return empty;
    bool ok = false;
    const int number = value.toInt(&ok, 10);
    return ok ? number : 0;
}

} // namespace

MouseEventPluginWidget::MouseEventPluginWidget(QWidget* parent)
    : QWidget(parent)
    , m_positionTemplate(translated("CurrentMouseCoordinate", "当前鼠标位置：X: %1 Y: %2"))
{
    // The place in this list is the button index that the page takes and reports, so reordering it
    // would change the meaning of stored settings.
    m_buttons = {translated("MouseLeftButton", "鼠标左键"), translated("MouseRightButton", "鼠标右键"),
        translated("MouseVerticalWheel", "鼠标竖向滚轮"), translated("MouseHorizontalWheel", "鼠标横向滚轮"),
        translated("MouseSideButton1", "鼠标侧键1"), translated("MouseSideButton2", "鼠标侧键2")};
    // The vertical wheel is 0 here but 2 in m_buttons, so a button index has a meaning only
    // together with its event.
    m_wheelAxes
        = {translated("MouseVerticalWheel", "鼠标竖向滚轮"), translated("MouseHorizontalWheel", "鼠标横向滚轮")};

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_pressModeRow = new QWidget(this);
    auto* pressLayout = new QHBoxLayout(m_pressModeRow);
    pressLayout->setContentsMargins(0, 0, 0, 0);
    m_pressModes = new QButtonGroup(this);
    m_pressModes->setExclusive(true);
    pressLayout->addStretch();
    const QList<QString> modes {
        translated("OneClick", "按一下"), translated("Press", "按下"), translated("PutUp", "抬起")};
    // The ids 0 to 2 are what sigButtonClicked reports and setDefaultMouseRadioButton looks up.
    for (int id = 0; id < modes.size(); ++id) {
        auto* radio = new QRadioButton(modes.at(id), m_pressModeRow);
        m_pressModes->addButton(radio, id);
        pressLayout->addWidget(radio);
    }
    pressLayout->addStretch();
    m_pressModes->button(1)->setChecked(true);
    m_pressModeRow->hide();
    connect(m_pressModes, &QButtonGroup::idClicked, this, &MouseEventPluginWidget::sigButtonClicked);

    const auto chooser = [this](const QList<QString>& items) {
        auto* button = new CustomSelectButton(this);
        button->setFixedHeight(24);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setItems(items);
        return button;
    };
    m_eventChooser = chooser({translated("MouseClick", "鼠标单击"), translated("MouseDoubleClick", "鼠标双击"),
        translated("MouseMove", "鼠标移动"), translated("MouseWheelScroll", "鼠标滚轮滚动")});
    m_buttonChooser = chooser(m_buttons);
    connect(m_eventChooser, &CustomSelectButton::sigIndexChanged, this, &MouseEventPluginWidget::sigEventChanged);
    connect(m_buttonChooser, &CustomSelectButton::sigIndexChanged, this, &MouseEventPluginWidget::sigButtonChanged);

    // Whole-text matches: 0 or 10..99999 for positions, 0 or ±10..999 for the wheel; shorter prefixes are
    // intermediate input and stay in the field.
    auto* coordinateExpression
        = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^0|[1-9][0-9]{1,4}$")), this);
    auto* wheelExpression
        = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^0|-?[1-9][0-9]{1,2}")), this);
    m_xField = field(translated("xCoordinateToolTips", "横坐标"), coordinateExpression, this);
    m_yField = field(translated("yCoordinateToolTips", "纵坐标"), coordinateExpression, this);
    m_wheelField = field(translated("AmountOfWheelMovementToolTips", "鼠标滚轮移动量"), wheelExpression, this);
    // textEdited follows each edit by the user, unfinished ones included, but not setText: typing
    // 120 reports 1, 12 and 120, while filling the field from the settings reports nothing.
    connect(m_xField, &QLineEdit::textEdited, this, &MouseEventPluginWidget::coordinateChanged);
    connect(m_yField, &QLineEdit::textEdited, this, &MouseEventPluginWidget::coordinateChanged);
    connect(m_wheelField, &QLineEdit::textEdited, this, &MouseEventPluginWidget::amountOfWheelMovementChanged);

    m_buttonLabel = rowLabel(translated("MouseButton_", "按键："), this);
    m_xRow = row(this, {rowLabel(translated("xCoordinate_", "横坐标："), this), m_xField}, true);
    m_yRow = row(this, {rowLabel(translated("yCoordinate_", "纵坐标："), this), m_yField}, true);
    m_wheelRow = row(this, {rowLabel(translated("AmountOfWheelMovement_", "滚动量："), this), m_wheelField}, true);

    m_positionLine = new QLabel(this);
    m_positionLine->setWordWrap(true);
    QFont bold = m_positionLine->font();
    bold.setWeight(QFont::Bold);
    m_positionLine->setFont(bold);
    m_positionLine->setStyleSheet(QStringLiteral("QLabel { color: rgb(255, 255, 255); }"));
    auto* spacer = new QLabel(this);
    // An empty label of fixed width indents the position line.
    spacer->setFixedSize(80, 24);

    layout->addWidget(m_pressModeRow);
    layout->addWidget(row(this, {rowLabel(translated("Event_", "事件："), this), m_eventChooser}, false));
    layout->addWidget(row(this, {m_buttonLabel, m_buttonChooser}, false));
    layout->addWidget(m_xRow);
    layout->addWidget(m_yRow);
    layout->addWidget(m_wheelRow);
    layout->addWidget(row(this, {spacer, m_positionLine}, false));
}

void MouseEventPluginWidget::showRows(bool buttonRow, bool coordinateRows, bool wheelRow)
{
    // The button row has no member of its own, so its label and chooser are switched one by one;
    // the other rows are switched whole.
    m_buttonLabel->setVisible(buttonRow);
    m_buttonChooser->setVisible(buttonRow);
    m_xRow->setVisible(coordinateRows);
    m_yRow->setVisible(coordinateRows);
    m_wheelRow->setVisible(wheelRow);
}

void MouseEventPluginWidget::setButtonList(const QList<QString>& items, int buttonIndex)
{
    // The list has to be in place before the index is applied, as the index counts within the new
    // items.
    m_buttonChooser->setItems(items);
    m_buttonChooser->setDefaultItem(buttonIndex);
}

void MouseEventPluginWidget::showMouseClickWidget(int buttonIndex)
{
    showRows(true, true, false);
    setButtonList(m_buttons, buttonIndex);
}

void MouseEventPluginWidget::showMouseDoubleClickWidget(int buttonIndex)
{
    m_pressModeRow->hide();
    showRows(true, true, false);
    setButtonList(m_buttons, buttonIndex);
}

// Moving needs no button, so the hidden chooser simply keeps its old list.
void MouseEventPluginWidget::showMouseMoveWidget()
{
    m_pressModeRow->hide();
    showRows(false, true, false);
}

// The wheel takes an amount in place of a position, and buttonIndex counts in the wheel axes: 0
// vertical, 1 horizontal.
void MouseEventPluginWidget::showMouseWheelRollWidget(int buttonIndex)
{
    m_pressModeRow->hide();
    showRows(true, false, true);
    setButtonList(m_wheelAxes, buttonIndex);
}

void MouseEventPluginWidget::setDefaultMouseEvent(int index)
{
    m_eventChooser->setDefaultItem(index);
}

void MouseEventPluginWidget::setDefaultMouseEvent(const QString& text)
{
    m_eventChooser->setDefaultItem(text);
}

void MouseEventPluginWidget::setDefaultMouseButton(int index)
{
    m_buttonChooser->setDefaultItem(index);
}

void MouseEventPluginWidget::setDefaultMouseButton(const QString& text)
{
    m_buttonChooser->setDefaultItem(text);
}

void MouseEventPluginWidget::setDefaultMouseRadioButton(int index)
{
    // button() is null for an id outside 0 to 2; the earlier choice then stays.
    if (QAbstractButton* radio = m_pressModes->button(index))
        radio->setChecked(true);
}

// clear() emits no textEdited, so emptying the fields here does not report -1 as a user edit
// would.
void MouseEventPluginWidget::clearLineEdit()
{
    m_xField->clear();
    m_yField->clear();
    m_wheelField->clear();
}

void MouseEventPluginWidget::setXCoordinate(int x)
{
    m_xField->setText(QString::number(x));
}

void MouseEventPluginWidget::setYCoordinate(int y)
{
    m_yField->setText(QString::number(y));
}

void MouseEventPluginWidget::setAmountOfWheelMovement(int amount)
{
    m_wheelField->setText(QString::number(amount));
}

void MouseEventPluginWidget::updateCurrentCoordinateDisplay(int x, int y)
{
    // Each arg fills the lowest numbered place still open, so x goes to %1 and y to %2, in
    // whatever order a translation puts them.
    m_positionLine->setText(m_positionTemplate.arg(x).arg(y));
}

// Reads both fields instead of value, since the signal carries the pair and either field may be
// the source. With X at 120 and Y empty it reports 120 and -1.
void MouseEventPluginWidget::coordinateChanged(const QString& value)
{
    Q_UNUSED(value)
    Q_EMIT sigCoordinateChanged(numberOr(m_xField->text(), -1), numberOr(m_yField->text(), -1));
}

// An empty wheel field counts as 0, where an empty position counts as -1.
void MouseEventPluginWidget::amountOfWheelMovementChanged(const QString& value)
{
    Q_UNUSED(value)
    Q_EMIT sigAmountOfWheelMovementChanged(numberOr(m_wheelField->text(), 0));
}
