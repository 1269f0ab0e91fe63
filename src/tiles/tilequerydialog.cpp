#include "tiles/tilequerydialog.h"

#include "appcore/languageutilities.h"
#include "editions/vtcoreconfiguration.h"
#include "profiles/utilities.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TileQueryDialog::AnswerHook& answerHook()
{
    static TileQueryDialog::AnswerHook hook;
    return hook;
}

} // namespace

void TileQueryDialog::setAnswerHook(AnswerHook hook)
{
    answerHook() = std::move(hook);
}

TileQueryDialog::Answer TileQueryDialog::ask(const Texts& texts)
{
    if (answerHook())
        return answerHook()(texts);

    QDialog dialog;
    dialog.setWindowTitle(texts.title);
    dialog.setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    dialog.setMinimumSize(200, 120);
    auto* label = new QLabel(texts.question, &dialog);
    label->setWordWrap(true);
    auto* askNoMore = new QCheckBox(texts.askNoMore, &dialog);
    askNoMore->setStyleSheet(QStringLiteral("QCheckBox:focus { outline: none; }"));
    auto* confirm = new QPushButton(texts.confirm, &dialog);
    auto* cancel = new QPushButton(texts.cancel, &dialog);
    QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(10, 5, 10, 5);
    layout->addWidget(label, 1);
    layout->addWidget(askNoMore);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    Answer answer;
    answer.confirmed = dialog.exec() == QDialog::Accepted;
    answer.askNoMore = askNoMore->isChecked();
    return answer;
}

namespace {

QString translation(const QString& key, const QString& fallback)
{
    return LanguageUtilities::instance()->getTranslation(key, fallback);
}

// Asks with the given question and confirming button; on a confirmed "don't ask again" the setter is told.
bool confirm(const QString& questionKey, const QString& question, const QString& confirmKey, const QString& confirmText,
    void (*askNoMoreSetter)(bool))
{
    const TileQueryDialog::Answer answer = TileQueryDialog::ask({VTCoreConfiguration::getSoftwareName(),
        translation(questionKey, question), translation(QStringLiteral("AskNoMore"), QStringLiteral("不再询问")),
        translation(confirmKey, confirmText), translation(QStringLiteral("Cancel"), QStringLiteral("取消"))});
    if (answer.confirmed && answer.askNoMore)
        askNoMoreSetter(false);
    return answer.confirmed;
}

} // namespace

bool TileQueryDialog::confirmDelete()
{
    return confirm(QStringLiteral("SureDeleteOperation"), QStringLiteral("确定要删除此操作？"),
        QStringLiteral("Delete"), QStringLiteral("删除"), &Utilities::setShowQueryDeleteActionDialogFlag);
}

bool TileQueryDialog::confirmReplace()
{
    return confirm(QStringLiteral("SureRelpaceOperation"), QStringLiteral("确定要替换当前操作？"),
        QStringLiteral("Replace"), QStringLiteral("替换"), &Utilities::setShowQueryReplaceActionDialogFlag);
}
