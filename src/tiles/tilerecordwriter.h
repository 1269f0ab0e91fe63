#pragma once

#include "tiles/tilemodel.h"
#include "tiles/tilepluginevents.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class TilePictureSender;

// The writes of a key tile's record that are saved at once through the profile store, into the page profile the
// model names: identifiers, items, settings, states, title parameters and state pictures, with the page's custom
// picture files they name. None of them re-renders or sends; the tile does that where it must.
class TileRecordWriter
{
public:
    class Host
    {
    public:
        // The model of the tile's keypad ("" without one).
        virtual QString modelKey() const = 0;
        // A state's picture is being replaced: the animation of the old one stops, the new one's may start.
        virtual void stopOwnAnimation() = 0;
        virtual void startOwnAnimation() = 0;

    protected:
        ~Host() = default;
    };

    TileRecordWriter(Host& host, TileModel& model, TilePictureSender& sender);

    void save();
    // The action identifier without hyphens; an action without identifier gets one here, saved. "" for no action.
    QString context();
    TilePluginEvents pluginEvents() const { return TilePluginEvents(m_model, m_host.modelKey()); }
    void titleParametersDidChange();

    // ---- installing and blanking the record; neither saves ----
    // The record at the tile's own coordinates, with the flags its plugin's catalogue entry gives.
    void install(const ActionData& action);
    // The blank record with one default state at the tile's own coordinates.
    void blank();

    // ---- identifiers, items, settings, states ----
    void setActionID(const QString& actionID);
    void setItems(const QJsonArray& actions);
    void setItem(const QJsonObject& item, int index);
    void setItemSettings(const QJsonObject& settings, int index);
    void setItemDelays(const QJsonObject& delays, int index);
    void setSettings(const QJsonObject& settings);
    void setOwnSettings(const QJsonObject& settings);
    void setState(int state);
    void setStates(const QJsonArray& states);
    // Written into the own action's settings even while an item is selected.
    void setPageIndex(int pageIndex);
    void setActionProfileUUID(const QString& profileUUID);
    // Blanks hotkey record n (on a knob or a hotkey switch only that record).
    void resetHotkeyRecord(int n);

    // ---- title parameters: the title follows the selected item, the others are always the own action's ----
    void setTitle(const QString& title);
    void setShowTitle(Qt::CheckState hideTitle);
    void setTitleColor(const QColor& color);
    void setTitleAlignment(int alignment);
    void setTitleFontFamily(const QString& family);
    void setTitleBold(bool bold);
    void setTitleItalic(bool italic);
    // Sizes outside 6 to 42 are refused.
    void setTitleFontSize(int size);
    void setTitleUnderline(bool underline);
    // The size the title is drawn at: the state's, or the keypad model's.
    int titleFontSize(int state) const;

    // ---- state pictures and the page's custom picture files ----
    void setImage(const QString& image);
    // The catalogue's pictures back into the states (the custom picture of the own state is deleted first).
    void resetImages();
    // Deletes the custom picture of the own current state; only a plain file name inside the page's "Images" folder
    // that no other state still names is deleted.
    void removeOldImage();
    bool canResetImage() const;
    // The path of a custom picture in the page's "Images" folder, which is made when missing; an old-layout
    // "state0.png" is moved into place first, and the state that names it takes the moved file's name.
    QString customImagePath(const QString& image);
    // The same path for reading a picture: nothing is created.
    QString customImagePathToRead(const QString& image);
    void removeCustomImagesExcept(const QString& keep);

    // Whether an action of this UUID on this tile stands on every page of the scene (a page change on a knob of a
    // model that shows it so).
    static bool standsOnEveryPage(const TileModel& model, const QString& modelKey, const QString& uuid);
    // A run-time picture as the PNG bytes the display data keeps; empty for a null picture.
    static QByteArray pngBytes(const QImage& image);

private:
    // Writes key = value into every own state, raises titleParametersDidChange and saves.
    void setOwnStatesValue(const QString& key, const QJsonValue& value);

    Host& m_host;
    TileModel& m_model;
    TilePictureSender& m_sender;
};
