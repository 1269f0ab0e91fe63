/*
 * Converts the visual state of an action between its JSON object and plain members. Reading starts
 * from the member defaults and overrides them with what the object holds, so an incomplete object
 * still gives a usable state; writing puts out the full set of keys.
 */
#include "profiles/statesdata.h"

// The text arguments sit side by side with the same type, so swapped ones still compile; their
// order is that of the members.
StatesData::StatesData(const QString& image, const QString& multiActionImage, const QString& name, const QString& title,
    bool showTitle, const QString& titleColor, const QString& titleAlignment, const QString& fontFamily,
    const QString& fontStyle, const QString& fontSize, bool fontUnderline)
    : image(image)
    , multiActionImage(multiActionImage)
    , name(name)
    , title(title)
    , showTitle(showTitle)
    , titleColor(titleColor)
    , titleAlignment(titleAlignment)
    , fontFamily(fontFamily)
    , fontStyle(fontStyle)
    , fontSize(fontSize)
    , fontUnderline(fontUnderline)
{ }

// The four empty strings are image, multi-action image, name and title. The other values repeat
// the member defaults, so changing a default in the class does not change new states.
StatesData StatesData::newState(const QString& defaultFontFamily)
{
    return StatesData(QString(), QString(), QString(), QString(), true, QStringLiteral("#ffffff"),
        QStringLiteral("bottom"), defaultFontFamily, QStringLiteral("Regular"), QStringLiteral("8"), false);
}

StatesData StatesData::fromJsonObject(const QJsonObject& object)
{
    StatesData state;
    state.image = object.value(QLatin1String("Image")).toString();
    state.multiActionImage = object.value(QLatin1String("MultiActionImage")).toString();
    state.name = object.value(QLatin1String("Name")).toString();
    state.title = object.value(QLatin1String("Title")).toString();
    state.showTitle = object.value(QLatin1String("ShowTitle")).toBool(true);
    // The default is used when the key is missing or holds no string; an empty string that is
    // present is kept as empty.
    state.titleColor = object.value(QLatin1String("TitleColor")).toString(state.titleColor);
    state.titleAlignment = object.value(QLatin1String("TitleAlignment")).toString(state.titleAlignment);
    state.fontFamily = object.value(QLatin1String("FontFamily")).toString();
    state.fontStyle = object.value(QLatin1String("FontStyle")).toString(state.fontStyle);
    // A stored number 12 becomes "12" and a stored "12" stays as it is. Any other type, or no key,
    // leaves the default "8".
    const QJsonValue size = object.value(QLatin1String("FontSize"));
    if (size.isDouble())
        state.fontSize = QString::number(size.toInt());
    else if (size.isString())
        state.fontSize = size.toString();
    state.fontUnderline = object.value(QLatin1String("FontUnderline")).toBool(false);
    return state;
}

// The font size is written as text even if it was read as a number. Keys of the source object that
// have no member here are not carried over.
QJsonObject StatesData::toJsonObject() const
{
    return QJsonObject {
        {QStringLiteral("Image"), image},
        {QStringLiteral("MultiActionImage"), multiActionImage},
        {QStringLiteral("Name"), name},
        {QStringLiteral("Title"), title},
        {QStringLiteral("ShowTitle"), showTitle},
        {QStringLiteral("TitleColor"), titleColor},
        {QStringLiteral("TitleAlignment"), titleAlignment},
        {QStringLiteral("FontFamily"), fontFamily},
        {QStringLiteral("FontStyle"), fontStyle},
        {QStringLiteral("FontSize"), fontSize},
        {QStringLiteral("FontUnderline"), fontUnderline},
    };
}
