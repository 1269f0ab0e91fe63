#pragma once

// Stand-in until the icon library is built: its operations do nothing and it never shows itself; its signals are
// the real ones, raised by nothing yet. The operations are virtual so that tests can watch the main window call them.

#include <QString>
#include <QWidget>

class VTIconLibrary : public QWidget
{
    Q_OBJECT

public:
    explicit VTIconLibrary(QWidget* parent = nullptr);

    virtual void loadIconPack(QString packName, QString folder, bool builtIn)
    {
        Q_UNUSED(packName)
        Q_UNUSED(folder)
        Q_UNUSED(builtIn)
    }
    virtual void requestUpadteIconPack(const QString& packName, const QString& folder)
    {
        Q_UNUSED(packName)
        Q_UNUSED(folder)
    }
    virtual void requestUninstallIconPack(const QString& packName, const QString& folder)
    {
        Q_UNUSED(packName)
        Q_UNUSED(folder)
    }

    void setVisible(bool visible) override;

Q_SIGNALS:
    void sigReleaseIconLibrary();
    void sigUninstallIconLibrary(const QString& category, const QString& fileName);
    void sigUpdateActionIcon(const QString& path, bool custom);
};
