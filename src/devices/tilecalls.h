#pragma once

// The tile operations the router and the device views call while the tile's picture and plugin-event parts are
// still being completed. Each helper calls the tile's own operation when the tile has it and otherwise does the
// least that keeps routing and navigation observable (a recorded call, or the plain reading of the record), so this
// folder builds against the tile in either state. Once every operation exists on the tile, the fallbacks below are
// dead code and the helpers can be replaced by direct calls.

#include "appcore/callrecorder.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace vt::tilecalls {

namespace detail {

// Overload rank: the int overload (the tile's own operation) wins when it compiles, the long one otherwise.
template<typename T> auto sendThisPixmap(T* tile, int) -> decltype(tile->sendThisPixmap(), void())
{
    // Reached when the tile has a sendThisPixmap() that can be called from here; a private one
    // fails the same test and leads to the recording overload.
    tile->sendThisPixmap();
}
template<typename T> void sendThisPixmap(T* tile, long)
{
    CallRecorder::record(QStringLiteral("VTActionCanvasLabel::sendThisPixmap"), {tile->getLocation()});
}

template<typename T> auto updateThisPixmap(T* tile, int) -> decltype(tile->updateThisPixmap(), void())
{
    tile->updateThisPixmap();
}
template<typename T> void updateThisPixmap(T* tile, long)
{
    CallRecorder::record(QStringLiteral("VTActionCanvasLabel::updateThisPixmap"), {tile->getLocation()});
}

// The QString(...) in the decltype makes the result part of the test: a member whose result cannot
// become a QString does not count. The tile is const here, so a non-const member would not count
// either and the fallback would be chosen without any message.
template<typename T> auto getActionUUID(const T* tile, int) -> decltype(QString(tile->getActionUUID()))
{
    return tile->getActionUUID();
}
template<typename T> QString getActionUUID(const T* tile, long)
{
    // -1 means that no item inside a multi-action is selected, so the tile's own action answers.
    // Otherwise the item at that index does; an item without a "UUID" entry gives an empty string.
    const int index = tile->getSelectedItemIndex();
    if (index == -1)
        return tile->getThisActionUUID();
    return tile->getMultiActionItemData(index).value(QLatin1String("UUID")).toString();
}

template<typename T> auto getContext(T* tile, int) -> decltype(QString(tile->getContext()))
{
    return tile->getContext();
}
template<typename T> QString getContext(T* tile, long)
{
    // A tile without an action has no context and gives an empty string, even if it has an action
    // identifier.
    if (tile->getThisActionUUID().isEmpty())
        return {};
    // The context is the action identifier without its dashes, so "ab-12-cd" becomes "ab12cd".
    // Code that compares contexts with action identifiers has to allow for that.
    return tile->getActionID().remove(QLatin1Char('-'));
}

template<typename T> auto getSettings(const T* tile, int) -> decltype(QJsonObject(tile->getSettings()))
{
    return tile->getSettings();
}
template<typename T> QJsonObject getSettings(const T* tile, long)
{
    // Follows the same selection as the getActionUUID fallback, so identifier and settings
    // describe the same item.
    const int index = tile->getSelectedItemIndex();
    if (index == -1)
        return tile->getActionData().settings;
    return tile->getMultiActionItemSettingsData(index);
}

template<typename T> auto getState(const T* tile, int) -> decltype(int(tile->getState()))
{
    return tile->getState();
}
template<typename T> int getState(const T* tile, long)
{
    // Reads the tile's own state and ignores the selected item, unlike the identifier and the
    // settings.
    return tile->getActionData().state;
}

// Both overloads take the state as an int, so it has no part in the choice; the rank is the last
// argument.
template<typename T> auto setState(T* tile, int state, int) -> decltype(tile->setState(state), void())
{
    tile->setState(state);
}
template<typename T> void setState(T* tile, int state, long)
{
    // The new state goes into the record and not into the tile, so the getState fallback still
    // gives the old value afterwards.
    CallRecorder::record(QStringLiteral("VTActionCanvasLabel::setState"), {tile->getLocation(), state});
}

template<typename T> auto willAppear(T* tile, int) -> decltype(tile->willAppear(), void())
{
    tile->willAppear();
}
template<typename T> void willAppear(T* tile, long)
{
    CallRecorder::record(QStringLiteral("VTActionCanvasLabel::willAppear"), {tile->getLocation()});
}

template<typename T> auto willDisappear(T* tile, int) -> decltype(tile->willDisappear(), void())
{
    tile->willDisappear();
}
template<typename T> void willDisappear(T* tile, long)
{
    CallRecorder::record(QStringLiteral("VTActionCanvasLabel::willDisappear"), {tile->getLocation()});
}

template<typename T> auto titleParametersDidChange(T* tile, int) -> decltype(tile->titleParametersDidChange(), void())
{
    tile->titleParametersDidChange();
}
template<typename T> void titleParametersDidChange(T* tile, long)
{
    CallRecorder::record(QStringLiteral("VTActionCanvasLabel::titleParametersDidChange"), {tile->getLocation()});
}

template<typename T>
auto willAppearItems(T* tile, const QList<QString>& uuids, int)
    -> decltype(tile->willAppearMultiActionItems(uuids), void())
{
    tile->willAppearMultiActionItems(uuids);
}
template<typename T> void willAppearItems(T* tile, const QList<QString>& uuids, long)
{
    // The list is wrapped as one QStringList, so the record holds two arguments, location and
    // list, however many identifiers there are.
    CallRecorder::record(
        QStringLiteral("VTActionCanvasLabel::willAppearMultiActionItems"), {tile->getLocation(), QStringList(uuids)});
}

template<typename T>
auto willDisappearItems(T* tile, const QList<QString>& uuids, int)
    -> decltype(tile->willDisappearMultiActionItems(uuids), void())
{
    tile->willDisappearMultiActionItems(uuids);
}
template<typename T> void willDisappearItems(T* tile, const QList<QString>& uuids, long)
{
    CallRecorder::record(QStringLiteral("VTActionCanvasLabel::willDisappearMultiActionItems"),
        {tile->getLocation(), QStringList(uuids)});
}

template<typename T>
auto titleParametersDidChangeItems(T* tile, const QList<QString>& uuids, int)
    -> decltype(tile->titleParametersDidChangeMultiActionItems(uuids), void())
{
    tile->titleParametersDidChangeMultiActionItems(uuids);
}
template<typename T> void titleParametersDidChangeItems(T* tile, const QList<QString>& uuids, long)
{
    CallRecorder::record(QStringLiteral("VTActionCanvasLabel::titleParametersDidChangeMultiActionItems"),
        {tile->getLocation(), QStringList(uuids)});
}

} // namespace detail

inline void sendThisPixmap(VTActionCanvasLabel* tile)
{
    detail::sendThisPixmap(tile, 0);
}
inline void updateThisPixmap(VTActionCanvasLabel* tile)
{
    detail::updateThisPixmap(tile, 0);
}
inline QString getActionUUID(const VTActionCanvasLabel* tile)
{
    return detail::getActionUUID(tile, 0);
}
inline QString getContext(VTActionCanvasLabel* tile)
{
    return detail::getContext(tile, 0);
}
inline QJsonObject getSettings(const VTActionCanvasLabel* tile)
{
    return detail::getSettings(tile, 0);
}
inline int getState(const VTActionCanvasLabel* tile)
{
    return detail::getState(tile, 0);
}
inline void setState(VTActionCanvasLabel* tile, int state)
{
    detail::setState(tile, state, 0);
}
inline void willAppear(VTActionCanvasLabel* tile)
{
    detail::willAppear(tile, 0);
}
inline void willDisappear(VTActionCanvasLabel* tile)
{
    detail::willDisappear(tile, 0);
}
inline void titleParametersDidChange(VTActionCanvasLabel* tile)
{
    detail::titleParametersDidChange(tile, 0);
}
inline void willAppearMultiActionItems(VTActionCanvasLabel* tile, const QList<QString>& uuids)
{
    detail::willAppearItems(tile, uuids, 0);
}
inline void willDisappearMultiActionItems(VTActionCanvasLabel* tile, const QList<QString>& uuids)
{
    detail::willDisappearItems(tile, uuids, 0);
}
inline void titleParametersDidChangeMultiActionItems(VTActionCanvasLabel* tile, const QList<QString>& uuids)
{
    detail::titleParametersDidChangeItems(tile, uuids, 0);
}

} // namespace vt::tilecalls
