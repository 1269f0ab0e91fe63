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

// Sample arguments for the wrapper being called, and the request data they must give. The values are made from the
// key, so the order in which a call evaluates its arguments does not matter, and chosen so that every conditional
// field is sent; the conditional table covers the cases that leave one out.
class Samples
{
public:
    template<class Kind> auto take(const char* key)
    {
        const QString name = QString::fromLatin1(key);
        if constexpr (std::is_same_v<Kind,
                          OBSRequestField::Text> || std::is_same_v<Kind, OBSRequestField::TextIfNotEmpty>) {
            const QString value = QStringLiteral("text of ") + name;
            m_expected.insert(name, value);
            return value;
        } else if constexpr (std::is_same_v<Kind,
                                 OBSRequestField::Flag> || std::is_same_v<Kind, OBSRequestField::FlagIfSet>) {
            m_expected.insert(name, true);
            return true;
        } else if constexpr (
            std::is_same_v<Kind,
                OBSRequestField::
                    Int> || std::is_same_v<Kind, OBSRequestField::IntIfNotNegative> || std::is_same_v<Kind, OBSRequestField::IntUnlessMinusOne>) {
            const int value = 100 + int(name.size());
            m_expected.insert(name, value);
            return value;
        } else if constexpr (std::is_same_v<Kind, OBSRequestField::Real>) {
            const double value = 1.5 + double(name.size());
            m_expected.insert(name, value);
            return value;
        } else if constexpr (std::is_same_v<Kind, OBSRequestField::UnitInterval>) {
            m_expected.insert(name, 0.75);
            return 0.75;
        } else if constexpr (std::is_same_v<Kind,
                                 OBSRequestField::Object> || std::is_same_v<Kind, OBSRequestField::ObjectIfNotEmpty>) {
            const QJsonObject value {{QStringLiteral("sample of"), name}, {QStringLiteral("nested"), QJsonObject()}};
            m_expected.insert(name, value);
            return value;
        } else {
            static_assert(std::is_same_v<Kind, OBSRequestField::WholeObject>, "a field kind without a sample");
            const QJsonObject value {{QStringLiteral("baseWidth"), 1920}, {QStringLiteral("baseHeight"), 1080}};
            m_expected = value;
            return value;
        }
    }

    QJsonObject expected() const { return m_expected; }

private:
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
