/*
 * Turns an action's index, the kind of control and the model's picture set into the name of a
 * catalogue picture. Each function settles the cases that depend on the knob or on what
 * ModelCatalogue says of the picture set, and otherwise falls back to a plain name shared by the
 * models. A name made for a picture set carries it as a prefix, so set "X" gives
 * "Images/X_btn_media_volume". No picture is loaded here and none is checked to exist.
 */
#include "tiles/builtinpicturenames.h"

#include "editions/modelcatalogue.h"
#include "tiles/tileuuids.h"

#include <QHash>

using namespace vt::tiles;

namespace {

// Multimedia pictures by "actionIdx"; 0, 1, 18 and 22 depend on the controller and the model and are decided below.
const QHash<int, QString>& multimediaImages()
{
    // Built at the first call and only read afterwards; the language runs this initialiser once
    // even when several threads arrive together.
    static const QHash<int, QString> table {
        {2, QStringLiteral("Images/btn_media_next_track")},
        {3, QStringLiteral("Images/btn_media_stop")},
        {4, QStringLiteral("Images/btn_media_mute")},
        {5, QStringLiteral("Images/btn_media_volume_up")},
        {6, QStringLiteral("Images/btn_media_volume_down")},
        {7, QStringLiteral("Images/btn_media_brightness_up")},
        {8, QStringLiteral("Images/btn_media_brightness_down")},
        {9, QStringLiteral("Images/btn_media_contrast_up")},
        {10, QStringLiteral("Images/btn_media_contrast_down")},
        {11, QStringLiteral("Images/btn_media_eject")},
        {12, QStringLiteral("Images/btn_media_video_mirror")},
        {13, QStringLiteral("Images/btn_media_fast_forward")},
        {14, QStringLiteral("Images/btn_media_rewind")},
        {15, QStringLiteral("Images/btn_media_kbdbrightness_up")},
        {16, QStringLiteral("Images/btn_media_kbdbrightness_down")},
        {17, QStringLiteral("Images/btn_media_kbdbacklight")},
    };
    return table;
}

} // namespace

QString BuiltInPictureNames::multimedia(int actionIndex, bool knob, const QString& pictureSet)
{
    const bool stripPictures = ModelCatalogue::instance().isTouchStripPictureSet(pictureSet);
    switch (actionIndex) {
    case 0:
        if (!knob)
            return QStringLiteral("Images/btn_media_prev_track");
        return stripPictures ? QStringLiteral("Images/%1_btn_media_volume.png").arg(pictureSet)
                             : QStringLiteral("Images/btn_media_volume");
    case 1:
    case 22:
        // Both conditions are needed: a key on a touch-strip model still gets the plain play/pause
        // picture.
        return knob && stripPictures ? QStringLiteral("Images/%1_btn_media_play_pause").arg(pictureSet)
                                     : QStringLiteral("Images/btn_media_play_pause");
    case 18:
        // Unlike index 0, the kind of control is not asked for here; the picture set alone
        // decides.
        return stripPictures ? QStringLiteral("Images/%1_btn_media_volume").arg(pictureSet)
                             : QStringLiteral("Images/btn_media_volume");
    default:
        // An index that is not in the table, such as 23, gives a null string, so callers must be
        // ready for an empty name.
        return multimediaImages().value(actionIndex);
    }
}

QString BuiltInPictureNames::brightness(int actionIndex, bool knob, const QString& pictureSet)
{
    if (actionIndex == 0) {
        const ModelCatalogue& catalogue = ModelCatalogue::instance();
        if (knob && (catalogue.isTouchStripPictureSet(pictureSet) || catalogue.isThreeKnobPictureSet(pictureSet)))
            return QStringLiteral("Images/%1_btn_keybrightness_increase").arg(pictureSet);
        return QStringLiteral("Images/btn_keybrightness_increase");
    }
    if (actionIndex == 1)
        return QStringLiteral("Images/btn_keybrightness_decrease");
    return {};
}

QString BuiltInPictureNames::pageChange(const QString& pictureSet, int page)
{
    // Page 3 of touch-strip set "X" gives "Images/X_changePage3"; page -1 or 7 falls through to
    // the plain picture.
    if (ModelCatalogue::instance().isTouchStripPictureSet(pictureSet) && page >= 1 && page <= 6)
        return QStringLiteral("Images/%1_changePage%2").arg(pictureSet).arg(page);
    return QStringLiteral("Images/changePage");
}
