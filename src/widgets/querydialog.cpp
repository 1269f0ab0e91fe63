/*
 * Builds the question from ready-made texts and maps its two buttons to the accepted and rejected
 * results of QDialog. The tick box is independent of that result: askNoMoreChecked reads the box
 * itself, so a tick can be read after a cancel as well as after a confirmation.
 */
#include "widgets/querydialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QueryDialog::QueryDialog(const Texts& texts, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(texts.title);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setMinimumSize(200, 120);
    auto* label = new QLabel(texts.question, this);
    label->setWordWrap(true);
    m_askNoMore = new QCheckBox(texts.askNoMore, this);
    m_askNoMore->setObjectName(QStringLiteral("askNoMore"));
    m_askNoMore->setStyleSheet(QStringLiteral("QCheckBox:focus { outline: none; }"));
    m_confirm = new QPushButton(texts.confirm, this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    auto* cancel = new QPushButton(texts.cancel, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 5, 10, 5);
    // The stretch of 1 gives spare height to the question, which keeps the box and the buttons at
    // the bottom.
    layout->addWidget(label, 1);
    layout->addWidget(m_askNoMore);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    // The stretch comes first and pushes both buttons to the right.
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

bool QueryDialog::askNoMoreChecked() const
{
    return m_askNoMore->isChecked();
}
