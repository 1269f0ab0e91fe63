#pragma once

#include <QTextEdit>

// A text edit for bytes written in hexadecimal: only the digits 0-9, a-f and A-F can be typed, and they are grouped
// in pairs separated by one blank ("01 0a 0F"). Any other key is refused with an error box; pasting from the
// keyboard is blocked.
class VTTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    enum TextFormatting
    {
        Plain = 0,
        Decimal = 1,
        Hexadecimal = 2
    };
    Q_ENUM(TextFormatting)

    explicit VTTextEdit(QWidget* parent = nullptr);

    void setTextFormatting(TextFormatting formatting) { m_formatting = formatting; }
    TextFormatting textFormatting() const { return m_formatting; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TextFormatting m_formatting = Hexadecimal;
};
