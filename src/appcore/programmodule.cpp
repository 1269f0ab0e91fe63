/*
 * Loads a plugin library on first demand and remembers the outcome, good or bad, so later calls
 * return the stored entry or null without another attempt.
 */
#include "appcore/programmodule.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPluginLoader>

ProgramModule::ProgramModule(
    const QString& fileName, const QString& title, const QString& loss, const QString& entryKind)
    : m_fileName(fileName)
    , m_title(title)
    , m_loss(loss)
    , m_entryKind(entryKind)
{ }

QObject* ProgramModule::instance(bool (*fits)(QObject*))
{
    if (m_tried)
        return m_entry;
    // Set before loading, so a failure also counts as the one attempt; only setPath() clears it,
    // and only while there is no entry.
    m_tried = true;
    if (m_beforeLoad)
        m_beforeLoad();
    auto* loader = new QPluginLoader(path(), QCoreApplication::instance());
    loader->setLoadHints(QLibrary::PreventUnloadHint);
    // The after-load step must run between load() and instance(), which creates the entry object.
    // It is skipped when loading fails; instance() then gives null.
    if (loader->load() && m_afterLoad)
        m_afterLoad();
    QObject* loaded = loader->instance();
    if (loaded && fits(loaded)) {
        m_entry = loaded;
        m_error.clear();
        return m_entry;
    }
    m_error = loaded ? QStringLiteral("it is not %1").arg(m_entryKind) : loader->errorString();
    qCritical().noquote() << m_title << path() << QStringLiteral("could not be loaded, %1:").arg(m_loss) << m_error;
    return nullptr;
}

void ProgramModule::setLoadSteps(void (*beforeLoad)(), void (*afterLoad)())
{
    m_beforeLoad = beforeLoad;
    m_afterLoad = afterLoad;
}

QString ProgramModule::path() const
{
    return m_path.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + m_fileName : m_path;
}

void ProgramModule::setPath(const QString& path)
{
    m_path = path;
    // Once an entry exists, a new path changes what path() reports but not the module in use.
    if (!m_entry)
        m_tried = false;
}
