#pragma once

#include "obssignaltext.h"

#include "streaming/obs/obswebsocketclient.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <type_traits>

// The rows of the OBS client's request catalogue as tests walk them: each row's wrapper, request type and a call of
// the wrapper with sample arguments, expanded from the same table the client is made of.

namespace vt::test {

template<class Kind, class... Kinds> constexpr bool isOneOf = (std::is_same_v<Kind, Kinds> || ...);

// Sample arguments for the wrapper being called, and the request data they must give. The values are made from the
// key, so the order in which a call evaluates its arguments does not matter, and chosen so that every conditional
// field is sent; the conditional table covers the cases that leave one out. A text or whole number can be set for a
// key instead, to name something that exists.
class Samples
{
public:
    explicit Samples(const QJsonObject& chosen = QJsonObject())
        : m_chosen(chosen)
    { }

    template<class Kind> auto take(const char* key)
    {
        using namespace OBSRequestField;
        const QString name = QString::fromLatin1(key);
        if constexpr (isOneOf<Kind, Text, TextIfNotEmpty>) {
            const QString value = m_chosen.value(name).toString(QStringLiteral("text of ") + name);
            m_expected.insert(name, value);
            return value;
        } else if constexpr (isOneOf<Kind, Flag, FlagIfSet>) {
            m_expected.insert(name, true);
            return true;
        } else if constexpr (isOneOf<Kind, Int, IntIfNotNegative, IntUnlessMinusOne>) {
            const int value = m_chosen.value(name).toInt(100 + int(name.size()));
            m_expected.insert(name, value);
            return value;
        } else if constexpr (isOneOf<Kind, Real>) {
            const double value = 1.5 + double(name.size());
            m_expected.insert(name, value);
            return value;
        } else if constexpr (isOneOf<Kind, UnitInterval>) {
            m_expected.insert(name, 0.75);
            return 0.75;
        } else if constexpr (isOneOf<Kind, Object, ObjectIfNotEmpty>) {
            const QJsonObject value {{QStringLiteral("sample of"), name}, {QStringLiteral("nested"), QJsonObject()}};
            m_expected.insert(name, value);
            return value;
        } else {
            static_assert(isOneOf<Kind, WholeObject>, "a field kind without a sample");
            const QJsonObject value {{QStringLiteral("baseWidth"), 1920}, {QStringLiteral("baseHeight"), 1080}};
            m_expected = value;
            return value;
        }
    }

    QJsonObject expected() const { return m_expected; }

private:
    QJsonObject m_chosen;
    QJsonObject m_expected;
};

template<class T> QString resultText(const T& value)
{
    return vt::test::obsValueText(QVariant::fromValue(value));
}

struct CatalogueRow
{
    QString wrapper;
    QString requestType;
    bool valueWrapper;
    // What the wrapper returned and what the empty value of its result type reads; null for the hand-written one.
    std::function<QPair<QString, QString>(OBSWebSocketClient&, Samples&, const QString& requestId)> call;
};

// Every row of the catalogue, in its order.
const QList<CatalogueRow>& catalogue();

} // namespace vt::test
