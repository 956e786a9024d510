#pragma once

#include "export/ExportReport.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QWidget>

#include <functional>

class ErpServer;
class ListGrid;
class QLabel;

// The window "Summen der Vorschau": the control totals of the current selection (lines,
// "Anz." and "Betrag" per client and wage type, and the grand total), read from the payroll
// database and summed exactly as the export's journal sums what the server takes, so that the
// clerk compares them with the payroll system's wage-type journal before pressing "Export".
class PreviewTotalsWindow : public QWidget {
    Q_OBJECT
public:
    // Where the totals come from: the database, the query text, the main window's selection,
    // and the ERP server whose busy guard says that an export reads the database just now (the
    // totals then wait).
    struct Source {
        std::function<QSqlDatabase()> database;
        std::function<QString()> query;
        std::function<ExportSelection()> selection;
        const ErpServer *server = nullptr;
    };

    explicit PreviewTotalsWindow(Source source, QWidget *parent = nullptr);

    // Sums the current selection anew; false when it could not (the window says why).
    bool refresh();

private:
    Source source_;
    QLabel *heading_;
    ListGrid *list_;
};

// Opens the window "Summen der Vorschau" for the main window: at most one; it follows the
// preview while it is open.
class PreviewTotalsController : public QObject {
    Q_OBJECT
public:
    PreviewTotalsController(QWidget *mainWindow, PreviewTotalsWindow::Source source);

    // Shows the window with the totals of the current selection.
    void open();
    // The preview changed: an open window sums anew.
    void previewChanged();
    PreviewTotalsWindow *window() const { return window_; }

private:
    QPointer<QWidget> mainWindow_;
    PreviewTotalsWindow::Source source_;
    QPointer<PreviewTotalsWindow> window_;
};
