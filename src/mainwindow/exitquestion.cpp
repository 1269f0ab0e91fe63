#include "mainwindow/exitquestion.h"

#include "appcore/languageutilities.h"
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "profiles/utilities.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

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

    QDialog dialog;
    dialog.setWindowTitle(title);
    dialog.setWindowFlags(Qt::WindowFlags(0xa000000));
    dialog.setMinimumSize(200, 120);
    auto* label = new QLabel(message, &dialog);
    label->setWordWrap(true);
    auto* askNoMore
        = new QCheckBox(language->getTranslation(QStringLiteral("AskNoMore"), QStringLiteral("不再询问")), &dialog);
    askNoMore->setObjectName(QStringLiteral("askNoMore"));
    askNoMore->setStyleSheet(QStringLiteral("QCheckBox:focus { outline: none; }"));
    auto* exitButton
        = new QPushButton(language->getTranslation(QStringLiteral("Exit"), QStringLiteral("退出")), &dialog);
    exitButton->setObjectName(QStringLiteral("exitButton"));
    auto* cancelButton
        = new QPushButton(language->getTranslation(QStringLiteral("Cancel"), QStringLiteral("取消")), &dialog);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    QObject::connect(exitButton, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancelButton, &QPushButton::clicked, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(10, 5, 10, 5);
    layout->addWidget(label, 1);
    layout->addWidget(askNoMore);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(exitButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    const bool accepted = exitDialogHook() ? exitDialogHook()(&dialog) : dialog.exec() == QDialog::Accepted;
    if (accepted && askNoMore->isChecked()) {
        Utilities::setShowQueryExitApplicationDialogFlag(false);
    }
    return accepted;
}
