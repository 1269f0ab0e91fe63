#pragma once

#include <QPushButton>
#include <QString>

class QMenu;

// The key-name menu of a hotkey row: letters and digits, arrows, editing keys, the numeric pad, function keys,
// punctuation and the modifiers (and "Fn" where allowed); a pick is reported by its name.
class HotkeySelectButton : public QPushButton
{
    Q_OBJECT

public:
    explicit HotkeySelectButton(QWidget* parent = nullptr);
    ~HotkeySelectButton() override;

    void setShowFunctionKeys(bool show) { m_showFunctionKeys = show; }
    bool showsFunctionKeys() const { return m_showFunctionKeys; }
    // Rebuilds the menu; it is rebuilt each time it opens.
    void resetMenu();
    QMenu* menu() const { return m_menu; }

Q_SIGNALS:
    void selectHotKey(const QString& keyName);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showMenu();

    QMenu* m_menu = nullptr;
    bool m_showFunctionKeys = false;
};
