#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class FontFamilySelectButton;
class QCheckBox;
class QPushButton;
class VTSpinBox;

// The title style popup: whether the title is shown, its position, family, size, bold, italic, underline and colour.
// It shows a key's style and reports each user change by a signal; the inspector writes it into the key.
class FontStyleWidget : public QWidget
{
    Q_OBJECT

public:
    // The colour dialog's answer in tests: an invalid colour stands for a cancel.
    using ColorHook = std::function<QColor(const QColor& initial)>;

    explicit FontStyleWidget(QWidget* parent = nullptr);

    void initControlState(Qt::CheckState state, int position, const QString& fontFamily, int fontSize, bool bold,
        bool italic, bool underline, const QColor& color);
    static void setColorHook(ColorHook hook);

    QCheckBox* showTitleBox() const { return m_showTitle; }
    QPushButton* positionButton(int position) const;
    VTSpinBox* sizeBox() const { return m_size; }
    FontFamilySelectButton* familyChooser() const { return m_family; }
    QPushButton* boldButton() const { return m_bold; }
    QPushButton* italicButton() const { return m_italic; }
    QPushButton* underlineButton() const { return m_underline; }
    QPushButton* colorButton() const { return m_colorButton; }
    QColor color() const { return m_color; }

Q_SIGNALS:
    void sendIsShowTitle(const Qt::CheckState& state);
    void sendFontPosition(int flag);
    void sendFontFamily(const QString& fontFamily);
    void sendFontSize(int fontSize);
    void sendFontBoldState(bool isBold);
    void sendFontItalicState(bool isItalic);
    void sendFontUnderLineState(bool isUnderLine);
    void sendFontColor(const QColor& color);

public Q_SLOTS:
    void clickedFontPositionButton();
    void changedFontColor();

private:
    void selectPosition(QPushButton* selected);
    void restyleFlags();
    void restyleColor();

    QCheckBox* m_showTitle = nullptr;
    QPushButton* m_bottom = nullptr;
    QPushButton* m_centre = nullptr;
    QPushButton* m_top = nullptr;
    FontFamilySelectButton* m_family = nullptr;
    VTSpinBox* m_size = nullptr;
    QPushButton* m_bold = nullptr;
    QPushButton* m_italic = nullptr;
    QPushButton* m_underline = nullptr;
    QPushButton* m_colorButton = nullptr;
    bool m_isBold = false;
    bool m_isItalic = false;
    bool m_isUnderline = false;
    QColor m_color = Qt::white;
};
