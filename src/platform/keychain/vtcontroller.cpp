/*
 * A thin layer over KeychainStore that reduces its results to true or false, plus one lazily made
 * shared instance. The parent counts only in the call that creates that instance; later calls
 * return the existing one unchanged.
 */
#include "platform/keychain/vtcontroller.h"

VTController* VTController::s_instance = nullptr;

VTController* VTController::instance(LanguageUtilities* language, QObject* parent)
{
    Q_UNUSED(language)
    if (!s_instance)
        s_instance = new VTController(keychainService(), parent);
    return s_instance;
}

void VTController::release()
{
    delete s_instance;
    s_instance = nullptr;
}

VTController::VTController(const QString& service, QObject* parent)
    : QObject(parent)
    , m_store(service, KeychainStore::kDefaultTimeoutMs,
          service == keychainService() ? formerKeychainServices() : QStringList())
{ }

VTController::~VTController()
{
    // A QObject parent may delete the shared instance without release(); clearing the pointer lets
    // instance() make a new one. Separately built controllers leave it alone.
    if (s_instance == this)
        s_instance = nullptr;
}

bool VTController::writeKey(const QString& key, const QString& text)
{
    return m_store.write(key, text).ok();
}

bool VTController::deleteKey(const QString& key)
{
    const KeychainStore::Result result = m_store.remove(key);
    return result.ok() || result.status == KeychainStore::Status::NotFound;
}
