#pragma once

#include <QLabel>
#include <QString>

// The picture of one of the device's fixed scene buttons, stretched over the whole widget. It takes no input.
class VTFunctionButton : public QLabel
{
    Q_OBJECT
public:
    VTFunctionButton(const QString& imagePath, QWidget* parent = nullptr);

    QString imagePath() const { return m_imagePath; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_imagePath;
};
