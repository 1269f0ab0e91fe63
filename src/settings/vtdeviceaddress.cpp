/*
 * Builds a form with four address rows and writes each edit to the device address file as it is
 * typed. Every row uses two patterns: a loose one that limits typing, and a strict whole-text one
 * that only picks the check icon, so unfinished text is saved as well. The four edit slots meet in
 * saveField, which finds the row's icon by the action name given in addRow. Two static helpers
 * read this computer's own MAC and IP address.
 */
#include "settings/vtdeviceaddress.h"

#include "appcore/deviceaddressfile.h"
#include "appcore/languageutilities.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// These keys serve both the loading in the constructor and the saving in saveField; a changed
// spelling would leave values already stored under the old key unread.
const QString kMacKey = QStringLiteral("MAC");
const QString kIpKey = QStringLiteral("IP Address");
const QString kMaskKey = QStringLiteral("Mask");
const QString kGatewayKey = QStringLiteral("Gateway");

// The checks match the whole text.
const QRegularExpression& macWithColons()
{
    // Compiled once, on first use. Only capital hex digits pass: "0A:1B:2C:3D:4E:5F" matches, the
    // same text in small letters does not.
    static const QRegularExpression expression(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9A-F]{2}:[0-9A-F]{2}:[0-9A-F]{2}:[0-9A-F]{2}:[0-9A-F]{2}:[0-9A-F]{2})")));
    return expression;
}

const QRegularExpression& macWithHyphens()
{
    // Kept apart from the colon form so that an address mixing both separators matches neither.
    static const QRegularExpression expression(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9A-F]{2}-[0-9A-F]{2}-[0-9A-F]{2}-[0-9A-F]{2}-[0-9A-F]{2}-[0-9A-F]{2})")));
    return expression;
}

const QRegularExpression& ipv4()
{
    static const QRegularExpression expression(QRegularExpression::anchoredPattern(
        QStringLiteral("((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)")));
    return expression;
}

// What the fields let through while typing: text that can still grow into an address.
const QRegularExpression& macTyping()
{
    // The validator also accepts beginnings of a match, so "0A:1" can be typed, but small letters
    // are refused. Groups of one digit are let through here, though isCompleteMac wants two in
    // each.
    static const QRegularExpression expression(
        QStringLiteral("\\b(?:(?:[0-9A-F][0-9A-F]?)\\:){5}(?:(?:[0-9A-F][0-9A-F]?))|(?:(?:[0-9A-F][0-9A-F]?)\\-){5}"
                       "(?:(?:[0-9A-F][0-9A-F]?))\\b"));
    return expression;
}

const QRegularExpression& ipv4Typing()
{
    // "192.16" stays in the field as the start of an address, while the last digit of "300" is
    // refused because no continuation could match.
    static const QRegularExpression expression(
        QStringLiteral("\\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)"
                       "\\b"));
    return expression;
}

QIcon checkIcon(bool complete)
{
    return QIcon(
        complete ? QStringLiteral(":/images/check_ok_icon.png") : QStringLiteral(":/images/check_error_icon.png"));
}

QString translated(const char* key, const QString& fallback)
{
    return LanguageUtilities::instance()->getTranslation(QString::fromLatin1(key), fallback);
}

} // namespace

VTDeviceAddress::VTDeviceAddress(QWidget* parent)
    : QWidget(parent)
{
    // If the file holds no JSON object or lacks a key, the value becomes an empty string, and that
    // row starts blank with the error icon.
    const QJsonObject stored = getDeviceAddress().object();
    const QString mac = stored.value(kMacKey).toString();
    const QString ip = stored.value(kIpKey).toString();
    const QString mask = stored.value(kMaskKey).toString();
    const QString gateway = stored.value(kGatewayKey).toString();

    // Must exist before the first addRow call, which appends to it through layout().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QLineEdit* macEdit
        = addRow(QStringLiteral("MAC："), translated("MACPlaceholderText", QStringLiteral("请输入MAC，注意A-F为大写")),
            macTyping(), QStringLiteral("CheckMACAction"), mac, isCompleteMac(mac));
    QLineEdit* ipEdit = addRow(QStringLiteral("IP："), translated("IPPlaceholderText", QStringLiteral("请输入IP")),
        ipv4Typing(), QStringLiteral("CheckIPAction"), ip, isCompleteIPv4(ip));
    QLineEdit* maskEdit = addRow(translated("Mask_", QStringLiteral("掩码：")),
        translated("MaskPlaceholderText", QStringLiteral("请输入掩码")), ipv4Typing(),
        QStringLiteral("CheckMaskAction"), mask, isCompleteIPv4(mask));
    QLineEdit* gatewayEdit = addRow(translated("Gateway_", QStringLiteral("网关：")),
        translated("GatewayPlaceholderText", QStringLiteral("请输入网关")), ipv4Typing(),
        QStringLiteral("CheckGatewayAction"), gateway, isCompleteIPv4(gateway));
    layout->addStretch();

    macEdit->setObjectName(QStringLiteral("MacEdit"));
    ipEdit->setObjectName(QStringLiteral("IpEdit"));
    maskEdit->setObjectName(QStringLiteral("MaskEdit"));
    gatewayEdit->setObjectName(QStringLiteral("GatewayEdit"));
    // textEdited fires for the user's edits but not for setText, so filling the rows from the file
    // does not write it back.
    connect(macEdit, &QLineEdit::textEdited, this, &VTDeviceAddress::macChanged);
    connect(ipEdit, &QLineEdit::textEdited, this, &VTDeviceAddress::ipChanged);
    connect(maskEdit, &QLineEdit::textEdited, this, &VTDeviceAddress::maskChanged);
    connect(gatewayEdit, &QLineEdit::textEdited, this, &VTDeviceAddress::gatewayChanged);

    setStyleSheet(
        QStringLiteral("QWidget { background-color: rgb(48, 48, 48); }"
                       "QLabel { color: rgb(255, 255, 255); background-color: rgb(48, 48, 48); border: none; }"
                       "QLineEdit { color: rgb(255, 255, 255); background-color: rgb(48, 48, 48); "
                       "border: 1px solid rgb(122, 122, 122); }"));
}

// Builds one row and returns its line edit, so that the constructor can name it and connect the
// matching slot. The complete argument sets only the first icon; saveField updates it from then
// on.
QLineEdit* VTDeviceAddress::addRow(const QString& label, const QString& placeholder, const QRegularExpression& typing,
    const QString& actionName, const QString& value, bool complete)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(label, this);
    caption->setFixedSize(80, 30);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* edit = new QLineEdit(this);
    edit->setFixedHeight(30);
    edit->setText(value);
    edit->setPlaceholderText(placeholder);
    // Only plain key input: an input method could commit text the validator never saw keystroke by keystroke.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setValidator(new QRegularExpressionValidator(typing, edit));
    auto* check = new QAction(this);
    // saveField looks the action up by this name, so it must equal the one the row's slot passes.
    check->setObjectName(actionName);
    check->setIcon(checkIcon(complete));
    check->setCheckable(false);
    check->setVisible(true);
    edit->addAction(check, QLineEdit::TrailingPosition);
    row->addWidget(caption);
    row->addWidget(edit, 1);
    // The cast is unchecked and relies on the constructor having installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    return edit;
}

QString VTDeviceAddress::filePath()
{
    return DeviceAddressFile::filePath();
}

QJsonDocument VTDeviceAddress::getDeviceAddress()
{
    return DeviceAddressFile::read();
}

bool VTDeviceAddress::saveDeviceAddress(QJsonObject& address)
{
    return DeviceAddressFile::save(QJsonDocument(address));
}

bool VTDeviceAddress::saveDeviceAddress(QJsonDocument& address)
{
    return DeviceAddressFile::save(address);
}

QString VTDeviceAddress::getMAC()
{
    // Takes the first interface that Qt lists as valid, and returns an empty string when there is
    // none.
    for (const QNetworkInterface& network : QNetworkInterface::allInterfaces()) {
        if (network.isValid())
            return network.hardwareAddress();
    }
    return QString();
}

QString VTDeviceAddress::getIP()
{
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        bool isIPv4 = false;
        const quint32 value = address.toIPv4Address(&isIPv4);
        if (address != QHostAddress::LocalHost && isIPv4 && value != 0)
            return address.toString();
    }
    return QStringLiteral("127.0.0.1");
}

bool VTDeviceAddress::isCompleteMac(const QString& text)
{
    return macWithColons().match(text).hasMatch() || macWithHyphens().match(text).hasMatch();
}

bool VTDeviceAddress::isCompleteIPv4(const QString& text)
{
    return ipv4().match(text).hasMatch();
}

void VTDeviceAddress::saveField(const QString& key, const QString& text, bool complete, const QString& actionName)
{
    // Read again at every edit, so that keys another writer changed meanwhile are kept.
    QJsonObject address = getDeviceAddress().object();
    // Replaces this one key and leaves the others as just read. The text goes in whether or not it
    // is complete.
    address.insert(key, text);
    saveDeviceAddress(address);
    // sender() is set only while a signal is being delivered to the slot. Called directly, this
    // method would still save but leave the icon alone.
    if (auto* edit = qobject_cast<QLineEdit*>(sender())) {
        for (QAction* action : edit->actions()) {
            if (action->objectName() == actionName)
                action->setIcon(checkIcon(complete));
        }
    }
}

// Each of these four slots pairs a key with a check and an action name; the pairing must agree
// with the constructor's addRow calls, or the wrong value is stored or the icon goes stale.
void VTDeviceAddress::macChanged(const QString& text)
{
    saveField(kMacKey, text, isCompleteMac(text), QStringLiteral("CheckMACAction"));
}

void VTDeviceAddress::ipChanged(const QString& text)
{
    saveField(kIpKey, text, isCompleteIPv4(text), QStringLiteral("CheckIPAction"));
}

void VTDeviceAddress::maskChanged(const QString& text)
{
    saveField(kMaskKey, text, isCompleteIPv4(text), QStringLiteral("CheckMaskAction"));
}

void VTDeviceAddress::gatewayChanged(const QString& text)
{
    saveField(kGatewayKey, text, isCompleteIPv4(text), QStringLiteral("CheckGatewayAction"));
}
