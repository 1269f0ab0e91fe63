// The title parameters of the tile's states.
#include "tiles/tilemodel.h"

#include "profiles/utilities.h"

// Goes to record.states directly, not through states(), which keeps the title parameters built on
// it the action's own while an item is selected. The empty object for a bad index lets those
// readers fall through to their defaults.
QJsonObject TileModel::ownState(int state) const
{
    if (state < 0 || state >= record.states.size())
        return {};
    return record.states.at(state).toObject();
}

// Changes existing states only: an action with no states stays without any, and the value is not
// kept.
void TileModel::putOwnStatesValue(const QString& key, const QJsonValue& value)
{
    for (int i = 0; i < record.states.size(); ++i) {
        QJsonObject state = record.states.at(i).toObject();
        state.insert(key, value);
        record.states.replace(i, state);
    }
}

void TileModel::putSelectedItemTitle(const QString& title)
{
    // Needs a selected item inside the array. For any other index the copy starts empty, and
    // putItem() appends an item holding just an empty "States" array.
    QJsonObject changed = item(selectedItemIndex);
    QJsonArray itemStates = changed.value(QLatin1String("States")).toArray();
    for (int i = 0; i < itemStates.size(); ++i) {
        QJsonObject state = itemStates.at(i).toObject();
        state.insert(QStringLiteral("Title"), title);
        itemStates.replace(i, state);
    }
    changed.insert(QStringLiteral("States"), itemStates);
    putItem(changed, selectedItemIndex);
}

QString TileModel::title(int state) const
{
    // Goes through states(), so state counts within the selected item's states when there is one,
    // unlike the other title reads.
    const QJsonArray titled = states();
    if (state < 0 || state >= titled.size())
        return {};
    return titled.at(state).toObject().value(QLatin1String("Title")).toString();
}

bool TileModel::showTitle(int state) const
{
    const QJsonValue value = ownState(state).value(QLatin1String("ShowTitle"));
    // Absent and mistyped differ here: a missing key shows the title, while null or the text
    // "true" hides it.
    return value.isUndefined() ? true : value.toBool(false);
}

QColor TileModel::titleColor(int state) const
{
    // Missing text and text that QColor cannot parse both make an invalid colour, so either one
    // ends in white.
    const QColor color(ownState(state).value(QLatin1String("TitleColor")).toString());
    return color.isValid() ? color : QColor(Qt::white);
}

QString TileModel::titleAlignment(int state) const
{
    const QString alignment = ownState(state).value(QLatin1String("TitleAlignment")).toString();
    return alignment.isEmpty() ? QStringLiteral("bottom") : alignment;
}

// Compares the whole flag value, so both parts must match: Qt::AlignTop without Qt::AlignHCenter
// gives "middle", as does any other combination.
QString TileModel::alignmentName(int alignment)
{
    constexpr int top = int(Qt::AlignTop | Qt::AlignHCenter);
    constexpr int bottom = int(Qt::AlignBottom | Qt::AlignHCenter);
    if (alignment == top)
        return QStringLiteral("top");
    if (alignment == bottom)
        return QStringLiteral("bottom");
    return QStringLiteral("middle");
}

QString TileModel::titleFontFamily(int state) const
{
    const QString family = ownState(state).value(QLatin1String("FontFamily")).toString();
    return family.isEmpty() ? Utilities::getSoftwareDefaultFontFamily() : family;
}

// Searches for the word within the style, so "Bold Italic" counts as both bold and italic. The
// match is case-sensitive and relies on the spelling fontStyleName() writes.
bool TileModel::titleBold(int state) const
{
    return ownState(state).value(QLatin1String("FontStyle")).toString().contains(QLatin1String("Bold"));
}

bool TileModel::titleItalic(int state) const
{
    return ownState(state).value(QLatin1String("FontStyle")).toString().contains(QLatin1String("Italic"));
}

QString TileModel::fontStyleName(bool bold, bool italic)
{
    if (bold && italic)
        return QStringLiteral("Bold Italic");
    if (italic)
        return QStringLiteral("Italic");
    if (bold)
        return QStringLiteral("Bold");
    return {};
}

int TileModel::titleFontSize(int state, int fallback) const
{
    const QJsonValue value = ownState(state).value(QLatin1String("FontSize"));
    // The size may be stored as a number or as text: "12" and 12 both give 12. Text that is no
    // number converts to 0, which takes the fallback just as a missing key does.
    const int size = value.isString() ? value.toString().toInt() : value.toInt(0);
    return size == 0 ? fallback : size;
}

bool TileModel::titleUnderline(int state) const
{
    return ownState(state).value(QLatin1String("FontUnderline")).toBool(false);
}
