#pragma once
#include "core/matching/Matcher.h"
#include "core/reading/FileStamp.h"
#include "core/reading/LineIndex.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QTableView;
class QTimer;

// The lines of a file as a table of two columns, the line number and its
// text; its rows grow as the file's scan goes on (LineIndex), and only the
// rows in view are ever read. The row of the result found (`found`, a line
// number) carries where its match is (MatchRole), when the run's options
// find one in it.
class ContextModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // For the found row's text: QPoint(start, length) of the match in the
    // text shown, in code units (ListModel::matchSpanIn); no value when
    // there is none.
    static constexpr int MatchRole = Qt::UserRole + 1;

    ContextModel(LineIndex &lines, quint64 found, const MatchOptions &options, QObject *parent = nullptr);

    // Tells the view of the lines scanned since the last call; true when
    // the scan is over and every line is told.
    bool grow();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    LineIndex &lines_;
    quint64 found_;
    std::unique_ptr<Matcher> matcher_; // null for a run that keeps lines not containing its text
    int shown_ = 0;
};

// A window of its own showing a result among the lines around it: the
// file's lines with their numbers, the result's line selected in the middle
// with its match highlighted, the whole file to scroll through. Titled
// "NAME:LINE - Norvale"; Escape closes it; it deletes itself once closed.
// When the file is not as the run read it (size or time of change), a
// notice above the lines says so.
class ContextWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr auto ChangedNotice = "This file has changed since the run; the lines shown may not be those found.";

    // Opens the file, or the member `members` of the archive at `path`
    // (titled by the member's name); nothing is shown yet. Throws
    // SourceError when it cannot be read; answers nullptr when it is not
    // there.
    static ContextWindow *open(const QString &path, const QStringList &members, quint64 line, const FileStamp &atRun,
                               const MatchOptions &options, QWidget *parent);
    ~ContextWindow() override;

    ContextModel &model() { return *model_; }
    QTableView &view() { return *view_; }
    // The notice above the lines; hidden when there is nothing to say.
    QLabel &notice() { return *notice_; }
    // True once the found row is shown, selected.
    bool foundShown() const { return foundShown_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ContextWindow(std::unique_ptr<LineIndex> lines, const QString &path, quint64 line, bool changed,
                  const MatchOptions &options, QWidget *parent);
    // Follows the scan: new rows, the found row once it is there, a failure.
    void poll();

    std::unique_ptr<LineIndex> lines_;
    ContextModel *model_ = nullptr;
    QTableView *view_ = nullptr;
    QLabel *notice_ = nullptr;
    QTimer *timer_ = nullptr;
    quint64 line_;
    bool changed_;
    bool foundShown_ = false;
};
