#pragma once

// Fakes of the main window's sub-windows that are not built yet: each records the calls the main window makes, with
// their arguments, into one shared log the test reads.

#include "mainwindow/vantorsubwindowfactory.h"
#include "online/vticonlibrary.h"
#include "online/vtstore.h"
#include "settings/vtsetting.h"
#include "settings/vtuploaddialog.h"

#include <QStringList>
#include <QVariantList>

namespace vt::test {

// One call: "<class>::<operation>" and its arguments, pointers as quintptr.
struct SubWindowCall
{
    QString name;
    QVariantList arguments;
};

class SubWindowCalls
{
public:
    static QList<SubWindowCall>& log();
    static void clear() { log().clear(); }
    static QStringList names();
    // The arguments of the last call of that name; empty when there was none.
    static QVariantList lastArguments(const QString& name);
    static int count(const QString& name);
};

class FakeSetting : public VTSetting
{
public:
    void checkForUpdatesInBackground() override;
    void setCurrentDevice(VTDevice* device) override;
    void updateDisplay(QString modelKey) override;
    void initEditProfileWidget(const QString& modelKey) override;
    void updateProfileEditWidgetDisplay(const ProfileInformation& information, bool remove) override;
    void openEditProfileWidget() override;
    void closeUpdateWindow() override;
};

class FakeUploadDialog : public VTUploadDialog
{
public:
    void setCurrentDevice(VTDevice* device) override;
    void setMaxProgressSize(int size) override;
    void updateUploadProgress(int value) override;
    void setSoftwareRelease(bool releasing) override;
    void setVisible(bool visible) override;
};

class FakeStore : public VTStore
{
public:
    void loadStore(const QString& parameter) override;
    void reloadStore() override;
    void sendMessage(const QJsonObject& message) override;
    void releaseWebView() override;
};

class FakeIconLibrary : public VTIconLibrary
{
public:
    void loadIconPack(QString packName, QString folder, bool builtIn) override;
    void requestUpadteIconPack(const QString& packName, const QString& folder) override;
    void requestUninstallIconPack(const QString& packName, const QString& folder) override;
};

class FakeSubWindowFactory : public VantorSubWindowFactory
{
public:
    VTUploadDialog* createUploadDialog() override { return new FakeUploadDialog; }
    VTSetting* createSetting() override { return new FakeSetting; }
    VTStore* createStore() override { return new FakeStore; }
    // The real updater, offline: the check at start ends at once instead of looking up a host.
    Updater* createUpdater() override;
    VTIconLibrary* createIconLibrary() override { return new FakeIconLibrary; }
};

} // namespace vt::test
