#pragma once

#include <QPushButton>
#include <QString>

// The capture field of a hotkey row: shows the row's key combination (elided, the full text as tool tip) and tells
// when it loses the keyboard focus, which ends a capture.
class ListenHotKeyInputButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ListenHotKeyInputButton(QWidget* parent = nullptr);

    void setDisplayText(const QString& text);

Q_SIGNALS:
    void listenHotKeyFocusOut();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    // A row shown for the first time gets its width only after its text was set: the text follows the width.
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_displayText;
};
