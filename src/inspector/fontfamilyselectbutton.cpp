/*
 * Registers the title fonts carried in the resources and offers their families in a button's menu.
 * initExternalFont needs a running QGuiApplication and must come before the first chooser, because
 * each one copies the family list when it is built. On a left release the button's text becomes
 * the current family, then the menu is rebuilt and a different pick is signalled. The font list
 * and the default id are static and shared by the choosers.
 */
#include "inspector/fontfamilyselectbutton.h"

#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "inspector/choosermenustyle.h"
#include "widgets/inspectortext.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>

// Pairs of font id and first family name, the latest registered in front.
QList<QPair<int, QString>> FontFamilySelectButton::externalFonts;
int FontFamilySelectButton::defaultFontID = 0;

namespace {

// The title fonts in registration order; the first is the default. They come from Debian's font packages, with their
// licences beside them in the resources.
const char* const kTitleFonts[] = {":/fonts/DejaVu/DejaVuSans.ttf", ":/fonts/DejaVu/DejaVuSerif.ttf",
    ":/fonts/Liberation/LiberationSans-Regular.ttf", ":/fonts/Liberation/LiberationSerif-Regular.ttf"};
// The Japanese edition's own title font, registered after the others: it leads its choosers and is its default.

} // namespace

void FontFamilySelectButton::initExternalFont()
{
    externalFonts.clear();
    bool first = true;
    for (const char* path : kTitleFonts) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
        if (first) {
            // The id is kept even if loading failed and it is -1; getDefaultFontFamilyName then
            // finds no family and falls back to the application font.
            defaultFontID = id;
            first = false;
        }
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // Prepending reverses the order: if all four load, the fourth leads the list and the
        // first, still the default, ends it. A font that gave no family is left out.
        if (!families.isEmpty())
            externalFonts.prepend({id, families.first()});
    }
    // An edition may bring a font of its own, registered last and used by default.
    const QString ownFont
        = EditionCatalogue::instance().text(VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("ownTitleFont"));
    if (!ownFont.isEmpty()) {
        // This replaces the default id set in the loop, whether or not the font loads.
        defaultFontID = QFontDatabase::addApplicationFont(ownFont);
        const QStringList families = QFontDatabase::applicationFontFamilies(defaultFontID);
        if (!families.isEmpty())
            externalFonts.prepend({defaultFontID, families.first()});
    }
}

QString FontFamilySelectButton::getDefaultFontFamilyName()
{
    const QStringList families = QFontDatabase::applicationFontFamilies(defaultFontID);
    return families.isEmpty() ? QGuiApplication::font().family() : families.first();
}

FontFamilySelectButton::FontFamilySelectButton(QWidget* parent)
    : QPushButton(parent)
    , m_checkIcon(QStringLiteral(":/images/selected.png"))
    , m_menu(new QMenu)
{
    m_menu->setStyleSheet(vt::inspector::chooserMenuStyle());
    for (const auto& font : std::as_const(externalFonts))
        m_families.append(font.second);
    // With no registered font the chooser offers the installed families that support Simplified
    // Chinese, so the menu isn't limited to an empty list.
    if (m_families.isEmpty())
        m_families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    m_currentFamily = getDefaultFontFamilyName();
    setStyleSheet(vt::inspector::chooserButtonStyle());
    setToolTip(vt::inspector::translated("FontFamily", "字体族"));
    setText(m_currentFamily);
}

FontFamilySelectButton::~FontFamilySelectButton()
{
    m_menu->clear();
    delete m_menu;
}

void FontFamilySelectButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_menu->width() != width())
        m_menu->setMinimumWidth(width());
}

void FontFamilySelectButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The text is taken over because the owner can change it with setText, which doesn't touch
    // m_currentFamily.
    m_currentFamily = text();
    refreshMenuBar();
}

// Besides refilling the menu this opens it, and returns only after it has closed.
void FontFamilySelectButton::refreshMenuBar()
{
    m_menu->clear();
    for (const QString& family : std::as_const(m_families))
        m_menu->addAction(family);
    for (QAction* action : m_menu->actions()) {
        if (action->text() == m_currentFamily) {
            action->setIcon(m_checkIcon);
            m_menu->setDefaultAction(action);
            break;
        }
    }
    m_menu->adjustSize();
    QAction* picked = m_menu->exec(mapToGlobal(QPoint(0, height())));
    // The family is updated before the signal but the text after it, so a slot called directly
    // still sees the old text.
    if (picked && picked->text() != m_currentFamily) {
        m_currentFamily = picked->text();
        Q_EMIT selectFontFamily(m_currentFamily);
    }
    setText(m_currentFamily);
}
