/*
 * Builds each of the program's windows by name with the constructors the program uses, filled with
 * a little content, so tests can treat every window alike. eachWindow() gives the names in a fixed
 * order, and buildWindow() maps each name to its window. A name that matches none of the earlier
 * branches, "frmAbout" included, yields the About window.
 */
#include "tests/app/EachWindow.h"

#include "about/frmAbout.h"
#include "app/FMStart.h"
#include "core/Session.h"
#include "export/PreviewTotalsWindow.h"
#include "export/ProtocolsWindow.h"
#include "export/kwpexport.h"
#include "login/FMPass.h"
#include "wagetypes/Categories.h"
#include "wagetypes/FMLart.h"
#include "widgets/ListGrid.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

// Each name selects one branch of buildWindow.
QStringList eachWindow() {
    return {"FMStart", "FMPass", "FMLart", "kwpexport", "frmAbout", "Exportprotokolle", "Summen"};
}

std::unique_ptr<QWidget> buildWindow(const QString &name, Session &session,
                                     UserMessages &messages) {
    if (name == QLatin1String("FMStart")) {
        auto main = std::make_unique<FMStart>(session, PayrollSource{});
        // Rows are semicolon-separated cells. The second client's mark in column 3 is set; rows
        // count from 0.
        ListGridModel &mandant = main->findChild<ListGrid *>(QStringLiteral("mandant"))->grid();
        mandant.addRow(QStringLiteral("3;Drei"));
        mandant.addRow(QStringLiteral("999;Neunhundert"));
        mandant.setChecked(1, 3, true);
        main->findChild<ListGrid *>(QStringLiteral("list1"))
            ->grid()
            .addRow(QStringLiteral("1;2;3"));
        // Set as edit text rather than chosen from the list.
        main->findChild<QComboBox *>(QStringLiteral("periode"))
            ->setEditText(QStringLiteral("202402"));
        return main;
    }
    if (name == QLatin1String("FMPass"))
        return std::make_unique<FMPass>();
    if (name == QLatin1String("FMLart")) {
        // A default QSqlDatabase has no open connection.
        auto wageTypes = std::make_unique<FMLart>(QSqlDatabase(), session.server(), messages);
        fillCategoryList(wageTypes->findChild<ListGrid *>(QStringLiteral("list1"))->grid());
        ListGridModel &lalist = wageTypes->findChild<ListGrid *>(QStringLiteral("lalist"))->grid();
        // Four cells each: key, name and two empty cells.
        lalist.addRow(QStringLiteral("100;Gehalt;;"));
        lalist.addRow(QStringLiteral("101;Lohn;;"));
        return wageTypes;
    }
    if (name == QLatin1String("kwpexport"))
        return std::make_unique<kwpexport>(nullptr);
    if (name == QLatin1String("Exportprotokolle")) {
        // One journal that lists and opens; the folder lives as long as the test program.
        static QTemporaryDir journals;
        // One journal file named with its time stamp, period and a number. Its cells are separated
        // by semicolons and its lines by CRLF.
        QFile journal(journals.filePath(QStringLiteral("2024-03-02_10-00-00-000_P202403_F1.csv")));
        if (journal.open(QIODevice::WriteOnly))
            journal.write("Abschnitt;Feld;Wert\r\nKopf;Format;KWP-Import Exportjournal 1\r\n");
        journal.close();
        return std::make_unique<ProtocolsWindow>(journals.path(), messages);
    }
    if (name == QLatin1String("Summen"))
        return std::make_unique<PreviewTotalsWindow>(
            PreviewTotalsWindow::Source{[] { return QSqlDatabase(); }, [] { return QString(); },
                                        [] { return ExportSelection{}; }, nullptr});
    // The About window gets its two links directly instead of reading them from settings. Its
    // empty SystemInfoSources has no registry and no configured program.
    AboutSettings links;
    links.mail = {QStringLiteral("Hilfe zu KWP-Import"),
                  QUrl(QStringLiteral("mailto:hilfe@firma.example"))};
    links.web = {QStringLiteral("Dokumentation"),
                 QUrl(QStringLiteral("https://firma.example/kwp"))};
    return std::make_unique<frmAbout>(links, SystemInfoSources{}, messages);
}
