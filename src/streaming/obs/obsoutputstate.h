#pragma once

// Holds nothing: the output states travel as the flags of the client's output signals.
class OBSOutputState
{
public:
    OBSOutputState() = default;
};
