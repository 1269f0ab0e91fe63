/*
 * Replaces the application's secondary windows with fakes whose methods append a name and
 * arguments to one list shared by the whole process. The fakes write through record(), and tests
 * read the list through SubWindowCalls. Nothing here empties it, so calls from an earlier test
 * stay until the test clears log().
 */
#include "support/fakesubwindows.h"

#include "online/updater.h"

namespace vt::test {

namespace {

void record(const QString& name, const QVariantList& arguments = {})
{
    SubWindowCalls::log().append({name, arguments});
}

// The address is stored as a number, so the log never touches the object, which may be gone by
// then. Tests compare with a quintptr; null becomes 0.
QVariant pointer(const void* object)
{
    return QVariant::fromValue(reinterpret_cast<quintptr>(object));
}

// The order is fixed: profile, folder, device, name, application. Tests compare by position.
QVariantList entry(const ProfileInformation& information)
{
    return {information.profileID, information.folderPath, information.deviceUUID, information.name,
        information.appIdentifier};
}

} // namespace

// The list is created on first use and returned by reference, so callers can append to it and
// clear it.
QList<SubWindowCall>& SubWindowCalls::log()
{
    static QList<SubWindowCall> calls;
    return calls;
}

QStringList SubWindowCalls::names()
{
    QStringList result;
    for (const SubWindowCall& call : log()) {
        result << call.name;
    }
    return result;
}

QVariantList SubWindowCalls::lastArguments(const QString& name)
{
    // Searches from the end: after updateDisplay with "A" and then "B", the result is "B".
    for (auto it = log().crbegin(); it != log().crend(); ++it) {
        if (it->name == name) {
            return it->arguments;
        }
    }
    // An empty list also results from a recorded call without arguments; count() tells the two
    // cases apart.
    return {};
}

int SubWindowCalls::count(const QString& name)
{
    // Names must match whole, class prefix included.
    return int(names().count(name));
}

void FakeSetting::checkForUpdatesInBackground()
{
    record(QStringLiteral("VTSetting::checkForUpdatesInBackground"));
}

void FakeSetting::setCurrentDevice(VTDevice* device)
{
    record(QStringLiteral("VTSetting::setCurrentDevice"), {pointer(device)});
}

void FakeSetting::updateDisplay(QString modelKey)
{
    record(QStringLiteral("VTSetting::updateDisplay"), {modelKey});
}

void FakeSetting::initEditProfileWidget(const QString& modelKey)
{
    record(QStringLiteral("VTSetting::initEditProfileWidget"), {modelKey});
}

void FakeSetting::updateProfileEditWidgetDisplay(const ProfileInformation& information, bool remove)
{
    // The flag becomes the sixth argument, after the five of entry().
    record(QStringLiteral("VTSetting::updateProfileEditWidgetDisplay"), entry(information) << remove);
}

void FakeSetting::openEditProfileWidget()
{
    record(QStringLiteral("VTSetting::openEditProfileWidget"));
}

void FakeSetting::closeUpdateWindow()
{
    record(QStringLiteral("VTSetting::closeUpdateWindow"));
}

void FakeUploadDialog::setCurrentDevice(VTDevice* device)
{
    record(QStringLiteral("VTUploadDialog::setCurrentDevice"), {pointer(device)});
}

void FakeUploadDialog::setMaxProgressSize(int size)
{
    record(QStringLiteral("VTUploadDialog::setMaxProgressSize"), {size});
}

void FakeUploadDialog::updateUploadProgress(int value)
{
    record(QStringLiteral("VTUploadDialog::updateUploadProgress"), {value});
}

void FakeUploadDialog::setSoftwareRelease(bool releasing)
{
    record(QStringLiteral("VTUploadDialog::setSoftwareRelease"), {releasing});
}

void FakeUploadDialog::setVisible(bool visible)
{
    // A Qt widget's show() and hide() both go through setVisible(), so one override catches them.
    // The base is not called, so nothing appears on screen.
    record(visible ? QStringLiteral("VTUploadDialog::show") : QStringLiteral("VTUploadDialog::hide"));
}

void FakeStore::loadStore(const QString& parameter)
{
    record(QStringLiteral("VTStore::loadStore"), {parameter});
}

void FakeStore::reloadStore()
{
    record(QStringLiteral("VTStore::reloadStore"));
}

void FakeStore::sendMessage(const QJsonObject& message)
{
    // The message is stored as a QJsonObject inside the variant, not as text.
    record(QStringLiteral("VTStore::sendMessage"), {message});
}

void FakeStore::releaseWebView()
{
    record(QStringLiteral("VTStore::releaseWebView"));
}

Updater* FakeSubWindowFactory::createUpdater()
{
    auto* updater = new Updater;
    // This is a real Updater, but its probe reports the network as unreachable every time. It has
    // no parent and no pointer is kept, so the caller takes it over.
    updater->setReachabilityProbe([] { return false; });
    return updater;
}

void FakeIconLibrary::loadIconPack(QString packName, QString folder, bool builtIn)
{
    record(QStringLiteral("VTIconLibrary::loadIconPack"), {packName, folder, builtIn});
}

void FakeIconLibrary::requestUpadteIconPack(const QString& packName, const QString& folder)
{
    // The recorded name is spelled as the method is, and lookups need the same spelling.
    record(QStringLiteral("VTIconLibrary::requestUpadteIconPack"), {packName, folder});
}

void FakeIconLibrary::requestUninstallIconPack(const QString& packName, const QString& folder)
{
    record(QStringLiteral("VTIconLibrary::requestUninstallIconPack"), {packName, folder});
}

} // namespace vt::test
