#pragma once

#include <QValidator>

// The connection window's address field: a dotted IPv4 address, an IPv6 address (without brackets) or a host name.
// Only characters that can belong to none of them are refused; text that is still incomplete stays in the field.
class OBSHostValidator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override;
};
