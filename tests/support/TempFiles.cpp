/*
 * Keeps one temporary folder for the life of the object. write puts files in it and throws when it
 * cannot, while read returns an empty array on any failure. gzip runs the gzip tool found on the
 * path and pipes the bytes through it.
 */
#include "support/TempFiles.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QFileInfo>
#include <QFile>
#include <stdexcept>

TempFiles::TempFiles()
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
}

QString TempFiles::write(const QString &name, const QByteArray &bytes)
{
    const QString p = QDir(dir_.path()).filePath(name);
    // Creates any subfolders the name contains, such as "sub/a.txt".
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    // A short write counts as a failure too, not just a failed open.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
    return p;
}

QByteArray TempFiles::read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QByteArray TempFiles::gzip(const QByteArray &bytes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gzip")).isEmpty())
        return {};
    QProcess p;
    // -n leaves the name and time out of the header, so the output depends only on the input; -1
    // is the fastest level.
    p.start(QStringLiteral("gzip"), {QStringLiteral("-c"), QStringLiteral("-n"), QStringLiteral("-1")});
    p.write(bytes);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}
