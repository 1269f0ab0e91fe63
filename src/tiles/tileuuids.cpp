/*
 * Answers two yes-or-no questions about a keypad model by looking its key up in fixed lists; an
 * unlisted or empty key gives false.
 */
#include "tiles/tileuuids.h"

#include <QStringList>

namespace vt::tiles {

bool isRV50KnobGroupModel(const QString& modelKey)
{
    // The name is listed with and without its trailing space because contains() compares whole
    // strings.
    static const QStringList models {QStringLiteral("Velk-RV50"), QStringLiteral("Velk-RV50 "),
        QStringLiteral("WQ74K8"), QStringLiteral("VQR-TWO"), QStringLiteral("Velk-RV50E"), QStringLiteral("TRV21"),
        QStringLiteral("TRV21E"), QStringLiteral("TRV21R"), QStringLiteral("TapfleetKB")};
    return models.contains(modelKey);
}

bool isLargeKeyModel(const QString& modelKey)
{
    static const QStringList models {QStringLiteral("Velk-RV50"), QStringLiteral("Velk-RV50 "),
        QStringLiteral("Velk-RV50E"), QStringLiteral("WQ74K8"), QStringLiteral("VQR-TWO"), QStringLiteral("TRV21"),
        QStringLiteral("TRV21E"), QStringLiteral("TRV21R"), QStringLiteral("TapfleetKB"), QStringLiteral("RB72")};
    return models.contains(modelKey);
}

} // namespace vt::tiles
