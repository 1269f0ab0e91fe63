/*
 * Derives a key picture's size and turn from the model catalogue and the user's settings, then
 * leaves the encoding to JpegLadder. getImageByteArrayData() takes its angle from
 * getKeyImageRotation(), so both give the same turn.
 */
#include "editions/keypictureformat.h"

#include "appcore/settingsstore.h"
#include "editions/jpegladder.h"
#include "editions/modelcatalogue.h"

namespace {

const ModelCatalogue::Model* catalogueModel(const QString& modelKey)
{
    return ModelCatalogue::instance().model(modelKey);
}

} // namespace

QSize KeyPictureFormat::getDeviceSize(const QString& modelKey, const QString& controller, const QSize& defaultSize)
{
    const ModelCatalogue::Model* model = catalogueModel(modelKey);
    if (!model)
        return defaultSize;
    if (model->largeKeySizes.contains(controller) && SettingsStore::useLargeIcon())
        return model->largeKeySizes.value(controller);
    return model->keySizes.value(controller, defaultSize);
}

int KeyPictureFormat::getKeyImageRotation(const QString& modelKey)
{
    const ModelCatalogue::Model* model = catalogueModel(modelKey);
    int angle = model ? model->keyRotation : 0;
    if (model && model->userRotation)
        angle += SettingsStore::getRotationAngle();
    // The sum may pass 360, as 270 plus 180 makes 450; the ladder takes it modulo 360 and turns by
    // 90.
    return angle;
}

QByteArray KeyPictureFormat::getImageByteArrayData(const QString& modelKey, const QImage& image, int limitBytes)
{
    return JpegLadder::encode(image, getKeyImageRotation(modelKey), limitBytes);
}
