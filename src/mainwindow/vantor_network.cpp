// The network keypads' server: its inputs go to the device router, its log lines to the log window.

#include "mainwindow/vantor.h"

#include "appcore/utilities.h"
#include "devices/vtactioncanvaswidget.h"
#include "mainwindow/vtdebugger.h"
#include "platform/tcp/vttcpserver.h"

#include <QHostAddress>
#include <QSettings>

namespace {

// Loopback unless the user names an address the keypads on the network can reach.
const QString DefaultAddress = QStringLiteral("127.0.0.1");
constexpr quint16 DefaultPort = 56020;

} // namespace

void Vantor::createTcpServer()
{
    m_tcpServer = new VTTcpServer(this);
    m_canvas->connectTcpServer(m_tcpServer);
    if (m_debugger) {
        connect(m_tcpServer, &VTTcpServer::sigPrintLog, m_debugger, &VTDebugger::onPrintLog);
    }

    QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
    const QHostAddress address(settings.value(QStringLiteral("Network/tcpBridgeAddress"), DefaultAddress).toString());
    const auto port
        = static_cast<quint16>(settings.value(QStringLiteral("Network/tcpBridgePort"), DefaultPort).toUInt());
    m_tcpServer->listen(address.isNull() ? QHostAddress(QHostAddress::LocalHost) : address, port);
}
