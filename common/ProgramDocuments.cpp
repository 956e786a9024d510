/*
 * Locates the installed help documents and the two German guides within a given documents folder.
 */
#include "common/ProgramDocuments.h"

#include <QCoreApplication>
#include <QDir>

QString installedDocumentsFolder() {
#ifdef Q_OS_WIN
    // The Windows installer puts the documents beside the program.
    return QCoreApplication::applicationDirPath();
#else
    // Cleaned relative path: a program in /usr/bin gives /usr/share/doc/kwp-import.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/doc/kwp-import"));
#endif
}

QString clerkGuidePath(const QString &documentsFolder) {
    return QDir(documentsFolder).filePath(QStringLiteral("hilfe/handbuch.html"));
}

QString administratorGuidePath(const QString &documentsFolder) {
    return QDir(documentsFolder).filePath(QStringLiteral("hilfe/administration.html"));
}
