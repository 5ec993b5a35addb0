/*
 * Keeps one scratch folder per process under the system temporary path, made on first use, and
 * rewrites the single input file there for each fuzz input.
 */
#include "FuzzFiles.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace Fuzz {

namespace {
const QString &folder()
{
    static const QString path = [] {
        const QString p = QDir::tempPath() + QStringLiteral("/norvale-fuzz-%1").arg(::getpid());
        QDir().mkpath(p);
        return p;
    }();
    return path;
}
} // namespace

QString scratchPath(const char *name) { return folder() + QLatin1Char('/') + QLatin1String(name); }

QString writeScratch(const char *data, size_t size)
{
    const QString path = scratchPath("input");
    QFile f(path);
    // Truncate drops the previous input's longer tail, and a short write aborts the run.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data, qint64(size)) != qint64(size))
        mismatch("cannot write the scratch file");
    return path;
}

} // namespace Fuzz
