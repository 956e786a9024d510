#include "tests/app/EachWindow.h"

#include "about/frmAbout.h"
#include "app/FMStart.h"
#include "export/kwpexport.h"
#include "login/FMPass.h"
#include "wagetypes/Categories.h"
#include "wagetypes/FMLart.h"
#include "widgets/ListGrid.h"

#include <QComboBox>

QStringList eachWindow() {
    return {"FMStart", "FMPass", "FMLart", "kwpexport", "frmAbout"};
}

std::unique_ptr<QWidget> buildWindow(const QString &name, Session &session,
                                     UserMessages &messages) {
    if (name == QLatin1String("FMStart")) {
        auto main = std::make_unique<FMStart>(session, PayrollSource{});
        ListGridModel &mandant = main->findChild<ListGrid *>(QStringLiteral("mandant"))->grid();
        mandant.addRow(QStringLiteral("3;Drei"));
        mandant.addRow(QStringLiteral("999;Neunhundert"));
        mandant.setChecked(1, 3, true);
        main->findChild<ListGrid *>(QStringLiteral("list1"))
            ->grid()
            .addRow(QStringLiteral("1;2;3"));
        main->findChild<QComboBox *>(QStringLiteral("periode"))
            ->setEditText(QStringLiteral("202402"));
        return main;
    }
    if (name == QLatin1String("FMPass"))
        return std::make_unique<FMPass>();
    if (name == QLatin1String("FMLart")) {
        auto wageTypes = std::make_unique<FMLart>(QSqlDatabase(), AssignmentChannel{}, messages);
        fillCategoryList(wageTypes->findChild<ListGrid *>(QStringLiteral("list1"))->grid());
        ListGridModel &lalist = wageTypes->findChild<ListGrid *>(QStringLiteral("lalist"))->grid();
        lalist.addRow(QStringLiteral("100;Gehalt;;"));
        lalist.addRow(QStringLiteral("101;Lohn;;"));
        return wageTypes;
    }
    if (name == QLatin1String("kwpexport"))
        return std::make_unique<kwpexport>(nullptr);
    AboutSettings links;
    links.mail = {QStringLiteral("Hilfe zu KWP-Import"),
                  QUrl(QStringLiteral("mailto:hilfe@firma.example"))};
    links.web = {QStringLiteral("Dokumentation"),
                 QUrl(QStringLiteral("https://firma.example/kwp"))};
    return std::make_unique<frmAbout>(links, SystemInfoSources{}, messages);
}
