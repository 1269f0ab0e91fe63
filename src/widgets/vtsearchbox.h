#pragma once

#include <QLineEdit>
#include <QString>

class QAction;
class QPushButton;

// The application's search field: a search icon at its left end and a cancel button at its right end that shows
// only while there is text. Every change of the text is reported, by the user or by code.
class VTSearchBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit VTSearchBox(QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // For tests: the cancel button at the right end.
    QPushButton* cancelButton() const { return m_cancelButton; }

Q_SIGNALS:
    void sigCancelSearch();
    void sigSearchContentChanged(const QString& searchContent);

public Q_SLOTS:
    void onSearchContentChanged(const QString& searchContent);

private:
    QAction* m_searchAction = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
