#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

// The widgets of a running application as assistive technology sees them over the accessibility bus: one snapshot
// of an application's tree per call, with each node's role, name and place on the screen.
class AccessibleTree
{
public:
    struct Node
    {
        QString role;
        QString name;
        QRect extents;
        QList<Node> children;
    };

    // The first application of that name on the accessibility bus of the process's session bus; an empty node
    // (no role) when there is none.
    static Node snapshot(const QString& applicationName);

    static QList<const Node*> findAll(const Node& root, const std::function<bool(const Node&)>& match);
    static const Node* find(const Node& root, const QString& role, const QString& name);
    static QString dump(const Node& root, int depth = 0);
};
