#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Where an OAuth flow keeps its tokens and linked flag between runs. A key never written reads as the default.
class O0AbstractStore : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QString value(const QString& key, const QString& defaultValue = QString()) = 0;
    // An empty value removes the key. False when the value could not be kept.
    virtual bool setValue(const QString& key, const QString& value) = 0;

    // answered: false when the store could not say what it holds (a keychain that refused or failed); the value
    // means nothing then.
    using Answer = std::function<void(bool answered, const QString& value)>;
    // Asks without waiting: answer gets the value from the event loop of context's thread whenever the store answers,
    // never during the call and never once context is gone.
    virtual void valueLater(const QString& key, QObject* context, Answer answer) = 0;
};
