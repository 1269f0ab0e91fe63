#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

class QWidget;
class VTActionCanvasLabel;
class VTActionPropertyInspectorLabel;

// The key the property inspector edits, as its pages share it: the tile the image well holds, the item of a
// multi-action or knob group the multi-action editor selected, and the writes of the edited action's Settings.
// A write goes to the profile store first, so a failed save leaves the key as stored and says so. While a page is
// filled from the stored Settings, the change signals of its controls write nothing.
class EditedKey : public QObject
{
    Q_OBJECT

public:
    // The dialog parent carries the message of a failed save.
    EditedKey(VTActionPropertyInspectorLabel* imageWell, QWidget* dialogParent);

    VTActionCanvasLabel* tile() const;
    VTActionPropertyInspectorLabel* imageWell() const { return m_imageWell; }

    bool isFilling() const { return m_filling; }
    void setFilling(bool filling) { m_filling = filling; }

    bool isMultiActionEditing() const { return m_multiActionEditing; }
    void setMultiActionEditing(bool editing) { m_multiActionEditing = editing; }
    // The item the multi-action editor selected last; it still names that item after the editor closed.
    int currentItemIndex() const { return m_currentItemIndex; }
    void setCurrentItemIndex(int index) { m_currentItemIndex = index; }
    // Whether an item, not the key's own action, is what the pages edit.
    bool isItemEdited() const { return m_multiActionEditing && m_currentItemIndex != -1; }

    // Saves the Settings of the tile's selected item, or of its own action when none is selected.
    bool saveSettings(VTActionCanvasLabel* tile, const QJsonObject& settings);
    // Writes one Settings key of the edited action when its stored value differs; false when nothing was saved.
    bool writeSetting(const QString& settingName, const QJsonValue& value);
    // Writes one Settings key on every call, also when the value is the stored one.
    void writeOwnSetting(const QString& settingName, const QJsonValue& value);

    // Re-renders and sends the key and shows its picture in the image well.
    void refreshKeyPicture(VTActionCanvasLabel* tile);
    // After a write that changes the picture: an edited item's picture in the image well, else the key's picture
    // redrawn, shown and sent.
    void showEditedPicture(VTActionCanvasLabel* tile);
    // Tells the multi-action editor the new title of the edited item.
    void announceItemTitle(const QString& title);

Q_SIGNALS:
    void itemTitleChanged(const QString& title, int index);

private:
    VTActionPropertyInspectorLabel* m_imageWell = nullptr;
    QWidget* m_dialogParent = nullptr;
    bool m_filling = false;
    bool m_multiActionEditing = false;
    int m_currentItemIndex = -1;
};
