/*
 * Builds the table of device models from JSON and answers lookups by model key, USB identifiers
 * and display name. The constructor does the whole load in one pass: it first reads the models,
 * merging each with the layout it names, then the lists and pictures that refer to models by key,
 * which can be checked only once the models are known. Problems are recorded and logged without
 * stopping the load. The lookups change nothing afterwards, so the pointers they return into the
 * catalogue stay valid as long as it lives.
 */
#include "editions/modelcatalogue.h"

#include "editions/jsontable.h"

#include <QDebug>
#include <QJsonArray>

#include <algorithm>

namespace {

const char* const kCatalogueResource = ":/CoreConfiguration/ModelCatalogue.json";

// Packs both identifiers into one number, the vendor in the upper half: 0x1234 and 0x5678 give
// 0x12345678. The masks drop higher bits, so -1 would become 0xFFFF; callers have to rule out such
// values first.
quint32 pairKey(int vendorId, int productId)
{
    return (quint32(vendorId & 0xFFFF) << 16) | quint32(productId & 0xFFFF);
}

// Identifiers are written as hexadecimal text, the way USB tools print them.
int hexValue(const QJsonValue& value)
{
    // The text "1A" gives 26. A missing value reads as empty text, which does not parse and so
    // gives -1, the mark for no identifier.
    bool ok = false;
    const int number = value.toString().toInt(&ok, 16);
    return ok ? number : -1;
}

QList<int> intList(const QJsonValue& value)
{
    QList<int> list;
    const QJsonArray array = value.toArray();
    // An entry that is no integer is kept as -1 rather than skipped, so the entries after it keep
    // their index; lists such as mapped are read by position.
    for (const QJsonValue& entry : array)
        list.append(entry.toInt(-1));
    return list;
}

QHash<QString, QSize> sizeTable(const QJsonValue& value)
{
    QHash<QString, QSize> sizes;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonArray pair = it.value().toArray();
        // A size that is not given as a pair of numbers gets -1 for the missing parts and is still
        // stored, so it counts as present for its name.
        sizes.insert(it.key(), QSize(pair.at(0).toInt(-1), pair.at(1).toInt(-1)));
    }
    return sizes;
}

ModelCatalogue::LogoForm logoForm(const QJsonObject& object)
{
    ModelCatalogue::LogoForm logo;
    // A model without a logo object keeps the initial values of LogoForm. Once there is an object,
    // each number it leaves out is set by the defaults below instead, for example -1 for the
    // width.
    if (object.isEmpty())
        return logo;
    logo.width = object.value("width").toInt(-1);
    logo.height = object.value("height").toInt(-1);
    logo.conversion = object.value("conversion").toString();
    logo.format = object.value("format").toString();
    logo.quality = object.value("quality").toInt(-1);
    const QJsonArray flags = object.value("flags").toArray();
    for (const QJsonValue& flag : flags)
        logo.flags.append(flag.toBool());
    logo.angle = object.value("angle").toDouble();
    logo.location = object.value("location").toInt(1);
    return logo;
}

} // namespace

// Searches in table order and returns the first match. The pointer leads into this model's own
// tile list, so it must not outlive the model or a change to that list.
const ModelCatalogue::Tile* ModelCatalogue::Model::tileAtLocation(int location) const
{
    for (const Tile& tile : tiles) {
        if (tile.location == location)
            return &tile;
    }
    return nullptr;
}

const ModelCatalogue::Tile* ModelCatalogue::Model::tileAtCell(int column, int row) const
{
    for (const Tile& tile : tiles) {
        if (tile.column == column && tile.row == row)
            return &tile;
    }
    return nullptr;
}

const ModelCatalogue::Tile* ModelCatalogue::Model::tileWithCode(int code) const
{
    // A tile whose code is absent from the table holds -1, so a search for -1 would find such a
    // tile instead of nothing.
    if (code < 0)
        return nullptr;
    for (const Tile& tile : tiles) {
        if (tile.code == code)
            return &tile;
    }
    return nullptr;
}

const ModelCatalogue& ModelCatalogue::instance()
{
    // Initialised on the first call, which the language makes thread-safe; later calls share the
    // same object.
    static const ModelCatalogue catalogue(readJsonTable(QString::fromLatin1(kCatalogueResource), "model catalogue"));
    return catalogue;
}

ModelCatalogue::ModelCatalogue(const QJsonObject& table)
{
    const QJsonObject layouts = table.value("layouts").toObject();
    const QJsonArray models = table.value("models").toArray();
    if (models.isEmpty())
        m_loadError = QStringLiteral("the table lists no model");

    for (const QJsonValue& value : models) {
        const QJsonObject object = value.toObject();
        Model model;
        model.key = object.value("key").toString();
        // The pair is read only when a vendor is given; otherwise both identifiers keep the
        // initial values of Model.
        if (object.contains("vid")) {
            model.vendorId = hexValue(object.value("vid"));
            model.productId = hexValue(object.value("pid"));
        }
        model.names = jsonStringList(object.value("names"));
        model.layout = object.value("layout").toString();
        model.family = object.value("family").toString();
        model.direction = object.value("direction").toInt(-1);
        model.keyRotation = object.value("keyRotation").toInt(0);
        model.userRotation = object.value("userRotation").toBool(false);
        model.network = object.value("network").toBool(false);
        model.usagePage = object.value("usagePage").toInt(-1);
        model.usage = object.value("usage").toInt(-1);
        model.logo = logoForm(object.value("logo").toObject());
        // Has to follow the line above, which assigns the whole logo and would overwrite the flag
        // if it were set earlier.
        model.logo.animated = object.value("animatedLogo").toBool(false);
        model.pictureSet = object.value("pictureSet").toString();
        // Passing the member's present value as the default keeps the initial value of Model when
        // the table is silent.
        model.titleFontSize = object.value("titleFontSize").toInt(model.titleFontSize);
        model.knobCornerRadius = object.value("knobCornerRadius").toInt(model.knobCornerRadius);
        model.knobVolumeBar = object.value("knobVolumeBar").toBool(false);
        model.smallKeys = intList(object.value("smallKeys"));
        model.directionSwitch = object.value("directionSwitch").toString();
        // Both numbers or neither: an array of another length leaves displayScreen untouched.
        if (const QJsonArray screen = object.value("displayScreen").toArray(); screen.size() == 2)
            model.displayScreen = QSize(screen.at(0).toInt(), screen.at(1).toInt());
        model.secondaryScreen = object.value("secondaryScreen").toBool(false);
        model.foldersOnFirstPageOnly = object.value("foldersOnFirstPageOnly").toBool(false);
        model.sceneKeyPictures = object.value("sceneKeyPictures").toBool(false);
        model.scenePages = object.value("scenePages").toBool(false);
        model.themeBackground = object.value("themeBackground").toBool(false);

        if (!model.layout.isEmpty()) {
            const QJsonObject layout = layouts.value(model.layout).toObject();
            // A missing layout is reported, but reading continues on the empty object. The model
            // then has a grid of 1 by 1, no tiles and no key sizes from the layout.
            if (layout.isEmpty())
                m_loadError = QStringLiteral("model %1 names the missing layout %2").arg(model.key, model.layout);
            const QJsonArray grid = layout.value("grid").toArray();
            model.columns = grid.at(0).toInt(1);
            model.rows = grid.at(1).toInt(1);
            model.locationRule = layout.value("locationRule").toString();
            model.mapped = intList(layout.value("mapped"));
            const QJsonArray tiles = layout.value("tiles").toArray();
            for (const QJsonValue& entry : tiles) {
                const QJsonArray fields = entry.toArray();
                // The fields are told apart by position alone: one text, then five integers, in
                // the order in which Tile declares its members. Changing that declaration means
                // changing the table too.
                model.tiles.append(Tile {fields.at(0).toString(), fields.at(1).toInt(-1), fields.at(2).toInt(-1),
                    fields.at(3).toInt(-1), fields.at(4).toInt(-1), fields.at(5).toInt(-1)});
            }
            const QJsonObject knobs = layout.value("knobs").toObject();
            for (auto it = knobs.begin(); it != knobs.end(); ++it) {
                const QJsonArray codes = it.value().toArray();
                // JSON object keys are text, so the knob number is converted here. Each knob lists
                // three integer codes followed by three texts, again by position.
                model.knobs.insert(it.key().toInt(),
                    KnobCodes {codes.at(0).toInt(-1), codes.at(1).toInt(-1), codes.at(2).toInt(-1),
                        codes.at(3).toString(), codes.at(4).toString(), codes.at(5).toString()});
            }
            model.sceneKeys = intList(layout.value("sceneKeys"));
            model.touchStrip = intList(layout.value("touchStrip"));
            model.modeKeys = intList(layout.value("modeKeys"));
            const QList<int> keyRange = intList(layout.value("keyRange"));
            // The range is taken over only as a complete pair, so firstKey and lastKey never come
            // from a half-given range.
            if (keyRange.size() == 2) {
                model.firstKey = keyRange.at(0);
                model.lastKey = keyRange.at(1);
            }
            const QJsonObject renumbered = layout.value("codeLocations").toObject();
            for (auto it = renumbered.begin(); it != renumbered.end(); ++it)
                model.codeLocations.insert(it.key().toInt(), it.value().toInt(-1));
            model.pressOnlyLocations = intList(layout.value("pressOnlyLocations"));
            model.keySizes = sizeTable(layout.value("keySizes"));
        }
        // A model may refine the sizes of its layout.
        const QHash<QString, QSize> ownSizes = sizeTable(object.value("keySizes"));
        // Runs after the layout's sizes are assigned, since that assignment replaces the whole
        // table. If the layout sizes "Keypad" and "Knob" and the model sizes only "Knob", the
        // model's "Knob" wins and "Keypad" stays.
        for (auto it = ownSizes.begin(); it != ownSizes.end(); ++it)
            model.keySizes.insert(it.key(), it.value());
        model.largeKeySizes = sizeTable(object.value("largeKeySizes"));

        // The first entry with a key wins. Leaving here, before the indexes are filled, keeps the
        // USB pairs and names of the second entry out of them.
        if (m_models.contains(model.key)) {
            m_loadError = QStringLiteral("model %1 is listed twice").arg(model.key);
            continue;
        }
        if (model.hasUsbIds()) {
            const quint32 key = pairKey(model.vendorId, model.productId);
            // A pair that is already taken stays with the earlier model; the later one is still
            // stored and can be found by its key.
            if (m_byVidPid.contains(key))
                m_loadError
                    = QStringLiteral("models %1 and %2 share one USB pair").arg(m_byVidPid.value(key), model.key);
            else
                m_byVidPid.insert(key, model.key);
        }
        // as_const keeps the loop from detaching the list, which would copy it if it were shared.
        for (const QString& name : std::as_const(model.names)) {
            if (m_byName.contains(name))
                m_loadError = QStringLiteral("display name %1 is given twice").arg(name);
            else
                m_byName.insert(name, model.key);
        }
        // Reached only by accepted models, so m_order gets each key once, in the order of the
        // table.
        m_order.append(model.key);
        m_models.insert(model.key, model);
    }

    m_brightness = jsonStringList(table.value("brightnessDevices"));
    m_logoAfterUpload = jsonStringList(table.value("logoAfterUploadDevices"));
    m_pageChangeKnob = jsonStringList(table.value("pageChangeKnobDevices"));
    m_largeKey = jsonStringList(table.value("largeKeyDevices"));
    m_finishAlways = jsonStringList(table.value("finishAlwaysDevices"));
    m_knobScreen = jsonStringList(table.value("knobScreenDevices"));
    m_knobAcceleration = jsonStringList(table.value("knobAccelerationDevices"));
    m_mainlandChinaOnly = jsonStringList(table.value("mainlandChinaOnlyDevices"));
    const QJsonObject lists = table.value("modelLists").toObject();
    for (auto it = lists.constBegin(); it != lists.constEnd(); ++it) {
        const QStringList keys = jsonStringList(it.value());
        for (const QString& key : keys) {
            // An unknown key is reported but stays in the list, so a reader of the list has to
            // expect a key that model() answers with null.
            if (!m_models.contains(key))
                m_loadError = QStringLiteral("the list %1 names the unknown model %2").arg(it.key(), key);
        }
        m_modelLists.insert(it.key(), keys);
    }
    m_virtualKeypadModel = table.value("virtualKeypadModel").toString();
    // A missing entry reads as empty text and is looked up like any other key, so it is reported
    // here too unless a model has the empty key.
    if (const Model* keypad = model(m_virtualKeypadModel); !keypad || !keypad->hasUsbIds())
        m_loadError = QStringLiteral("the virtual keypad model \"%1\" is no USB keypad").arg(m_virtualKeypadModel);
    const QJsonObject pictureSets = table.value("pictureSets").toObject();
    m_touchStripPictureSet = pictureSets.value("touchStrip").toString();
    m_threeKnobPictureSet = pictureSets.value("threeKnob").toString();
    for (const QString& set : {m_touchStripPictureSet, m_threeKnobPictureSet}) {
        const bool used = std::any_of(
            m_models.cbegin(), m_models.cend(), [&set](const Model& model) { return model.pictureSet == set; });
        // An unnamed set is accepted; one that is named must be the pictureSet of at least one
        // model.
        if (!set.isEmpty() && !used)
            m_loadError = QStringLiteral("no model has the picture set %1").arg(set);
    }
    const QJsonObject pictures = table.value("modelPictures").toObject();
    for (auto it = pictures.constBegin(); it != pictures.constEnd(); ++it) {
        // The table lists models under each picture, while lookups need the picture of a model, so
        // the relation is turned round: picture "p" with models "a" and "b" becomes "a" to "p" and
        // "b" to "p".
        for (const QString& key : jsonStringList(it.value())) {
            if (m_modelPictures.contains(key))
                m_loadError = QStringLiteral("model %1 has two pictures").arg(key);
            m_modelPictures.insert(key, it.key());
        }
    }
    const QJsonObject lamp = table.value("lampDevice").toObject();
    // Without a lamp entry both numbers become -1, which isLampDevice() takes as no lamp.
    m_lampVendorId = hexValue(lamp.value("vid"));
    m_lampProductId = hexValue(lamp.value("pid"));

    // One line is logged for the whole load, with the problem found last; earlier ones show up
    // once that is corrected.
    if (!m_loadError.isEmpty())
        qCritical() << "The model catalogue is inconsistent:" << m_loadError;
}

const ModelCatalogue::Model* ModelCatalogue::model(const QString& modelKey) const
{
    const auto it = m_models.constFind(modelKey);
    return it == m_models.constEnd() ? nullptr : &it.value();
}

const ModelCatalogue::Model& ModelCatalogue::modelOrBlank(const QString& modelKey) const
{
    // One default-built model is shared by the unknown keys, so the returned reference stays valid
    // and callers need no null check. It cannot be told from a real model by its address alone
    // without comparing, so use model() where that matters.
    static const Model blank;
    const Model* found = model(modelKey);
    return found ? *found : blank;
}

QString ModelCatalogue::modelKeyByVidPid(int vendorId, int productId) const
{
    // Without this test the masks in pairKey() would fold a value such as 0x10001 onto 0x0001 and
    // find the wrong model.
    if (vendorId < 0 || productId < 0 || vendorId > 0xFFFF || productId > 0xFFFF)
        return {};
    return m_byVidPid.value(pairKey(vendorId, productId));
}

QString ModelCatalogue::modelKeyByName(const QString& displayName) const
{
    return m_byName.value(displayName);
}

bool ModelCatalogue::isLampDevice(int vendorId, int productId) const
{
    // The first condition matters when no lamp is listed: a device with unknown identifiers of -1
    // would otherwise equal the stored -1 values.
    return m_lampVendorId >= 0 && vendorId == m_lampVendorId && productId == m_lampProductId;
}

bool ModelCatalogue::isMainlandChinaOnlyDevice(int vendorId, int productId) const
{
    const QString key = modelKeyByVidPid(vendorId, productId);
    // An unknown pair gives an empty key, and a list entry that is no text also reads as empty, so
    // the two must not be allowed to match.
    return !key.isEmpty() && m_mainlandChinaOnly.contains(key);
}
