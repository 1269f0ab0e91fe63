/*
 * Runs QtKeychain jobs and turns their outcome into a Result. The waiting calls go through run(),
 * which spins a local event loop until the job or a timer ends it; readLater() chains jobs through
 * their finished signals instead. Both kinds of read try the store's own service first, then the
 * former ones in list order, and hand a text found there to moveFromFormerService(). Each job
 * passes through prepare() before it starts, and deletes itself once it has finished.
 */
#include "platform/keychain/keychainstore.h"

#include <QDebug>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

// Errors without a status of their own, a failed deletion among them, end as Failed.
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

// Must run while the job is alive, that is inside its finished handler. Only a successful read
// fills text; a successful write or delete leaves both texts empty.
KeychainStore::Result resultOf(QKeychain::Job* finished)
{
    KeychainStore::Result result;
    result.status = statusOf(finished->error());
    if (result.status != KeychainStore::Status::Ok)
        result.errorText = finished->errorString();
    else if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
        result.text = reader->textData();
    return result;
}

void prepare(QKeychain::Job* job, const QString& key)
{
    // A plain-file fallback would leave the secret readable on disk.
    job->setInsecureFallback(false);
    // The job is gone soon after finished, so handlers copy what they need and nobody else deletes
    // it.
    job->setAutoDelete(true);
    job->setKey(key);
}

} // namespace

KeychainStore::KeychainStore(QString service, int timeoutMs, QStringList formerServices)
    : m_service(std::move(service))
    , m_timeoutMs(timeoutMs)
    , m_formerServices(std::move(formerServices))
{ }

KeychainStore::Result KeychainStore::write(const QString& key, const QString& text) const
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setTextData(text);
    return run(job, QStringLiteral("write"), key);
}

KeychainStore::Result KeychainStore::read(const QString& key) const
{
    const Result result = run(new QKeychain::ReadPasswordJob(m_service), QStringLiteral("read"), key);
    // Only NotFound leads on to the former services; a denial or a timeout says nothing about
    // whether the entry exists, so it is returned as it is.
    if (result.status != Status::NotFound)
        return result;
    for (const QString& former : m_formerServices) {
        // This store is built without former services, which ends the recursion after one level.
        // The time limit counts anew for each service asked: with 10000 ms and one former service,
        // a read may wait up to 20 seconds.
        const Result found = KeychainStore(former, m_timeoutMs).read(key);
        if (found.status == Status::NotFound)
            continue;
        // The move is only started here; the caller gets the text without waiting for it.
        if (found.ok())
            moveFromFormerService(former, key, found.text);
        return found;
    }
    return result;
}

void KeychainStore::readLater(const QString& key, QObject* context, Answer answer) const
{
    readLaterFrom(0, key, context, std::move(answer));
}

void KeychainStore::readLaterFrom(int serviceIndex, const QString& key, QObject* context, Answer answer) const
{
    // Index 0 is the store's own service and index n the former service n - 1, so 2 reads
    // m_formerServices.at(1).
    const QString service = serviceIndex == 0 ? m_service : m_formerServices.at(serviceIndex - 1);
    auto* job = new QKeychain::ReadPasswordJob(service);
    prepare(job, key);
    const QPointer<QObject> asker(context);
    // A copy, because the store may be destroyed before the answer comes.
    const KeychainStore store = *this;
    QObject::connect(job, &QKeychain::Job::finished, context,
        [store, serviceIndex, service, key, asker, answer](QKeychain::Job* finished) {
            // Taken before the timer below, as the job no longer exists when that fires.
            const Result result = resultOf(finished);
            if (!asker)
                return;
            // A job that fails at once finishes inside start(): the answer always comes from the event loop.
            QTimer::singleShot(0, asker, [store, serviceIndex, service, key, asker, answer, result] {
                // With one former service, NotFound at index 0 starts a read at index 1; NotFound
                // there fails 1 < 1 and goes to the caller.
                if (result.status == Status::NotFound && serviceIndex < store.m_formerServices.size()) {
                    store.readLaterFrom(serviceIndex + 1, key, asker, answer);
                    return;
                }
                if (result.ok() && serviceIndex > 0)
                    store.moveFromFormerService(service, key, result.text);
                if (!result.ok() && result.status != Status::NotFound)
                    logFailure(QStringLiteral("read"), key, service, result);
                answer(result);
            });
        });
    job->start();
}

void KeychainStore::moveFromFormerService(const QString& formerService, const QString& key, const QString& text) const
{
    // Works on copied strings and without a context object, so the move goes on after the store is
    // gone. If the write fails, the former entry stays and a later read finds it and tries again.
    auto* job = new QKeychain::WritePasswordJob(m_service);
    prepare(job, key);
    job->setTextData(text);
    const QString service = m_service;
    // Taken away from the former service only once the service holds it.
    QObject::connect(job, &QKeychain::Job::finished, [formerService, service, key](QKeychain::Job* finished) {
        if (finished->error() != QKeychain::NoError) {
            logFailure(QStringLiteral("move"), key, service, resultOf(finished));
            return;
        }
        auto* removal = new QKeychain::DeletePasswordJob(formerService);
        prepare(removal, key);
        removal->start();
        qInfo().noquote()
            << QStringLiteral("Keychain: moved \"%1\" from service \"%2\" to \"%3\"").arg(key, formerService, service);
    });
    job->start();
}

KeychainStore::Result KeychainStore::remove(const QString& key) const
{
    // The former services are asked whatever the first result was. NotFound gives way to the next
    // result, so NotFound followed by Ok reports Ok.
    Result result = run(new QKeychain::DeletePasswordJob(m_service), QStringLiteral("delete"), key);
    // A copy left under a former name would be found again by the next read.
    for (const QString& former : m_formerServices) {
        const Result removed = KeychainStore(former, m_timeoutMs).remove(key);
        if (result.status == Status::NotFound)
            result = removed;
    }
    return result;
}

KeychainStore::Result KeychainStore::run(QKeychain::Job* job, const QString& action, const QString& key) const
{
    prepare(job, key);

    Result result;
    bool done = false;
    QEventLoop loop;
    QTimer limit;
    // The job's handler writes to this function's locals by reference, which is sound only because
    // the connection dies with the loop.
    limit.setSingleShot(true);
    // Connected with the loop as context: a job that answers after the time limit finds nobody listening and
    // deletes itself.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* finished) {
        done = true;
        result = resultOf(finished);
        loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Started before the job, so time spent inside start() counts towards the limit.
    limit.start(m_timeoutMs);
    job->start();
    // A job may finish inside start(). Its quit() then comes before exec() and has no effect, so
    // entering the loop would wait for the whole time limit.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    // The job is not cancelled: after TimedOut a write or a removal may still take effect.
    if (!done) {
        result.status = Status::TimedOut;
        result.errorText = QStringLiteral("the keychain did not answer within %1 ms").arg(m_timeoutMs);
    }
    // NotFound is an ordinary answer, such as for a key never written, and is not logged.
    if (result.status != Status::Ok && result.status != Status::NotFound)
        logFailure(action, key, m_service, result);
    return result;
}

void KeychainStore::logFailure(const QString& action, const QString& key, const QString& service, const Result& result)
{
    qWarning().noquote() << QStringLiteral("Keychain: cannot %1 \"%2\" of service \"%3\": %4")
                                .arg(action, key, service, result.errorText);
}
