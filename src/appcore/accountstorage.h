#pragma once

#include <QJsonObject>
#include <QString>

// The account's files in "<AppData>/space", each in the package envelope.
class AccountStorage
{
public:
    AccountStorage() = delete;

    // Account storage: files in "<AppData>/space", each in the package envelope.
    static bool saveUserToken(const QString& token);
    static QString getUserToken();
    static bool saveLocalUserInfo(const QString& jsonText);
    static QString getLocalUserInfo();
    static bool saveLocalUserProductInfo(const QString& jsonText);
    static bool updateHistoricalDownloadRecords(const QString& category, const QJsonObject& item);
};
