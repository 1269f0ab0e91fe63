/*
 * Collects the current scene into one list of records and hands it to the device. send() first
 * checks that the model, view and device can take an upload, then renders each key's picture
 * through a hidden scratch tile and pairs it with a JSON record of the key. Keys of a folder
 * follow their folder key, then come the network address, if there is one, and the finishing
 * command. The progress dialog is announced with the final record count before the device receives
 * the list.
 */
#include "devices/keysettingsupload.h"

#include "appcore/deviceaddressfile.h"
#include "appcore/languageutilities.h"
#include "devices/deviceviews.h"
#include "devices/profileactiondatalist.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/modelcatalogue.h"
#include "platform/device/imagestruct.h"
#include "platform/device/vtdevice.h"
#include "platform/dialogs/custommessagebox.h"
#include "profiles/actionuuids.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QBuffer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

namespace {

const QString& kOpenChildUUID = vt::actions::kOpenChild;
// A tile that sits on no key: it renders pictures and tells no plugin.
constexpr int kScratchLocation = -10086;

// Shared by all instances, so two uploads never collect their records at the same time. It is not
// recursive: a second send() on the thread that holds it would block.
QMutex s_uploadMutex;

void showTip(const char* key, const QString& fallback)
{
    LanguageUtilities* language = LanguageUtilities::instance();
    CustomMessageBox::showInformation(language, nullptr,
        language->getTranslation(QStringLiteral("Tips"), QStringLiteral("提示")),
        language->getTranslation(QLatin1String(key), fallback), QMessageBox::Ok, QMessageBox::NoButton);
}

// A quality of -1 leaves the compression to Qt's default.
QByteArray jpegOf(const QPixmap& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", -1);
    return bytes;
}

// What the device keeps of a key. A password action's text stays on this machine: the device would hold it in
// clear and could hand it out.
QByteArray keyRecordOf(const ActionData& action)
{
    // Works on a copy, so the action in the profile keeps its text. The entry is blanked rather
    // than removed, and only where it exists, so the record has the same keys as the settings.
    QJsonObject settings = action.settings;
    if (VTProfileManager::isPasswordAction(action.uuid) && settings.contains(QLatin1String("pastedText")))
        settings.insert(QStringLiteral("pastedText"), QString());
    const QJsonObject record {
        {QStringLiteral("Name"), action.name},
        {QStringLiteral("Position"), action.coordinates},
        {QStringLiteral("Settings"), settings},
        {QStringLiteral("State"), action.state},
        {QStringLiteral("States"), action.states},
        {QStringLiteral("UUID"), action.uuid},
    };
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

} // namespace

KeySettingsUpload::KeySettingsUpload(const DeviceViews& views, QObject* parent)
    : QObject(parent)
    , m_views(views)
{ }

// A model that does not store its keys, or a device that is missing or not open, ends the upload
// silently; a missing view or an empty scene is told to the user.
void KeySettingsUpload::send()
{
    const QString modelKey = Utilities::getCurrentDevice();
    if (!ModelCatalogue::instance().isInModelList(QStringLiteral("saveToDeviceModels"), modelKey))
        return;
    if (!m_views.current()) {
        showTip("MakeSureDeviceConnedted", QStringLiteral("请确保已连接设备！"));
        return;
    }
    VTDevice* device = m_views.current()->getCurrentDevice();
    if (!device || !device->isHidDeviceOpen())
        return;

    QMutexLocker locker(&s_uploadMutex);
    VTProfileManager* store = VTProfileManager::instance();
    const QString mainName = store->getCurrentMainVTProfileName();
    const QString mainPath = store->getCurrentMainVTProfilePath();
    const QList<ActionData> actions = getProfileActionDataList(store->getProfileData(mainName, mainPath));
    if (actions.isEmpty()) {
        // Released before the message box, which can run an event loop: another send() started
        // from there would otherwise wait for a lock that its own thread holds.
        locker.unlock();
        showTip("PleaseSetOperations", QStringLiteral("请先配置相关操作，再进行保存！"));
        return;
    }

    VTActionCanvasLabel scratch(device);
    // Set before the tile gets any action, so that it counts as sitting on no key from the first
    // one on.
    scratch.setLocation(kScratchLocation);
    scratch.hide();
    scratch.setCurrentMainProfileName(mainName);
    scratch.setCurrentMainProfilePath(mainPath);
    QList<ImageStruct> records;
    // The scratch tile is given the profile the key lives in, so that its custom pictures are found.
    auto appendKey = [&](const ActionData& action, int marker, const QString& profileName, const QString& profilePath) {
        scratch.setCurrentProfileName(profileName);
        scratch.setCurrentProfilePath(profilePath);
        scratch.setActionData(action);
        const QPixmap picture = scratch.getThisPixmap();
        // A key without a picture is logged but still sent with empty picture bytes, so its
        // settings and position are not lost.
        if (picture.isNull())
            Q_EMIT sigPrintLog(QStringLiteral("无法获取图标数据"));
        records.append(ImageStruct {ImageStructType::KeyRecord, marker,
            Utilities::getLocationByCoordinates(modelKey, action.coordinates), 0,
            picture.isNull() ? QByteArray() : jpegOf(picture), QRect(), false, keyRecordOf(action)});
    };
    for (const ActionData& action : actions) {
        // Marker 1 stands for the scene's own page; keys inside a folder get a marker derived from
        // the folder's location.
        appendKey(action, 1, mainName, mainPath);
        if (action.uuid != kOpenChildUUID)
            continue;
        // One level of folders: a folder key inside a folder goes as a key, its own page does not.
        const QString childName = action.settings.value(QLatin1String("ProfileUUID")).toString();
        // A child page lives in the profiles directory under the main one, named by the folder
        // key's ProfileUUID setting.
        const QString childPath = QDir::toNativeSeparators(mainPath + QStringLiteral("/profiles/") + childName);
        const QList<ActionData> children = getProfileActionDataList(store->getProfileData(childName, childPath));
        // All children of one folder share this marker: a folder key at location 3 gives 4. It
        // differs from the main page's 1 as long as locations start at 1.
        const int marker = Utilities::getLocationByCoordinates(modelKey, action.coordinates) + 1;
        for (const ActionData& child : children)
            appendKey(child, marker, childName, childPath);
    }

    const QJsonDocument address = DeviceAddressFile::read();
    if (!address.isEmpty()) {
        records.append(ImageStruct {ImageStructType::DeviceAddress, 0, 0, 0, QByteArray(), QRect(), false,
            address.toJson(QJsonDocument::Compact)});
    }
    // Has to stay the last record, after every key and the address.
    records.append(device->getUploadFinishedCommand());
    // The count includes the finishing command: 15 keys, an address and the command make 17. It is
    // emitted before the device gets the records, so the dialog can be there when the first one
    // goes out.
    Q_EMIT sigShowUploadProgressDialog(device, static_cast<int>(records.size()));
    device->insertSettings(records);
}
