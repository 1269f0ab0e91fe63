#pragma once

// Stand-in until the multi-action editor is built: an empty panel whose operations do nothing; its signals are the
// real ones, raised by nothing yet. The operations are virtual so that tests can watch the main window call them.

#include <QString>
#include <QWidget>

class VTMultiActionConfigWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VTMultiActionConfigWidget(QWidget* parent = nullptr);

    virtual void setMultiActionPointer(QObject* tile) { Q_UNUSED(tile) }
    virtual void setTextIndex(int index) { Q_UNUSED(index) }
    virtual void setMultiActionTitle(const QString& title, int row)
    {
        Q_UNUSED(title)
        Q_UNUSED(row)
    }

Q_SIGNALS:
    void sigMultiActionConfigCompleted();
    void sigShowMultiActionDelaysConfigWidget();
    void sigHideMultiActionDelaysConfigWidget();
    void sigMultiActionCurrentItemChanged(int row, const QString& uuid);
};
