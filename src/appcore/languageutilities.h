#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QReadWriteLock>
#include <QString>

// The translation lookup over the language packs: one folder per pack under the packs root (":/JsonLanguage" in the
// application), one flat JSON object of key to text per language, named after the language code ("en.json").
// Safe to call from any thread.
class LanguageUtilities : public QObject
{
    Q_OBJECT

public:
    // A lookup of its own over another packs root; the application uses instance().
    explicit LanguageUtilities(const QString& packsRoot = QStringLiteral(":/JsonLanguage"), QObject* parent = nullptr);

    // The process-wide lookup, created on first use and never null. Without a parent it belongs to the application
    // object and goes with it.
    static LanguageUtilities* instance(QObject* parent = nullptr);

    // Makes the language of that pack current. A language without its own file gets the pack's "en.json"; false,
    // with a log line, when neither can be read, and the lookups then give their fallbacks.
    bool loadLanguagePack(const QString& pack, const QString& languageCode);
    // The folder of the packs this lookup reads.
    QString packsRoot() const { return m_packsRoot; }
    QString currentPack() const;
    QString currentLanguage() const;

    // The text of key in the language (empty: the current one), or fallback when the pack is not loaded, the key is
    // missing or its text is not a string.
    QString getTranslation(const QString& key, QString fallback, const QString& language = QString()) const;

private:
    QJsonObject readLanguage(const QString& pack, const QString& languageCode) const;
    QJsonObject textsOf(const QString& language) const;

    QString m_packsRoot;
    QString m_pack;
    QString m_language;
    QJsonObject m_texts;
    mutable QHash<QString, QJsonObject> m_otherLanguages;
    mutable QReadWriteLock m_lock;
};
