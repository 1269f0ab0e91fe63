/*
 * Keeps at most one of four tabs current and reports changes by controller name. Clicks,
 * onclickController and setCurrentController lead to selectTab, which restyles the tabs and emits
 * the signal. tabFor and controllerOf translate between names and tabs and have to stay each
 * other's inverse. No tab is current after construction, so the first selection of any tab, the
 * keypad included, is announced.
 */
#include "catalogue/vtcontrollerselectioninterface.h"

#include "actions/actionregistry.h"
#include "appcore/languageutilities.h"
#include "catalogue/vtcontrollerbutton.h"

#include <QHBoxLayout>

namespace {

// Initialised before main() runs, so controllerName must work without an application object.
const QString kKeypad = vt::actions::controllerName(vt::actions::Controller::Keypad);
const QString kInformation = vt::actions::controllerName(vt::actions::Controller::Information);
const QString kSecondaryScreen = vt::actions::controllerName(vt::actions::Controller::SecondaryScreen);
const QString kKnob = vt::actions::controllerName(vt::actions::Controller::Knob);

} // namespace

VTControllerSelectionInterface::VTControllerSelectionInterface(QWidget* parent)
    : QWidget(parent)
{
    LanguageUtilities* language = LanguageUtilities::instance();
    // The label is translated once, when the tab is built. The fallback is read as UTF-8 because
    // the literals hold Chinese text.
    const auto makeTab
        = [this, language](const char* key, const char* fallback, void (VTControllerSelectionInterface::*handler)()) {
              auto* tab = new VTControllerButton(this);
              // Visible tabs share the row's width; hiding one leaves its room to the others.
              tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
              tab->setDisplayText(language->getTranslation(QString::fromLatin1(key), QString::fromUtf8(fallback)));
              tab->setFixedHeight(25);
              connect(tab, &QPushButton::clicked, this, handler);
              return tab;
          };
    m_keypadTab = makeTab("Keypad", "按键", &VTControllerSelectionInterface::onClickKeypadController);
    m_informationTab = makeTab("InfoBoard", "信息看板", &VTControllerSelectionInterface::onClickInformationController);
    m_secondaryScreenTab
        = makeTab("SecondaryScreen", "副屏", &VTControllerSelectionInterface::onClickSecondaryScreenController);
    m_knobTab = makeTab("Knob", "旋钮", &VTControllerSelectionInterface::onClickKnobController);

    auto* layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_keypadTab);
    layout->addWidget(m_informationTab);
    layout->addWidget(m_secondaryScreenTab);
    layout->addWidget(m_knobTab);
}

// The match is exact and case-sensitive; callers must test for null.
VTControllerButton* VTControllerSelectionInterface::tabFor(const QString& controller) const
{
    if (controller == kKeypad)
        return m_keypadTab;
    if (controller == kInformation)
        return m_informationTab;
    if (controller == kSecondaryScreen)
        return m_secondaryScreenTab;
    if (controller == kKnob)
        return m_knobTab;
    return nullptr;
}

// Whatever is not one of the other three tabs, null included, counts as the keypad.
QString VTControllerSelectionInterface::controllerOf(const VTControllerButton* tab) const
{
    if (tab == m_informationTab)
        return kInformation;
    if (tab == m_secondaryScreenTab)
        return kSecondaryScreen;
    if (tab == m_knobTab)
        return kKnob;
    return kKeypad;
}

void VTControllerSelectionInterface::selectTab(VTControllerButton* tab)
{
    // Clicking the current tab again must not make listeners reload the same controller.
    if (tab == m_currentTab)
        return;
    // Stored before the signal goes out, so a slot that asks getCurrentController() gets the new
    // name.
    m_currentTab = tab;
    for (VTControllerButton* each : {m_keypadTab, m_informationTab, m_secondaryScreenTab, m_knobTab})
        each->changeStyles(each == tab);
    Q_EMIT sigControllerChanged(controllerOf(tab));
}

void VTControllerSelectionInterface::onClickKeypadController()
{
    selectTab(m_keypadTab);
}

void VTControllerSelectionInterface::onClickInformationController()
{
    selectTab(m_informationTab);
}

void VTControllerSelectionInterface::onClickSecondaryScreenController()
{
    selectTab(m_secondaryScreenTab);
}

void VTControllerSelectionInterface::onClickKnobController()
{
    selectTab(m_knobTab);
}

void VTControllerSelectionInterface::onclickController(const QString& controller)
{
    if (VTControllerButton* tab = tabFor(controller))
        selectTab(tab);
}

void VTControllerSelectionInterface::setCurrentController(const QString& controller)
{
    VTControllerButton* tab = tabFor(controller);
    if (!tab)
        return;
    // A click on the current tab would be stopped in selectTab, so the signal is emitted directly.
    // For another tab click() runs its handler; it works on a hidden tab but does nothing on a
    // disabled one.
    if (tab == m_currentTab)
        Q_EMIT sigControllerChanged(controller);
    else
        tab->click();
}

QString VTControllerSelectionInterface::getCurrentController() const
{
    return m_currentTab ? controllerOf(m_currentTab) : kKeypad;
}

// Hiding does not touch the selection: a hidden current tab is still what getCurrentController()
// names.
void VTControllerSelectionInterface::setKeypadControllerHidden(bool hidden)
{
    m_keypadTab->setHidden(hidden);
}

void VTControllerSelectionInterface::setInformationControllerHidden(bool hidden)
{
    m_informationTab->setHidden(hidden);
}

void VTControllerSelectionInterface::setSecondaryScreenControllerHidden(bool hidden)
{
    m_secondaryScreenTab->setHidden(hidden);
}

void VTControllerSelectionInterface::setKnobControllerHidden(bool hidden)
{
    m_knobTab->setHidden(hidden);
}

// isHidden() reads the tab's own flag, so hiding the whole row does not make its tabs answer true.
bool VTControllerSelectionInterface::isKeypadControllerHidden() const
{
    return m_keypadTab->isHidden();
}

bool VTControllerSelectionInterface::isInformationControllerHidden() const
{
    return m_informationTab->isHidden();
}

bool VTControllerSelectionInterface::isSecondaryScreenControllerHidden() const
{
    return m_secondaryScreenTab->isHidden();
}

bool VTControllerSelectionInterface::isKnobControllerHidden() const
{
    return m_knobTab->isHidden();
}
