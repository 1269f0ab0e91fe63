#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class EditedKey;
class HotkeySelectButton;
class ListenHotKeyInputButton;
class QLabel;
class QPushButton;
class QWidget;
class VTActionCanvasLabel;

// The hotkey pages and the key capture. A row's capture field collects the modifiers the input hook reports, one
// report at a time, and ends at the first ordinary key; a row's key menu sets the key alone. Each row writes one of
// the three hotkey slots of the edited action's Settings: a knob's counter-clockwise, clockwise and press rows the
// slots 0 to 2, a key's row slot 0, the hotkey switch's two rows the slots 0 and 1.
class HotkeyPages : public QObject
{
    Q_OBJECT

public:
    // Three rows on the hotkey page (counter-clockwise, clockwise, main), two on the hotkey-switch page.
    enum Row
    {
        CounterClockwiseRow,
        ClockwiseRow,
        MainRow,
        FirstSwitchRow,
        SecondSwitchRow,
        RowCount
    };
    struct RowWidgets
    {
        QWidget* widget = nullptr;
        QLabel* label = nullptr;
        ListenHotKeyInputButton* field = nullptr;
        HotkeySelectButton* menu = nullptr;
    };

    // Builds both pages, hidden, under the parent and listens to the input hook.
    HotkeyPages(EditedKey& key, QWidget* parent);

    const RowWidgets& row(Row row) const { return m_rows[row]; }
    QWidget* hotkeyPage() const { return m_hotkeyPage; }
    QWidget* hotkeySwitchPage() const { return m_hotkeySwitchPage; }
    // The hotkey page's rows about the permission to watch the keyboard: the tip and the button to the settings.
    QLabel* accessibilityTip() const { return m_accessibilityTip; }
    QPushButton* accessibilityButton() const { return m_accessibilityButton; }
    // The caption of a knob's rotation row in the edition's language.
    static QString rotationCaption(const QString& editionId, bool clockwise);

    // Fills and shows the hotkey page, or the hotkey-switch page.
    void show(VTActionCanvasLabel* tile, const QString& uuid, bool switchPage);
    void hideAll();

    // Reports of the input hook while a row captures.
    void getKeyDownValue(unsigned int code);
    void getMousePressValue(unsigned int button);
    // A key picked from a row's menu (found by the menu; another sender writes the first slot).
    void getHotKey(const QString& keyName, const QObject* menu);
    // A row's field starts or ends the capture (found by the field).
    void listenForKeyInput(const QObject* field);
    void listenForHotKeyFocusOut(ListenHotKeyInputButton* field);

private:
    QWidget* makeRow(Row row, const QString& caption, QWidget* parent);
    void startCapture(Row row);
    void endCapture(Row row);
    int slotOfRow(int row) const;
    int rowOfField(const QObject* field) const;
    int rowOfMenu(const QObject* menu) const;
    // Writes one hotkey slot: Coalesce true, Hotkeys completed to three entries, the slot replaced.
    static void writeHotkey(VTActionCanvasLabel* tile, int slot, const QJsonObject& hotkey);

    EditedKey& m_key;
    RowWidgets m_rows[RowCount];
    QWidget* m_hotkeyPage = nullptr;
    QLabel* m_accessibilityTip = nullptr;
    QPushButton* m_accessibilityButton = nullptr;
    QWidget* m_hotkeySwitchPage = nullptr;
    ListenHotKeyInputButton* m_currentRow = nullptr;
};
