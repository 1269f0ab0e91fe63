/*
 * Keeps the full key text apart from the shown one, so that a new text or width can be elided
 * afresh from the whole string.
 */
#include "inspector/listenhotkeyinputbutton.h"

#include <QFontMetrics>

ListenHotKeyInputButton::ListenHotKeyInputButton(QWidget* parent)
    : QPushButton(parent)
{
    setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(61, 61, 61); border: 1px solid rgb(122, 122, "
                                 "122); color: rgb(255, 255, 255); }"
                                 "QPushButton:hover { background-color: rgb(71, 71, 71); }"));
}

void ListenHotKeyInputButton::setDisplayText(const QString& text)
{
    m_displayText = text;
    elide();
    setToolTip(text);
}

void ListenHotKeyInputButton::elide()
{
    // Works from m_displayText, not text(): an already elided caption could not get its lost
    // characters back when the button grows wider.
    setText(QFontMetrics(font()).elidedText(m_displayText, Qt::ElideRight, width()));
}

void ListenHotKeyInputButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    elide();
}

void ListenHotKeyInputButton::focusOutEvent(QFocusEvent* event)
{
    Q_UNUSED(event)
    Q_EMIT listenHotKeyFocusOut();
}
