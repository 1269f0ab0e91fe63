#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QPushButton;

// A question the user may ask not to be asked again: the text, a "don't ask again" box and a confirming and a
// cancelling button. Closing the window counts as cancel. The box is named "askNoMore" and the buttons
// "confirmButton" and "cancelButton", so tests and callers can find them.
class QueryDialog : public QDialog
{
public:
    struct Texts
    {
        QString title;
        QString question;
        QString askNoMore;
        QString confirm;
        QString cancel;
    };

    explicit QueryDialog(const Texts& texts, QWidget* parent = nullptr);

    bool askNoMoreChecked() const;
    QPushButton* confirmButton() const { return m_confirm; }

private:
    QCheckBox* m_askNoMore = nullptr;
    QPushButton* m_confirm = nullptr;
};
