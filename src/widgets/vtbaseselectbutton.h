#pragma once

#include "widgets/menuselectbutton.h"

#include <QHash>

// The application's drop-down chooser: items may include separators (an empty item at their position), and the
// owner may keep a map from item position to an identifier with it.
class VTBaseSelectButton : public MenuSelectButton
{
    Q_OBJECT

public:
    explicit VTBaseSelectButton(QWidget* parent = nullptr);

    void addItem(const QString& item) { appendItem(item); }
    void addSeparatorItem() { appendSeparator(); }
    QString getItem(int index) const { return m_items.value(index); }
    void clearItems() { clearAll(); }
    void setItemIndexUUID(const QHash<int, QString>& map) { m_itemIndexUUID = map; }
    QHash<int, QString> getItemIndexUUID() const { return m_itemIndexUUID; }

private:
    QHash<int, QString> m_itemIndexUUID;
};
