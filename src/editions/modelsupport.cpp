/*
 * Answers questions about models by asking the process-wide catalogue on each call, so no state is
 * kept here. The USB pair check and the model key check apply different rules to network models.
 */
#include "editions/modelsupport.h"

#include "editions/modelcatalogue.h"

namespace {

const ModelCatalogue::Model* catalogueModel(const QString& modelKey)
{
    return ModelCatalogue::instance().model(modelKey);
}

bool isHandledModel(const ModelCatalogue::Model* model)
{
    return model && (model->hasUsbIds() || model->network);
}

} // namespace

bool ModelSupport::isSoftwareSupportDevice(int vendorId, int productId)
{
    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    // The lamp's pair is held apart from the models, so it is tested before the model lookup.
    if (catalogue.isLampDevice(vendorId, productId))
        return true;
    // A network model is refused here even with a USB pair, while the overload by key accepts it.
    const ModelCatalogue::Model* model = catalogue.model(catalogue.modelKeyByVidPid(vendorId, productId));
    return model && !model->network;
}

bool ModelSupport::isSoftwareSupportDevice(const QString& modelKey)
{
    return isHandledModel(catalogueModel(modelKey));
}

bool ModelSupport::isLampControlDevice(int vendorId, int productId)
{
    return ModelCatalogue::instance().isLampDevice(vendorId, productId);
}

QStringList ModelSupport::getSupportAdjustBrightnessDevices()
{
    return ModelCatalogue::instance().brightnessDevices();
}

bool ModelSupport::isSupportDisplayLogoAfterUpload(const QString& modelKey)
{
    return ModelCatalogue::instance().isLogoAfterUploadDevice(modelKey);
}
