/*
 * Finds rows in a VTActionTreeWidget and builds the action entries and plugin folders that tests
 * feed to it. The lookups treat the tree as two levels, top-level items as categories and their
 * children as actions, and read roles on column 0. They hand out the tree's own items, so a result
 * must not be used after the tree drops the row. Hidden rows are found like others; isShown is the
 * separate check for that.
 */
#pragma once

#include "catalogue/vtactiontreewidget.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTreeWidgetItem>

namespace vt::test {

// The first action row whose manifest entry has that UUID (optionally under the named category), or null.
inline QTreeWidgetItem* actionRow(const VTActionTreeWidget& tree, const QString& uuid, const QString& category = {})
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = tree.topLevelItem(i);
        // An empty category means no filter, so the first match in tree order wins when the same
        // UUID occurs in several categories.
        if (!category.isEmpty() && row->data(0, VTActionTreeWidget::DisplayNameRole).toString() != category)
            continue;
        for (int j = 0; j < row->childCount(); ++j) {
            QTreeWidgetItem* action = row->child(j);
            if (action->data(0, VTActionTreeWidget::ActionDataRole).toJsonObject().value("UUID").toString() == uuid)
                return action;
        }
    }
    return nullptr;
}

inline QTreeWidgetItem* categoryRow(const VTActionTreeWidget& tree, const QString& name)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        if (tree.topLevelItem(i)->data(0, VTActionTreeWidget::DisplayNameRole).toString() == name)
            return tree.topLevelItem(i);
    }
    return nullptr;
}

inline QStringList categoryNames(const VTActionTreeWidget& tree)
{
    QStringList names;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        names.append(tree.topLevelItem(i)->data(0, VTActionTreeWidget::DisplayNameRole).toString());
    return names;
}

// The UUIDs of a category's action rows, in order.
inline QStringList rowUuids(const QTreeWidgetItem* category)
{
    QStringList uuids;
    // A null category gives an empty list, so a failed lookup can be passed straight in. A row
    // without a UUID still adds an empty string, which keeps list positions equal to child
    // positions.
    for (int j = 0; category && j < category->childCount(); ++j)
        uuids.append(
            category->child(j)->data(0, VTActionTreeWidget::ActionDataRole).toJsonObject().value("UUID").toString());
    return uuids;
}

// How many action rows of the plugin with that folder name the tree holds, in all categories.
inline int rowsOf(const VTActionTreeWidget& tree, const QString& folderName)
{
    int rows = 0;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* category = tree.topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j)
            rows += category->child(j)->data(0, VTActionTreeWidget::PluginNameRole).toString() == folderName ? 1 : 0;
    }
    return rows;
}

// A plugin folder with its manifest and, when given, its English language file.
inline bool writePluginFolder(const QString& holderFolder, const QString& folderName, const QJsonObject& manifest,
    const QJsonObject& language = {})
{
    const QString folder = holderFolder + QLatin1Char('/') + folderName;
    // mkpath also succeeds when the folder is already there, so a second call for the same plugin
    // replaces its files.
    if (!QDir().mkpath(folder))
        return false;
    QFile file(folder + QStringLiteral("/manifest.json"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QJsonDocument(manifest).toJson()) < 0)
        return false;
    file.close();
    // Without language entries a leftover en.json from an earlier call has to go. QFile::remove
    // returns false when there is no such file, so the exists check turns that case into success.
    if (language.isEmpty())
        return QFile::remove(folder + QStringLiteral("/en.json"))
            || !QFile::exists(folder + QStringLiteral("/en.json"));
    QFile translations(folder + QStringLiteral("/en.json"));
    return translations.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && translations.write(QJsonDocument(language).toJson()) >= 0;
}

// Shown means the row and its category are not hidden.
inline bool isShown(const QTreeWidgetItem* row)
{
    // Only the hidden flags count: a row in a collapsed category is still shown. A null row is not
    // shown, and a top-level row has no parent to ask.
    return row && !row->isHidden() && (!row->parent() || !row->parent()->isHidden());
}

inline QJsonObject actionEntry(const QString& uuid, const QString& name, const QJsonObject& extra = {})
{
    QJsonObject entry {{"UUID", uuid}, {"Name", name}, {"Icon", "icon.png"}};
    // insert replaces a value under an existing key, so extra can override even UUID, Name or
    // Icon.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        entry.insert(it.key(), it.value());
    return entry;
}

} // namespace vt::test
