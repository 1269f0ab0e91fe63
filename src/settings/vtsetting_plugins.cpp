// The settings window's Plugins page: the plugin drop area and the OBS Studio switch.

#include "settings/vtsetting.h"

#include "appcore/languageutilities.h"
#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"
#include "settings/pluginimporter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Title and folder together pick the entry in the store cache: showPluginsTab reads the switch
// with this pair and clickEnableOBSPluginCheckBox writes with it, so both must use the same
// values.
const QString kObsTitle = QStringLiteral("OBS Studio");
const QString kObsFolder = QStringLiteral("com.corvel.vantor.obsstudio.vtPlugin");

QString translated(const char* key, const char* fallback)
{
    // The fallback is decoded as UTF-8 because the literals hold Chinese text, which Latin-1 would
    // garble.
    return LanguageUtilities::instance()->getTranslation(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// The application's own plugins: "Resources/plugins" beside the executable's folder.
QString builtInPluginsFolder()
{
    // With the executable in /opt/app/bin, cdUp gives /opt/app and the result is
    // /opt/app/Resources/plugins.
    QDir bundle(QCoreApplication::applicationDirPath());
    bundle.cdUp();
    return QDir::toNativeSeparators(bundle.absolutePath() + QStringLiteral("/Resources/plugins"));
}

} // namespace

QWidget* VTSetting::buildPluginsPage()
{
    m_pluginsPage = new QWidget(this);
    m_pluginsPage->setObjectName(QStringLiteral("PluginsPage"));
    // Without this Qt sends the page no drag events, and the event filter installed next would
    // have none to see.
    m_pluginsPage->setAcceptDrops(true);
    m_pluginsPage->installEventFilter(this);
    QVBoxLayout* column = newCentredPage(m_pluginsPage);

    m_importHintLabel = new QLabel(
        translated("ImportPluginTips", "将插件文件夹或者插件压缩包拖放到此界面，程序会自动加载插件"), m_pluginsPage);
    m_importHintLabel->setWordWrap(true);
    column->addWidget(m_importHintLabel);

    m_obsCheckBox = new QCheckBox(translated("EnableOBSStudsioPlugin", "启用 OBS Studsio 插件"), m_pluginsPage);
    m_obsCheckBox->setObjectName(QStringLiteral("ObsStudioCheckBox"));
    m_obsCheckBox->setFixedHeight(30);
    m_obsCheckBox->setStyleSheet(QStringLiteral("QCheckBox { color: rgb(255, 255, 255); }QCheckBox::indicator { width: "
                                                "18px; height: 18px; }QCheckBox:focus { outline: none; }"));
    // clicked is raised by the user's action and not by setChecked, so showPluginsTab can set the
    // box from the stored state without storing it again.
    connect(m_obsCheckBox, &QCheckBox::clicked, this, &VTSetting::clickEnableOBSPluginCheckBox);
    column->addWidget(m_obsCheckBox);
    column->addStretch();

    m_importer = new PluginImporter(Utilities::getVantorPluginsPath(), this);
    connect(m_importer, &PluginImporter::pluginInstalled, this, &VTSetting::sigLoadPlugin);
    return m_pluginsPage;
}

// Every path returns false, so the decision on a drag is carried by the event's accepted flag and
// not by the result.
bool VTSetting::handlePluginDrag(QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool dragEvent = type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
    if (!m_pluginDropEnabled) {
        if (dragEvent)
            event->ignore();
        return false;
    }
    if (type != QEvent::DragEnter && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QString text = drop->mimeData() ? drop->mimeData()->text().trimmed() : QString();
    if (text.isEmpty()) {
        event->ignore();
        return false;
    }
    // A file URL that names a host has only two slashes in front of it, so it is passed over here
    // with the event's flag left as it was.
    if (!text.startsWith(QLatin1String("file:///")))
        return false;
    // A file URL: percent-encoded characters (a blank is "%20") are decoded, so the path is the one on disk.
    const QString path = QUrl(text).toLocalFile();
    if (!PluginImporter::qualifies(path)) {
        event->ignore();
        return false;
    }
    // Accepting the enter event lets the drop follow; the import waits for the drop itself, so
    // dragging across the page installs nothing.
    drop->acceptProposedAction();
    if (type == QEvent::Drop)
        importPlugin(path);
    return false;
}

// Needs the widgets made by buildPluginsPage and at least four tab buttons. The stored state is
// read again at each showing; hiding leaves the box's check mark alone.
void VTSetting::showPluginsTab(bool shown)
{
    // Where the tab is shown it carries only the OBS Studio switch: the drop area is not offered.
    if (shown) {
        m_importHintLabel->hide();
        m_obsCheckBox->setChecked(VTStoreCacheHandler::isPluginEnabled(kObsTitle, kObsFolder));
    }
    m_obsCheckBox->setVisible(shown);
    m_tabButtons.at(3)->setVisible(shown);
}

void VTSetting::importPlugin(const QString& path)
{
    m_importer->importPlugin(path);
}

void VTSetting::clickEnableOBSPluginCheckBox(bool checked)
{
    // The cache is updated first and a failure ends here, so sigUpdateActionList goes out only for
    // a choice that was stored.
    if (!VTStoreCacheHandler::updateStoreCacheData(QStringLiteral("plugins"), kObsTitle, kObsFolder, QString(),
            QString(), checked ? QStringLiteral("install") : QStringLiteral("uninstall")))
        return;
    Q_EMIT sigUpdateActionList(kObsFolder, builtInPluginsFolder(), checked);
}
