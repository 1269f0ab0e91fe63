#pragma once

#include <QObject>
#include <QString>

// Where an OAuth flow keeps its tokens and linked flag between runs. A key never written reads as the default.
class O0AbstractStore : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QString value(const QString& key, const QString& defaultValue = QString()) = 0;
    // An empty value removes the key. False when the value could not be kept.
    virtual bool setValue(const QString& key, const QString& value) = 0;
};
