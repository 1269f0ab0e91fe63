#pragma once

// Stand-in until the multi-action editor is built: the two-delay editor of a multi-action item as an empty row that
// shows nothing; its signal is the real one, raised by nothing yet.

#include <QWidget>

class VTMultiActionDelaysConfigWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VTMultiActionDelaysConfigWidget(QWidget* parent = nullptr);

    void setMultiActionDelays(int delay1, int delay2);

Q_SIGNALS:
    void sigDelaysChanged(int delay1, int delay2);
};
