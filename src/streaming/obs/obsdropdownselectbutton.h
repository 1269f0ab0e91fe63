#pragma once

#include "widgets/menuselectbutton.h"

#include <QList>
#include <QString>

// The drop-down of the OBS settings page. Unlike the other choosers it keeps its text when its entries change, so a
// key's stored choice stays visible while OBS does not know it, and it allows the same entry twice (two scenes may
// hold a source of the same name). selectChange is raised only when the user picks an entry that differs from the
// shown text.
class OBSDropDownSelectButton : public MenuSelectButton
{
    Q_OBJECT

public:
    explicit OBSDropDownSelectButton(QWidget* parent = nullptr);

    void insertOBSOperation(const QString& entry);
    void insertOBSOperation(const QList<QString>& entries);
    // Removes the first equal entry; a shown text equal to it becomes the first remaining entry (or empty).
    void removeOBSOperation(const QString& entry);
    void clearOBSOperation();
    QList<QString> operations() const { return m_items; }
    QString currentValue() const { return m_currentValue; }

    // Builds the menu from the entries, marks the shown one and opens it under the button.
    void refreshMenuBar();

Q_SIGNALS:
    void selectChange(const QString& entry);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_currentValue;
};
