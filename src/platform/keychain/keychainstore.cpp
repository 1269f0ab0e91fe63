#include "platform/keychain/keychainstore.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

KeychainStore::Status statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return KeychainStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return KeychainStore::Status::NotFound;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return KeychainStore::Status::AccessDenied;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return KeychainStore::Status::Unavailable;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::OtherError:
        break;
    }
    return KeychainStore::Status::Failed;
}

} // namespace

KeychainStore::KeychainStore(QString service, int timeoutMs)
    : m_service(std::move(service))
    , m_timeoutMs(timeoutMs)
{ }

KeychainStore::Result KeychainStore::write(const QString& key, const QString& text) const
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setTextData(text);
    return run(job, QStringLiteral("write"), key);
}

KeychainStore::Result KeychainStore::read(const QString& key) const
{
    return run(new QKeychain::ReadPasswordJob(m_service), QStringLiteral("read"), key);
}

KeychainStore::Result KeychainStore::remove(const QString& key) const
{
    return run(new QKeychain::DeletePasswordJob(m_service), QStringLiteral("delete"), key);
}

KeychainStore::Result KeychainStore::run(QKeychain::Job* job, const QString& action, const QString& key) const
{
    // A plain-file fallback would leave the secret readable on disk.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(key);

    Result result;
    bool done = false;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // Connected with the loop as context: a job that answers after the time limit finds nobody listening and
    // deletes itself.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* finished) {
        done = true;
        result.status = statusOf(finished->error());
        if (result.status != Status::Ok)
            result.errorText = finished->errorString();
        else if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
            result.text = reader->textData();
        loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(m_timeoutMs);
    job->start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!done) {
        result.status = Status::TimedOut;
        result.errorText = QStringLiteral("the keychain did not answer within %1 ms").arg(m_timeoutMs);
    }
    if (result.status != Status::Ok && result.status != Status::NotFound) {
        qWarning().noquote() << QStringLiteral("Keychain: cannot %1 \"%2\" of service \"%3\": %4")
                                    .arg(action, key, m_service, result.errorText);
    }
    return result;
}
