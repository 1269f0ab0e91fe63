#include "inspector/plugininspectorscript.h"

#include <QJsonDocument>
#include <QStringList>

QString PluginInspectorScript::entryPoint(const QJsonObject& manifest, const QString& actionUUID)
{
    if (actionUUID == QLatin1String("com.vmix.shortcuts.shortcut"))
        return QStringLiteral("connectSocket");
    if (!manifest.value(QLatin1String("APIVersion")).toString().isEmpty())
        return QStringLiteral("connectQuenbyVTSocket");
    return QStringLiteral("connectElgatoStreamDeckSocket");
}

QString PluginInspectorScript::stringLiteral(const QString& text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            literal += QLatin1String("\\\"");
            break;
        case '\\':
            literal += QLatin1String("\\\\");
            break;
        case '\n':
            literal += QLatin1String("\\n");
            break;
        case '\r':
            literal += QLatin1String("\\r");
            break;
        case '\t':
            literal += QLatin1String("\\t");
            break;
        default:
            // Control characters, the line and paragraph separators and '<' (no "</script>" can form) as escapes.
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029 || c == QLatin1Char('<')
                || c == QLatin1Char('\''))
                literal += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                literal += c;
        }
    }
    literal += QLatin1Char('"');
    return literal;
}

QString PluginInspectorScript::build(const QString& entryPoint, const Arguments& arguments)
{
    const QStringList values {QString::number(arguments.port), arguments.identifier,
        QStringLiteral("registerPropertyInspector"),
        QString::fromUtf8(QJsonDocument(arguments.pluginInfo).toJson(QJsonDocument::Compact)),
        QString::fromUtf8(QJsonDocument(arguments.actionInfo).toJson(QJsonDocument::Compact))};
    QStringList literals;
    for (const QString& value : values)
        literals.append(stringLiteral(value));
    return entryPoint + QLatin1Char('(') + literals.join(QLatin1Char(',')) + QLatin1Char(')');
}
