#pragma once

#include <QByteArray>
#include <QRect>

// One image, blob or command queued to a device. The fields keep the order callers fill them in, so a brace
// initialiser reads {type, argument1, argument2, location, data, rect, lastFrame, extraData1, extraData2}.
// A default QRect is the null rectangle left 0, top 0, right -1, bottom -1.
struct ImageStruct
{
    int type = 0;
    int argument1 = 0;
    int argument2 = 0;
    int location = 0;
    QByteArray data;
    QRect rect;
    bool lastFrame = false;
    QByteArray extraData1;
    QByteArray extraData2;

    bool operator==(const ImageStruct& other) const
    {
        return type == other.type && argument1 == other.argument1 && argument2 == other.argument2
            && location == other.location && data == other.data && rect == other.rect && lastFrame == other.lastFrame
            && extraData1 == other.extraData1 && extraData2 == other.extraData2;
    }
};

// Record types. Values below 100 are the ones callers build; from 100 on they are the device object's own
// commands, so everything the write thread sends travels through one queue of ImageStruct.
namespace ImageStructType {
enum : int
{
    StillLogo = 2,
    Screensaver = 3,
    AnimationBlock = 4,
    KeyImage = 5,
    KeyRecord = 7,
    DeviceAddress = 10,
    SecondaryScreenImage = 19,
    AnimationFrame = 20,

    FinishCommand = 100,
    UploadFinishedCommand = 101,
    ClearAllCommand = 102,
    ClearCommand = 103,
    ModeCommand = 104,
    DirectionCommand = 105,
    BrightnessCommand = 106,
    ScreenOffCommand = 107,
    WakeUpCommand = 108,
    DisconnectCommand = 109,
    KeyboardDownCommand = 110,
    KeyboardUpCommand = 111,
    LampCommand = 112,
    LogoStateCommand = 113,
    InfoRequestCommand = 114,
};
} // namespace ImageStructType
