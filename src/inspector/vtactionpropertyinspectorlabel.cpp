#include "inspector/vtactionpropertyinspectorlabel.h"

#include "tiles/vtactioncanvaslabel.h"

#include <QNetworkAccessManager>
#include <QPushButton>

namespace {

const QString kRv70 = QStringLiteral("Velk-RV70");
const QString kKnob = QStringLiteral("Knob");
constexpr int kWellSide = 76;
constexpr int kWideKnobWidth = 119;
constexpr int kCornerButtonSide = 30;

} // namespace

VTActionPropertyInspectorLabel::VTActionPropertyInspectorLabel(QWidget* parent)
    : QLabel(parent)
    , m_cornerButton(new QPushButton(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setScaledContents(true);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Box);
    setFixedSize(kWellSide, kWellSide);
    m_cornerButton->resize(kCornerButtonSide, kCornerButtonSide);
    m_cornerButton->move(width() - kCornerButtonSide, 0);
    applyStyles(false);
}

VTActionPropertyInspectorLabel::~VTActionPropertyInspectorLabel()
{
    delete m_iconFetcher;
}

void VTActionPropertyInspectorLabel::setActionCanvasLabel(VTActionCanvasLabel* tile)
{
    changeToReleaseStyles();
    if (m_tile) {
        disconnect(m_tile, &VTActionCanvasLabel::sigUpdatePropertyInspectorPixmap, this,
            &VTActionPropertyInspectorLabel::onUpdatePropertyInspectorPixmap);
        disconnect(m_tile, &VTActionCanvasLabel::sigHotkeySwitchRadio, this,
            &VTActionPropertyInspectorLabel::onHotkeySwitchRadio);
    }
    m_tile = tile;
    if (!tile) {
        delete m_iconFetcher;
        m_iconFetcher = nullptr;
        return;
    }
    connect(tile, &VTActionCanvasLabel::sigUpdatePropertyInspectorPixmap, this,
        &VTActionPropertyInspectorLabel::onUpdatePropertyInspectorPixmap);
    connect(
        tile, &VTActionCanvasLabel::sigHotkeySwitchRadio, this, &VTActionPropertyInspectorLabel::onHotkeySwitchRadio);
    const bool wideKnob = tile->getCurrentDeviceUUID() == kRv70 && tile->getController() == kKnob;
    setFixedSize(wideKnob ? kWideKnobWidth : kWellSide, kWellSide);
    m_cornerButton->resize(kCornerButtonSide, kCornerButtonSide);
    m_cornerButton->move(width() - kCornerButtonSide, 0);
    setPixmap(tile->getThisPixmap());
}

void VTActionPropertyInspectorLabel::changeToReleaseStyles()
{
    m_selectedStyle = false;
    applyStyles(false);
}

void VTActionPropertyInspectorLabel::onUpdatePropertyInspectorPixmap(VTActionCanvasLabel* tile, const QPixmap& pixmap)
{
    if (tile && tile == m_tile && tile->isOnClickStyles())
        setPixmap(pixmap);
}

void VTActionPropertyInspectorLabel::onHotkeySwitchRadio(VTActionCanvasLabel* tile, int index)
{
    if (tile && tile == m_tile && tile->isOnClickStyles())
        Q_EMIT sigHotkeySwitchRadio(index);
}

void VTActionPropertyInspectorLabel::applyStyles(bool selected)
{
    const int radius = height() / 4;
    const QString border = selected ? QStringLiteral("rgb(0, 120, 255)") : QStringLiteral("rgb(71, 71, 71)");
    setStyleSheet(QStringLiteral("QLabel { border: 3px solid %1; background: rgb(35, 35, 35); "
                                 "border-top-left-radius: %2px; border-bottom-left-radius: %2px; "
                                 "border-bottom-right-radius: %2px; border-top-right-radius: 0px; }")
                      .arg(border)
                      .arg(radius));
    m_cornerButton->setStyleSheet(
        QStringLiteral("QPushButton { border: 3px solid rgb(71, 71, 71); background-color: white; "
                       "background-image: url(:/images/tp-2.png); border-bottom-left-radius: 30px; }"));
}
