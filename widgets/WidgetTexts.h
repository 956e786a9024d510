#pragma once

#include <QDir>
#include <QString>

// The shared widgets' German texts, each written once.
namespace WidgetTexts {
// The buttons of a question.
inline QString yesButton() {
    return QStringLiteral("&Ja");
}
inline QString noButton() {
    return QStringLiteral("&Nein");
}
inline QString helpNotOpened(const QString &guide) {
    return QStringLiteral("Die Hilfe \u201E%1\u201C konnte nicht geöffnet werden. Sie "
                          "liegt bei den Dokumenten des Programms; bitte die "
                          "Installation prüfen oder die EDV fragen.")
        .arg(QDir::toNativeSeparators(guide));
}
} // namespace WidgetTexts
