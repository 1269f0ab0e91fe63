/*
 * Sorts typed text into refused, incomplete and complete by trying the address forms in a fixed
 * order: dotted numbers, then anything with a colon, then host names.
 */
#include "streaming/obs/obshostvalidator.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

// Labels of letters, digits and inner hyphens, at most 63 characters each, joined by dots.
const QRegularExpression kHostName(QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-"
                                                  "Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
const QRegularExpression kAllowedCharacters(QStringLiteral("^[A-Za-z0-9.:-]*$"));
const QRegularExpression kIPv4(
    QStringLiteral("^(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$"));
const QRegularExpression kDottedNumbers(QStringLiteral("^[0-9.]+$"));

} // namespace

QValidator::State OBSHostValidator::validate(QString& input, int& position) const
{
    Q_UNUSED(position)
    if (!kAllowedCharacters.match(input).hasMatch() || input.size() > 253)
        return Invalid;
    // An empty field is incomplete and not refused, so the user can clear it.
    if (input.isEmpty())
        return Intermediate;
    if (kDottedNumbers.match(input).hasMatch())
        return kIPv4.match(input).hasMatch() ? Acceptable : Intermediate;
    if (input.contains(QLatin1Char(':'))) {
        const QHostAddress address(input);
        return address.protocol() == QAbstractSocket::IPv6Protocol ? Acceptable : Intermediate;
    }
    return kHostName.match(input).hasMatch() ? Acceptable : Intermediate;
}
