#pragma once

#include "export/JournalFile.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class ListGrid;
class QLabel;
class QPagedPaintDevice;
class QPushButton;
class QTextBrowser;
class Session;
class UserMessages;

// The window "Exportprotokolle": the runs of the journal folder, newest first (start, user,
// workstation, period, clients, outcome, records taken with those in doubt), and the protocol
// of the chosen run: head, control totals, grand total, outcome and message as the journal
// holds them. It prints the protocol on A4 and writes it as PDF. A journal that cannot be read
// is listed as such.
class ProtocolsWindow : public QWidget {
    Q_OBJECT
public:
    ProtocolsWindow(QString directory, UserMessages &messages, QWidget *parent = nullptr);

    // Reads the folder anew; the chosen run stays chosen when it is still there.
    void reload();
    // The runs as listed, and the chosen one (nullptr when none).
    const QList<JournalRun> &runs() const { return runs_; }
    const JournalRun *chosenRun() const;
    void chooseRun(int row);

    // The chosen run's protocol onto the device's pages.
    void print(QPagedPaintDevice &device) const;
    // Writes the chosen run's protocol as PDF; false when it could not (the user was told).
    bool savePdf(const QString &path);

    // Where the PDF goes, asked of the user (default: a save dialog); empty: not saved.
    std::function<QString(const QString &suggested)> askPdfPath;

    // More runs than this are not listed (the oldest stay out; the window says so).
    static constexpr int listedRuns = 2000;

private:
    void showChosen();
    void printClicked();
    void pdfClicked();

    QString directory_;
    UserMessages &messages_;
    QList<JournalRun> runs_;
    QLabel *folder_;
    ListGrid *list_;
    QTextBrowser *protocol_;
    QPushButton *printButton_;
    QPushButton *pdfButton_;
};

// Opens the window "Exportprotokolle" for the main window's menu: at most one; asked again, it
// brings that one to the front with the folder read anew.
class ProtocolsController : public QObject {
    Q_OBJECT
public:
    ProtocolsController(QWidget *mainWindow, const Session &session);

    void open();
    ProtocolsWindow *window() const { return window_; }

private:
    QPointer<QWidget> mainWindow_;
    const Session &session_;
    QPointer<ProtocolsWindow> window_;
};
