#pragma once

#include "common/UserMessages.h"

// The real sink of the desktop program: a modal QMessageBox with an OK button, no icon; a
// question with "Ja" and "Nein". Each message also goes to standard error, where the desktop's
// log, a terminal or a support script sees what the user was told (a start that ends at once
// leaves no window behind).
class MessageBoxMessages : public UserMessages {
public:
    void show(const UserMessage &message) override;
    // A warning with "Ja" and "Nein"; "Nein" is the default and Esc's answer.
    bool confirm(const UserMessage &question) override;
};
