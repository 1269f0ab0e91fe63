#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QPushButton;
class VTActionCanvasLabel;

// The key image well at the top of the property inspector: shows the picture of the key being edited, takes a
// selected look when clicked, and gives the key a new picture from a file, the icon library, a screen capture or a
// web site's icon. Every new picture is written into the "Images" folder of the key's page profile.
class VTActionPropertyInspectorLabel : public QLabel
{
    Q_OBJECT

public:
    explicit VTActionPropertyInspectorLabel(QWidget* parent = nullptr);
    ~VTActionPropertyInspectorLabel() override;

    // The window that is minimised while a screen capture runs; not owned.
    void setVantorWidget(QWidget* widget) { m_vantorWidget = widget; }
    // Shows the tile's picture and follows it; null detaches the well and ends a pending icon search.
    void setActionCanvasLabel(VTActionCanvasLabel* tile);
    VTActionCanvasLabel* getActionCanvasLabel() const { return m_tile; }
    void setClickable(bool clickable) { m_clickable = clickable; }
    bool isClickable() const { return m_clickable; }
    void changeToReleaseStyles();
    bool isOnClickStyles() const { return m_selectedStyle; }

Q_SIGNALS:
    void sigShowVantorIconLibrary();
    void sigScreenshotCompleted();
    void sigHotkeySwitchRadio(int index);

public Q_SLOTS:
    void onUpdatePropertyInspectorPixmap(VTActionCanvasLabel* tile, const QPixmap& pixmap);
    void onHotkeySwitchRadio(VTActionCanvasLabel* tile, int index);

private:
    void applyStyles(bool selected);

    QPointer<QWidget> m_vantorWidget;
    QPointer<VTActionCanvasLabel> m_tile;
    QPushButton* m_cornerButton = nullptr;
    bool m_clickable = true;
    bool m_selectedStyle = false;
    QNetworkAccessManager* m_iconFetcher = nullptr;
};
