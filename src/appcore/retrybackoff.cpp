/*
 * Hands out doubling waits up to a limit: 100 and 500 give 100, 200, 400, 500, 500.
 */
#include "appcore/retrybackoff.h"

#include <QtGlobal>

RetryBackoff::RetryBackoff(int firstMs, int longestMs)
    : m_firstMs(firstMs)
    , m_longestMs(longestMs)
    , m_nextMs(firstMs)
{ }

int RetryBackoff::next()
{
    const int waitMs = m_nextMs;
    m_nextMs = qMin(m_nextMs * 2, m_longestMs);
    return waitMs;
}

void RetryBackoff::reset()
{
    m_nextMs = m_firstMs;
}
