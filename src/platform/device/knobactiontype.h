#pragma once

// What a knob did, as the key tiles' knob actions receive it.
enum KnobActionType : int
{
    KnobPress = 0,
    KnobClockwise = 1,
    KnobCounterClockwise = 2,
};
