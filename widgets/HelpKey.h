#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class UserMessages;

// F1 in every window of the program opens the clerk's guide: one filter on the application
// sees the key wherever the focus is, in windows opened later and in message boxes too.
class HelpKey : public QObject {
    Q_OBJECT
public:
    // guide: the clerk's guide (a file); messages: where a failure to open it is told.
    HelpKey(QString guide, UserMessages &messages);
    ~HelpKey() override;

    // Opens the guide; false (the user was told) when it is missing or nothing can show it.
    bool openGuide();

    // How a URL is opened; by default the desktop's viewer. Tests record.
    std::function<bool(const QUrl &)> open;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString guide_;
    UserMessages &messages_;
};
