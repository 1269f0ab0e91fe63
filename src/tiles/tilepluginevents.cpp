/*
 * Turns the tile's model into calls on the plugin server, along two paths. Events of the tile's
 * own action read the model's accessors and use a context handed in by the caller. Events of its
 * items walk the raw JSON of the record's actions through forEachEventItem, which picks the items,
 * and derive each context from the item's ActionID. Items are sent with the tile's own controller,
 * column and row, so they share one position. The model is held by reference and read afresh at
 * each call, so it must outlive this object.
 */
#include "tiles/tilepluginevents.h"

#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"
#include "tiles/tileuuids.h"

#include <QColor>

using namespace vt::tiles;

namespace {

// Carries for an item what the tile's own title event reads from the model's accessors.
// itemTitleParameters assigns every field, so the initial values here never reach an event.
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
    // at(0) of a missing or empty array gives an undefined value and toObject() then an empty
    // object, so an item without states ends up with the defaults below.
    const QJsonObject state = item.value(QLatin1String("States")).toArray().at(0).toObject();
    TitleParameters parameters;
    parameters.title = state.value(QLatin1String("Title")).toString();
    parameters.fontFamily = state.value(QLatin1String("FontFamily")).toString();
    if (parameters.fontFamily.isEmpty())
        parameters.fontFamily = Utilities::getSoftwareDefaultFontFamily();
    const QJsonValue size = state.value(QLatin1String("FontSize"));
    // The size may be stored as text or as a number: "12" and 12 both give 12. Text that is no
    // integer, such as "12pt", gives 0 and so becomes 8 below.
    parameters.fontSize = size.isString() ? size.toString().toInt() : size.toInt(0);
    if (parameters.fontSize == 0)
        parameters.fontSize = 8;
    const QString style = state.value(QLatin1String("FontStyle")).toString();
    // The style is searched for each word, so "Bold Italic" sets both flags; the match is
    // case-sensitive.
    parameters.bold = style.contains(QLatin1String("Bold"));
    parameters.italic = style.contains(QLatin1String("Italic"));
    parameters.underline = state.value(QLatin1String("FontUnderline")).toBool(false);
    parameters.showTitle = state.value(QLatin1String("ShowTitle")).toBool(true);
    parameters.alignment = state.value(QLatin1String("TitleAlignment")).toString();
    if (parameters.alignment.isEmpty())
        parameters.alignment = QStringLiteral("bottom");
    // Missing or unreadable colour text makes an invalid QColor, which becomes white. A valid one
    // is normalised to the #rrggbb form, so "red" is sent as "#ff0000".
    const QColor color(state.value(QLatin1String("TitleColor")).toString());
    parameters.color = color.isValid() ? color.name() : QStringLiteral("#ffffff");
    return parameters;
}

} // namespace

TilePluginEvents::TilePluginEvents(const TileModel& model, QString modelKey)
    : m_model(model)
    , m_modelKey(std::move(modelKey))
{ }

QString TilePluginEvents::contextOf(QString actionID)
{
    // The argument is a copy, so removing in place leaves the caller's identifier alone: "a1-b2"
    // gives "a1b2".
    return actionID.remove(QLatin1Char('-'));
}

void TilePluginEvents::willAppear(const QString& context) const
{
    // The last argument is true when the record holds items; sendItemEvents passes a constant
    // true, since its items come from such a record.
    VTPluginServer::instance()->willAppear(m_model.actionUUID(), context, m_modelKey, m_model.controller,
        m_model.settings(), m_model.column, m_model.row, m_model.state(), !m_model.record.actions.isEmpty());
}

void TilePluginEvents::willDisappear(const QString& context) const
{
    VTPluginServer::instance()->willDisappear(m_model.actionUUID(), context, m_modelKey, m_model.controller,
        m_model.settings(), m_model.column, m_model.row, m_model.state(), !m_model.record.actions.isEmpty());
}

void TilePluginEvents::titleParametersDidChange(const QString& context, int titleFontSize) const
{
    // The title fields are those of state 0, whichever state is sent beside them; item events
    // likewise use an item's first state.
    VTPluginServer::instance()->titleParametersDidChange(m_model.actionUUID(), context, m_modelKey, m_model.controller,
        m_model.settings(), m_model.column, m_model.row, m_model.state(), m_model.title(0), m_model.titleFontFamily(0),
        titleFontSize, m_model.titleItalic(0), m_model.titleBold(0), m_model.titleUnderline(0), m_model.showTitle(0),
        m_model.titleAlignment(0), m_model.titleColor(0).name());
}

template<typename Visit> void TilePluginEvents::forEachEventItem(const QList<QString>& actionUUIDs, Visit visit) const
{
    // The kind tested is the tile's own, not that of its items.
    if (!actionUUIDs.isEmpty() && !isGroupKind(m_model.record.uuid))
        return;
    // A copy: the server may call back into the tile.
    const QJsonArray items = m_model.record.actions;
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        const QString uuid = item.value(QLatin1String("UUID")).toString();
        // An item without a UUID is skipped even when no filter is given. With items A, B and A,
        // the filter {A} visits both A items, each with its own context.
        if (uuid.isEmpty() || (!actionUUIDs.isEmpty() && !actionUUIDs.contains(uuid)))
            continue;
        visit(item, uuid);
    }
}

void TilePluginEvents::sendItemEvents(bool appear, const QList<QString>& actionUUIDs) const
{
    VTPluginServer* server = VTPluginServer::instance();
    const QString& controller = m_model.controller;
    const int column = m_model.column;
    const int row = m_model.row;
    forEachEventItem(actionUUIDs, [&](const QJsonObject& item, const QString& uuid) {
        const QJsonObject settings = item.value(QLatin1String("Settings")).toObject();
        const int state = item.value(QLatin1String("State")).toInt(0);
        const QString context = contextOf(item.value(QLatin1String("ActionID")).toString());
        if (appear)
            server->willAppear(uuid, context, m_modelKey, controller, settings, column, row, state, true);
        else
            server->willDisappear(uuid, context, m_modelKey, controller, settings, column, row, state, true);
    });
}

void TilePluginEvents::itemsWillAppear(const QList<QString>& actionUUIDs) const
{
    sendItemEvents(true, actionUUIDs);
}

void TilePluginEvents::itemsWillDisappear(const QList<QString>& actionUUIDs) const
{
    sendItemEvents(false, actionUUIDs);
}

void TilePluginEvents::itemTitleParametersDidChange(const QList<QString>& actionUUIDs) const
{
    VTPluginServer* server = VTPluginServer::instance();
    forEachEventItem(actionUUIDs, [&](const QJsonObject& item, const QString& uuid) {
        const TitleParameters title = itemTitleParameters(item);
        // The size sent is the one stored in the item, or 8, whereas the tile's own event sends
        // the size its caller passes in.
        server->titleParametersDidChange(uuid, contextOf(item.value(QLatin1String("ActionID")).toString()), m_modelKey,
            m_model.controller, item.value(QLatin1String("Settings")).toObject(), m_model.column, m_model.row,
            item.value(QLatin1String("State")).toInt(0), title.title, title.fontFamily, title.fontSize, title.italic,
            title.bold, title.underline, title.showTitle, title.alignment, title.color);
    });
}
