#pragma once

#include <QString>

// The main window's German texts beside its captions, each written once.
namespace MainWindowTexts {

// What screen readers call the controls whose caption does not name them.
inline QString clientsName() {
    return QStringLiteral("Mandanten");
}
inline QString periodName() {
    return QStringLiteral("Periode");
}
inline QString previewName() {
    return QStringLiteral("Vorschau");
}
} // namespace MainWindowTexts
