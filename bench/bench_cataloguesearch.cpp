// Typing a search text into the action catalogue: the built-in actions plus 20 installed plugins of 12 actions each
// (over 300 actions), one keystroke at a time through the search box, each ending with the catalogue's full
// filtering pass. The target is under 5 ms per keystroke.

#include "benchmain.h"
#include "catalogue/vtactiontreewidget.h"
#include "catalogue/vtsearchwidget.h"
#include "profiles/utilities.h"
#include "widgets/vtsearchbox.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

constexpr int kPlugins = 20;
constexpr int kActionsPerPlugin = 12;
const QString kText = QStringLiteral("Action 7");

bool installPlugins()
{
    for (int p = 0; p < kPlugins; ++p) {
        QJsonArray actions;
        for (int a = 0; a < kActionsPerPlugin; ++a) {
            actions.append(QJsonObject {{"UUID", QStringLiteral("com.example.bench%1.action%2").arg(p).arg(a)},
                {"Name", QStringLiteral("Plugin %1 Action %2").arg(p).arg(a)}, {"Icon", "action.png"},
                {"Controllers", QJsonArray {"Keypad", "Knob"}}});
        }
        const QString folder
            = QStringLiteral("%1/com.example.bench%2.vtPlugin").arg(Utilities::getVantorPluginsPath()).arg(p);
        QFile manifest(folder + QStringLiteral("/manifest.json"));
        const QJsonObject object {{"Name", QStringLiteral("Bench %1").arg(p)}, {"Version", "1.0"},
            {"Category", p % 4 == 0 ? QString() : QStringLiteral("Bench %1").arg(p)}, {"Actions", actions}};
        if (!QDir().mkpath(folder) || !manifest.open(QIODevice::WriteOnly)
            || manifest.write(QJsonDocument(object).toJson()) < 0)
            return false;
    }
    return true;
}

int actionRows(const VTActionTreeWidget& tree, bool shownOnly)
{
    int rows = 0;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* category = tree.topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j)
            rows += !shownOnly || (!category->isHidden() && !category->child(j)->isHidden()) ? 1 : 0;
    }
    return rows;
}

void BM_SearchKeystroke(benchmark::State& state)
{
    Utilities::saveCurrentDevice(QStringLiteral("Vantor[L714V2]"));
    if (!installPlugins()) {
        state.SkipWithError("the plugin folders could not be written");
        return;
    }
    VTActionTreeWidget tree;
    VTSearchWidget search;
    QObject::connect(
        &search, &VTSearchWidget::sigSearchContentChanged, &tree, &VTActionTreeWidget::onSearchContentChanged);
    QObject::connect(&search, &VTSearchWidget::sigCancelSearch, &tree, &VTActionTreeWidget::onCancelSearch);
    QObject::connect(&search, &VTSearchWidget::sigControllerChanged, &tree, &VTActionTreeWidget::setCurrentController);
    search.onCurrentDeviceChanged(QStringLiteral("Vantor[L714V2]"));
    tree.resize(260, 900);
    tree.show();
    QCoreApplication::processEvents();
    const int total = actionRows(tree, false);
    if (total < 300) {
        state.SkipWithError("the catalogue holds fewer than 300 actions");
        return;
    }

    // Keystrokes: the text typed letter by letter, then erased letter by letter.
    QStringList texts;
    for (int n = 1; n <= kText.size(); ++n)
        texts.append(kText.left(n));
    for (int n = kText.size() - 1; n >= 0; --n)
        texts.append(kText.left(n));
    int next = 0;
    for (auto _ : state) {
        search.searchBox()->setText(texts.at(next));
        next = (next + 1) % int(texts.size());
    }

    // The pass did the real work: the whole text shows one action of every plugin and nothing else.
    search.searchBox()->setText(kText);
    if (actionRows(tree, true) != kPlugins)
        state.SkipWithError("the search did not show the intended actions");
    state.counters["actions"] = total;
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return vt::bench::runBenchmarks(argc, argv);
}
