#pragma once

#include "actions/actionregistry.h"
#include "profiles/actiondata.h"
#include "profiles/statesdata.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QRect>
#include <QString>

// The data of one key tile and the reads and writes of it that need no widget: the action record, where the tile
// stands, its controller, and which item of a multi-action or knob group is selected. The key tile is its view: it
// keeps the record's names, saves after each write and draws and sends what the model holds.
//
// The selected item index switches the item-aware reads and writes between the action itself (-1) and one element
// of the record's "Actions" array. An index outside the array reads an empty item; writing to it appends the item.
class TileModel
{
public:
    ActionData record;
    int selectedItemIndex = -1;
    QString controller = vt::actions::controllerName(vt::actions::Controller::Keypad);
    // The key index on the device and the cell of the page.
    int location = -1;
    int column = -1;
    int row = -1;
    // The page profile the record is saved into, and the scene's main profile.
    QString profileName;
    QString profilePath;
    QString mainProfileName;
    QString mainProfilePath;
    // The folder of the plugin that owns the action ("" for none).
    QString pluginFilePath;

    // What plugins and the program show on the key for a while; never saved.
    struct Display
    {
        // A plugin's title.
        QString text;
        // A plugin's picture, the encoded bytes.
        QByteArray imageData;
        // A background over the whole picture (an information screen's), and a top picture (a level display), PNG.
        QByteArray backgroundImage;
        QByteArray topPictureImage;
        QRect backgroundImageRect;
        // The current frame of the key's animation.
        QImage motionGraphImage;
        // The target a plugin gave with its title or picture; the title shows for 0 and 1.
        int target = 0;
    };
    Display display;

    vt::actions::Controller controllerKind() const { return vt::actions::controllerOf(controller); }
    bool hasAction() const { return !record.uuid.isEmpty(); }
    bool isItemSelected() const { return selectedItemIndex != -1; }

    // ---- the items of a multi-action or knob group ----
    QJsonObject item(int index) const;
    void putItem(const QJsonObject& item, int index);
    QJsonObject itemSettings(int index) const;
    void putItemSettings(const QJsonObject& settings, int index);
    QJsonObject itemDelays(int index) const;
    void putItemDelays(const QJsonObject& delays, int index);

    // ---- the selected item's, or the action's own ----
    QString actionUUID() const;
    QString actionID() const;
    void putActionID(const QString& actionID);
    QJsonObject settings() const;
    void putSettings(const QJsonObject& settings);
    int state() const;
    void putState(int state);
    QJsonArray states() const;
    void putStates(const QJsonArray& states);

    // ---- title parameters: the title follows the selected item, the others are always the action's own ----
    // The state object the action holds at index, or an empty one.
    QJsonObject ownState(int state) const;
    QString title(int state) const;
    bool showTitle(int state) const;
    QColor titleColor(int state) const;
    QString titleAlignment(int state) const;
    QString titleFontFamily(int state) const;
    bool titleBold(int state) const;
    bool titleItalic(int state) const;
    // fallback: the model's title size, for a state that names none.
    int titleFontSize(int state, int fallback) const;
    bool titleUnderline(int state) const;
    // Writes key = value into every state of the action's own.
    void putOwnStatesValue(const QString& key, const QJsonValue& value);
    // Writes the title into every state of the selected item.
    void putSelectedItemTitle(const QString& title);
    // The stored names of a title alignment (Qt's flags) and of a font style.
    static QString alignmentName(int alignment);
    static QString fontStyleName(bool bold, bool italic);

    // ---- the named reads of the settings: the selected item's unless said otherwise ----
    QString openActionUrl() const;
    QString openActionArguments() const;
    QString textActionText() const;
    bool textActionIsSendingEnter() const;
    bool textActionUseCopyAndPaste() const;
    int knobOperatingGroupActionIndex() const; // own
    int multiactionCycleModeIndex() const; // own
    int mouseEventActionEventIndex() const;
    int mouseEventActionButtonIndex() const;
    int mouseRadioButtonIndex() const;
    int mouseEventActionXCoordinate() const;
    int mouseEventActionYCoordinate() const;
    int mouseEventActionAmountOfWheelMovement() const;
    int soundboardActionType() const;
    QString soundboardActionOutputType() const;
    QString soundboardActionFileUrl() const;
    int soundboardActionVolume() const;
    int vMixShortcutActionIndex() const;
    QString youTubeChatMessage() const;
    QString networkIPAddress() const;
    QString networkPort() const;
    QString networkPacket() const;
    QString actionProfileUUID() const; // own
    int multiactionCycleIndex() const; // own
    int multiactionCycleNumberIndex() const; // own
    int multiactionCycleDelayIndex() const; // own
    int pageIndex() const; // own
    QString webActionUrl() const;
    bool webActionIsOpenInBrowser() const;
    int multimediaActionIndex() const;
    int deviceBrightnessActionIndex() const;

    // ---- pictures by name ----
    // The picture name of a state; the hotkey switch's two phases have pictures of their own ("Image0", "Image1").
    QString image(int state) const;
    // Whether a state other than the excepted one (own states only), or an item's state, names the picture.
    bool imageStillNamed(const QString& image, int exceptState, const QString& exceptKey) const;

    // The states as records, with the records' defaults where a key is missing.
    static QList<StatesData> statesData(const QJsonArray& states);

private:
    // Writes value under key into the selected item.
    void putIntoSelectedItem(const QString& key, const QJsonValue& value);
};
