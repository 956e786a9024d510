/*
 * Runs the start-up reads on a Session: opening the payroll connection and loading the query file
 * into sqltext, and reading the listed client rows. Each failure becomes a Failure holding a
 * German sentence from PayrollTexts and the technical text.
 */
#include "core/PayrollStartup.h"

#include "core/PayrollLists.h"
#include "core/PayrollTexts.h"
#include "core/QueryFile.h"
#include "core/Session.h"

#include <QDir>

Result<void> openPayroll(Session &session, const PayrollSource &source) {
    if (const Result<void> opened = session.adocon().open(source); !opened)
        return opened;
    const QueryFileText query = readQueryFile();
    if (!query.ok)
        return Failure{
            PayrollTexts::queryFileNotRead(QLatin1String(queryFileName),
                                           QDir::toNativeSeparators(QDir::currentPath())),
            query.error};
    // sqltext is only replaced when the file was read, so a failure leaves the earlier text in
    // place.
    session.setSqltext(query.text);
    return {};
}

Result<QStringList> readListedClients(Session &session) {
    const PayrollList clients = readClientRows(session.adocon().database());
    if (!clients.ok)
        return Failure{PayrollTexts::clientsNotRead(), clients.error};
    return clients.rows;
}
