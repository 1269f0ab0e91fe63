/*
 * Offers four fixed play types in a menu and signals the position of the one picked. The entries
 * are added once, and their order defines the index, so moving one changes what a stored index
 * selects. setCurrentIndex shows an index without a signal, while a left release opens the menu
 * and signals a new choice.
 */
#include "inspector/audioplaytypeselectbutton.h"

#include "inspector/choosermenustyle.h"
#include "widgets/inspectortext.h"

#include <QMenu>
#include <QMouseEvent>

using vt::inspector::translated;

AudioPlayTypeSelectButton::AudioPlayTypeSelectButton(QWidget* parent)
    : QPushButton(parent)
    , m_menu(new QMenu)
    , m_markIcon(QStringLiteral(":/images/selected.png"))
{
    m_menu->addAction(translated("PlayOrStop", "播放/停止"));
    m_menu->addAction(translated("PlayOrOverlap", "播放/重叠"));
    m_menu->addAction(translated("PlayOrReplay", "播放/重启"));
    m_menu->addAction(translated("LoopOrStop", "循环/停止"));
    setStyleSheet(vt::inspector::chooserButtonStyle());
    m_menu->setStyleSheet(vt::inspector::chooserMenuStyle());
    setToolTip(translated("SelectAudioPlaybackType", "选择音频播放类型"));
}

AudioPlayTypeSelectButton::~AudioPlayTypeSelectButton()
{
    m_menu->clear();
    delete m_menu;
}

void AudioPlayTypeSelectButton::setCurrentIndex(int index)
{
    const QList<QAction*> actions = m_menu->actions();
    // An index outside 0 to 3 leaves the selection and the text as they were.
    if (index < 0 || index >= actions.size())
        return;
    m_currentIndex = index;
    setText(actions.at(index)->text());
}

void AudioPlayTypeSelectButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_menu->width() != width())
        m_menu->setMinimumWidth(width());
}

void AudioPlayTypeSelectButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        showMenu();
}

void AudioPlayTypeSelectButton::showMenu()
{
    // The menu is kept between openings, so the old mark must be removed before another entry gets
    // it.
    if (QAction* previous = m_menu->defaultAction())
        previous->setIcon(QIcon());
    // The index starts at 0 and is set only to positions within the menu, so at() stays in range.
    QAction* current = m_menu->actions().at(m_currentIndex);
    current->setIcon(m_markIcon);
    m_menu->setDefaultAction(current);
    m_menu->adjustSize();
    QAction* picked = m_menu->exec(mapToGlobal(QPoint(0, height())));
    // exec returns null when the menu is closed without a choice.
    if (!picked || picked->text() == text())
        return;
    setText(picked->text());
    m_currentIndex = int(m_menu->actions().indexOf(picked));
    Q_EMIT audioPlayTypeChanged(m_currentIndex);
}
