/*
 * Builds the palette in layers: Qt derives a full set of colours from the window grey, named roles
 * then replace the derived ones, and the disabled state is adjusted at the end. apply() hands the
 * result to the application and, separately, to the tooltips, which keep a palette of their own.
 */
#include "widgets/programtheme.h"

#include <QApplication>
#include <QToolTip>

QPalette ProgramTheme::palette()
{
    // The greys of the main window and its panels, the blue of the program's own pictures.
    const QColor window(45, 45, 45);
    const QColor base(35, 35, 35);
    const QColor raised(60, 60, 60);
    const QColor text(230, 230, 230);
    const QColor dimmed(128, 128, 128);
    // This constructor computes the roles from one colour, so a role not set below still gets a
    // shade that suits the window.
    QPalette colours(window);
    colours.setColor(QPalette::Window, window);
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(QPalette::Base, base);
    colours.setColor(QPalette::AlternateBase, window);
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::PlaceholderText, dimmed);
    colours.setColor(QPalette::Button, raised);
    colours.setColor(QPalette::ButtonText, text);
    colours.setColor(QPalette::BrightText, Qt::white);
    colours.setColor(QPalette::ToolTipBase, raised);
    colours.setColor(QPalette::ToolTipText, text);
    colours.setColor(QPalette::Highlight, QColor(59, 111, 216));
    colours.setColor(QPalette::HighlightedText, Qt::white);
    colours.setColor(QPalette::Link, QColor(110, 160, 255));
    colours.setColor(QPalette::LinkVisited, QColor(170, 140, 255));
    colours.setColor(QPalette::Light, QColor(80, 80, 80));
    colours.setColor(QPalette::Midlight, QColor(70, 70, 70));
    colours.setColor(QPalette::Mid, QColor(40, 40, 40));
    colours.setColor(QPalette::Dark, QColor(25, 25, 25));
    colours.setColor(QPalette::Shadow, Qt::black);
    // setColor without a group writes the active, inactive and disabled groups alike, so the
    // disabled colours must be set after those calls or they would be overwritten.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(QPalette::Disabled, role, dimmed);
    colours.setColor(QPalette::Disabled, QPalette::Base, window);
    return colours;
}

void ProgramTheme::apply()
{
    QApplication::setPalette(palette());
    QToolTip::setPalette(palette());
}
