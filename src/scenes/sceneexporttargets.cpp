/*
 * Makes each scene name into a plain file name and numbers the repeats within one call; files
 * already in the folder are not looked at.
 */
#include "scenes/sceneexporttargets.h"

#include <QDir>
#include <QSet>

QString SceneExportTargets::fileNameOf(const QString& sceneName)
{
    QString name = sceneName;
    for (QChar& c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("_");
    return name;
}

QStringList SceneExportTargets::targetsIn(const QString& folder, const QStringList& sceneNames, const QString& suffix)
{
    const QDir dir(folder);
    QSet<QString> taken;
    QStringList targets;
    for (const QString& sceneName : sceneNames) {
        const QString base = fileNameOf(sceneName);
        QString fileName = base + suffix;
        // Numbered names are checked as well. With the suffix ".zip", the names A, a, A give
        // "A.zip", "a (2).zip" and "A (3).zip".
        for (int n = 2; taken.contains(fileName.toCaseFolded()); ++n)
            fileName = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        taken.insert(fileName.toCaseFolded());
        targets.append(dir.filePath(fileName));
    }
    return targets;
}
