#pragma once

#include "support/windowmanagerstandin.h"

#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

namespace vt::test {

// Windows of other programs as the front-application monitor sees them on the test's X server: each a small window
// of this test marked as owned by the process given, brought to the front as a window manager would.
class ProgramWindows
{
public:
    // A shown window of pid that the X server has exposed; null when it was not exposed.
    QWidget* open(qint64 pid)
    {
        auto window = std::make_unique<QWidget>();
        window->resize(100, 100);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        m_windowManager.setOwner(*window, pid);
        m_windows.push_back(std::move(window));
        return m_windows.back().get();
    }
    void bringToFront(const QWidget* window) { m_windowManager.activate(*window); }

private:
    WindowManagerStandIn m_windowManager;
    std::vector<std::unique_ptr<QWidget>> m_windows;
};

} // namespace vt::test
