// The server-profile reader on any file an administrator (or anyone who can write the profile
// folder) put there.
#include "gateway/GatewaySettings.h"
#include "gateway/LogonRecord.h"
#include "gateway/ServerProfile.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzInput::application();
    qunsetenv("windir");
    qunsetenv("KWP_PROFILE_DIR");
    GatewaySettings settings;
    settings.profileDirectory = FuzzInput::scratchDir();
    FuzzInput::file(QStringLiteral("FUZZ.mco"), FuzzInput::bytes(data, size));
    LogonRecord record;
    const Result<ServerProfile> profile =
        ReadServerProfile(record, settings, QStringLiteral("FUZZ"));
    if (profile)
        profileTargetProblem(*profile); // what kwpctl profile checks before writing it back
    return 0;
}
