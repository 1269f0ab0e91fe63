#pragma once

#include <QIcon>
#include <QList>
#include <QPair>
#include <QPushButton>
#include <QString>
#include <QStringList>

class QMenu;

// The font family chooser of the title style popup. Its static part registers the title fonts carried in the
// resources, once at start-up, and names the default family.
class FontFamilySelectButton : public QPushButton
{
    Q_OBJECT

public:
    explicit FontFamilySelectButton(QWidget* parent = nullptr);
    ~FontFamilySelectButton() override;

    // Registers the resource fonts; the last registered comes first in every chooser.
    static void initExternalFont();
    static QString getDefaultFontFamilyName();
    static int getDefaultFontID() { return defaultFontID; }
    static QList<QPair<int, QString>> registeredFonts() { return externalFonts; }

    QStringList families() const { return m_families; }
    QMenu* menu() const { return m_menu; }
    void refreshMenuBar();

Q_SIGNALS:
    void selectFontFamily(const QString& family);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static QList<QPair<int, QString>> externalFonts;
    static int defaultFontID;

    QIcon m_checkIcon;
    QString m_currentFamily;
    QMenu* m_menu = nullptr;
    QStringList m_families;
};
