/*
 * Joins a search box and a row of controller tabs into one panel and relays their signals to its
 * own, so users of the panel need not connect to the children. A device change looks the model key
 * up in a fixed table of tab groups, which decides the visible tabs and the selected one. The tabs
 * hold the current controller; the panel keeps no copy.
 */
#include "catalogue/vtsearchwidget.h"

#include "actions/actionregistry.h"
#include "catalogue/vtcontrollerselectioninterface.h"
#include "editions/editioncatalogue.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "widgets/vtsearchbox.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

QString styleSheetResource()
{
    return EditionCatalogue::instance().styleSheet(
        QStringLiteral("ActionSearchWidget"), VTCoreConfiguration::getSoftwareUUID());
}

// One row of the table below: the name of a model list in ModelCatalogue, the tabs its models
// show, and the tab to select. The selected controller must be among those flagged true, or a
// hidden tab would become current.
struct TabGroup
{
    const char* list;
    bool keypad;
    bool information;
    bool secondaryScreen;
    bool knob;
    vt::actions::Controller selected;
};

// The groups are tried in this order; a model's tabs are those of the first group that lists it.
const TabGroup kTabGroups[] = {
    {"keypadTabs", true, false, false, false, vt::actions::Controller::Keypad},
    {"keypadInformationTabs", true, true, false, false, vt::actions::Controller::Keypad},
    {"keypadKnobTabs", true, false, false, true, vt::actions::Controller::Keypad},
    {"secondaryScreenTabs", false, false, true, false, vt::actions::Controller::SecondaryScreen},
};

} // namespace

VTSearchWidget::VTSearchWidget(QWidget* parent)
    : QWidget(parent)
    , m_searchBox(new VTSearchBox(this))
    , m_controllerTabs(new VTControllerSelectionInterface(this))
{
    QFile sheet(styleSheetResource());
    // If the sheet can't be opened, the panel is still built, just without this styling.
    if (sheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(sheet.readAll()));

    m_searchBox->setFixedHeight(25);
    auto* stack = new QVBoxLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(m_searchBox);
    stack->addWidget(m_controllerTabs);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 8);
    layout->setSpacing(0);
    layout->addLayout(stack);

    connect(m_searchBox, &VTSearchBox::sigCancelSearch, this, &VTSearchWidget::sigCancelSearch);
    connect(m_searchBox, &VTSearchBox::sigSearchContentChanged, this, &VTSearchWidget::sigSearchContentChanged);
    connect(m_controllerTabs, &VTControllerSelectionInterface::sigControllerChanged, this,
        &VTSearchWidget::sigControllerChanged);
    // Runs the other way from the connections above: the panel's own signal drives the tabs.
    connect(this, &VTSearchWidget::sigOnclickController, m_controllerTabs,
        &VTControllerSelectionInterface::onclickController);
}

void VTSearchWidget::clearSearchInput()
{
    // With text in the box the signal is left to the box and arrives through the constructor's
    // forwarding; emitting it here too would announce the cancel twice.
    if (m_searchBox->text().isEmpty())
        Q_EMIT sigCancelSearch();
    else
        m_searchBox->clear();
}

void VTSearchWidget::onCurrentDeviceChanged(const QString& modelKey)
{
    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    for (const TabGroup& group : kTabGroups) {
        if (!catalogue.modelList(QString::fromLatin1(group.list)).contains(modelKey))
            continue;
        // All four tabs are set, so nothing remains from the previous device or from
        // setControllerHidden. A model first found in "keypadKnobTabs" shows Keypad and Knob,
        // hides the other two and starts on Keypad.
        m_controllerTabs->setKeypadControllerHidden(!group.keypad);
        m_controllerTabs->setInformationControllerHidden(!group.information);
        m_controllerTabs->setSecondaryScreenControllerHidden(!group.secondaryScreen);
        m_controllerTabs->setKnobControllerHidden(!group.knob);
        m_controllerTabs->setCurrentController(vt::actions::controllerName(group.selected));
        return;
    }
}

QString VTSearchWidget::getCurrentController() const
{
    return m_controllerTabs->getCurrentController();
}

void VTSearchWidget::setControllerHidden(const QString& controller, bool hidden)
{
    if (vt::actions::isController(controller, vt::actions::Controller::Keypad))
        m_controllerTabs->setKeypadControllerHidden(hidden);
    else if (vt::actions::isController(controller, vt::actions::Controller::Information))
        m_controllerTabs->setInformationControllerHidden(hidden);
    else if (vt::actions::isController(controller, vt::actions::Controller::SecondaryScreen))
        m_controllerTabs->setSecondaryScreenControllerHidden(hidden);
    else if (vt::actions::isController(controller, vt::actions::Controller::Knob))
        m_controllerTabs->setKnobControllerHidden(hidden);
}

void VTSearchWidget::setControllerInterfaceHidden(bool hidden)
{
    m_controllerTabs->setHidden(hidden);
}

void VTSearchWidget::paintEvent(QPaintEvent* event)
{
    // A plain QWidget subclass doesn't draw its style sheet background by itself, so PE_Widget is
    // drawn here.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}
