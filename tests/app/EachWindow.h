#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

class Session;
class UserMessages;

// The program's windows by their names, each built as the program builds it and filled
// with a few rows, for tests that look at every window alike.
QStringList eachWindow();
std::unique_ptr<QWidget> buildWindow(const QString &name, Session &session, UserMessages &messages);
