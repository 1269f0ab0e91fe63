#pragma once

#include <QString>

// Random identifiers and port numbers.
class RandomValues
{
public:
    RandomValues() = delete;

    static QString getRandomString(unsigned int length, bool upperCase, bool lowerCase);
    static int getsARandomServerPort();
};
