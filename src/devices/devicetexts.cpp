/*
 * Turns a reason reported by the device into a translated sentence by searching a small table. The
 * first equal reason decides the wording, and the model key is put into a wording that has a place
 * for it.
 */
#include "devices/devicetexts.h"

#include "appcore/languageutilities.h"
#include "platform/device/vtdevice.h"

namespace {

struct Wording
{
    const QString& reason;
    const char* key;
    const char* fallback;
};

// The upload failures follow "Upload failed" directly, so they bring their own separator.
const Wording kWordings[] {
    {VTDevice::UploadDeviceLost, "UploadDeviceDisconnected", "：设备已断开连接"},
    {VTDevice::UploadNotAnswered, "UploadDeviceNotAnswered", "：设备没有应答"},
    {VTDevice::ConnectionLost, "DeviceConnectionLost", "设备连接已断开：%1"},
};

} // namespace

QString DeviceTexts::userText(const QString& deviceText, const QString& modelKey)
{
    for (const Wording& wording : kWordings) {
        if (deviceText != wording.reason)
            continue;
        const QString text = LanguageUtilities::instance()->getTranslation(
            QLatin1String(wording.key), QString::fromUtf8(wording.fallback));
        // QString::arg() prints a warning when the text has no %1, as in the fallbacks of both
        // upload wordings.
        return text.contains(QLatin1String("%1")) ? text.arg(modelKey) : text;
    }
    return deviceText;
}
