#pragma once

#include <QObject>
#include <QString>

class QTemporaryDir;
class ZipManager;

// One downloaded store archive on its way into place. The file must match the SHA-256 digest the catalogue lists for
// it before anything is unpacked; it is unpacked into a temporary folder beside the target, must hold exactly one
// plain folder named `itemName` and nothing else, and only then replaces the old folder of that name. Any failure
// leaves the old folder as it was. The downloaded archive is removed once the job has ended either way: it is of no
// use after the install, and a refused one must leave nothing behind. The job deletes itself after it has reported.
class StoreArchiveInstall : public QObject
{
    Q_OBJECT

public:
    StoreArchiveInstall(
        const QString& archivePath, const QString& expectedSha256, const QString& itemName, QObject* parent = nullptr);
    ~StoreArchiveInstall() override;

    // Reports through one of the signals, never from inside this call.
    void start();

    static QString sha256OfFile(const QString& path);

Q_SIGNALS:
    // Raised just before an installed folder of that name is replaced, once the new one is unpacked and checked, so
    // that whatever runs from it can let go first.
    void replacing(const QString& itemName, const QString& folder);
    void installed(const QString& itemName, const QString& folder);
    void failed(const QString& itemName, const QString& reason);

private:
    void unpack();
    void onUnpacked();
    void fail(const QString& reason);
    bool moveIntoPlace(QString* reason);

    QString m_archivePath;
    QString m_expectedSha256;
    QString m_itemName;
    QString m_folder;
    QTemporaryDir* m_staging = nullptr;
    ZipManager* m_zip = nullptr;
};
