// The named reads of the action's settings; absent or mistyped values give the default.
#include "actions/actionsettings.h"
#include "tiles/tilemodel.h"

#include <QJsonValue>

using vt::actions::readBool;
using vt::actions::readInt;
using vt::actions::readString;

// The key "path" is shared with the soundboard and web reads, so its meaning depends on which
// action the settings belong to.
QString TileModel::openActionUrl() const
{
    return readString(settings(), QStringLiteral("path"));
}

QString TileModel::openActionArguments() const
{
    return readString(settings(), QStringLiteral("appArguments"));
}

QString TileModel::textActionText() const
{
    return readString(settings(), QStringLiteral("pastedText"));
}

bool TileModel::textActionIsSendingEnter() const
{
    return readBool(settings(), QStringLiteral("isSendingEnter"));
}

bool TileModel::textActionUseCopyAndPaste() const
{
    return readBool(settings(), QStringLiteral("useCopyAndPaste"));
}

// Reads record.settings rather than settings(), so the answer stays that of the whole group while
// one of its items is selected.
int TileModel::knobOperatingGroupActionIndex() const
{
    return readInt(record.settings, QStringLiteral("Index"), 0);
}

int TileModel::multiactionCycleModeIndex() const
{
    return readInt(record.settings, QStringLiteral("cycleMode"), 0);
}

// The default is -1 rather than 0, so an event that was never chosen stays distinct from index 0;
// the two button reads below do the same.
int TileModel::mouseEventActionEventIndex() const
{
    return readInt(settings(), QStringLiteral("mouseEventIndex"), -1);
}

int TileModel::mouseEventActionButtonIndex() const
{
    return readInt(settings(), QStringLiteral("mouseButtonIndex"), -1);
}

int TileModel::mouseRadioButtonIndex() const
{
    return readInt(settings(), QStringLiteral("mouseRadioButtonIndex"), -1);
}

// An absent coordinate reads as -1, which cannot be told from a stored -1; the y read has the same
// default.
int TileModel::mouseEventActionXCoordinate() const
{
    return readInt(settings(), QStringLiteral("xCoordinate"), -1);
}

int TileModel::mouseEventActionYCoordinate() const
{
    return readInt(settings(), QStringLiteral("yCoordinate"), -1);
}

// Unlike the other mouse reads the default is 0, an amount of no movement, not a marker for an
// absent value.
int TileModel::mouseEventActionAmountOfWheelMovement() const
{
    return readInt(settings(), QStringLiteral("amountOfWheelMovement"), 0);
}

int TileModel::soundboardActionType() const
{
    return readInt(settings(), QStringLiteral("actionType"), 0);
}

QString TileModel::soundboardActionOutputType() const
{
    return readString(settings(), QStringLiteral("outputType"));
}

QString TileModel::soundboardActionFileUrl() const
{
    return readString(settings(), QStringLiteral("path"));
}

// A sound without a stored volume reads as 50, while a stored 0 stays 0.
int TileModel::soundboardActionVolume() const
{
    return readInt(settings(), QStringLiteral("volume"), 50);
}

int TileModel::vMixShortcutActionIndex() const
{
    return readInt(settings(), QStringLiteral("shortcutIdx"), 0);
}

QString TileModel::youTubeChatMessage() const
{
    return readString(settings(), QStringLiteral("chatmessage"));
}

QString TileModel::networkIPAddress() const
{
    return readString(settings(), QStringLiteral("networkIP"));
}

// The port is handed out as text, so a caller that needs a number must convert it and deal with
// text that is not one.
QString TileModel::networkPort() const
{
    return readString(settings(), QStringLiteral("networkPort"));
}

QString TileModel::networkPacket() const
{
    return readString(settings(), QStringLiteral("networkPacket"));
}

// Taken from the action's own settings, as are the cycle reads and pageIndex() below; selecting an
// item does not change them.
QString TileModel::actionProfileUUID() const
{
    return readString(record.settings, QStringLiteral("ProfileUUID"));
}

int TileModel::multiactionCycleIndex() const
{
    return readInt(record.settings, QStringLiteral("enablingCycle"), 0);
}

int TileModel::multiactionCycleNumberIndex() const
{
    return readInt(record.settings, QStringLiteral("cycleNumber"), 0);
}

int TileModel::multiactionCycleDelayIndex() const
{
    return readInt(record.settings, QStringLiteral("cycleDelay"), 0);
}

// Accepts the index as a number or as text, and tells an absent key from an unusable value: no key
// gives 1, "3" gives 3, and "abc", null or 2.5 give 0. Callers must therefore expect 0 as well as
// 1.
int TileModel::pageIndex() const
{
    const QJsonValue value = record.settings.value(QLatin1String("PageIndex"));
    if (value.isUndefined())
        return 1;
    if (value.isString())
        return value.toString().toInt();
    return value.toInt(0);
}

QString TileModel::webActionUrl() const
{
    return settings().value(QLatin1String("path")).toString();
}

// Only a stored boolean false gives false. An absent key gives true, and so does a mistyped value
// such as the text "false" or the number 0.
bool TileModel::webActionIsOpenInBrowser() const
{
    const QJsonValue value = settings().value(QLatin1String("openInBrowser"));
    return value.isBool() ? value.toBool() : true;
}

// Shares the key "actionIdx" with the brightness read below. Both give 0 for an absent or
// non-numeric value, the same as for a stored index 0.
int TileModel::multimediaActionIndex() const
{
    return settings().value(QLatin1String("actionIdx")).toInt(0);
}

int TileModel::deviceBrightnessActionIndex() const
{
    return settings().value(QLatin1String("actionIdx")).toInt(0);
}
