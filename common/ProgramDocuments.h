#pragma once

#include <QString>

// The program's documents as installed: share/doc/kwp-import beside the program's folder (on
// Windows the program's folder itself); the build tree keeps a copy in the same relative place.
QString installedDocumentsFolder();

// The German guides in a documents folder: the clerk's guide, which F1 and the About window
// open, and the ERP administrator's.
QString clerkGuidePath(const QString &documentsFolder = installedDocumentsFolder());
QString administratorGuidePath(const QString &documentsFolder = installedDocumentsFolder());
