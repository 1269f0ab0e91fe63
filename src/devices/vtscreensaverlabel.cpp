/*
 * Accepts mouse presses, double clicks and releases so that Qt does not pass them on to the parent
 * widget. The release handler also opens the context menu, provided the flag allows picture
 * changes and the right button was let go.
 */
#include "devices/vtscreensaverlabel.h"

#include "appcore/languageutilities.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

VTScreensaverLabel::VTScreensaverLabel(QWidget* parent, bool canUpdateImage)
    : QLabel(parent)
    , m_canUpdateImage(canUpdateImage)
{
    setStyleSheet(QStringLiteral("QLabel { color: rgb(255, 255, 255); border: 1px solid rgb(71, 71, 71); }"));
}

void VTScreensaverLabel::setCanUpdateImage(bool canUpdateImage)
{
    m_canUpdateImage = canUpdateImage;
}

void VTScreensaverLabel::updateImage() { }

void VTScreensaverLabel::mousePressEvent(QMouseEvent* event)
{
    // QLabel would by default leave the press unaccepted, and it would travel up to the parent.
    event->accept();
}

void VTScreensaverLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void VTScreensaverLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (m_canUpdateImage && event->button() == Qt::RightButton)
        showMenu();
}

void VTScreensaverLabel::showMenu()
{
    // Created without a parent, so it takes no style sheet from the label and has to be disposed
    // of below.
    auto* menu = new QMenu;
    menu->setStyleSheet(QStringLiteral("QMenu { background-color: rgb(71, 71, 71); padding: 4px; }"
                                       "QMenu::item { color: white; background-color: rgb(71, 71, 71); padding: 6px; }"
                                       "QMenu::item:selected { background-color: rgb(0, 120, 255); }"));
    menu->addAction(
        LanguageUtilities::instance()->getTranslation(QStringLiteral("ChangeImage"), QStringLiteral("更换图像")), this,
        &VTScreensaverLabel::updateImage);
    // Blocks in its own event loop until the menu closes; the menu must stay alive until then.
    menu->exec(QCursor::pos());
    menu->clear();
    menu->deleteLater();
}
