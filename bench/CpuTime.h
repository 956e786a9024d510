#pragma once

#include <QFile>
#include <QList>

#include <sys/resource.h>
#include <unistd.h>

// CPU time used, user and system, in microseconds: of this process, or of another from /proc.
struct CpuTime {
    double user = 0;
    double system = 0;
};

inline CpuTime ownCpu() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {usage.ru_utime.tv_sec * 1e6 + usage.ru_utime.tv_usec,
            usage.ru_stime.tv_sec * 1e6 + usage.ru_stime.tv_usec};
}

inline CpuTime processCpu(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    // The fields after the name in brackets, which may hold blanks: utime and stime are the
    // 12th and 13th of them.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double tick = 1e6 / double(sysconf(_SC_CLK_TCK));
    return {fields.value(11).toDouble() * tick, fields.value(12).toDouble() * tick};
}
