#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>

// What the fuzz targets share: the input as bytes, written into a file where the parser reads
// files, in a scratch folder of this process.
namespace FuzzInput {

inline QByteArray bytes(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A folder of this process for the parser's files; KWP_FUZZ_SCRATCH or the temporary folder.
inline QString scratchDir() {
    static const QString dir = [] {
        QString base = qEnvironmentVariable("KWP_FUZZ_SCRATCH");
        if (base.isEmpty())
            base = QDir::tempPath();
        const QString path =
            base + QStringLiteral("/kwp-fuzz-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(path);
        return path;
    }();
    return dir;
}

// Writes the input into the file name of the scratch folder and returns its path.
inline QString file(const QString &name, const QByteArray &content) {
    const QString path = scratchDir() + QLatin1Char('/') + name;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(content) != content.size())
        std::abort(); // the harness, not the parser, failed
    return path;
}

// Some parsers look at the application (its name, its paths): one for the whole run.
inline void application() {
    static int argc = 1;
    static char name[] = "kwp-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace FuzzInput
