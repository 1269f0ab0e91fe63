#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// One visual state of an action as its state object holds it. The font size is kept as text because stored states
// carry it either as a number or as text.
class StatesData
{
public:
    StatesData() = default;
    StatesData(const QString& image, const QString& multiActionImage, const QString& name, const QString& title,
        bool showTitle, const QString& titleColor, const QString& titleAlignment, const QString& fontFamily,
        const QString& fontStyle, const QString& fontSize, bool fontUnderline);

    // The state a key tile writes for a new action, in the given default font family.
    static StatesData newState(const QString& defaultFontFamily);
    static StatesData fromJsonObject(const QJsonObject& object);
    QJsonObject toJsonObject() const;

    QString image;
    QString multiActionImage;
    QString name;
    QString title;
    bool showTitle = true;
    QString titleColor = QStringLiteral("#ffffff");
    QString titleAlignment = QStringLiteral("bottom");
    QString fontFamily;
    QString fontStyle = QStringLiteral("Regular");
    QString fontSize = QStringLiteral("8");
    bool fontUnderline = false;
};

Q_DECLARE_METATYPE(StatesData)
