#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder for a test's real files.
class TempFiles {
public:
    TempFiles();
    QString path() const { return dir_.path(); }
    // Writes bytes to a file of that name in the folder; returns its full path.
    QString write(const QString &name, const QByteArray &bytes);
    static QByteArray read(const QString &path);
    // The bytes as gzip(1) compresses them (no name, no time); empty when
    // the tool is missing or fails.
    static QByteArray gzip(const QByteArray &bytes);

private:
    QTemporaryDir dir_;
};
