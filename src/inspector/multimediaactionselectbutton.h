#pragma once

#include <QIcon>
#include <QList>
#include <QPushButton>
#include <QString>

class QMenu;

// The chooser of the media-key operation ("actionIdx" of the media and volume actions): one menu for keys and one
// for knobs, with the translation between a menu position and the stored action index.
class MultimediaActionSelectButton : public QPushButton
{
    Q_OBJECT

public:
    explicit MultimediaActionSelectButton(QWidget* parent = nullptr);
    ~MultimediaActionSelectButton() override;

    void setController(const QString& controller, const QString& modelKey, const QString& actionUUID);
    int getPracticalMultimediaActionIndex(int position) const;
    int getMultimediaMenuActionIndex(int actionIndex) const;
    void setCurrentIndex(int actionIndex);
    void setCurrentText(const QString& text) { setText(text); }
    int currentPosition() const { return m_position; }
    QMenu* menu() const { return m_menu; }

Q_SIGNALS:
    void multimediaActionChanged(int actionIndex);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showMenu();

    QMenu* m_menu = nullptr;
    int m_position = 0;
    QString m_controller;
    QString m_modelKey;
    QString m_actionUUID;
    // The action index of each menu position of the current menu.
    QList<int> m_indices;
    QIcon m_markIcon;
};
