#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class LanguageUtilities;
class QWidget;

// The application's modal message boxes. Each returns the button the user pressed (NoButton when the box was closed
// without one). Tests, which cannot answer a modal box, install an answer hook: while one is set no box is shown and
// the hook's answer is returned instead.
class CustomMessageBox
{
public:
    enum class Kind
    {
        Information,
        Warning,
        Error,
        Critical,
        Question
    };

    struct Request
    {
        Kind kind = Kind::Information;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        // The window the box opens over and stays in front of (none: the middle of the screen).
        QWidget* parent = nullptr;
    };
    using AnswerHook = std::function<QMessageBox::StandardButton(const Request&)>;

    // The language lookup is accepted for the callers' sake; the buttons carry Qt's own texts.
    static QMessageBox::StandardButton showInformation(LanguageUtilities* language, QWidget* parent,
        const QString& title, const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton showWarning(LanguageUtilities* language, QWidget* parent, const QString& title,
        const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton showError(LanguageUtilities* language, QWidget* parent, const QString& title,
        const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton showCritical(LanguageUtilities* language, QWidget* parent, const QString& title,
        const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton showQuestion(LanguageUtilities* language, QWidget* parent, const QString& title,
        const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // An empty hook shows real boxes again.
    static void setAnswerHook(AnswerHook hook);

private:
    static QMessageBox::StandardButton show(QWidget* parent, const Request& request);
};
