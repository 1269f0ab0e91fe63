#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The built-in pictures against what names them: every picture a built-in plugin's manifest names must be a
// picture the table resources/pictures/pictures.txt draws, or a new action would show no picture, or one that the
// next run of scripts/make-pictures leaves behind.
namespace {

const QString kResources = QDir::cleanPath(QStringLiteral(VT_TEST_DATA_DIR "/../../resources"));

// The table's paths, below resources/.
QStringList tablePaths()
{
    QFile table(kResources + QStringLiteral("/pictures/pictures.txt"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList paths;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& line : QString::fromUtf8(table.readAll()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
            paths.append(line.trimmed().split(blanks).first());
    }
    return paths;
}

// The pictures a manifest names: the plugin's icons and each state's pictures, relative to its folder.
QStringList picturesNamedBy(const QJsonObject& manifest)
{
    QStringList names {
        manifest.value(QLatin1String("Icon")).toString(), manifest.value(QLatin1String("CategoryIcon")).toString()};
    for (const QJsonValue& action : manifest.value(QLatin1String("Actions")).toArray()) {
        names.append(action.toObject().value(QLatin1String("Icon")).toString());
        for (const QJsonValue& state : action.toObject().value(QLatin1String("States")).toArray()) {
            names.append(state.toObject().value(QLatin1String("Image")).toString());
            names.append(state.toObject().value(QLatin1String("MultiActionImage")).toString());
        }
    }
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

} // namespace

class TestBuiltInPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyTablePictureIsThere();
    void everyPictureAManifestNamesIsDrawn();
};

void TestBuiltInPictures::everyTablePictureIsThere()
{
    const QStringList paths = tablePaths();
    QVERIFY(paths.size() > 100);
    QCOMPARE(QSet<QString>(paths.cbegin(), paths.cend()).size(), paths.size());
    for (const QString& path : paths) {
        const QImage picture(kResources + QLatin1Char('/') + path);
        QVERIFY2(!picture.isNull(), qPrintable(path));
    }
}

void TestBuiltInPictures::everyPictureAManifestNamesIsDrawn()
{
    const QStringList paths = tablePaths();
    const QSet<QString> drawn(paths.cbegin(), paths.cend());
    QStringList undrawn;
    int named = 0;
    QDirIterator manifests(kResources + QStringLiteral("/bundle/plugins"), {QStringLiteral("manifest.json")},
        QDir::Files, QDirIterator::Subdirectories);
    while (manifests.hasNext()) {
        const QString path = manifests.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString folder = QDir(kResources).relativeFilePath(QFileInfo(path).absolutePath());
        for (const QString& name : picturesNamedBy(QJsonDocument::fromJson(file.readAll()).object())) {
            ++named;
            // A name without an extension is looked up as a PNG file.
            const QString picture = folder + QLatin1Char('/') + name;
            if (!drawn.contains(picture) && !drawn.contains(picture + QStringLiteral(".png")))
                undrawn.append(picture);
        }
    }
    QVERIFY(named > 100);
    QVERIFY2(undrawn.isEmpty(), qPrintable(undrawn.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestBuiltInPictures)
#include "tst_builtinpictures.moc"
