/*
 * Answers what an edition decides by looking a fact up in the edition's own object and falling
 * back to the defaults when it is not set there. The constructor copies the table into these two
 * stores and checks the names and kinds of the facts. It records a problem as text and logs it but
 * goes on, so lookups work on whatever was read. The typed readers go through value(), and
 * styleSheet() and sceneFolders() build resource names from what it returns.
 */
#include "editions/editioncatalogue.h"

#include "editions/jsontable.h"

#include <QDebug>
#include <QJsonArray>

namespace {

const char* const kTableResource = ":/CoreConfiguration/EditionCatalogue.json";

// A list may also be given as an object of lists (the scene folders by language index).
bool sameKind(const QJsonValue& value, const QJsonValue& fallback)
{
    const auto container = [](const QJsonValue& v) { return v.isArray() || v.isObject(); };
    // Kinds are compared, not contents: 12 against a default of 0 passes, "12" does not.
    return value.type() == fallback.type() || (container(value) && container(fallback));
}

} // namespace

const EditionCatalogue& EditionCatalogue::instance()
{
    static const EditionCatalogue table(readJsonTable(QString::fromLatin1(kTableResource), "edition table"));
    return table;
}

EditionCatalogue::EditionCatalogue(const QJsonObject& table)
    : m_defaults(table.value(QLatin1String("default")).toObject())
    , m_generalEdition(table.value(QLatin1String("generalEdition")).toString())
{
    if (m_defaults.isEmpty())
        m_loadError = QStringLiteral("the table has no defaults");
    const QJsonObject editions = table.value(QLatin1String("editions")).toObject();
    for (auto it = editions.begin(); it != editions.end(); ++it) {
        const QJsonObject facts = it.value().toObject();
        // A fact without a default is a misspelt name: it would never be read.
        for (auto fact = facts.begin(); fact != facts.end(); ++fact) {
            // Each finding replaces the text of the one before, so m_loadError ends up naming the
            // last problem found.
            if (!m_defaults.contains(fact.key()))
                m_loadError = QStringLiteral("edition %1 sets the unknown fact %2").arg(it.key(), fact.key());
            else if (!sameKind(fact.value(), m_defaults.value(fact.key())))
                m_loadError = QStringLiteral("edition %1 gives %2 a value of another kind").arg(it.key(), fact.key());
        }
        m_editions.insert(it.key(), facts);
    }
    if (!m_editions.contains(m_generalEdition))
        m_loadError = QStringLiteral("the general edition \"%1\" is not listed").arg(m_generalEdition);
    if (!m_loadError.isEmpty())
        qCritical() << "The edition table is inconsistent:" << m_loadError;
}

QJsonValue EditionCatalogue::value(const QString& editionId, const QString& fact) const
{
    const auto edition = m_editions.constFind(editionId);
    // Presence decides, not content: a fact set to false, 0 or an empty list still hides its
    // default.
    if (edition != m_editions.constEnd() && edition->contains(fact))
        return edition->value(fact);
    return m_defaults.value(fact);
}

QStringList EditionCatalogue::list(const QString& editionId, const QString& fact) const
{
    return jsonStringList(value(editionId, fact));
}

QSize EditionCatalogue::size(const QString& editionId, const QString& fact) const
{
    const QJsonArray pair = value(editionId, fact).toArray();
    // A missing or non-numeric entry reads as -1, so a fact that is no array gives QSize(-1, -1),
    // which isValid() reports as false.
    return QSize(pair.at(0).toInt(-1), pair.at(1).toInt(-1));
}

QString EditionCatalogue::styleSheet(const QString& baseName, const QString& editionId) const
{
    return QStringLiteral(":/qss/%1%2.qss").arg(baseName, text(editionId, QStringLiteral("styleSheetSuffix")));
}

QStringList EditionCatalogue::sceneFolders(const QString& editionId, const QString& fact, int languageIndex) const
{
    const QJsonValue folders = value(editionId, fact);
    QStringList patterns;
    if (folders.isObject()) {
        const QJsonObject byLanguage = folders.toObject();
        const QString index = QString::number(languageIndex);
        // With the keys "0" and "*", index 3 has no entry of its own and takes the list under "*";
        // without "*" the result is empty.
        patterns = jsonStringList(byLanguage.contains(index) ? byLanguage.value(index) : byLanguage.value("*"));
    } else {
        patterns = jsonStringList(folders);
    }
    const QString language = languageIndex == 0 ? QStringLiteral("zh") : QStringLiteral("en");
    for (QString& pattern : patterns)
        pattern.replace(QLatin1String("%1"), language);
    return patterns;
}
