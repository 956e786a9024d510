#pragma once

#include "common/UserMessages.h"

#include <QList>

// Records every message instead of showing it; hand it to the session under test.
class RecordedMessages : public UserMessages {
public:
    void show(const UserMessage &message) override { messages.append(message); }
    // Records the question and answers with the next of answers, "Nein" when none is left.
    bool confirm(const UserMessage &question) override {
        questions.append(question);
        return !answers.isEmpty() && answers.takeFirst();
    }

    QList<UserMessage> messages;
    QList<UserMessage> questions;
    QList<bool> answers;
};
