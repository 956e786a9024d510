#include "export/ProtocolPrint.h"

#include "export/ExportTexts.h"
#include "export/ProtocolDocument.h"

#include <QDir>
#include <QFont>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace {
// A plain sans-serif face at a size that fits the totals of many wage types on a page.
QFont protocolFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(9);
    // Letters stay letters in the PDF's text ("ff", not one ligature glyph): a reader's search
    // and a copy of the text find the words as the journal writes them.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
    return font;
}
} // namespace

void printProtocol(const JournalRun &run, QPagedPaintDevice &device) {
    QTextDocument document;
    document.setDefaultFont(protocolFont());
    document.setHtml(protocolHtml(run));
    document.print(&device);
}

Result<void> writeProtocolPdf(const JournalRun &run, const QString &path) {
    QSaveFile file(path);
    const auto cannot = [&] {
        return Failure{ExportTexts::pdfNotWritten(path, file.errorString())};
    };
    if (!file.open(QIODevice::WriteOnly))
        return cannot();
    {
        QPdfWriter pdf(&file);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        pdf.setResolution(300);
        pdf.setTitle(protocolTitle(run));
        pdf.setCreator(QStringLiteral("KWP-Import"));
        printProtocol(run, pdf);
    }
    if (!file.commit())
        return cannot();
    return {};
}
