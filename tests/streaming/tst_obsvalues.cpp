// The OBS value classes: what their lenient getters read from well-formed and malformed messages, and the scene-item
// cache of OBSScenes through sequences of inserts, removals and renames.

#include "support/obssignaltext.h"

#include "streaming/obs/obsinput.h"
#include "streaming/obs/obsoutputstatechanged.h"
#include "streaming/obs/obsoutputstatus.h"
#include "streaming/obs/obsprofile.h"
#include "streaming/obs/obssceneitem.h"
#include "streaming/obs/obsscenes.h"
#include "streaming/obs/obsstats.h"
#include "streaming/obs/obstransition.h"
#include "streaming/obs/obsversion.h"
#include "streaming/obs/obsvolumeinfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using vt::test::obsValueText;

namespace {

// Every getter of every class built from a message text, as one text.
QString readings(const QString& message)
{
    // These three are read getter by getter, the other five classes through obsValueText. One
    // joined text lets a single comparison notice a changed reading in any of the eight.
    const OBSOutputStateChanged changed(message);
    const OBSProfile profile(message);
    const OBSVolumeInfo volume(message);
    return QStringList {obsValueText(QVariant::fromValue(OBSOutputStatus(message))),
        obsValueText(QVariant::fromValue(OBSScenes(message))), obsValueText(QVariant::fromValue(OBSStats(message))),
        obsValueText(QVariant::fromValue(OBSTransition(message))),
        obsValueText(QVariant::fromValue(OBSVersion(message))),
        QStringLiteral("OBSOutputStateChanged(%1, %2, %3)")
            .arg(changed.outputActive() ? QStringLiteral("true") : QStringLiteral("false"), changed.outputPath(),
                changed.outputState()),
        QStringLiteral("OBSProfile(%1, %2)")
            .arg(profile.currentProfileName(), obsValueText(QVariant::fromValue(profile.profiles()))),
        QStringLiteral("OBSVolumeInfo(%1, %2)").arg(volume.inputVolumeMul()).arg(volume.inputVolumeDb())}
        .join(QLatin1Char('\n'));
}

// Wraps a piece of JSON as the responseData of a successful answer. The text goes in unquoted and
// unescaped, so it must be valid JSON itself: "{}" gives an empty object, and a text value needs
// its own quotes.
QString response(const QString& responseData)
{
    return QStringLiteral(R"({"op":7,"d":{"requestType":"X","requestId":"","requestStatus":{"result":true,)"
                          R"("code":100},"responseData":%1}})")
        .arg(responseData);
}

// Writes an item as source#id@scene, with /group added when it has one: Cam#3@Main, or
// g1#2@Side/G.
QString itemText(const OBSSceneItem& item)
{
    QString text = item.sourceName() + QLatin1Char('#') + QString::number(item.sceneItemId()) + QLatin1Char('@')
        + item.sceneName();
    if (!item.groupName().isEmpty())
        text += QLatin1Char('/') + item.groupName();
    return text;
}

// Keeps the order of the list, which the cache rows check too. An empty list gives an empty text,
// so "Main: " in an expected line means the scene has no items.
QString itemsText(const QList<OBSSceneItem>& items)
{
    QStringList texts;
    for (const OBSSceneItem& item : items)
        texts.append(itemText(item));
    return texts.join(QStringLiteral(", "));
}

// Group and scene are set only when given, so an item built without them has not been through
// those setters at all.
OBSSceneItem item(const QString& source, int id, const QString& group = QString(), const QString& scene = QString())
{
    OBSSceneItem result;
    result.setSourceName(source);
    result.setSceneItemId(id);
    if (!group.isEmpty())
        result.setGroupName(group);
    if (!scene.isEmpty())
        result.setSceneName(scene);
    return result;
}

// Runs one step of a cache script: "insert scene source id [group [sceneName before]]", "removeScene scene",
// "removeItem scene name", "renameScene old new", "renameInput old new"; "-" stands for an empty text.
void runStep(OBSScenes& scenes, const QString& step)
{
    // The "-" is replaced after splitting, so later words keep their positions: "insert Main Cam 1
    // - Elsewhere" has an empty group and the scene name Elsewhere.
    QStringList words = step.split(QLatin1Char(' '));
    for (QString& word : words) {
        if (word == QLatin1String("-"))
            word.clear();
    }
    // Taking the operation off the front makes index 0 the first argument in the branches below.
    const QString operation = words.takeFirst();
    // Group and scene name are optional, so they are read with value(), which gives an empty text
    // past the end; at() requires the word to be there.
    if (operation == QLatin1String("insert"))
        scenes.insertSceneItem(words.at(0), item(words.at(1), words.at(2).toInt(), words.value(3), words.value(4)));
    else if (operation == QLatin1String("removeScene"))
        scenes.removeSceneName(words.at(0));
    else if (operation == QLatin1String("removeItem"))
        scenes.removeSceneItem(words.at(0), words.at(1));
    else if (operation == QLatin1String("renameScene"))
        scenes.updateSceneName(words.at(0), words.at(1));
    else if (operation == QLatin1String("renameInput"))
        scenes.updateInputName(words.at(0), words.at(1));
    else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
}

} // namespace

// Qt Test runs a slot once for each row of the slot named like it with _data added, so new cases
// usually need only a new row.
class TstOBSValues : public QObject
{
    Q_OBJECT

private slots:
    void malformedMessagesReadAsDefaults_data();
    void malformedMessagesReadAsDefaults();
    void wholeNumbers_data();
    void wholeNumbers();
    void lenientListsAndNumbers();
    void settersKeepTheOtherKeys();
    void sceneItemCache_data();
    void sceneItemCache();
    void cacheLookups();
};

// The rows break the message at successive depths: the text itself, the outer value, d,
// responseData, and at last the types of the members.
void TstOBSValues::malformedMessagesReadAsDefaults_data()
{
    QTest::addColumn<QString>("message");

    QTest::newRow("empty text") << QString();
    QTest::newRow("not JSON") << QStringLiteral("responseData");
    // Apart from the enclosing array the content is well formed, so a reader that looked inside
    // the array would find the version and fail the row.
    QTest::newRow("a JSON array") << QStringLiteral(R"([{"d":{"responseData":{"obsVersion":"29"}}}])");
    QTest::newRow("no d") << QStringLiteral(R"({"op":7,"responseData":{"obsVersion":"29"}})");
    QTest::newRow("d not an object") << QStringLiteral(R"({"op":7,"d":"responseData"})");
    // The members have the right types but sit one level too high. Taking d for responseData would
    // show up here as "29" and true.
    QTest::newRow("no responseData") << QStringLiteral(R"({"op":7,"d":{"obsVersion":"29","outputActive":true}})");
    QTest::newRow("responseData not an object") << QStringLiteral(R"({"op":7,"d":{"responseData":[1]}})");
    // The nesting is right and only the types are wrong. Nothing may be converted: the text "true"
    // is not a flag, the text "1" is not a number, and the number 29 is not a version text.
    QTest::newRow("members of other types")
        << response(QStringLiteral(R"({"obsVersion":29,"outputActive":"true","scenes":{},"transitions":"x",)"
                                   R"("profiles":"p","cpuUsage":"1","currentProfileName":false})"));
}

void TstOBSValues::malformedMessagesReadAsDefaults()
{
    QFETCH(QString, message);
    // The baseline is computed from an empty message instead of being written out, so a new getter
    // in readings() is covered without changing the rows.
    const QString defaults = readings(QString());
    QCOMPARE(readings(message), defaults);
    // What the defaults are, and that a well-formed message is read at all.
    QVERIFY(defaults.contains(QStringLiteral(R"(OBSVersion("", "", 0, [], [], "", ""))")));
    // Guards the comparison above, which would also hold if no message were read at all.
    QVERIFY(readings(response(QStringLiteral(R"({"obsVersion":"29.0.2","profiles":["A"]})"))) != defaults);
}

void TstOBSValues::wholeNumbers_data()
{
    // A fragment of JSON, pasted into the message as it stands. Quotes are therefore part of the
    // value: R"("7")" is the text 7, while "7" is the number.
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("read");

    QTest::newRow("a whole number") << QStringLiteral("7") << 7;
    // A fraction is neither rounded nor cut to 2; it reads as the default, 0.
    QTest::newRow("a fraction") << QStringLiteral("2.5") << 0;
    QTest::newRow("the largest 32-bit number") << QStringLiteral("2147483647") << 2147483647;
    // 2147483648 does not fit a 32-bit int. It has to read as 0, not wrap round to a negative
    // number or stop at the largest value.
    QTest::newRow("one past it") << QStringLiteral("2147483648") << 0;
    // Written as a long long and then converted, because 2147483648 without its sign is already
    // too large for an int.
    QTest::newRow("the smallest 32-bit number") << QStringLiteral("-2147483648") << int(-2147483648LL);
    QTest::newRow("one below it") << QStringLiteral("-2147483649") << 0;
    QTest::newRow("a byte count of a long stream") << QStringLiteral("3000000000") << 0;
    // JSON has a single number type, so 12.0 is whole and reads as 12, unlike 2.5 above.
    QTest::newRow("a whole number written as a real") << QStringLiteral("12.0") << 12;
    QTest::newRow("a text") << QStringLiteral(R"("7")") << 0;
    QTest::newRow("a flag") << QStringLiteral("true") << 0;
    QTest::newRow("null") << QStringLiteral("null") << 0;
}

void TstOBSValues::wholeNumbers()
{
    QFETCH(QString, value);
    QFETCH(int, read);

    // One arg() call fills both places of %1, so the two getters read the same number. The
    // fragment is complete before response() puts it into the envelope.
    const OBSOutputStatus status(response(QStringLiteral(R"({"outputBytes":%1,"outputDuration":%1})").arg(value)));
    QCOMPARE(status.outputBytes(), read);
    QCOMPARE(status.outputDuration(), read);
    // A scene item is built from a JSON object and not from a message text, so the same values are
    // checked along a second way in.
    const OBSSceneItem sceneItem(
        QJsonDocument::fromJson(QStringLiteral(R"({"sceneItemId":%1})").arg(value).toUtf8()).object());
    QCOMPARE(sceneItem.sceneItemId(), read);
}

void TstOBSValues::lenientListsAndNumbers()
{
    const OBSVersion version(
        response(QStringLiteral(R"({"rpcVersion":1,"availableRequests":["GetVersion",3,null],"platform":"linux"})")));
    QCOMPARE(version.rpcVersion(), 1.0);
    // Entries of another type stay in the list as empty texts, so the three entries sent give
    // three entries read and positions do not shift.
    QCOMPARE(version.availableRequests(), (QList<QString> {QStringLiteral("GetVersion"), QString(), QString()}));
    // The text "1" is not turned into a number.
    QCOMPARE(OBSVersion(response(QStringLiteral(R"({"rpcVersion":"1"})"))).rpcVersion(), 0.0);

    const OBSTransition transitions(
        response(QStringLiteral(R"({"transitions":[{"transitionName":"Fade","transitionDuration":300},4]})")));
    // The 4 is not an object, yet it keeps its place as a transition whose name is empty, so the
    // size is 2 and not 1.
    QCOMPARE(transitions.transitions().size(), 2);
    QCOMPARE(transitions.transitions().at(0).transitionName(), QStringLiteral("Fade"));
    QCOMPARE(transitions.transitions().at(0).transitionDuration(), 300);
    QCOMPARE(transitions.transitions().at(1).transitionName(), QString());
}

void TstOBSValues::settersKeepTheOtherKeys()
{
    // The starting data has a key and a nested object that the two setters below do not concern.
    OBSSceneItem sceneItem(QJsonObject {{QStringLiteral("sourceName"), QStringLiteral("Cam")},
        {QStringLiteral("sceneItemTransform"), QJsonObject {{QStringLiteral("rotation"), 90}}}});
    sceneItem.setSceneItemEnabled(true);
    sceneItem.setSceneItemId(4);
    // Comparing the whole object finds a lost key as well as an unexpected one. The order of the
    // keys does not matter to QJsonObject.
    QCOMPARE(sceneItem.getSceneItemData(),
        QJsonObject({{QStringLiteral("sourceName"), QStringLiteral("Cam")},
            {QStringLiteral("sceneItemTransform"), QJsonObject {{QStringLiteral("rotation"), 90}}},
            {QStringLiteral("sceneItemEnabled"), true}, {QStringLiteral("sceneItemId"), 4}}));
    QCOMPARE(sceneItem.sceneItemTransform().getSceneItemTransformData().value(QStringLiteral("rotation")).toInt(), 90);

    OBSInput input(QJsonObject {{QStringLiteral("inputName"), QStringLiteral("Mic")}});
    input.setInputMuted(true);
    QCOMPARE(input.getInputData().value(QStringLiteral("inputMuted")), QJsonValue(true));
    QCOMPARE(input.inputName(), QStringLiteral("Mic"));

    // A copy is a value of its own.
    OBSSceneItem copy = sceneItem;
    // Writing to the copy must leave the original's data alone, even if both shared it until now.
    copy.setSourceName(QStringLiteral("Other"));
    QCOMPARE(sceneItem.sourceName(), QStringLiteral("Cam"));
}

void TstOBSValues::sceneItemCache_data()
{
    QTest::addColumn<QStringList>("steps");
    // The lists to read: a scene's name, "group " and a group's name, or "" for the items outside any group (which
    // shows the order across scenes).
    QTest::addColumn<QStringList>("lists");
    // One expected line for each entry of "lists", in the same order, in the form that itemsText
    // gives.
    QTest::addColumn<QStringList>("cache");

    // Cam 1 takes the first place and Mic 2 the second. Inserting Cam again replaces the item
    // where it stands, so Cam#3 is listed before Mic#2 and Cam#1 is gone.
    QTest::newRow("a source twice in a scene keeps the second at the first's place")
        << QStringList {"insert Main Cam 1", "insert Main Mic 2", "insert Main Cam 3"} << QStringList {"Main"}
        << QStringList {"Main: Cam#3@Main, Mic#2@Main"};
    // Source and id are equal in both items; the scene alone keeps them apart.
    QTest::newRow("the same source in another scene is a pair of its own") << QStringList {"insert Main Cam 1",
        "insert Side Cam 1"} << QStringList {"Main", "Side"} << QStringList {"Main: Cam#1@Main", "Side: Cam#1@Side"};
    // The item arrives already naming the scene Elsewhere. The scene passed to the insertion
    // replaces that name, so Elsewhere lists nothing.
    QTest::newRow("an item reads back the scene it was inserted under")
        << QStringList {"insert Main Cam 1 - Elsewhere"} << QStringList {"Main", "Elsewhere"}
        << QStringList {"Main: Cam#1@Main", "Elsewhere: "};
    // Of a, b, c and d, removing Main takes a and c. The list of ungrouped items spans scenes and
    // shows that b still comes before d.
    QTest::newRow("removing a scene keeps the others in order")
        << QStringList {"insert Main a 1", "insert Side b 2", "insert Main c 3", "insert Side d 4", "removeScene Main"}
        << QStringList {"Main", ""} << QStringList {"Main: ", "no group: b#2@Side, d#4@Side"};
    // In Main, G is an item and also the group of g1, so removing it takes both and leaves x. The
    // g1 in Side belongs to a group of the same name but stays, because the removal is limited to
    // one scene.
    QTest::newRow("removing a group from a scene takes its items there too")
        << QStringList {"insert Main G 1", "insert Main g1 2 G", "insert Side g1 2 G", "insert Main x 3",
               "removeItem Main G"}
        << QStringList {"Main", "group G"} << QStringList {"Main: x#3@Main", "group G: g1#2@Side/G"};
    QTest::newRow("removing an item of another scene changes nothing") << QStringList {
        "insert Main a 1", "removeItem Side a"} << QStringList {"Main"} << QStringList {"Main: a#1@Main"};
    QTest::newRow("the empty group lists every item outside a group") << QStringList {"insert Main a 1",
        "insert Main g1 2 G", "insert Side b 3"} << QStringList {""} << QStringList {"no group: a#1@Main, b#3@Side"};
    // Side appears in three roles: as the scene of x, as a source inside Main, and as the group of
    // y. All three become Stage, and nothing can be found under Side any more.
    QTest::newRow("renaming a scene renames its pairs and its uses as source and group")
        << QStringList {"insert Side x 1", "insert Main Side 5", "insert Main y 6 Side", "renameScene Side Stage"}
        << QStringList {"Side", "Stage", "Main"}
        << QStringList {"Side: ", "Stage: x#1@Stage", "Main: Stage#5@Main, y#6@Main/Stage"};
    // In the first item Cam is scene, source and group at once, and just the source becomes
    // Camera: Camera#1@Cam/Cam.
    QTest::newRow("renaming an input touches only source names")
        << QStringList {"insert Cam Cam 1 Cam", "insert Main Cam 2", "renameInput Cam Camera"}
        << QStringList {"Cam", "Main"} << QStringList {"Cam: Camera#1@Cam/Cam", "Main: Camera#2@Main"};
    // Main holds cam and main holds Cam, so removing Cam from Main matches neither, and there is
    // no scene MAIN to rename.
    QTest::newRow("names are compared exactly")
        << QStringList {"insert Main cam 1", "insert main Cam 2", "removeItem Main Cam", "renameScene MAIN Other"}
        << QStringList {"Main", "main"} << QStringList {"Main: cam#1@Main", "main: Cam#2@main"};
}

void TstOBSValues::sceneItemCache()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lists);
    QFETCH(QStringList, cache);

    OBSScenes scenes;
    for (const QString& step : qAsConst(steps))
        runStep(scenes, step);
    QStringList read;
    for (const QString& name : qAsConst(lists)) {
        // The empty name is tested first, then the prefix; mid(6) cuts off "group " with its
        // space, so "group G" asks for G. A scene in the table must therefore not have a name that
        // begins with "group ".
        if (name.isEmpty())
            read.append(QStringLiteral("no group: ") + itemsText(scenes.groupSceneItemList(QString())));
        else if (name.startsWith(QLatin1String("group ")))
            read.append(name + QStringLiteral(": ") + itemsText(scenes.groupSceneItemList(name.mid(6))));
        else
            read.append(name + QStringLiteral(": ") + itemsText(scenes.sceneItemList(name)));
    }
    QCOMPARE(read, cache);
}

void TstOBSValues::cacheLookups()
{
    // The items are chosen to collide: a and b share id 1 within Main, while g1 and g2 share group
    // G and id 2 across two scenes.
    OBSScenes scenes(response(QStringLiteral(R"({"currentProgramSceneName":"Main","scenes":[]})")));
    scenes.insertSceneItem(QStringLiteral("Main"), item(QStringLiteral("a"), 1));
    scenes.insertSceneItem(QStringLiteral("Main"), item(QStringLiteral("b"), 1));
    scenes.insertSceneItem(QStringLiteral("Main"), item(QStringLiteral("g1"), 2, QStringLiteral("G")));
    scenes.insertSceneItem(QStringLiteral("Side"), item(QStringLiteral("g2"), 2, QStringLiteral("G")));

    // Both a and b have id 1 in Main; the lookup by id gives the one inserted first.
    QCOMPARE(itemText(scenes.sceneItem(QStringLiteral("Main"), 1)), QStringLiteral("a#1@Main"));
    QCOMPARE(itemText(scenes.sceneItem(QStringLiteral("Main"), QStringLiteral("b"))), QStringLiteral("b#1@Main"));
    // Nothing found: an item over an empty object, told from a real one only by its empty source name.
    const OBSSceneItem missing = scenes.sceneItem(QStringLiteral("Main"), 9);
    QCOMPARE(missing.sceneItemId(), 0);
    QCOMPARE(missing.getSceneItemData(), QJsonObject());
    // There is an item a, but under Main, so asking for it in Side finds nothing.
    QCOMPARE(scenes.sceneItem(QStringLiteral("Side"), QStringLiteral("a")).getSceneItemData(), QJsonObject());
    // Every match of a group and id, not only the first.
    QCOMPARE(itemsText(scenes.groupSceneItemList(QStringLiteral("G"), 2)), QStringLiteral("g1#2@Main/G, g2#2@Side/G"));
    // Id 1 exists only on items outside any group, so group G has no match and the list is empty.
    QCOMPARE(itemsText(scenes.groupSceneItemList(QStringLiteral("G"), 1)), QString());

    // The scene data can be replaced without touching the cache, and a copy has a cache of its own.
    scenes.setScenesData(QJsonObject {{QStringLiteral("currentProgramSceneName"), QStringLiteral("Side")}});
    QCOMPARE(scenes.currentProgramSceneName(), QStringLiteral("Side"));
    // The three are a, b and g1: a scene's list includes its grouped items.
    QCOMPARE(scenes.sceneItemList(QStringLiteral("Main")).size(), 3);
    OBSScenes copy = scenes;
    copy.removeSceneName(QStringLiteral("Main"));
    QCOMPARE(scenes.sceneItemList(QStringLiteral("Main")).size(), 3);
    // The cache starts empty when an object is built from a message; here nothing was inserted.
    QCOMPARE(OBSScenes(response(QStringLiteral("{}"))).sceneItemList(QStringLiteral("Main")).size(), 0);
}

QTEST_GUILESS_MAIN(TstOBSValues)
#include "tst_obsvalues.moc"
