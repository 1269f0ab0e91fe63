/*
 * Chooses the JavaScript function a settings page is started with and writes the call to it as
 * source text. The caller passes the name from entryPoint to build, which does not check it.
 */
#include "inspector/plugininspectorscript.h"

#include "plugins/javascriptliteral.h"

#include <QJsonDocument>
#include <QStringList>

QString PluginInspectorScript::entryPoint(const QJsonObject& manifest, const QString& actionUUID)
{
    // Tested before the manifest, so this action keeps its entry point even if an APIVersion is
    // present.
    if (actionUUID == QLatin1String("com.vmix.shortcuts.shortcut"))
        return QStringLiteral("connectSocket");
    // A missing APIVersion and one that is not a JSON string both read as empty here.
    if (!manifest.value(QLatin1String("APIVersion")).toString().isEmpty())
        return QStringLiteral("connectQuenbyVTSocket");
    return QStringLiteral("connectElgatoStreamDeckSocket");
}

QString PluginInspectorScript::build(const QString& entryPoint, const Arguments& arguments)
{
    // The page receives these by position, so the order is fixed; port 8080 arrives as the text
    // 8080.
    const QStringList values {QString::number(arguments.port), arguments.identifier,
        QStringLiteral("registerPropertyInspector"),
        QString::fromUtf8(QJsonDocument(arguments.pluginInfo).toJson(QJsonDocument::Compact)),
        QString::fromUtf8(QJsonDocument(arguments.actionInfo).toJson(QJsonDocument::Compact))};
    QStringList literals;
    for (const QString& value : values)
        literals.append(javaScriptStringLiteral(value));
    return entryPoint + QLatin1Char('(') + literals.join(QLatin1Char(',')) + QLatin1Char(')');
}
