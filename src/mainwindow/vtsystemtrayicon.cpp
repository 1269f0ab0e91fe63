/*
 * Builds the tray icon's context menu and turns each chosen entry into a signal, leaving the
 * action to whoever is connected. Labels are looked up once, while the menu is built, so they keep
 * the language of that moment.
 */
#include "mainwindow/vtsystemtrayicon.h"

#include "appcore/languageutilities.h"
#include "editions/vtcoreconfiguration.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenu>

VTSystemTrayIcon::VTSystemTrayIcon(bool showStore, bool showSetting, QObject* parent)
    : QSystemTrayIcon(parent)
    , m_menu(new QMenu)
{
    setIcon(QIcon(iconFilePath()));
    setToolTip(VTCoreConfiguration::getSoftwareName());

    LanguageUtilities* language = LanguageUtilities::instance();
    QAction* show
        = m_menu->addAction(language->getTranslation(QStringLiteral("ShowApp"), QStringLiteral("显示主界面")));
    connect(show, &QAction::triggered, this, &VTSystemTrayIcon::sigShowVantor);
    m_menu->addSeparator();
    if (showStore) {
        QAction* store = m_menu->addAction(language->getTranslation(QStringLiteral("Store"), QStringLiteral("商店")));
        connect(store, &QAction::triggered, this, [this] { Q_EMIT sigShowStore(QStringLiteral("discover")); });
        // Each optional entry brings its own separator, so leaving one out never puts two in a
        // row: with both flags false the menu is show, separator, exit.
        m_menu->addSeparator();
    }
    if (showSetting) {
        QAction* setting
            = m_menu->addAction(language->getTranslation(QStringLiteral("Setting"), QStringLiteral("设置")));
        connect(setting, &QAction::triggered, this, &VTSystemTrayIcon::sigShowSetting);
        m_menu->addSeparator();
    }
    QAction* exit = m_menu->addAction(language->getTranslation(QStringLiteral("Exit"), QStringLiteral("退出")));
    connect(exit, &QAction::triggered, this, &VTSystemTrayIcon::sigExitVantor);

    setContextMenu(m_menu);
    connect(this, &QSystemTrayIcon::activated, this, &VTSystemTrayIcon::activatedSystemTrayIcon);
}

VTSystemTrayIcon::~VTSystemTrayIcon()
{
    // The menu has no parent, and setContextMenu does not take ownership, so it has to be released
    // here.
    m_menu->deleteLater();
}

// For a program in /opt/app/bin this gives /opt/app/bin/../Resources/ plus the icon name; the ".."
// stays in the path, since only the separators are converted.
QString VTSystemTrayIcon::iconFilePath()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/")
        + VTCoreConfiguration::getSoftwareIcon());
}

void VTSystemTrayIcon::activatedSystemTrayIcon(QSystemTrayIcon::ActivationReason reason)
{
    // The menu opens by itself; a click on the icon does nothing more.
    Q_UNUSED(reason)
}
