/*
 * Copies the widgets of one running application out of AT-SPI into plain Node values. snapshot()
 * picks the application by name and readNode() recurses through it; findAll(), find() and dump()
 * then work on that copy without touching the bus. Later changes in the application show up only
 * in a new snapshot.
 */
#include "accessibletree.h"

// glib names a structure member "signals", which Qt defines as a keyword.
#undef signals
#include <atspi/atspi.h>

namespace {

// Depth counts from 0 at the application, so nodes at depth 30 are still read but get no children.
constexpr int MaxDepth = 30;

// Takes ownership of the text and frees it; null, as after a failed call, gives an empty string.
QString takeString(gchar* text)
{
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

// A failed call costs only its own field: the error is cleared each time, because GLib expects a
// null GError before the next call. A node without a component interface keeps a null rectangle.
AccessibleTree::Node readNode(AtspiAccessible* accessible, int depth)
{
    AccessibleTree::Node node;
    GError* error = nullptr;
    node.role = takeString(atspi_accessible_get_role_name(accessible, &error));
    g_clear_error(&error);
    node.name = takeString(atspi_accessible_get_name(accessible, &error));
    g_clear_error(&error);
    if (AtspiComponent* component = atspi_accessible_get_component_iface(accessible)) {
        if (AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error)) {
            node.extents = QRect(rect->x, rect->y, rect->width, rect->height);
            g_free(rect);
        }
        g_clear_error(&error);
        g_object_unref(component);
    }
    if (depth >= MaxDepth)
        return node;
    const gint count = atspi_accessible_get_child_count(accessible, &error);
    g_clear_error(&error);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, i, &error);
        g_clear_error(&error);
        // A widget can vanish between the count and this call, so a missing child is skipped.
        if (!child)
            continue;
        node.children.append(readNode(child, depth + 1));
        g_object_unref(child);
    }
    return node;
}

} // namespace

AccessibleTree::Node AccessibleTree::snapshot(const QString& applicationName)
{
    static const bool initialised = [] {
        atspi_init();
        return true;
    }();
    Q_UNUSED(initialised)

    Node result;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return result;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(desktop, &error);
    g_clear_error(&error);
    // A filled role ends the search, so the first match wins.
    for (gint i = 0; i < count && result.role.isEmpty(); ++i) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, &error);
        g_clear_error(&error);
        if (!application)
            continue;
        const QString name = takeString(atspi_accessible_get_name(application, &error));
        g_clear_error(&error);
        if (name == applicationName)
            result = readNode(application, 0);
        g_object_unref(application);
    }
    g_object_unref(desktop);
    return result;
}

// Lists parents before their children. The pointers lead into the caller's tree, which must
// outlive them unchanged.
QList<const AccessibleTree::Node*> AccessibleTree::findAll(
    const Node& root, const std::function<bool(const Node&)>& match)
{
    QList<const Node*> found;
    if (match(root))
        found.append(&root);
    for (const Node& child : root.children)
        found += findAll(child, match);
    return found;
}

const AccessibleTree::Node* AccessibleTree::find(const Node& root, const QString& role, const QString& name)
{
    const QList<const Node*> found
        = findAll(root, [&](const Node& node) { return node.role == role && node.name == name; });
    return found.isEmpty() ? nullptr : found.first();
}

QString AccessibleTree::dump(const Node& root, int depth)
{
    QString text = QString(depth * 2, QLatin1Char(' '))
        + QStringLiteral("%1 '%2' %3,%4 %5x%6\n")
              .arg(root.role, root.name)
              .arg(root.extents.x())
              .arg(root.extents.y())
              .arg(root.extents.width())
              .arg(root.extents.height());
    for (const Node& child : root.children)
        text += dump(child, depth + 1);
    return text;
}
