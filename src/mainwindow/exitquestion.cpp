/*
 * Decides whether the program may exit, asking through a dialog unless the stored flag has
 * switched the question off. The answer comes from the hook if one is set, otherwise from the
 * user, and the flag is cleared only after an accepted exit.
 */
#include "mainwindow/exitquestion.h"

#include "appcore/languageutilities.h"
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "profiles/utilities.h"
#include "widgets/querydialog.h"

#include <QPushButton>

namespace {

// A function-local static is constructed on first use, so a hook can be set at any time. An empty
// hook means that the user is asked; passing one to setHook brings the real dialog back.
ExitQuestion::Hook& exitDialogHook()
{
    static ExitQuestion::Hook hook;
    return hook;
}

} // namespace

void ExitQuestion::setHook(Hook hook)
{
    exitDialogHook() = std::move(hook);
}

bool ExitQuestion::confirmExit()
{
    if (!Utilities::getShowQueryExitApplicationDialogFlag()) {
        return true;
    }
    LanguageUtilities* language = LanguageUtilities::instance();
    const QString softwareName = VTCoreConfiguration::getSoftwareName();
    const bool exitWarning
        = EditionCatalogue::instance().flag(VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("exitWarning"));
    const QString title
        = exitWarning ? language->getTranslation(QStringLiteral("Warning"), QStringLiteral("警告")) : softwareName;
    const QString message = exitWarning
        ? language
              ->getTranslation(QStringLiteral("ExitAppInfo_1"), QStringLiteral("%1 将在退出软件后失去每个键的功能。"))
              .arg(softwareName)
        : language
              ->getTranslation(QStringLiteral("ExitAppInfo"),
                  QStringLiteral("确定要退出 %1？\r\n再次启动此应用之前，按下按键不会有任何反应。"))
              .arg(softwareName);

    QueryDialog dialog(
        {title, message, language->getTranslation(QStringLiteral("AskNoMore"), QStringLiteral("不再询问")),
            language->getTranslation(QStringLiteral("Exit"), QStringLiteral("退出")),
            language->getTranslation(QStringLiteral("Cancel"), QStringLiteral("取消"))});
    dialog.confirmButton()->setObjectName(QStringLiteral("exitButton"));

    // The hook receives the finished dialog without exec having run, so it can tick the box itself
    // before it answers.
    const bool accepted = exitDialogHook() ? exitDialogHook()(&dialog) : dialog.exec() == QDialog::Accepted;
    // A tick followed by Cancel is dropped; storing it would make the next exit go through without
    // a question.
    if (accepted && dialog.askNoMoreChecked()) {
        Utilities::setShowQueryExitApplicationDialogFlag(false);
    }
    return accepted;
}
