// The INI file of the program and kwpctl: its ERP server, journal and regional settings, and
// the payroll database's connection string built from [Payroll] and [PayrollDriver].
#include "core/PayrollDatabase.h"
#include "core/ProgramIni.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzInput::application();
    const QString path =
        FuzzInput::file(QStringLiteral("kwp-import.ini"), FuzzInput::bytes(data, size));
    loadProgramIni(path);
    payrollSourceFromIni(path);
    return 0;
}
