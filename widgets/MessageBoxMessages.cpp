/*
 * Shows a message, or asks a question, in a modal QMessageBox parented to the active window.
 * applicationTitle is used when the message has no title, and details become the box's expandable
 * text.
 */
#include "widgets/MessageBoxMessages.h"

#include "widgets/WidgetTexts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

void MessageBoxMessages::show(const UserMessage &message) {
    // Written before exec blocks, so the log already holds the text while the box is open.
    StderrMessages().show(message);
    QMessageBox box(QMessageBox::NoIcon,
                    message.title.isEmpty() ? applicationTitle() : message.title, message.text,
                    QMessageBox::Ok, QApplication::activeWindow());
    if (!message.details.isEmpty())
        box.setDetailedText(message.details);
    box.exec();
}

bool MessageBoxMessages::confirm(const UserMessage &question) {
    QMessageBox box(QMessageBox::Warning,
                    question.title.isEmpty() ? applicationTitle() : question.title, question.text,
                    QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton *yes = box.addButton(WidgetTexts::yesButton(), QMessageBox::YesRole);
    QPushButton *no = box.addButton(WidgetTexts::noButton(), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    if (!question.details.isEmpty())
        box.setDetailedText(question.details);
    box.exec();
    // Esc and closing the window both count as the escape button, "Nein", so only a press of "Ja"
    // returns true.
    return box.clickedButton() == yes;
}
