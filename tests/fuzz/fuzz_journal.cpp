// The export journals that kwpctl journal lists and the protocol window reads: files of the
// journal folder, whatever wrote them (a spreadsheet that saved them again, a cut disk, another
// program).
#include "export/JournalFile.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzInput::application();
    FuzzInput::file(QStringLiteral("2026-01-01_08-00-00-000_P202512_F1.csv"),
                    FuzzInput::bytes(data, size));
    for (const JournalRun &run : journalsIn(FuzzInput::scratchDir(), 1)) {
        run.outcome();
        run.recordsTaken();
        run.mayHaveLeftRecords();
        shownJournalTime(run.headValue(QStringLiteral("Beginn")));
    }
    return 0;
}
