#pragma once

#include "common/Result.h"
#include "export/JournalFile.h"

#include <QString>

class QPagedPaintDevice;

// The protocol of a run on paper: A4 pages in German with head, totals, outcome and the line
// for the clerk's signature (export/ProtocolDocument.h), through Qt's paged painting, so that a
// printer and a PDF file get the same pages. Needs a QGuiApplication (fonts).

// Lays the protocol out for the device's pages, 2 cm inside their printable area, and paints
// them; page numbers at the foot.
void printProtocol(const JournalRun &run, QPagedPaintDevice &device);

// Writes the protocol as a PDF file of A4 pages; the text of the figures is the journal's.
// False when the file cannot be written; *error then says why in German.
Result<void> writeProtocolPdf(const JournalRun &run, const QString &path);
