#pragma once

class QLabel;

// A label that wraps its text and grows with the room it is given.
class AdaptiveLabel
{
public:
    AdaptiveLabel() = delete;

    static bool QLabelDisplaysTextAdaptively(QLabel* label);
};
