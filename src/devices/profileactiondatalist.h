#pragma once

#include "profiles/actiondata.h"
#include "profiles/profiledata.h"

#include <QList>

// The "Actions" object of one loaded profile as action records, in ascending order of the member keys' text. Reads
// only the profile's manifest document. A member that is empty or no object gives a default record at "-1,-1", which
// the device views never install; a missing or malformed manifest gives an empty list.
QList<ActionData> getProfileActionDataList(const ProfileData& profileData);
