#pragma once

#include "platform/oauth/o2.h"

// The flow of Google's OAuth 2 endpoints for an installed application: it asks for offline access, so that the
// sign-in yields a refresh token, and lets the user choose the account. The endpoint addresses are the caller's, set
// with setRequestUrl() and setTokenUrl().
class O2Google : public O2
{
    Q_OBJECT

public:
    explicit O2Google(QObject* parent = nullptr);
};
