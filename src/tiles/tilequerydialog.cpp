#include "tiles/tilequerydialog.h"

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
