/*
 * Builds random text from a chosen alphabet, and port numbers from random digits.
 */
#include "appcore/randomvalues.h"

#include <QRandomGenerator>

namespace {

QString alphabetFor(bool upperCase, bool lowerCase)
{
    static const QString digits = QStringLiteral("0123456789");
    static const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QString lower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    QString alphabet;
    if (upperCase) {
        alphabet += upper;
    }
    if (lowerCase) {
        alphabet += lower;
    }
    // Digits are included whatever the flags, so the alphabet is never empty and bounded() gets a
    // positive limit.
    return alphabet + digits;
}

} // namespace

QString RandomValues::getRandomString(unsigned int length, bool upperCase, bool lowerCase)
{
    const QString alphabet = alphabetFor(upperCase, lowerCase);
    QString text;
    text.reserve(static_cast<int>(length));
    QRandomGenerator* generator = QRandomGenerator::global();
    for (unsigned int i = 0; i < length; ++i) {
        text += alphabet.at(static_cast<int>(generator->bounded(static_cast<quint32>(alphabet.size()))));
    }
    return text;
}

int RandomValues::getsARandomServerPort()
{
    int port = 0;
    // Four digits give 0 to 9999, and values below 1024 are drawn again: "0080" reads as 80 and is
    // rejected, "8080" is kept. The result lies between 1024 and 9999.
    do {
        port = getRandomString(4, false, false).toInt();
    } while (port < 1024);
    return port;
}
