/*
 * Asks the user to confirm deleting or replacing an action and returns whether they agreed. Both
 * questions run through confirm, which translates the texts, calls ask and stores a wish not to be
 * asked again. That stored flag is not read here, so a call asks regardless of it.
 */
#include "tiles/tilequerydialog.h"

#include "appcore/languageutilities.h"
#include "editions/vtcoreconfiguration.h"
#include "profiles/utilities.h"
#include "widgets/querydialog.h"

namespace {

TileQueryDialog::AnswerHook& answerHook()
{
    // Built on first use, so a hook can be set at any point, even during static initialisation.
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
    // A set hook answers in place of the dialog, which is then never created; setting an empty
    // hook brings the dialog back.
    if (answerHook())
        return answerHook()(texts);

    QueryDialog dialog(texts);
    Answer answer;
    // exec() blocks here but runs its own event loop, so other events are handled while the
    // question is open. Closing or rejecting the dialog counts as a no.
    answer.confirmed = dialog.exec() == QDialog::Accepted;
    answer.askNoMore = dialog.askNoMoreChecked();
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
    // The texts are filled in by position, so their order must match the fields of Texts.
    const TileQueryDialog::Answer answer = TileQueryDialog::ask({VTCoreConfiguration::getSoftwareName(),
        translation(questionKey, question), translation(QStringLiteral("AskNoMore"), QStringLiteral("不再询问")),
        translation(confirmKey, confirmText), translation(QStringLiteral("Cancel"), QStringLiteral("取消"))});
    // Passing false turns the question off. Cancelling with the box ticked leaves the setting as
    // it was.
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
