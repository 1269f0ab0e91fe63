#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// The size, turn and JPEG bytes of a model's key pictures.
class KeyPictureFormat
{
public:
    KeyPictureFormat() = delete;

    // The key image size for a controller ("Keypad", "Knob", "Information", "SecondaryScreen"); larger while the
    // large-icon setting is on, for the models that have a large size. The default for a model or controller
    // without a size.
    static QSize getDeviceSize(const QString& modelKey, const QString& controller, const QSize& defaultSize = QSize());
    // The key image as JPEG: turned by the model's rotation (plus the stored rotation angle on the model that offers
    // a rotation choice), encoded at quality 100, 96, ... 4, 0 until the bytes fit the limit; when none fits, at the
    // encoder's default quality whatever the size. Empty for a null image.
    static QByteArray getImageByteArrayData(const QString& modelKey, const QImage& image, int limitBytes);
    // The angle in degrees getImageByteArrayData turns the model's key images by: the model's own rotation, plus the
    // stored rotation angle on the models that offer that choice.
    static int getKeyImageRotation(const QString& modelKey);
};
