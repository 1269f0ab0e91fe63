#include "online/updater.h"

Updater::Updater(QWidget* parent)
    : QWidget(parent)
{ }

void Updater::checkForUpdates(bool silent)
{
    Q_UNUSED(silent)
}

void Updater::releaseWebView() { }

void Updater::setVisible(bool visible)
{
    // Nothing to show until there is an update feed to check.
    Q_UNUSED(visible)
}
