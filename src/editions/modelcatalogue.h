#include "editions/keylocations.h"
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// Everything known per device model, read once from the compiled-in table ":/CoreConfiguration/ModelCatalogue.json".
// The table is the single source for USB identifiers, display names, grids, tile locations, coordinates, hardware
// codes, key image sizes, rotations, boot-logo forms and the per-model capability lists; the layouts, the key-event
// routing, the settings uploads and the virtual keypad all read it from here.
//
// Model keys are compared whole and case-sensitively: "Velk-RV50" and "Velk-RV50 " are two models.
//
// Table terms:
//  - index: the 0-based key index a layout passes to KeyLocations::mapToDeviceLocation; -1 for tiles placed at a fixed
//    location (information screens, knobs of the three-knob keypads, hardware buttons).
//  - location: the tile's key index on the device, the value every ImageStruct and key event carries.
//  - column, row: the tile's cell, the coordinates key "column,row" of the stored actions.
//  - code: the hardware number the device reports for a key press; -1 for knobs, whose press and turn codes are listed
//    separately.
//  - Model::tiles are in the order the layout creates them: the key grid row by row (knobs included where they sit in
//    the grid), then the further parts top to bottom, left to right.
//  - Model::family names the key-event routing family: "catalogueMappedPressOnly", "catalogueMappedPressRelease",
//    "locationCoded", "fifteenKey", "threeKnobPressOnly", "threeKnobPressRelease", "touchStrip", "fourKnob",
//    "sixKnob", "oneKnob", "display"; empty for models the USB routing ignores.
//  - Model::firstKey, lastKey, codeLocations and pressOnlyLocations are the layout's "keyRange", "codeLocations"
//    and "pressOnlyLocations": the numbers of the routing families that take only some codes as keys.
//  - Model::direction is the display direction the device router passes to the view; -1 where no view is made.
class ModelCatalogue
{
public:
    struct Tile
    {
        QString controller;
        int index = -1;
        int location = -1;
        int column = -1;
        int row = -1;
        int code = -1;
    };

    // A knob's hardware codes and the log line the key-event routing writes for each (empty for none).
    struct KnobCodes
    {
        int press = -1;
        int counterClockwise = -1;
        int clockwise = -1;
        QString pressLog;
        QString counterClockwiseLog;
        QString clockwiseLog;
    };

    // The boot-logo form: the screen resolution a still picture must have, and the library conversion with the
    // arguments the settings upload passes. An empty conversion means the model takes no boot logo (-1 x -1).
    struct LogoForm
    {
        int width = -1;
        int height = -1;
        QString conversion;
        QString format;
        int quality = -1;
        QList<bool> flags;
        double angle = 0.0;
        int location = 1;
        bool animated = false;
    };

    struct Model
    {
        QString key;
        int vendorId = -1;
        int productId = -1;
        QStringList names;
        QString layout;
        QString family;
        int direction = -1;
        int keyRotation = 0;
        bool userRotation = false;
        bool network = false;
        int usagePage = -1;
        int usage = -1;
        QHash<QString, QSize> keySizes;
        QHash<QString, QSize> largeKeySizes;
        LogoForm logo;
        // The model's own pictures for built-in actions: their file names start with this set's name and an
        // underscore ("RV70_changePage1"); empty for the common pictures.
        QString pictureSet;
        // The title size a tile uses when its state names none.
        int titleFontSize = 8;
        // The corner radius of a knob tile's picture; -1 rounds it to a circle.
        int knobCornerRadius = -1;
        // Whether a knob tile of a volume action draws the level as a bar (and no level text), and shows a muted
        // microphone or speaker with the pictures "<pictureSet>_micUnmuteDefaultAction-off" and
        // "<pictureSet>_btn_media_off".
        bool knobVolumeBar = false;
        // Locations of keys whose picture has the small key size.
        QList<int> smallKeys;
        // Whether the model has a secondary screen, to which its "SecondaryScreen" tiles send their pictures.
        bool secondaryScreen = false;
        // Whether folder actions may stand only on the first page of a scene (the model keeps folders there).
        bool foldersOnFirstPageOnly = false;
        // Whether the view shows the scene keys as plain pictures rather than as buttons.
        bool sceneKeyPictures = false;
        // Whether a new scene's manifest starts with a page list of its own folder.
        bool scenePages = false;
        // Whether a scene's manifest carries a theme background (picture, cover and rotation).
        bool themeBackground = false;
        // The screen of the display-mode models, which shows their screensaver pictures and animation; invalid for
        // the models without one.
        QSize displayScreen;
        // The display-mode models' direction switch: "shown", "hidden", or empty where the view decides.
        QString directionSwitch;

        // From the model's layout; a model without a layout has no tiles and a 1 x 1 grid.
        int columns = 1;
        int rows = 1;
        QString locationRule;
        QList<int> mapped;
        QList<Tile> tiles;
        // Knob codes by the knob tile's location.
        QHash<int, KnobCodes> knobs;
        // The codes of the previous, default and next scene keys.
        QList<int> sceneKeys;
        // The codes of the touch strip's swipe left and swipe right.
        QList<int> touchStrip;
        // The codes of the display-mode keys.
        QList<int> modeKeys;
        // The key numbers the routing takes as keys, first and last: codes, or locations where codeLocations
        // renumbers them; none when the layout names no range.
        int firstKey = 0;
        int lastKey = -1;
        // Codes the routing renumbers to key locations.
        QHash<int, int> codeLocations;
        // Locations of keys that report a press and no release.
        QList<int> pressOnlyLocations;

        bool hasUsbIds() const { return vendorId >= 0 && productId >= 0; }
        bool isKey(int number) const { return number >= firstKey && number <= lastKey; }
        const Tile* tileAtLocation(int location) const;
        const Tile* tileAtCell(int column, int row) const;
        const Tile* tileWithCode(int code) const;
    };

    // The process-wide catalogue, parsed on first use (thread-safe).
    static const ModelCatalogue& instance();

    // Builds a catalogue from a table of the same form; the error text is empty when the table was complete.
    explicit ModelCatalogue(const QJsonObject& table);

    QString loadError() const { return m_loadError; }

    const Model* model(const QString& modelKey) const;
    // The model, or a blank one (no tiles, no pictures of its own) for a key the catalogue does not list.
    const Model& modelOrBlank(const QString& modelKey) const;
    // Every model key in table order.
    QStringList modelKeys() const { return m_order; }
    // "" when no model has the pair.
    QString modelKeyByVidPid(int vendorId, int productId) const;
    // "" when no model carries the display name.
    QString modelKeyByName(const QString& displayName) const;

    QStringList brightnessDevices() const { return m_brightness; }
    bool isLogoAfterUploadDevice(const QString& modelKey) const { return m_logoAfterUpload.contains(modelKey); }
    bool isPageChangeKnobDevice(const QString& modelKey) const { return m_pageChangeKnob.contains(modelKey); }
    // Models whose key at column 3, row 0 shows a 140 x 140 image.
    bool hasLargeKey(const QString& modelKey) const { return m_largeKey.contains(modelKey); }
    // Models whose full refresh ends with the finish command even when no key image was queued.
    bool isFinishAlwaysDevice(const QString& modelKey) const { return m_finishAlways.contains(modelKey); }
    // Models whose knob screen shows the knob's pressed state and the direction of a turn.
    bool isKnobScreenDevice(const QString& modelKey) const { return m_knobScreen.contains(modelKey); }
    // Models whose volume knob speeds up when it is turned fast.
    bool isKnobAccelerationDevice(const QString& modelKey) const { return m_knobAcceleration.contains(modelKey); }
    bool isLampDevice(int vendorId, int productId) const;
    int lampVendorId() const { return m_lampVendorId; }
    int lampProductId() const { return m_lampProductId; }
    // The two models sold only in mainland China, which ask for the Chinese language before they connect.
    bool isMainlandChinaOnlyDevice(int vendorId, int productId) const;
    QStringList mainlandChinaOnlyDevices() const { return m_mainlandChinaOnly; }
    // Named groups of models treated alike, in table order: "actionFamily1" to "actionFamily5" and the
    // "...Excluded" and "...Models" lists of the action catalogue's offer rules; "keypadTabs",
    // "keypadInformationTabs", "keypadKnobTabs" and "secondaryScreenTabs" (the controller tabs a model shows);
    // "combinedKnobMediaModels" (a knob offers one combined media entry), "wideKnobModels" (knob pictures are wide
    // and fitted to the knob screen), "animatedWellModels" (the inspector's picture well plays animations),
    // "themeSceneModels" (scenes are themes: not listed, no default scene), "saveToDeviceModels" (the device keeps its
    // keys and the settings can be saved to it), "keepShownDataModels" (a scene change keeps what the device shows),
    // "waitForViewModels" (a tile sends its picture only while the device view can send), "obsStudioHiddenModels"
    // and "obsStudioRemovedModels" (where the OBS plugin counts as not installed: in the catalogue, on the keys),
    // "animatedKeyModels" (the keys play GIF and WebP pictures on the device), "knobGroupHotkeyPictureModels" (a
    // hotkey item of a knob operation group shows the model's own knob picture), "englishStoreModels" (the store page
    // is shown in English whatever language is chosen).
    // Empty for an unknown name.
    QStringList modelList(const QString& name) const { return m_modelLists.value(name); }
    bool isInModelList(const QString& name, const QString& modelKey) const
    {
        return m_modelLists.value(name).contains(modelKey);
    }
    // The model the virtual keypad poses as when it is given none.
    QString virtualKeypadModel() const { return m_virtualKeypadModel; }
    // Whether a picture set (Model::pictureSet) is the one that draws the built-in actions as the touch-strip keypad
    // does (its knobs, volume bar and page pictures), or as the three-knob keypads do (their knobs). No set is
    // either when the table names none.
    bool isTouchStripPictureSet(const QString& pictureSet) const
    {
        return !pictureSet.isEmpty() && pictureSet == m_touchStripPictureSet;
    }
    bool isThreeKnobPictureSet(const QString& pictureSet) const
    {
        return !pictureSet.isEmpty() && pictureSet == m_threeKnobPictureSet;
    }
    // The name of the model's picture in the scene panel's table, which says which models the panel pictures (the
    // picture itself is drawn from the model's layout); empty for a model without one.
    QString modelPicture(const QString& modelKey) const { return m_modelPictures.value(modelKey); }

private:
    QHash<QString, Model> m_models;
    QStringList m_order;
    QHash<quint32, QString> m_byVidPid;
    QHash<QString, QString> m_byName;
    QStringList m_brightness;
    QStringList m_logoAfterUpload;
    QStringList m_pageChangeKnob;
    QStringList m_largeKey;
    QStringList m_finishAlways;
    QStringList m_knobScreen;
    QStringList m_knobAcceleration;
    QStringList m_mainlandChinaOnly;
    QHash<QString, QStringList> m_modelLists;
    QHash<QString, QString> m_modelPictures;
    QString m_virtualKeypadModel;
    QString m_touchStripPictureSet;
    QString m_threeKnobPictureSet;
    int m_lampVendorId = -1;
    int m_lampProductId = -1;
    QString m_loadError;
};
