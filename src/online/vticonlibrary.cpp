/*
 * Lists icon packs as a column of headers, each followed by a picture grid that starts collapsed.
 * m_headers and m_grids run in parallel: one index means the same pack in both, so they must
 * change together. Pack folders pass through packFolderNames to addIconPack; clicks, searches,
 * uninstalls and updates then look up the index, change the grid and tell the header. The content
 * widget has a fixed height, so these operations end in updateContentHeight. They hold m_mutex,
 * and the helpers called under it do not lock again, because one thread cannot take a plain QMutex
 * twice.
 */
#include "online/vticonlibrary.h"

#include "appcore/languageutilities.h"
#include "online/vticonlibrarycategory.h"
#include "online/vticonlistwidget.h"
#include "profiles/utilities.h"
#include "widgets/vtsearchbox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPainter>
#include <QScrollArea>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int HeaderHeight = 50;
constexpr int ColumnWidth = 66;
constexpr int RowHeight = 67;
const QString PackSuffix = QStringLiteral(".vtIconPack");

QString styleSheetOf(const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Icon library: style sheet" << resource << "cannot be read";
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

VTIconLibrary::VTIconLibrary(QWidget* parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setAttribute(Qt::WA_ShowModal);
    setMinimumSize(480, 500);
    setWindowTitle(
        LanguageUtilities::instance()->getTranslation(QStringLiteral("IconLibrary"), QStringLiteral("图标库")));

    // The search row: the box alone, as the catalogue's search panel shows it with its controller tabs hidden.
    auto* searchRow = new QWidget(this);
    searchRow->setFixedHeight(HeaderHeight);
    auto* searchLayout = new QVBoxLayout(searchRow);
    searchLayout->setContentsMargins(10, 10, 10, 10);
    m_searchBox = new VTSearchBox(searchRow);
    searchLayout->addWidget(m_searchBox);
    connect(m_searchBox, &VTSearchBox::sigCancelSearch, this, &VTIconLibrary::onCancelSearch);
    connect(m_searchBox, &VTSearchBox::sigSearchContentChanged, this, &VTIconLibrary::onSearchContentChanged);

    // Made without a parent, because QScrollArea::setWidget takes ownership below. Its layout must
    // exist before the packs are loaded, since addIconPack puts headers and grids into it, and
    // before setWidget is called, as QScrollArea requires.
    m_contentWidget = new QWidget;
    m_contentLayout = new QVBoxLayout(m_contentWidget);
    m_contentLayout->setAlignment(Qt::AlignTop);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);

    // addIconPack appends, so the order of these two calls puts the application's packs above the
    // user's.
    initLocalIconsWidget();
    initCustomIconsWidget();

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setStyleSheet(styleSheetOf(QStringLiteral(":/qss/QScrollArea.qss")));
    m_scrollArea->setContextMenuPolicy(Qt::NoContextMenu);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_scrollArea->setWidget(m_contentWidget);
    m_scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(searchRow);
    layout->addWidget(m_scrollArea);
    setStyleSheet(styleSheetOf(QStringLiteral(":/qss/VTIconLibrary.qss")));
}

QString VTIconLibrary::privateIconsFolder()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/icons"));
}

void VTIconLibrary::initLocalIconsWidget()
{
    loadPacksIn(privateIconsFolder(), true);
}

void VTIconLibrary::initCustomIconsWidget()
{
    loadPacksIn(Utilities::getVantorIconsPath(), false);
}

QStringList VTIconLibrary::packFolderNames(const QString& folder)
{
    QDir directory(folder);
    if (!directory.exists())
        return {};
    // The name order set here decides among packs with equal creation times: with c and A created
    // at nine and b at ten, the result is A, c, b.
    QFileInfoList entries = directory.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // Neighbours change places only when the later one is strictly older, so packs of one moment keep name order.
    std::stable_sort(entries.begin(), entries.end(),
        [](const QFileInfo& left, const QFileInfo& right) { return left.birthTime() < right.birthTime(); });
    QStringList names;
    for (const QFileInfo& entry : std::as_const(entries))
        names.append(entry.fileName());
    return names;
}

void VTIconLibrary::loadPacksIn(const QString& folder, bool isPrivate)
{
    const QStringList names = packFolderNames(folder);
    // Called from the constructor, where a virtual call would not reach a subclass: the packs are added directly.
    for (const QString& name : names)
        addIconPack(name, folder, isPrivate);
}

int VTIconLibrary::gridHeight(int headerWidth, int itemCount)
{
    const int columns = std::max(1, (headerWidth - 2) / ColumnWidth);
    // Rounds up. A header 480 pixels wide gives 478 / 66 = 7 columns; 15 pictures then make 2.14 +
    // 0.999999, cut to 3 rows and 3 * 67 + 2 = 203 pixels, while 14 pictures stay at 2 rows. No
    // pictures give 0 rows and a height of 2.
    const int rows = static_cast<int>(static_cast<double>(itemCount) / columns + 0.999999);
    return rows * RowHeight + 2;
}

int VTIconLibrary::getCurrentHeight() const
{
    int height = HeaderHeight * static_cast<int>(m_headers.size());
    for (const VTIconListWidget* grid : m_grids) {
        // isVisibleTo asks whether the grid would show if the content widget did, so open grids
        // count even while the window itself is hidden; isVisible would be false for all of them
        // then.
        if (grid->isVisibleTo(m_contentWidget))
            height += grid->height();
    }
    return height;
}

void VTIconLibrary::updateContentHeight()
{
    m_contentWidget->setFixedHeight(getCurrentHeight());
}

void VTIconLibrary::fitGrid(int index)
{
    VTIconListWidget* grid = m_grids.at(index);
    grid->setFixedHeight(gridHeight(m_headers.at(index)->width(), grid->count()));
}

VTIconListWidget* VTIconLibrary::makeGrid(const QString& fileName, const QString& filePath, bool isPrivate)
{
    auto* grid = new VTIconListWidget(this);
    grid->initIconListWidget(fileName, filePath);
    grid->setIsPrivateIconPack(isPrivate);
    // An explicit hide keeps the layout from showing the grid when it is added, so a pack starts
    // collapsed.
    grid->hide();
    connect(grid, &VTIconListWidget::sigSelectIcon, this, &VTIconLibrary::sigUpdateActionIcon);
    connect(grid, &VTIconListWidget::sigUninstallIconPack, this, [this, grid] { uninstallIconPack(grid); });
    return grid;
}

void VTIconLibrary::describePack(VTIconLibraryCategory* header, const VTIconListWidget* grid) const
{
    // count() covers the pictures actually loaded, without those that initIconListWidget left out.
    header->setCategory(grid->getIconPackName() + QStringLiteral(" (%1)").arg(grid->count()));
    header->setIcon(QPixmap(grid->iconPackIconPath()));
}

void VTIconLibrary::loadIconPack(QString fileName, QString filePath, bool isPrivate)
{
    addIconPack(fileName, filePath, isPrivate);
}

void VTIconLibrary::addIconPack(const QString& fileName, const QString& filePath, bool isPrivate)
{
    qInfo().noquote() << "loadIconPack" << filePath << fileName;
    QMutexLocker locker(&m_mutex);
    // Checked before a grid is made, so other folders are not read as packs. The comparison is
    // case-sensitive.
    if (!fileName.endsWith(PackSuffix))
        return;
    VTIconListWidget* grid = makeGrid(fileName, filePath, isPrivate);
    m_grids.append(grid);
    auto* header = new VTIconLibraryCategory(m_contentWidget);
    header->setFixedHeight(HeaderHeight);
    describePack(header, grid);
    // Captures the header and not its index, because indices shift when an earlier pack is
    // removed.
    connect(header, &QPushButton::clicked, this, [this, header] { updateIconPackWidgetDisplayState(header); });
    m_headers.append(header);
    m_contentLayout->addWidget(header);
    m_contentLayout->addWidget(grid);
    updateContentHeight();
}

void VTIconLibrary::updateIconPackWidgetDisplayState(VTIconLibraryCategory* header)
{
    QMutexLocker locker(&m_mutex);
    const auto index = m_headers.indexOf(header);
    if (index < 0)
        return;
    VTIconListWidget* grid = m_grids.at(index);
    if (grid->isVisibleTo(m_contentWidget)) {
        grid->hide();
    } else {
        // The grid may have been sized for another window width, or not at all, so it is fitted
        // before it appears.
        fitGrid(static_cast<int>(index));
        grid->show();
    }
    header->onChlicked(grid->isVisibleTo(m_contentWidget));
    updateContentHeight();
}

void VTIconLibrary::onSearchContentChanged(const QString& searchContent)
{
    QMutexLocker locker(&m_mutex);
    for (int index = 0; index < m_grids.size(); ++index) {
        VTIconListWidget* grid = m_grids.at(index);
        VTIconLibraryCategory* header = m_headers.at(index);
        // Only the first change of a search saves which grids were open; a later one would save
        // the state the search itself produced. onCancelSearch reads the saved value.
        if (m_searchIdle)
            grid->setIsVisibleBefaultSearch(grid->isVisibleTo(m_contentWidget));
        bool matched = false;
        if (grid->count() > 0) {
            for (int row = 0; row < grid->count(); ++row) {
                const QJsonArray tags = grid->item(row)->data(Qt::UserRole + 2).toJsonArray();
                // A picture without tags keeps the row as it was.
                for (const QJsonValue& tag : tags) {
                    // The first matching tag settles the row and ends the loop: with the tags cat
                    // and house, a search for "ous" hides the row at cat and shows it again at
                    // house. Case matters, and an empty text is contained in every tag.
                    const bool hit = tag.toString().contains(searchContent, Qt::CaseSensitive);
                    grid->setRowHidden(row, !hit);
                    if (hit) {
                        matched = true;
                        break;
                    }
                }
            }
        }
        if (matched) {
            fitGrid(index);
            grid->show();
            header->show();
        } else {
            grid->hide();
            header->hide();
        }
        header->onChlicked(grid->isVisibleTo(m_contentWidget));
    }
    updateContentHeight();
    m_searchIdle = false;
}

void VTIconLibrary::onCancelSearch()
{
    QMutexLocker locker(&m_mutex);
    for (int index = 0; index < m_grids.size(); ++index) {
        VTIconListWidget* grid = m_grids.at(index);
        for (int row = 0; row < grid->count(); ++row)
            grid->setRowHidden(row, false);
        fitGrid(index);
        // Returns to the state saved when the search began. A pack added during the search still
        // has the default false and comes back collapsed.
        grid->setVisible(grid->isVisibleBefaultSearch());
        m_headers.at(index)->onChlicked(grid->isVisibleTo(m_contentWidget));
        m_headers.at(index)->show();
    }
    updateContentHeight();
    m_searchIdle = true;
}

// Reached from the grid's own menu while that grid's code is still running. Hence deleteLater: a
// direct delete would destroy the object that is emitting the signal.
void VTIconLibrary::uninstallIconPack(VTIconListWidget* grid)
{
    QMutexLocker locker(&m_mutex);
    const auto index = m_grids.indexOf(grid);
    if (index < 0)
        return;
    // Sent while m_mutex is held, so a directly connected slot must not call back into a method of
    // this class that locks it.
    Q_EMIT sigUninstallIconLibrary(QStringLiteral("icons"), grid->getIconPackFileName());
    m_grids.removeAt(index);
    m_headers.takeAt(index)->deleteLater();
    grid->deleteLater();
    grid->hide();
    grid->uninstallThisIconPack();
    updateContentHeight();
}

int VTIconLibrary::indexOfPack(const QString& fileName, const QString& filePath) const
{
    // Both sides are brought to native separators, so on Windows a folder written with forward
    // slashes equals the same one with backslashes. The folder is compared as well because the
    // application's and the user's packs may share a file name.
    const QString folder = QDir::toNativeSeparators(filePath);
    for (int index = 0; index < m_grids.size(); ++index) {
        const VTIconListWidget* grid = m_grids.at(index);
        if (grid->getIconPackFileName() == fileName && QDir::toNativeSeparators(grid->getIconPackFilePath()) == folder)
            return index;
    }
    return -1;
}

void VTIconLibrary::requestUninstallIconPack(const QString& fileName, const QString& filePath)
{
    QMutexLocker locker(&m_mutex);
    const int index = indexOfPack(fileName, filePath);
    if (index >= 0) {
        VTIconListWidget* grid = m_grids.takeAt(index);
        grid->uninstallThisIconPack();
        grid->hide();
        grid->deleteLater();
        m_headers.takeAt(index)->deleteLater();
    }
    updateContentHeight();
}

void VTIconLibrary::requestUpadteIconPack(const QString& fileName, const QString& filePath)
{
    QMutexLocker locker(&m_mutex);
    const int index = indexOfPack(fileName, filePath);
    if (index >= 0) {
        VTIconListWidget* old = m_grids.at(index);
        // A new grid is loaded because initIconListWidget only appends to an existing one. It
        // takes over the old index, so the header's click handler finds it without a new
        // connection.
        VTIconListWidget* grid = makeGrid(fileName, filePath, false);
        m_grids.replace(index, grid);
        // replaceWidget hands the old layout item to the caller, who must delete it. The old grid
        // is not deleted with the item and goes separately below.
        delete m_contentLayout->replaceWidget(old, grid, Qt::FindChildrenRecursively);
        old->hide();
        old->deleteLater();
        describePack(m_headers.at(index), grid);
    }
    updateContentHeight();
}

void VTIconLibrary::closeEvent(QCloseEvent* event)
{
    Q_EMIT sigReleaseIconLibrary();
    QWidget::closeEvent(event);
}

void VTIconLibrary::paintEvent(QPaintEvent* event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A direct subclass of QWidget does not draw its style sheet background by itself; PE_Widget
    // paints it from the option.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}
