#pragma once

#include <QString>
#include <QWidget>

class VTControllerSelectionInterface;
class VTSearchBox;

// The panel above the action catalogue: the search box over the controller tabs. It forwards the box's search
// signals and the tabs' controller changes, and when the current device changes it shows the tabs the model has and
// selects the first of them.
class VTSearchWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VTSearchWidget(QWidget* parent = nullptr);

    // Exactly one sigCancelSearch results, whether or not the box held text.
    void clearSearchInput();
    // A model key in none of the tab groups changes nothing.
    void onCurrentDeviceChanged(const QString& modelKey);
    QString getCurrentController() const;
    // "Keypad", "Information", "SecondaryScreen" or "Knob"; any other name does nothing.
    void setControllerHidden(const QString& controller, bool hidden);
    void setControllerInterfaceHidden(bool hidden);

    VTSearchBox* searchBox() const { return m_searchBox; }
    VTControllerSelectionInterface* controllerTabs() const { return m_controllerTabs; }

Q_SIGNALS:
    void sigCancelSearch();
    void sigSearchContentChanged(const QString& searchContent);
    void sigControllerChanged(const QString& controller);
    // Emitting it selects the named tab, as a click on it would.
    void sigOnclickController(const QString& controller);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VTSearchBox* m_searchBox = nullptr;
    VTControllerSelectionInterface* m_controllerTabs = nullptr;
};
