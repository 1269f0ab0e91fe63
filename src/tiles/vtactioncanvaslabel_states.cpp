// Settings, states, run-time display data and title parameters of the key tile.
#include "tiles/vtactioncanvaslabel.h"

#include "editions/modelcatalogue.h"
#include "platform/pathcomponent.h"
#include "plugins/vtpluginmanager.h"
#include "profiles/utilities.h"
#include "tiles/tileuuids.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonValue>

using namespace vt::tiles;

namespace {

// Both bounds are allowed sizes: setTitleFontSize() takes 6 and 42 but ignores 5 and 43.
constexpr int kMinimumFontSize = 6;
constexpr int kMaximumFontSize = 42;

// Encodes in memory; a null image gives an empty array, which is how the setTmp... methods clear a
// picture.
QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    // The buffer writes straight into bytes through the pointer, so bytes has to be declared first
    // and outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG is lossless, so the 100 affects the compression and size, not the picture.
    image.save(&buffer, "png", 100);
    return bytes;
}

} // namespace

// Each call saves, so gather several changes in one object before calling.
void VTActionCanvasLabel::setSettings(const QJsonObject& settings)
{
    m_model.putSettings(settings);
    saveActionData();
}

// Goes past m_model and replaces the action's own settings as a whole. Start from a copy of the
// current object, as setPageIndex() does, or the other keys are lost.
void VTActionCanvasLabel::setThisSettings(const QJsonObject& settings)
{
    m_actionData.settings = settings;
    saveActionData();
}

// Stores the number unchecked; tryToRemoveOldImage() and canResetImage() therefore test the range
// themselves.
void VTActionCanvasLabel::setState(int state)
{
    m_model.putState(state);
    saveActionData();
}

void VTActionCanvasLabel::setStates(const QJsonArray& states)
{
    m_model.putStates(states);
    saveActionData();
}

// Call this before a new image name is stored: it takes the name from the current state as it
// stands, and afterwards it would find the new one.
void VTActionCanvasLabel::tryToRemoveOldImage()
{
    const int state = m_actionData.state;
    if (state < 0 || state >= m_actionData.states.size())
        return;
    const QString image = m_model.ownState(state).value(QLatin1String("Image")).toString();
    const QString path = TileCustomImages::fileToDelete(m_currentProfilePath, image);
    // An empty path means there is nothing to delete. The name is still in this state's "Image" at
    // this point, so that place is passed along; a file named elsewhere too has to stay.
    if (path.isEmpty() || m_model.imageStillNamed(image, state, QStringLiteral("Image")))
        return;
    Utilities::deleteFile(path);
}

bool VTActionCanvasLabel::canResetImage()
{
    const QJsonArray catalogueStates = VTPluginManager::instance()
                                           ->findActionDataFromPluginByUUID(m_actionData.uuid)
                                           .value(QLatin1String("States"))
                                           .toArray();
    const int state = m_actionData.state;
    // Without a catalogue entry there is no default to compare with, so a reset is offered. With
    // two catalogue states, state 2 returns true here.
    if (state < 0 || state >= catalogueStates.size())
        return true;
    QString defaultImage = catalogueStates.at(state).toObject().value(QLatin1String("Image")).toString();
    // While an item of the operating group is selected, the comparison uses this fixed picture
    // instead of the catalogue's.
    if (m_actionData.uuid == kKnobOperatingGroup && m_selectedItemIndex != -1)
        defaultImage = QStringLiteral("Images/RV70_Knob_btn_custom_trigger_hotkey");
    return getImage(state) != defaultImage;
}

// ---- run-time display data ----

void VTActionCanvasLabel::setTmpBackgroundImage(const QImage& image)
{
    // Only the member changes; unlike the settings and title setters, this does not save the
    // action.
    m_tmpBackgroundImage = pngBytes(image);
}

void VTActionCanvasLabel::setTmpTopPictureImage(const QImage& image)
{
    m_tmpTopPictureImage = pngBytes(image);
}

void VTActionCanvasLabel::setPageIndex(int pageIndex)
{
    // Written into the own action's settings even while an item is selected, so an item never takes the action's.
    QJsonObject settings = m_actionData.settings;
    settings.insert(QStringLiteral("PageIndex"), pageIndex);
    setThisSettings(settings);
}

void VTActionCanvasLabel::setActionProfileUUID(const QString& profileUUID)
{
    QJsonObject settings = getSettings();
    // The contains() test matters for an empty UUID: a missing key also reads as "", so without it
    // the key would never be written. An unchanged value skips the save.
    if (settings.value(QLatin1String("ProfileUUID")).toString() == profileUUID
        && settings.contains(QLatin1String("ProfileUUID")))
        return;
    settings.insert(QStringLiteral("ProfileUUID"), profileUUID);
    setSettings(settings);
}

// ---- title parameters ----

void VTActionCanvasLabel::setOwnStatesValue(const QString& key, const QJsonValue& value)
{
    // The model changes first, so that titleParametersDidChange() and the save both work with the
    // new value.
    m_model.putOwnStatesValue(key, value);
    titleParametersDidChange();
    saveActionData();
}

void VTActionCanvasLabel::setTitle(const QString& title)
{
    if (!m_actionData.userTitleEnabled)
        return;
    // An index of -1 means no item is selected and the title belongs to the action itself.
    // Otherwise it goes to the item, and titleParametersDidChange() is not called from here.
    if (m_selectedItemIndex == -1) {
        setOwnStatesValue(QStringLiteral("Title"), title);
        return;
    }
    m_model.putSelectedItemTitle(title);
    saveActionData();
}

// The argument is the state of a "hide" box, hence the inversion: Checked stores false, while
// Unchecked and PartiallyChecked store true.
void VTActionCanvasLabel::setShowTitleState(Qt::CheckState hideTitle)
{
    setOwnStatesValue(QStringLiteral("ShowTitle"), hideTitle != Qt::Checked);
}

// HexRgb drops the alpha channel: half-transparent red is stored as "#ff0000".
void VTActionCanvasLabel::setTitleColor(const QColor& color)
{
    setOwnStatesValue(QStringLiteral("TitleColor"), color.name(QColor::HexRgb));
}

void VTActionCanvasLabel::setTitleAlignment(int alignment)
{
    setOwnStatesValue(QStringLiteral("TitleAlignment"), TileModel::alignmentName(alignment));
}

void VTActionCanvasLabel::setTitleFontFramily(const QString& family)
{
    if (family.isEmpty())
        return;
    setOwnStatesValue(QStringLiteral("FontFamily"), family);
}

// Bold and italic share the one "FontStyle" value, so the half that is not changing is read back
// from state 0 and written again. Writing bold alone would lose the italic.
void VTActionCanvasLabel::setTitleBoldState(bool bold)
{
    setOwnStatesValue(QStringLiteral("FontStyle"), TileModel::fontStyleName(bold, getTitleItalicState(0)));
}

void VTActionCanvasLabel::setTitleItalicState(bool italic)
{
    setOwnStatesValue(QStringLiteral("FontStyle"), TileModel::fontStyleName(getTitleBoldState(0), italic));
}

// The size set for the current device's model in the catalogue is passed along as the default.
int VTActionCanvasLabel::getTitleFontSize(int state) const
{
    return m_model.titleFontSize(state, ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID()).titleFontSize);
}

// A size out of range is dropped, not clamped: 50 leaves the old size in place.
void VTActionCanvasLabel::setTitleFontSize(int size)
{
    if (size < kMinimumFontSize || size > kMaximumFontSize)
        return;
    setOwnStatesValue(QStringLiteral("FontSize"), size);
}

void VTActionCanvasLabel::setTitleUnderlineState(bool underline)
{
    setOwnStatesValue(QStringLiteral("FontUnderline"), underline);
}
