// The combo-box item delegate paints an item as the standard delegate does, but never its focus rectangle. The items
// are painted into images with a style that draws focus rectangles, so a focus left in the option shows.

#include "widgets/customstyleitemdelegate.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTest>

#include <memory>

namespace {

QImage paintItem(const QStyledItemDelegate& delegate, QListView& view, QStyle::State state)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = QRect(0, 0, 160, 24);
    option.state = state;
    option.widget = &view;
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, view.model()->index(0, 0));
    return image;
}

} // namespace

class TstItemDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void paintsWithoutFocus_data();
    void paintsWithoutFocus();

private:
    // A widget does not own the style it is given: the style lives as long as the test and outlasts the view.
    std::unique_ptr<QStyle> m_style {QStyleFactory::create(QStringLiteral("Fusion"))};
    QStandardItemModel m_model;
    QListView m_view;
};

void TstItemDelegate::initTestCase()
{
    QVERIFY(m_style);
    m_view.setStyle(m_style.get());
    m_model.appendRow(new QStandardItem(QStringLiteral("English")));
    m_view.setModel(&m_model);
}

void TstItemDelegate::paintsWithoutFocus_data()
{
    QTest::addColumn<bool>("selected");
    QTest::newRow("plain item") << false;
    QTest::newRow("selected item") << true;
}

void TstItemDelegate::paintsWithoutFocus()
{
    QFETCH(bool, selected);

    const QStyle::State base
        = QStyle::State_Enabled | QStyle::State_Active | (selected ? QStyle::State_Selected : QStyle::State_None);
    const QStyle::State focused = base | QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    const QStyledItemDelegate standard;
    const CustomStyleItemDelegate custom;

    const QImage unfocusedByStandard = paintItem(standard, m_view, focused & ~QStyle::State_HasFocus);
    // The style draws a focus rectangle, so a focused item would look different.
    QVERIFY(paintItem(standard, m_view, focused) != unfocusedByStandard);
    QCOMPARE(paintItem(custom, m_view, focused), unfocusedByStandard);
    QCOMPARE(paintItem(custom, m_view, base), paintItem(standard, m_view, base));
}

QTEST_MAIN(TstItemDelegate)
#include "tst_itemdelegate.moc"
