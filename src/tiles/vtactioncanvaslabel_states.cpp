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

constexpr int kMinimumFontSize = 6;
constexpr int kMaximumFontSize = 42;

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png", 100);
    return bytes;
}

} // namespace

void VTActionCanvasLabel::setSettings(const QJsonObject& settings)
{
    m_model.putSettings(settings);
    saveActionData();
}

void VTActionCanvasLabel::setThisSettings(const QJsonObject& settings)
{
    m_actionData.settings = settings;
    saveActionData();
}

QJsonObject VTActionCanvasLabel::getSettings() const
{
    return m_model.settings();
}

void VTActionCanvasLabel::setState(int state)
{
    m_model.putState(state);
    saveActionData();
}

int VTActionCanvasLabel::getState() const
{
    return m_model.state();
}

void VTActionCanvasLabel::setStates(const QJsonArray& states)
{
    m_model.putStates(states);
    saveActionData();
}

QJsonArray VTActionCanvasLabel::getStates() const
{
    return m_model.states();
}

QString VTActionCanvasLabel::customImageFileToDelete(const QString& image) const
{
    // Stored names come from plugins and imported scenes: only a plain name of a file inside "Images" is ours.
    if (!PathComponent::isPlain(image))
        return {};
    const QDir folder(QDir(m_currentProfilePath).filePath(QStringLiteral("Images")));
    const QFileInfo file(folder.filePath(image));
    if (!file.isFile() || file.isSymLink())
        return {};
    if (QFileInfo(file.canonicalFilePath()).absolutePath() != QFileInfo(folder.absolutePath()).canonicalFilePath())
        return {};
    return QDir::toNativeSeparators(file.absoluteFilePath());
}

bool VTActionCanvasLabel::imageStillNamed(const QString& image, int exceptState, const QString& exceptKey) const
{
    static const QStringList keys {QStringLiteral("Image"), QStringLiteral("Image0"), QStringLiteral("Image1")};
    const auto namedIn = [&](const QJsonArray& states, bool own) {
        for (int i = 0; i < states.size(); ++i) {
            const QJsonObject state = states.at(i).toObject();
            for (const QString& key : keys) {
                if (own && i == exceptState && key == exceptKey)
                    continue;
                if (state.value(key).toString() == image)
                    return true;
            }
        }
        return false;
    };
    if (namedIn(m_actionData.states, true))
        return true;
    for (const QJsonValue& item : m_actionData.actions) {
        if (namedIn(item.toObject().value(QLatin1String("States")).toArray(), false))
            return true;
    }
    return false;
}

void VTActionCanvasLabel::tryToRemoveOldImage()
{
    const int state = m_actionData.state;
    if (state < 0 || state >= m_actionData.states.size())
        return;
    const QString image = ownState(state).value(QLatin1String("Image")).toString();
    const QString path = customImageFileToDelete(image);
    if (path.isEmpty() || imageStillNamed(image, state, QStringLiteral("Image")))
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
    if (state < 0 || state >= catalogueStates.size())
        return true;
    QString defaultImage = catalogueStates.at(state).toObject().value(QLatin1String("Image")).toString();
    if (m_actionData.uuid == kKnobOperatingGroup && m_selectedItemIndex != -1)
        defaultImage = QStringLiteral("Images/RV70_Knob_btn_custom_trigger_hotkey");
    return getImage(state) != defaultImage;
}

QList<StatesData> VTActionCanvasLabel::StatesJsonArrayToStatesData(const QJsonArray& states)
{
    QList<StatesData> list;
    for (const QJsonValue& value : states) {
        const QJsonObject object = value.toObject();
        StatesData record(QString(), QString(), QString(), QString(), true, QString(), QString(), QString(), QString(),
            QStringLiteral("8"), false);
        const auto text = [&](const char* key, QString& field) {
            if (object.contains(QLatin1String(key)))
                field = object.value(QLatin1String(key)).toString();
        };
        text("Image", record.image);
        text("MultiActionImage", record.multiActionImage);
        text("Name", record.name);
        text("Title", record.title);
        text("TitleColor", record.titleColor);
        text("TitleAlignment", record.titleAlignment);
        text("FontFamily", record.fontFamily);
        text("FontStyle", record.fontStyle);
        if (object.contains(QLatin1String("ShowTitle")))
            record.showTitle = object.value(QLatin1String("ShowTitle")).toBool();
        if (object.contains(QLatin1String("FontUnderline")))
            record.fontUnderline = object.value(QLatin1String("FontUnderline")).toBool();
        list.append(record);
    }
    return list;
}

// ---- run-time display data ----

void VTActionCanvasLabel::setTmpBackgroundImage(const QImage& image)
{
    m_tmpBackgroundImage = pngBytes(image);
}

void VTActionCanvasLabel::setTmpTopPictureImage(const QImage& image)
{
    m_tmpTopPictureImage = pngBytes(image);
}

int VTActionCanvasLabel::getPageIndex() const
{
    const QJsonValue value = m_actionData.settings.value(QLatin1String("PageIndex"));
    if (value.isUndefined())
        return 1;
    if (value.isString())
        return value.toString().toInt();
    return value.toInt(0);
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
    if (settings.value(QLatin1String("ProfileUUID")).toString() == profileUUID
        && settings.contains(QLatin1String("ProfileUUID")))
        return;
    settings.insert(QStringLiteral("ProfileUUID"), profileUUID);
    setSettings(settings);
}

QString VTActionCanvasLabel::getWebActionUrl() const
{
    return getSettings().value(QLatin1String("path")).toString();
}

bool VTActionCanvasLabel::getWebActionIsOpenInBrowser() const
{
    const QJsonValue value = getSettings().value(QLatin1String("openInBrowser"));
    return value.isBool() ? value.toBool() : true;
}

int VTActionCanvasLabel::getMultimediaActionIndex() const
{
    return getSettings().value(QLatin1String("actionIdx")).toInt(0);
}

// ---- title parameters ----

QJsonObject VTActionCanvasLabel::ownState(int state) const
{
    if (state < 0 || state >= m_actionData.states.size())
        return {};
    return m_actionData.states.at(state).toObject();
}

void VTActionCanvasLabel::setOwnStatesValue(const QString& key, const QJsonValue& value)
{
    for (int i = 0; i < m_actionData.states.size(); ++i) {
        QJsonObject state = m_actionData.states.at(i).toObject();
        state.insert(key, value);
        m_actionData.states.replace(i, state);
    }
    titleParametersDidChange();
    saveActionData();
}

QString VTActionCanvasLabel::getTitle(int state) const
{
    const QJsonArray states = m_selectedItemIndex == -1 ? m_actionData.states : getStates();
    if (state < 0 || state >= states.size())
        return {};
    return states.at(state).toObject().value(QLatin1String("Title")).toString();
}

void VTActionCanvasLabel::setTitle(const QString& title)
{
    if (!m_actionData.userTitleEnabled)
        return;
    if (m_selectedItemIndex == -1) {
        setOwnStatesValue(QStringLiteral("Title"), title);
        return;
    }
    QJsonObject item = getMultiActionItemData(m_selectedItemIndex);
    QJsonArray states = item.value(QLatin1String("States")).toArray();
    for (int i = 0; i < states.size(); ++i) {
        QJsonObject state = states.at(i).toObject();
        state.insert(QStringLiteral("Title"), title);
        states.replace(i, state);
    }
    item.insert(QStringLiteral("States"), states);
    setMultiActionItemData(item, m_selectedItemIndex);
}

bool VTActionCanvasLabel::getShowTitleState(int state) const
{
    const QJsonValue value = ownState(state).value(QLatin1String("ShowTitle"));
    return value.isUndefined() ? true : value.toBool(false);
}

void VTActionCanvasLabel::setShowTitleState(Qt::CheckState hideTitle)
{
    setOwnStatesValue(QStringLiteral("ShowTitle"), hideTitle != Qt::Checked);
}

QColor VTActionCanvasLabel::getTitleColor(int state) const
{
    const QColor color(ownState(state).value(QLatin1String("TitleColor")).toString());
    return color.isValid() ? color : QColor(Qt::white);
}

void VTActionCanvasLabel::setTitleColor(const QColor& color)
{
    setOwnStatesValue(QStringLiteral("TitleColor"), color.name(QColor::HexRgb));
}

QString VTActionCanvasLabel::getTitleAlignment(int state) const
{
    const QString alignment = ownState(state).value(QLatin1String("TitleAlignment")).toString();
    return alignment.isEmpty() ? QStringLiteral("bottom") : alignment;
}

void VTActionCanvasLabel::setTitleAlignment(int alignment)
{
    constexpr int top = int(Qt::AlignTop | Qt::AlignHCenter);
    constexpr int bottom = int(Qt::AlignBottom | Qt::AlignHCenter);
    QString text = QStringLiteral("middle");
    if (alignment == top)
        text = QStringLiteral("top");
    else if (alignment == bottom)
        text = QStringLiteral("bottom");
    setOwnStatesValue(QStringLiteral("TitleAlignment"), text);
}

QString VTActionCanvasLabel::getTitleFontFramily(int state) const
{
    const QString family = ownState(state).value(QLatin1String("FontFamily")).toString();
    return family.isEmpty() ? Utilities::getSoftwareDefaultFontFamily() : family;
}

void VTActionCanvasLabel::setTitleFontFramily(const QString& family)
{
    if (family.isEmpty())
        return;
    setOwnStatesValue(QStringLiteral("FontFamily"), family);
}

bool VTActionCanvasLabel::getTitleBoldState(int state) const
{
    return ownState(state).value(QLatin1String("FontStyle")).toString().contains(QLatin1String("Bold"));
}

bool VTActionCanvasLabel::getTitleItalicState(int state) const
{
    return ownState(state).value(QLatin1String("FontStyle")).toString().contains(QLatin1String("Italic"));
}

namespace {

QString fontStyleText(bool bold, bool italic)
{
    if (bold && italic)
        return QStringLiteral("Bold Italic");
    if (italic)
        return QStringLiteral("Italic");
    if (bold)
        return QStringLiteral("Bold");
    return {};
}

} // namespace

void VTActionCanvasLabel::setTitleBoldState(bool bold)
{
    setOwnStatesValue(QStringLiteral("FontStyle"), fontStyleText(bold, getTitleItalicState(0)));
}

void VTActionCanvasLabel::setTitleItalicState(bool italic)
{
    setOwnStatesValue(QStringLiteral("FontStyle"), fontStyleText(getTitleBoldState(0), italic));
}

int VTActionCanvasLabel::getTitleFontSize(int state) const
{
    const int fallback = ModelCatalogue::instance().modelOrBlank(getCurrentDeviceUUID()).titleFontSize;
    const QJsonValue value = ownState(state).value(QLatin1String("FontSize"));
    const int size = value.isString() ? value.toString().toInt() : value.toInt(0);
    return size == 0 ? fallback : size;
}

void VTActionCanvasLabel::setTitleFontSize(int size)
{
    if (size < kMinimumFontSize || size > kMaximumFontSize)
        return;
    setOwnStatesValue(QStringLiteral("FontSize"), size);
}

bool VTActionCanvasLabel::getTitleUnderlineState(int state) const
{
    return ownState(state).value(QLatin1String("FontUnderline")).toBool(false);
}

void VTActionCanvasLabel::setTitleUnderlineState(bool underline)
{
    setOwnStatesValue(QStringLiteral("FontUnderline"), underline);
}
