/*
 * Installs a plugin from a folder or a zip archive into the plugins folder. Either source is first
 * brought into a temporary staging folder: a folder is copied at once, an archive is unpacked and
 * continues in onUnpacked() or onUnpackFailed(). install() then asks about a plugin of the same
 * name, swaps the folders by renaming and records the result. m_staging marks a running import, so
 * only one runs at a time, and each ending clears it before importEnded tells the result.
 */
#include "settings/pluginimporter.h"

#include "appcore/languageutilities.h"
#include "platform/dialogs/custommessagebox.h"
#include "platform/pathcomponent.h"
#include "platform/zip/zipmanager.h"
#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

namespace {

const QString kFolderSuffix = QStringLiteral(".vtPlugin");
const QString kArchiveSuffix = QStringLiteral(".vtPlugin.zip");

QString translated(const char* key, const QString& fallback)
{
    return LanguageUtilities::instance()->getTranslation(QString::fromLatin1(key), fallback);
}

// With the slash left on, "Foo.vtPlugin/" would fail the suffix test and QFileInfo::fileName()
// would be empty.
QString withoutTrailingSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
}

} // namespace

PluginImporter::PluginImporter(const QString& pluginsFolder, QObject* parent)
    : QObject(parent)
    , m_pluginsFolder(pluginsFolder)
{ }

PluginImporter::~PluginImporter() = default;

bool PluginImporter::qualifies(const QString& path)
{
    const QFileInfo info(path);
    // The archive suffix is tested first and settles the matter: a folder named "Foo.vtPlugin.zip"
    // does not qualify.
    if (path.endsWith(kArchiveSuffix))
        return info.isFile();
    return withoutTrailingSlash(path).endsWith(kFolderSuffix) && QFileInfo(withoutTrailingSlash(path)).isDir();
}

void PluginImporter::importPlugin(const QString& path)
{
    // The refused request gets its own importEnded(false); the import already running keeps its
    // staging folder and goes on.
    if (m_staging) {
        qWarning().noquote() << "A plugin import is still running; not importing" << path;
        Q_EMIT importEnded(false);
        return;
    }
    if (!qualifies(path)) {
        qWarning().noquote() << "Not a plugin folder or plugin archive:" << path;
        Q_EMIT importEnded(false);
        return;
    }
    if (!QDir().mkpath(m_pluginsFolder)) {
        fail(QStringLiteral("the plugins folder %1 cannot be made").arg(m_pluginsFolder));
        return;
    }
    // Staged inside the plugins folder, so that the finished plugin moves into place by a rename.
    m_staging = std::make_unique<QTemporaryDir>(QDir(m_pluginsFolder).filePath(QStringLiteral(".vtImport-XXXXXX")));
    if (!m_staging->isValid()) {
        m_staging.reset();
        fail(QStringLiteral("no staging folder can be made in %1").arg(m_pluginsFolder));
        return;
    }

    if (path.endsWith(kArchiveSuffix)) {
        m_unpacker = new ZipManager(this);
        connect(m_unpacker, &ZipManager::unPackageFinish, this,
            [this](const QString& destination, const QString&) { onUnpacked(destination); });
        connect(m_unpacker, &ZipManager::unPackageError, this, &PluginImporter::onUnpackFailed);
        // The import goes on in the connected handlers; until then m_staging stays set and holds
        // off further imports.
        m_unpacker->unPackage(QFileInfo(path).absoluteFilePath(), m_staging->path(), QString(), false);
        return;
    }

    const QString source = QFileInfo(withoutTrailingSlash(path)).absoluteFilePath();
    const QString name = QFileInfo(source).fileName();
    const QString staged = QDir(m_staging->path()).filePath(name);
    // Copied and not moved, because install() renames the staged folder away and the user's own
    // folder must stay where it is.
    if (!Utilities::copyDirectoryFiles(source, staged, true)) {
        fail(QStringLiteral("the folder %1 could not be copied into %2").arg(source, m_pluginsFolder));
        return;
    }
    install(staged, name);
}

void PluginImporter::onUnpacked(const QString& destination)
{
    // This runs in answer to the unpacker's own signal, so the object is left for the event loop
    // to delete.
    m_unpacker->deleteLater();
    m_unpacker = nullptr;
    // The archive's whole content, whatever the unpacker names as its top folder.
    const QFileInfoList entries
        = QDir(destination).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Hidden and system entries count as well, so a stray file beside the plugin folder refuses
    // the archive. The folder's name becomes part of the destination path, hence the check that it
    // is plain.
    if (entries.size() != 1 || !entries.first().isDir() || entries.first().isSymLink()
        || !entries.first().fileName().endsWith(kFolderSuffix) || !PathComponent::isPlain(entries.first().fileName())) {
        fail(QStringLiteral("the archive must hold exactly one \"%1\" folder").arg(kFolderSuffix));
        return;
    }
    install(entries.first().absoluteFilePath(), entries.first().fileName());
}

void PluginImporter::onUnpackFailed(const QString& message)
{
    m_unpacker->deleteLater();
    m_unpacker = nullptr;
    fail(message);
}

void PluginImporter::install(const QString& stagedFolder, const QString& pluginName)
{
    const QString destination = QDir(m_pluginsFolder).filePath(pluginName);
    const QFileInfo existing(destination);
    // exists() follows a link and is false when its target is gone; isSymLink() catches such a
    // link, which would still occupy the name.
    if (existing.exists() || existing.isSymLink()) {
        const QMessageBox::StandardButton answer = CustomMessageBox::showQuestion(LanguageUtilities::instance(),
            nullptr, translated("Tips", QStringLiteral("提示")),
            translated("FindTheSamePlugin", QStringLiteral("插件目录中已存在相同插件，是否继续？")),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        if (answer != QMessageBox::Yes) {
            finishStaging();
            Q_EMIT importEnded(false);
            return;
        }
    }

    // The old folder steps aside into the staging folder (removed with it), so the new one never mixes with it.
    const QString replaced = QDir(m_staging->path()).filePath(QStringLiteral(".replaced"));
    const bool hadOld = existing.exists() || existing.isSymLink();
    // QDir::rename() does not replace an existing destination, so the old plugin has to be out of
    // the way first.
    if (hadOld && !QDir().rename(destination, replaced)) {
        fail(QStringLiteral("the old plugin folder %1 cannot be replaced").arg(destination));
        return;
    }
    if (!QDir().rename(stagedFolder, destination)) {
        // Put back before fail() runs, because fail() deletes the staging folder and the old
        // plugin would go with it.
        if (hadOld)
            QDir().rename(replaced, destination);
        fail(QStringLiteral("the plugin cannot be moved into %1").arg(destination));
        return;
    }
    // From here the old plugin is gone for good. Staging ends before the signals, so a receiver
    // can start the next import at once.
    finishStaging();

    VTStoreCacheHandler::updateStoreCacheData(QStringLiteral("plugins"), QString(), pluginName,
        QDir::toNativeSeparators(destination), QString(), QStringLiteral("install"));
    qInfo().noquote() << "Plugin imported:" << destination;
    Q_EMIT pluginInstalled(pluginName, m_pluginsFolder);
    Q_EMIT importEnded(true);
}

// Also used before a staging folder exists, as finishStaging() does nothing then. Cleaning up
// comes before the message, so no staging folder lies about while the user reads it.
void PluginImporter::fail(const QString& reason)
{
    finishStaging();
    qWarning().noquote() << "The plugin could not be imported:" << reason;
    CustomMessageBox::showError(LanguageUtilities::instance(), nullptr, translated("Tips", QStringLiteral("提示")),
        translated("ImportPluginFailed", QStringLiteral("插件导入失败：%1")).arg(reason), QMessageBox::Ok,
        QMessageBox::NoButton);
    Q_EMIT importEnded(false);
}

void PluginImporter::finishStaging()
{
    // Destroying the QTemporaryDir removes its folder with all that is left in it, including a
    // replaced plugin.
    m_staging.reset();
}
