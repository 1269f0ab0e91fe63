#pragma once

// Signs a YouTube client in against the fake provider as a user would: the client opens the authorisation address in
// the (captured) browser, and the provider's browser part comes back to the client's redirect listener.

#include "streaming/youtube/youtube.h"
#include "support/fakeyoutubeprovider.h"

#include <QSignalSpy>
#include <QTest>

namespace vt::test {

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
