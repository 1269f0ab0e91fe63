#pragma once

#include <QMainWindow>

class QTextEdit;

// The log window: shows the log lines sent to it while it is open; lines sent while it is hidden are not kept.
class VTDebugger : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int MaximumLines = 1000;

    explicit VTDebugger(QWidget* parent = nullptr);

    QString text() const;
    bool isLogHidden() const { return m_hidden; }

public Q_SLOTS:
    void onPrintLog(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTextEdit* m_textEdit = nullptr;
    bool m_hidden = true;
};
