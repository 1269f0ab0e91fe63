// Plugin events of the key tile: "willAppear", "willDisappear" and "titleParametersDidChange".
#include "tiles/vtactioncanvaslabel.h"

#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/tileuuids.h"

#include <QColor>

using namespace vt::tiles;

namespace {

QString contextOf(QString actionID)
{
    return actionID.remove(QLatin1Char('-'));
}

struct TitleParameters
{
    QString title;
    QString fontFamily;
    int fontSize = 8;
    bool italic = false;
    bool bold = false;
    bool underline = false;
    bool showTitle = true;
    QString alignment;
    QString color;
};

// An item's title parameters from its first state, each with its default.
TitleParameters itemTitleParameters(const QJsonObject& item)
{
    const QJsonObject state = item.value(QLatin1String("States")).toArray().at(0).toObject();
    TitleParameters parameters;
    parameters.title = state.value(QLatin1String("Title")).toString();
    parameters.fontFamily = state.value(QLatin1String("FontFamily")).toString();
    if (parameters.fontFamily.isEmpty())
        parameters.fontFamily = Utilities::getSoftwareDefaultFontFamily();
    const QJsonValue size = state.value(QLatin1String("FontSize"));
    parameters.fontSize = size.isString() ? size.toString().toInt() : size.toInt(0);
    if (parameters.fontSize == 0)
        parameters.fontSize = 8;
    const QString style = state.value(QLatin1String("FontStyle")).toString();
    parameters.bold = style.contains(QLatin1String("Bold"));
    parameters.italic = style.contains(QLatin1String("Italic"));
    parameters.underline = state.value(QLatin1String("FontUnderline")).toBool(false);
    parameters.showTitle = state.value(QLatin1String("ShowTitle")).toBool(true);
    parameters.alignment = state.value(QLatin1String("TitleAlignment")).toString();
    if (parameters.alignment.isEmpty())
        parameters.alignment = QStringLiteral("bottom");
    const QColor color(state.value(QLatin1String("TitleColor")).toString());
    parameters.color = color.isValid() ? color.name() : QStringLiteral("#ffffff");
    return parameters;
}

} // namespace

QString VTActionCanvasLabel::getActionUUID() const
{
    return m_model.actionUUID();
}

QString VTActionCanvasLabel::getContext()
{
    if (m_actionData.uuid.isEmpty())
        return {};
    QString actionID = getActionID();
    if (actionID.isEmpty()) {
        actionID = VTProfileManager::instance()->getTheUniqueActionID();
        setActionID(actionID);
    }
    return contextOf(actionID);
}

void VTActionCanvasLabel::willAppear()
{
    const QString context = getContext();
    VTPluginServer::instance()->willAppear(getActionUUID(), context, getCurrentDeviceUUID(), m_controller,
        getSettings(), m_column, m_row, getState(), isInMultiAction());
}

void VTActionCanvasLabel::willDisappear()
{
    const QString context = getContext();
    VTPluginServer::instance()->willDisappear(getActionUUID(), context, getCurrentDeviceUUID(), m_controller,
        getSettings(), m_column, m_row, getState(), isInMultiAction());
}

void VTActionCanvasLabel::titleParametersDidChange()
{
    const QString context = getContext();
    VTPluginServer::instance()->titleParametersDidChange(getActionUUID(), context, getCurrentDeviceUUID(), m_controller,
        getSettings(), m_column, m_row, getState(), getTitle(0), getTitleFontFramily(0), getTitleFontSize(0),
        getTitleItalicState(0), getTitleBoldState(0), getTitleUnderlineState(0), getShowTitleState(0),
        getTitleAlignment(0), getTitleColor(0).name());
}

void VTActionCanvasLabel::forEachEventItem(const QList<QString>& actionUUIDs,
    const std::function<void(const QJsonObject& item, const QString& uuid)>& visit) const
{
    if (!actionUUIDs.isEmpty() && !isGroupKind(m_actionData.uuid))
        return;
    // A copy: the server may call back into the tile.
    const QJsonArray items = m_actionData.actions;
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        const QString uuid = item.value(QLatin1String("UUID")).toString();
        if (uuid.isEmpty() || (!actionUUIDs.isEmpty() && !actionUUIDs.contains(uuid)))
            continue;
        visit(item, uuid);
    }
}

void VTActionCanvasLabel::sendItemEvents(bool appear, const QList<QString>& actionUUIDs)
{
    VTPluginServer* server = VTPluginServer::instance();
    const QString modelKey = getCurrentDeviceUUID();
    forEachEventItem(actionUUIDs, [&](const QJsonObject& item, const QString& uuid) {
        const QJsonObject settings = item.value(QLatin1String("Settings")).toObject();
        const int state = item.value(QLatin1String("State")).toInt(0);
        const QString context = contextOf(item.value(QLatin1String("ActionID")).toString());
        if (appear)
            server->willAppear(uuid, context, modelKey, m_controller, settings, m_column, m_row, state, true);
        else
            server->willDisappear(uuid, context, modelKey, m_controller, settings, m_column, m_row, state, true);
    });
}

void VTActionCanvasLabel::willAppearMultiActionItems(const QList<QString>& actionUUIDs)
{
    sendItemEvents(true, actionUUIDs);
}

void VTActionCanvasLabel::willDisappearMultiActionItems(const QList<QString>& actionUUIDs)
{
    sendItemEvents(false, actionUUIDs);
}

void VTActionCanvasLabel::titleParametersDidChangeMultiActionItems(const QList<QString>& actionUUIDs)
{
    VTPluginServer* server = VTPluginServer::instance();
    const QString modelKey = getCurrentDeviceUUID();
    forEachEventItem(actionUUIDs, [&](const QJsonObject& item, const QString& uuid) {
        const TitleParameters title = itemTitleParameters(item);
        server->titleParametersDidChange(uuid, contextOf(item.value(QLatin1String("ActionID")).toString()), modelKey,
            m_controller, item.value(QLatin1String("Settings")).toObject(), m_column, m_row,
            item.value(QLatin1String("State")).toInt(0), title.title, title.fontFamily, title.fontSize, title.italic,
            title.bold, title.underline, title.showTitle, title.alignment, title.color);
    });
}

void VTActionCanvasLabel::thePluginHaveBeenRemoved(bool removed, bool notify)
{
    if (notify && removed) {
        const QString uuid = getActionUUID();
        Q_EMIT sigWillDisappearForPrivatePluginAction(uuid, getContext());
        willDisappear();
        willDisappearMultiActionItems({});
    } else if (notify) {
        const QString uuid = getActionUUID();
        const QString context = getContext();
        Q_EMIT sigWillAppearForPrivatePluginAction(uuid, context, getSettings());
        willAppear();
        titleParametersDidChange();
        willAppearMultiActionItems({});
        titleParametersDidChangeMultiActionItems({});
    }
    updateThisPixmap();
    tryToStartMotionGraphMovie();
    sendThisPixmap();
    Q_EMIT tryToUpdateChoosingLabelPixmap(this);
}
