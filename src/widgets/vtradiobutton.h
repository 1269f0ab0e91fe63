#pragma once

#include <QRadioButton>
#include <QString>

class QLabel;

// A radio button whose text wraps over several lines: a word-wrapping label inside the button shows the text, the
// button paints only its indicator, vertically centred, and a click anywhere inside the button toggles it.
class VTRadioButton : public QRadioButton
{
    Q_OBJECT

public:
    explicit VTRadioButton(QWidget* parent = nullptr);

    // Sets the label's text and the button's own, so text() still returns it.
    void setText(const QString& text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QLabel* m_label = nullptr;
};
