/*
 * Builds the language menu from the edition table's "languages" list and checks a stored menu
 * position against that same list.
 */
#include "settings/languagemenu.h"

#include "editions/editioncatalogue.h"

#include <QHash>

namespace {

// Each language as its own speakers name it; the edition table gives the codes.
QString nativeName(const QString& code)
{
    static const QHash<QString, QString> names {{QStringLiteral("zh_CN"), QStringLiteral("中文")},
        {QStringLiteral("zh_TW"), QStringLiteral("繁体中文")}, {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("pt"), QStringLiteral("Portugués")}, {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("it"), QStringLiteral("Italiano")}, {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("fr"), QStringLiteral("Français")}, {QStringLiteral("ja"), QStringLiteral("日本語")},
        {QStringLiteral("ko"), QStringLiteral("한국어")}, {QStringLiteral("pl"), QStringLiteral("Polski")},
        {QStringLiteral("ru"), QStringLiteral("Русский")}, {QStringLiteral("ar"), QStringLiteral("العربية")}};
    // A code without an entry here is shown as the code itself, so a new language in the edition
    // table still gets a menu line.
    return names.value(code, code);
}

} // namespace

QStringList LanguageMenu::entries(const QString& editionId)
{
    QStringList names;
    // The table's order is kept, because a stored choice is only a position in this list;
    // reordering the table changes what it means.
    for (const QString& code : EditionCatalogue::instance().list(editionId, QStringLiteral("languages")))
        names.append(nativeName(code));
    return names;
}

int LanguageMenu::resolveIndex(const QString& editionId, int storedIndex)
{
    const int count = int(EditionCatalogue::instance().list(editionId, QStringLiteral("languages")).size());
    // With five languages 0 to 4 are kept, while -1 or 5 gives the fallback.
    if (storedIndex >= 0 && storedIndex < count)
        return storedIndex;
    return EditionCatalogue::instance().number(editionId, QStringLiteral("fallbackLanguage"));
}

bool LanguageMenu::asksBeforeChange(const QString& editionId)
{
    return EditionCatalogue::instance().flag(editionId, QStringLiteral("languageChangeConfirmation"));
}
