#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The page bar of a device view: six tab buttons for the six pages of the device's current main scene. Page 1 is the
// main scene itself, pages 2 to 6 are child profiles in its "profiles" folder. The bar keeps the scene's "Pages"
// object complete, saves the selected page as "Current" at every switch and announces the page to show with
// sigPageChanged. It also carries the view's navigation state: the main scene and the profile (page or folder) shown.
class VTPages : public QWidget
{
    Q_OBJECT
public:
    explicit VTPages(QWidget* parent = nullptr);

    void setCurrentDeviceUUID(const QString& modelKey) { m_currentDeviceUUID = modelKey; }
    QString getCurrentDeviceUUID() const { return m_currentDeviceUUID; }
    void setCurrentDeviceSerialNumber(const QString& serialNumber) { m_currentDeviceSerialNumber = serialNumber; }
    void setCurrentProfileName(const QString& name) { m_currentProfileName = name; }
    QString getCurrentProfileName() const { return m_currentProfileName; }
    void setCurrentProfilePath(const QString& path) { m_currentProfilePath = path; }
    QString getCurrentProfilePath() const { return m_currentProfilePath; }
    void setCurrentMainProfileName(const QString& name) { m_currentMainProfileName = name; }
    QString getCurrentMainProfileName() const { return m_currentMainProfileName; }
    void setCurrentMainProfilePath(const QString& path) { m_currentMainProfilePath = path; }
    QString getCurrentMainProfilePath() const { return m_currentMainProfilePath; }
    QString getCurrentPageID() const { return m_currentPageID; }
    QList<QPushButton*> getPageButtons() const { return m_pageButtons; }

    // The "Pages" object of the current main scene, settling the scene first (creating one when the device has none).
    QJsonObject getPages();
    void updatePages(const QJsonObject& pages);

    // Reads and completes the page list, labels the buttons, selects the current page and announces it.
    void initPageWidget();
    void previousPage();
    void nextPage();
    // 1-based; indexes outside 1..6 are ignored.
    void gotoPage(int page);

    void changedCurrentPageButtonStyle();
    void setClickStyle(QPushButton* button);
    void setReleaseStyle(QPushButton* button);

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void sigPageChanged(const QString& pageIdentifier);

public Q_SLOTS:
    void onPageClicked(QPushButton* button);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void resolveMainProfile();
    // Creates pages for the buttons from the list's length on; stops at the first page the store cannot create, so
    // the saved list never holds an empty identifier and a later start completes it.
    void completePages(QStringList& pages);
    int currentButtonIndex() const;

    QString m_currentDeviceUUID;
    QString m_currentDeviceSerialNumber;
    QString m_currentProfileName;
    QString m_currentProfilePath;
    QString m_currentMainProfileName;
    QString m_currentMainProfilePath;
    QString m_currentPageID;
    QList<QPushButton*> m_pageButtons;
    QHBoxLayout* m_horizontalLayout = nullptr;
    QVBoxLayout* m_verticalLayout = nullptr;
};
