#pragma once

#include "export/JournalFile.h"

#include <QString>

// The protocol of one export run as a document (HTML of Qt's rich text): shown in the window
// "Exportprotokolle", printed on A4 and written as PDF. Head, control totals, grand total,
// outcome and message come from the journal exactly as it holds them; a line for the clerk's
// signature closes it.
QString protocolHtml(const JournalRun &run);

// "Exportprotokoll 15.03.2024 14:30, Periode 202403", or the file's name for a journal that
// cannot be read.
QString protocolTitle(const JournalRun &run);
