#pragma once

// When to try again something that failed and may work later (a keychain that did not answer, a full disk): soon
// after the first failure, then later and later up to a longest wait, so that a long outage costs few attempts and
// a short one is over quickly. Starts again from the first wait after a success.
class RetryBackoff
{
public:
    RetryBackoff(int firstMs, int longestMs);

    // The wait before the next attempt; each call doubles the one after it, up to the longest.
    int next();
    void reset();

private:
    int m_firstMs;
    int m_longestMs;
    int m_nextMs;
};
