/*
 * Looks up translated texts from the JSON files of one language pack. loadLanguagePack reads a
 * file and makes it current; getTranslation goes through textsOf, which serves the current
 * language or reads another one of the same pack on demand and caches it. m_lock guards pack,
 * language, texts and cache, while a separate mutex covers the creation of the shared instance.
 */
#include "appcore/languageutilities.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QPointer>

LanguageUtilities::LanguageUtilities(const QString& packsRoot, QObject* parent)
    : QObject(parent)
    , m_packsRoot(packsRoot)
{ }

LanguageUtilities* LanguageUtilities::instance(QObject* parent)
{
    static QMutex mutex;
    static QPointer<LanguageUtilities> shared;
    QMutexLocker locker(&mutex);
    // QPointer turns null when the owner deletes the object, so a later call creates a new one.
    if (!shared) {
        auto* created = new LanguageUtilities();
        QObject* owner = parent ? parent : QCoreApplication::instance();
        if (owner) {
            // A parent and its child must live in the same thread, so the move comes before
            // setParent.
            created->moveToThread(owner->thread());
            created->setParent(owner);
        }
        shared = created;
    }
    return shared.data();
}

bool LanguageUtilities::loadLanguagePack(const QString& pack, const QString& languageCode)
{
    QString language = languageCode;
    QJsonObject texts = readLanguage(pack, language);
    if (texts.isEmpty() && language != QLatin1String("en")) {
        qWarning() << "LanguageUtilities: no" << language << "texts in the language pack" << pack << "- using English";
        language = QStringLiteral("en");
        texts = readLanguage(pack, language);
    }
    if (texts.isEmpty()) {
        qWarning() << "LanguageUtilities: cannot read the language pack" << pack << "in" << m_packsRoot;
    }
    // The file was read before taking the lock, so lookups were not held up. On failure the old
    // texts go too, and the cached languages are cleared because they belong to the pack loaded
    // before.
    QWriteLocker locker(&m_lock);
    m_pack = pack;
    m_language = texts.isEmpty() ? QString() : language;
    m_texts = texts;
    m_otherLanguages.clear();
    return !texts.isEmpty();
}

QString LanguageUtilities::currentPack() const
{
    QReadLocker locker(&m_lock);
    return m_pack;
}

QString LanguageUtilities::currentLanguage() const
{
    QReadLocker locker(&m_lock);
    return m_language;
}

QString LanguageUtilities::getTranslation(const QString& key, QString fallback, const QString& language) const
{
    const QJsonValue text = textsOf(language).value(key);
    return text.isString() ? text.toString() : fallback;
}

QJsonObject LanguageUtilities::readLanguage(const QString& pack, const QString& languageCode) const
{
    if (pack.isEmpty() || languageCode.isEmpty()) {
        return {};
    }
    QFile file(m_packsRoot + QLatin1Char('/') + pack + QLatin1Char('/') + languageCode + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning() << "LanguageUtilities: the language file" << file.fileName()
                   << "is not a JSON object:" << error.errorString();
        return {};
    }
    return document.object();
}

QJsonObject LanguageUtilities::textsOf(const QString& language) const
{
    {
        QReadLocker locker(&m_lock);
        if (language.isEmpty() || language == m_language) {
            return m_texts;
        }
        if (m_pack.isEmpty()) {
            return {};
        }
        const auto cached = m_otherLanguages.constFind(language);
        if (cached != m_otherLanguages.constEnd()) {
            return cached.value();
        }
    }
    // The read lock had to be released first, since QReadWriteLock cannot upgrade it. The pack may
    // have changed in between, so m_pack is read again under this lock.
    QWriteLocker locker(&m_lock);
    const QJsonObject texts = readLanguage(m_pack, language);
    // An empty result is cached as well, so a missing file is not tried again until
    // loadLanguagePack clears the cache.
    m_otherLanguages.insert(language, texts);
    return texts;
}
