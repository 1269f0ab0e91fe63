/*
 * Reads one icon pack from disk and shows its pictures as a grid of clickable icons.
 * initIconListWidget loads the manifest and the picture list, checks each path with pathInsidePack
 * and stores path, name and tags in the item's user roles, where the mouse handler and the
 * library's search read them. A left press sends the stored path. Uninstalling takes two steps:
 * the menu and its question only emit sigUninstallIconPack, and the receiver calls
 * uninstallThisIconPack to delete the folder.
 */
#include "online/vticonlistwidget.h"

#include "appcore/languageutilities.h"
#include "platform/dialogs/custommessagebox.h"
#include "profiles/utilities.h"

#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidgetItem>
#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>

namespace {

bool isInside(const QString& folder, const QString& path)
{
    // The added slash makes the match end at a folder boundary: /p/a.vtIconPack2/x.png is not
    // inside /p/a.vtIconPack. The folder itself does not count as inside either.
    return path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

VTIconListWidget::VTIconListWidget(QWidget* parent)
    : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setIconSize(QSize(60, 60));
    setSpacing(0);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    QPalette colours = palette();
    // Set for all three groups, so the grid keeps its colours when the window is inactive or
    // disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, QColor(38, 38, 38));
        colours.setColor(group, QPalette::AlternateBase, QColor(38, 38, 38));
        colours.setColor(group, QPalette::Text, QColor(230, 230, 230));
    }
    setPalette(colours);
    setAlternatingRowColors(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    // The window makes the grid tall enough for all its rows.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral(
        "QListWidget { background-color: rgb(41, 41, 41); color: rgb(230, 230, 230); border: none; padding: 0px; }"
        "QScrollBar:vertical { background-color: rgb(41, 41, 41); width: 10px; }"
        "QScrollBar::handle:vertical { background-color: rgb(80, 80, 80); }"));
}

QString VTIconListWidget::pathInsidePack(const QString& packPath, const QString& folder, const QString& relativePath)
{
    const QString pack = QDir::cleanPath(QDir::fromNativeSeparators(packPath));
    const QString joined = QDir::fromNativeSeparators(folder) + relativePath;
    // cleanPath resolves the dots in the text alone. For the pack /p/a.vtIconPack and its icons
    // folder, ../../x.png becomes /p/x.png and is refused, while ../cover.png becomes
    // /p/a.vtIconPack/cover.png and is accepted, being outside icons but still in the pack.
    if (!isInside(pack, QDir::cleanPath(joined)))
        return {};
    // A link inside the pack may still point elsewhere.
    const QFileInfo target(joined);
    // canonicalFilePath follows links but is empty for a file that does not exist, so a missing
    // file is judged by its text alone. The pack is made canonical too, because it may itself lie
    // behind a link.
    if (target.exists()) {
        const QString canonicalPack = QFileInfo(pack).canonicalFilePath();
        if (!isInside(canonicalPack, target.canonicalFilePath()))
            return {};
    }
    return joined;
}

// Meant to be called once per grid: items are appended and nothing is cleared, so a second call
// would list pictures twice.
void VTIconListWidget::initIconListWidget(const QString& fileName, const QString& filePath)
{
    m_fileName = fileName;
    m_filePath = filePath;
    m_absolutePath = QDir::toNativeSeparators(filePath + QLatin1Char('/') + fileName);
    m_manifest = Utilities::getManifestJsonData(m_absolutePath);
    m_icons = Utilities::getIconsJsonData(m_absolutePath);
    const QString iconsFolder = QDir::toNativeSeparators(m_absolutePath + QStringLiteral("/icons/"));
    for (const QJsonValue& value : std::as_const(m_icons)) {
        const QJsonObject element = value.toObject();
        const QString relativePath = element.value(QLatin1String("path")).toString();
        const QString path = pathInsidePack(m_absolutePath, iconsFolder, relativePath);
        if (path.isEmpty()) {
            qWarning().noquote() << "Icon pack" << m_fileName << ": picture" << relativePath
                                 << "is left out, its path leads out of the pack";
            continue;
        }
        auto* item = new QListWidgetItem;
        // The path as written: forward slashes inside it stay as they are.
        item->setData(Qt::UserRole, QString(iconsFolder + relativePath));
        item->setData(Qt::UserRole + 1, element.value(QLatin1String("name")).toString());
        // Missing tags become an empty array, and the library's search then leaves the row as it
        // was.
        item->setData(Qt::UserRole + 2, element.value(QLatin1String("tags")).toArray());
        item->setIcon(QIcon(path));
        // The list widget takes ownership of the item; m_items only keeps a pointer to it.
        addItem(item);
        m_items.append(item);
    }
}

QString VTIconListWidget::iconPackIconPath() const
{
    const QString icon = getIconPackIcon();
    if (icon.isEmpty())
        return {};
    // The manifest gives this path relative to the pack folder, not to its icons folder.
    return pathInsidePack(m_absolutePath, m_absolutePath + QLatin1Char('/'), icon);
}

bool VTIconListWidget::uninstallThisIconPack()
{
    return Utilities::deleteFileOrFolder(m_absolutePath);
}

void VTIconListWidget::showMenu(const QPoint& globalPosition)
{
    QMenu menu;
    menu.setStyleSheet(QStringLiteral("QMenu { background-color: rgb(71, 71, 71); padding: 4px; }"
                                      "QMenu::item { color: white; background-color: rgb(71, 71, 71); padding: 6px; }"
                                      "QMenu::item:selected { background-color: rgb(0, 120, 255); }"
                                      "QLabel { color: rgb(120, 120, 120); padding: 6px 6px 6px 3px; }"));
    auto* labelRow = new QWidgetAction(&menu);
    labelRow->setDefaultWidget(new QLabel(getIconPackName() + QLatin1Char(' ') + getIconPackVersion()));
    labelRow->setEnabled(false);
    menu.addAction(labelRow);
    QAction* uninstall = menu.addAction(
        LanguageUtilities::instance()->getTranslation(QStringLiteral("Uninstall"), QStringLiteral("卸载...")));
    connect(uninstall, &QAction::triggered, this, &VTIconListWidget::uninstallThisIconLibraryTriggered);
    // exec runs its own event loop and returns when the menu has closed, so the menu can live on
    // the stack.
    menu.exec(globalPosition);
}

void VTIconListWidget::uninstallThisIconLibraryTriggered()
{
    LanguageUtilities* language = LanguageUtilities::instance();
    const QString title
        = language->getTranslation(QStringLiteral("UninstallIconLibrary"), QStringLiteral("卸载图标库"));
    const QString text
        = language->getTranslation(QStringLiteral("UninstallIconLibraryInfo"), QStringLiteral("确定要卸载图标库“%1”？"))
              .arg(getIconPackName());
    const auto answer = CustomMessageBox::showWarning(
        language, nullptr, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
    // Nothing is deleted here. The library has to drop the grid and its header as well, so it does
    // the whole removal when it gets this signal.
    if (answer == QMessageBox::Ok)
        Q_EMIT sigUninstallIconPack();
}

void VTIconListWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        if (!m_isPrivate) {
            // Set before the menu opens, because showMenu returns only after it has closed. The
            // next left press clears it.
            m_menuShown = true;
            showMenu(QCursor::pos());
        }
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // The press that closed the menu is not a choice of a picture.
        if (m_menuShown) {
            m_menuShown = false;
            event->ignore();
            return;
        }
        // itemAt gives null between and below the pictures; such a press selects no icon but still
        // reaches the base class.
        if (QListWidgetItem* item = itemAt(event->position().toPoint()))
            Q_EMIT sigSelectIcon(item->data(Qt::UserRole).toString(), true);
    }
    QListWidget::mousePressEvent(event);
}
