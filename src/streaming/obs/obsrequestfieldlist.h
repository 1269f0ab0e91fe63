#pragma once

#include "streaming/obs/obsrequestfield.h"

// Walkers of the field sequence "(Kind, key)(Kind, key)..." of a catalogue row (see obsrequestcatalogue.inc). Each
// walker has two steps, A and B: a step emits one field and ends with the name of the other step, which the
// preprocessor then applies to the next parenthesised field; the step name left over at the end is pasted with _END
// into an empty macro. What a step emits is held back by one scan (OBS_FIELD_LIST_DEFER), so that its commas appear
// only after that paste. An empty sequence gives nothing. A new walker copies the six lines of one below.
#define OBS_FIELD_LIST_CAT(a, b) OBS_FIELD_LIST_CAT_I(a, b)
#define OBS_FIELD_LIST_CAT_I(a, b) a##b
#define OBS_FIELD_LIST_DEFER()

// The wrapper's parameters, each followed by a comma (the request id comes last).
#define OBS_FIELD_PARAMETERS(fields) OBS_FIELD_LIST_CAT(OBS_FIELD_PARAMETER_A fields, _END)
#define OBS_FIELD_PARAMETER_A(Kind, key) OBS_FIELD_PARAMETER OBS_FIELD_LIST_DEFER()(Kind, key) OBS_FIELD_PARAMETER_B
#define OBS_FIELD_PARAMETER_B(Kind, key) OBS_FIELD_PARAMETER OBS_FIELD_LIST_DEFER()(Kind, key) OBS_FIELD_PARAMETER_A
#define OBS_FIELD_PARAMETER_A_END
#define OBS_FIELD_PARAMETER_B_END
#define OBS_FIELD_PARAMETER(Kind, key) OBSRequestField::Kind::Param key,

// One "&& insertion" per field into the wrapper's QJsonObject requestFields; the chain stops at a field whose kind
// forbids sending.
#define OBS_FIELD_INSERTIONS(fields) OBS_FIELD_LIST_CAT(OBS_FIELD_INSERTION_A fields, _END)
#define OBS_FIELD_INSERTION_A(Kind, key) OBS_FIELD_INSERTION OBS_FIELD_LIST_DEFER()(Kind, key) OBS_FIELD_INSERTION_B
#define OBS_FIELD_INSERTION_B(Kind, key) OBS_FIELD_INSERTION OBS_FIELD_LIST_DEFER()(Kind, key) OBS_FIELD_INSERTION_A
#define OBS_FIELD_INSERTION_A_END
#define OBS_FIELD_INSERTION_B_END
#define OBS_FIELD_INSERTION(Kind, key) &&OBSRequestField::Kind::insert(requestFields, QLatin1String(#key), key)
