#pragma once

#include <QString>

// The German texts of the export's windows, each written once.
namespace ExportTexts {

// What screen readers call the progress meter.
inline QString meterName() {
    return QStringLiteral("Exportfortschritt");
}
} // namespace ExportTexts
