#pragma once
#include "core/filtering/LineSink.h"
#include "core/lists/ListStore.h"

// The sink that appends kept lines to a list store, each with its origin.
// It never asks the run to stop; a line the store has no memory for is
// refused, the store left as it was.
class StoreLines : public LineSink {
public:
    explicit StoreLines(ListStore &store) : store_(store) {}

    void fileBegins(const QString &path) override
    {
        fileStart_ = store_.count();
        path_ = path;
        store_.beginSource(path);
    }
    void fileStamped(const FileStamp &stamp) override { store_.stampSource(stamp); }
    Answer memberBegins(const QStringList &chain) override
    {
        store_.beginSource(path_, chain);
        return Answer::Kept;
    }
    Answer keep(const char *p, size_t n, LineNumber line) override;
    void takeBackFile() override { store_.truncate(fileStart_); }

private:
    ListStore &store_;
    QString path_; // the file begun last
    qsizetype fileStart_ = 0;
};
