#pragma once

#include <QString>

// The result column of the request catalogue. A wrapper whose result is OBSRequestId returns the request id when
// the request went out and the empty text when it did not; a wrapper with a value result returns the empty value of
// that type, since the answer arrives later through the client's response signals.
struct OBSRequestId
{ };

template<class Result> struct OBSRequestResult
{
    using Type = Result;
    static Result of(const QString&) { return Result(); }
};

template<> struct OBSRequestResult<OBSRequestId>
{
    using Type = QString;
    static QString of(const QString& sentRequestId) { return sentRequestId; }
};
