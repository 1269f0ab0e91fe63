#pragma once

#include <QJsonObject>
#include <QString>

// What the application keeps of the signed-in account.
class AccountStorage
{
public:
    AccountStorage() = delete;

    // Account storage: the token in the keychain (false when it could not be kept there), the rest in files in
    // "<AppData>/space", each in the package envelope.
    static bool saveUserToken(const QString& token);
    static QString getUserToken();
    static bool saveLocalUserInfo(const QString& jsonText);
    static QString getLocalUserInfo();
    static bool saveLocalUserProductInfo(const QString& jsonText);
    static bool updateHistoricalDownloadRecords(const QString& category, const QJsonObject& item);
};
