// The wage-type backup that kwpctl wagetypes --restore reads back (decoded as kwpctl does).
#include "tests/fuzz/FuzzInput.h"
#include "wagetypes/AssignmentFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const AssignmentFile::Parsed parsed =
        AssignmentFile::parse(QString::fromUtf8(FuzzInput::bytes(data, size)));
    if (!parsed.ok)
        return 0;
    // What was read must write back to a backup that reads as the same entries.
    const AssignmentFile::Parsed again =
        AssignmentFile::parse(AssignmentFile::text(parsed.entries));
    if (!again.ok || again.entries.size() != parsed.entries.size())
        std::abort();
    for (qsizetype i = 0; i < parsed.entries.size(); ++i)
        if (again.entries[i].key != parsed.entries[i].key ||
            again.entries[i].value != parsed.entries[i].value)
            std::abort();
    return 0;
}
