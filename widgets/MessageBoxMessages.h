#pragma once

#include "common/UserMessages.h"

// The real sink of the desktop program: a modal QMessageBox with an OK button, no icon. Each
// message also goes to standard error, where the desktop's log, a terminal or a support
// script sees what the user was told (a start that ends at once leaves no window behind).
class MessageBoxMessages : public UserMessages {
public:
    void show(const UserMessage &message) override;
};
