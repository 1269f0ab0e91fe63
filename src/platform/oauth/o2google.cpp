/*
 * Adds two parameters to the authorisation request; token and refresh requests do not carry them.
 */
#include "platform/oauth/o2google.h"

O2Google::O2Google(QObject* parent)
    : O2(parent)
{
    setExtraRequestParameters({{QStringLiteral("access_type"), QStringLiteral("offline")},
        {QStringLiteral("prompt"), QStringLiteral("select_account")}});
}
