#pragma once

// The YouTube tests' common ground: the process set up once, a fake provider for each test, and signing a client in
// against it as a user would: the client opens the authorisation address in the (captured) browser, and the
// provider's browser part comes back to the client's redirect listener.

#include "streaming/youtube/youtube.h"
#include "support/fakeyoutubeprovider.h"
#include "support/testenvironment.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace vt::test {

// For initTestCase: a test home, the application's names (which name its settings file and keychain entries) and the
// captured browser. False when the private Secret Service the tokens go to is missing.
inline bool prepareYouTubeTests()
{
    prepareTestEnvironment();
    if (qEnvironmentVariableIsEmpty("VT_TEST_KEYRING"))
        return false;
    QCoreApplication::setOrganizationName(QStringLiteral("Corvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantor"));
    FakeYouTubeProvider::captureBrowser();
    return true;
}

constexpr const char* kNeedsKeyring
    = "needs the private Secret Service: run it through tests/platform/run-with-keyring.sh (ctest does)";

// A provider listening, with the application's settings pointing a client made afterwards at it; null when it could
// not listen.
inline std::unique_ptr<FakeYouTubeProvider> startYouTubeProvider()
{
    auto provider = std::make_unique<FakeYouTubeProvider>();
    if (!provider->start())
        return nullptr;
    provider->writeClientSettings();
    return provider;
}

// The address opened in the browser after the first `before` ones, waited for; empty when none came.
inline QUrl awaitOpenedAddress(int before)
{
    if (!QTest::qWaitFor([before] { return FakeYouTubeProvider::openedAddresses().size() > before; }, 5000))
        return {};
    return FakeYouTubeProvider::openedAddresses().constLast();
}

// The browser's part of a sign-in the client has begun: true when the client then reported the e-mail.
inline bool completeSignIn(YouTube& client, FakeYouTubeProvider& provider, int openedBefore, const QString& email)
{
    QSignalSpy status(&client, &YouTube::updateLoginStatus);
    const QUrl address = awaitOpenedAddress(openedBefore);
    if (address.isEmpty() || provider.signIn(address) != 200)
        return false;
    return QTest::qWaitFor([&] { return !status.isEmpty() && status.constLast().value(0).toString() == email; }, 10000)
        && client.getLinkedStatus();
}

// Starts the sign-in as the login button does and completes it.
inline bool signIn(YouTube& client, FakeYouTubeProvider& provider, const QString& email)
{
    const int before = int(FakeYouTubeProvider::openedAddresses().size());
    client.doOAuth(O2::GrantFlowAuthorizationCode);
    return completeSignIn(client, provider, before, email);
}

} // namespace vt::test
