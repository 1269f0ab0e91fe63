/*
 * setController builds the menu and, in step with it, m_indices, which holds a stored action index
 * for every menu position, separators included. The rest converts between the two numbers:
 * setCurrentIndex goes from a stored index to a position, and showMenu from the picked position
 * back to an index, which it emits. setController must run before setCurrentIndex, as the position
 * is looked up in the current menu.
 */
#include "inspector/multimediaactionselectbutton.h"

#include "actions/actionregistry.h"
#include "editions/modelcatalogue.h"
#include "inspector/choosermenustyle.h"
#include "widgets/inspectortext.h"

#include <QMenu>
#include <QMouseEvent>

using vt::inspector::translated;

namespace {

const QString kKeypad = vt::actions::controllerName(vt::actions::Controller::Keypad);
const QString kKnob = vt::actions::controllerName(vt::actions::Controller::Knob);
const QString kMultimedia = vt::actions::identifierOf(vt::actions::ActionKind::Multimedia);
const QString kVolume = vt::actions::identifierOf(vt::actions::ActionKind::SystemVolume);
constexpr int kKnobVolume = 18;
constexpr int kKnobPlay = 22;

} // namespace

MultimediaActionSelectButton::MultimediaActionSelectButton(QWidget* parent)
    : QPushButton(parent)
    , m_menu(new QMenu)
    , m_markIcon(QStringLiteral(":/images/selected.png"))
{
    setStyleSheet(vt::inspector::chooserButtonStyle());
    m_menu->setStyleSheet(vt::inspector::chooserMenuStyle());
    setToolTip(translated("MultimediaOperation", "多媒体操作"));
}

MultimediaActionSelectButton::~MultimediaActionSelectButton()
{
    m_menu->clear();
    delete m_menu;
}

void MultimediaActionSelectButton::setController(
    const QString& controller, const QString& modelKey, const QString& actionUUID)
{
    m_controller = controller;
    m_modelKey = modelKey;
    m_actionUUID = actionUUID;
    // For another controller the last menu stays, yet both conversions now give 0 because
    // m_controller has already changed.
    if (controller != kKeypad && controller != kKnob)
        return;
    m_menu->clear();
    m_indices.clear();
    const auto entry = [this](const QString& text, int index) {
        m_menu->addAction(text);
        m_indices.append(index);
    };
    const auto separator = [this] {
        m_menu->addSeparator();
        // A separator is an action of the menu too; this filler keeps later positions aligned, so
        // that Mute, index 6, is found at position 7.
        m_indices.append(0);
    };
    // Models in this list get a single knob entry for the media or the volume action; otherwise a
    // knob offers both.
    const bool combinedKnobMedia
        = ModelCatalogue::instance().isInModelList(QStringLiteral("combinedKnobMediaModels"), modelKey);
    if (controller == kKeypad) {
        entry(translated("Previous", "上一曲"), 0);
        entry(translated("PlayOrPause", "播放/暂停"), 1);
        entry(translated("Next", "下一曲"), 2);
        entry(translated("Stop", "停止"), 3);
        entry(translated("FastForward", "快进"), 4);
        entry(translated("FastBackward", "快退"), 5);
        separator();
        entry(translated("Mute", "静音"), 6);
        entry(translated("IncreaseVolume", "提高音量"), 7);
        entry(translated("LowerVolume", "降低音量"), 8);
        separator();
        entry(translated("Popup", "弹出"), 9);
    } else if (combinedKnobMedia && actionUUID == kMultimedia) {
        entry(translated("PlayOrPause", "播放/暂停") + QLatin1Char('/') + translated("Previous", "上一曲")
                + QLatin1Char('/') + translated("Next", "下一曲"),
            kKnobPlay);
    } else if (combinedKnobMedia && actionUUID == kVolume) {
        entry(translated("Volume", "音量"), kKnobVolume);
    } else {
        entry(translated("Volume", "音量"), kKnobVolume);
        entry(translated("Play", "播放"), kKnobPlay);
    }
}

int MultimediaActionSelectButton::getPracticalMultimediaActionIndex(int position) const
{
    // A knob menu with one entry has one answer, whatever the position.
    if (m_controller == kKnob && m_indices.size() == 1)
        return m_indices.first();
    if ((m_controller != kKeypad && m_controller != kKnob) || position < 0 || position >= m_indices.size())
        return 0;
    return m_indices.at(position);
}

int MultimediaActionSelectButton::getMultimediaMenuActionIndex(int actionIndex) const
{
    if (m_controller == kKeypad) {
        // Positions 6 and 10 are separators and so left out: index 5 maps to 5, 6 to 7 and 9 to
        // 11.
        static constexpr int kPositions[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 11};
        return actionIndex >= 0 && actionIndex <= 9 ? kPositions[actionIndex] : 0;
    }
    // Play is at position 1 only in the two-entry menu; alone it is at 0.
    if (m_controller == kKnob)
        return actionIndex == kKnobPlay && m_indices.size() == 2 ? 1 : 0;
    return 0;
}

// Emits also when called from code, and passes on actionIndex as given, not the one read back from
// the position. With an empty menu nothing happens.
void MultimediaActionSelectButton::setCurrentIndex(int actionIndex)
{
    m_position = getMultimediaMenuActionIndex(actionIndex);
    const QList<QAction*> actions = m_menu->actions();
    if (m_position < 0 || m_position >= actions.size())
        return;
    setText(actions.at(m_position)->text());
    Q_EMIT multimediaActionChanged(actionIndex);
}

void MultimediaActionSelectButton::mousePressEvent(QMouseEvent* event)
{
    // The press comes before the release that opens the menu, so the menu is at least as wide as
    // the button.
    if (event->button() == Qt::LeftButton && m_menu->width() != width())
        m_menu->setMinimumWidth(width());
}

void MultimediaActionSelectButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        showMenu();
}

void MultimediaActionSelectButton::showMenu()
{
    if (QAction* previous = m_menu->defaultAction())
        previous->setIcon(QIcon());
    const QList<QAction*> actions = m_menu->actions();
    if (actions.isEmpty())
        return;
    QAction* marked = nullptr;
    if (m_position >= 0 && m_position < actions.size())
        marked = actions.at(m_position);
    // Falls back to the caption when the position does not fit the menu, such as 11 kept from the
    // key menu in a two-entry knob menu.
    for (QAction* action : actions) {
        if (!marked && !text().isEmpty() && action->text() == text())
            marked = action;
    }
    if (!marked)
        marked = actions.first();
    marked->setIcon(m_markIcon);
    m_menu->setDefaultAction(marked);
    m_menu->adjustSize();
    // exec blocks until the menu closes and gives null when it is dismissed. Picking the shown
    // entry again sends no signal.
    QAction* picked = m_menu->exec(mapToGlobal(QPoint(0, height())));
    if (!picked || picked->text() == text())
        return;
    setText(picked->text());
    m_position = int(m_menu->actions().indexOf(picked));
    Q_EMIT multimediaActionChanged(getPracticalMultimediaActionIndex(m_position));
}
