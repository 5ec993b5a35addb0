#pragma once
#include "core/base/ScopedSetting.h"
#include "core/matching/Matcher.h"
#include "shell/ListView.h"
#include "shell/ResultUndo.h"

#include <QCursor>
#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>

class ContextWindow;
class DialogPort;
class SearchHistory;
class Splash;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QRadioButton;

// The main window. It owns the two lists for the life of the program; each
// button's click handler is named for what it does (startFiltering for
// "Start Filtering") and lives in a Form1_*.cpp file named for that. The
// controls keep the object names a user's tools see (PushButton2); the
// error report names each handler as PushButton2_Click. Tests find the
// controls by those names, as a user's tools do.
class Form1 : public QWidget {
    Q_OBJECT
public:
    // The window pointer: the ordinary arrow, the busy pointer, the hand
    // picture (the arrow while no picture is loaded).
    enum Pointer : int { PointerDefault = 0, PointerBusy = 11, PointerHand = 99 };

    explicit Form1(DialogPort &port, QWidget *parent = nullptr);
    ~Form1() override;

    // The two lists, which the views show.
    ListModel &sourceList() { return sourceList_; }
    ListModel &resultList() { return resultList_; }

    Pointer mousePointer() const { return mousePointer_; }
    void setMousePointer(Pointer value);
    // The hand pointer picture (MouseIcon); without one, 99 shows the arrow.
    void setMouseIcon(const QCursor &cursor);
    bool hasMouseIcon() const { return hasMouseIcon_; }

    // Start-up and shut-down.
    void startUp();
    void shutDown();
    // The skin's looks: the window, its frame, option buttons and check box
    // take the system's button-face colour, and sheet, a Qt style sheet, is
    // applied to the window.
    void applySkin(const QString &sheet);

    // Button handlers.
    void addFiles(); // Add Text File(s)
    void startFiltering(); // Start Filtering
    void addFolderTree(); // Add All Text File(s) In Folder
    void saveResults(); // Save Results As New Text File
    void clearResults(); // Clear List (results)
    void clearSources(); // Clear List (sources)
    void loadSamples(); // Load Sample/Example Files
    void removeResultsContaining(); // Remove Results Containing X
    void removeResultsNotContaining(); // Remove Results Not Containing X
    // Takes back the last change that removed results (a narrowing pass or
    // "Clear List"), back to the list as the run left it; a new run forgets
    // them. False when there was nothing to take back.
    bool undoResults();

    // Shows the result at a 1-based position among the lines of its file,
    // in a window of its own (ContextWindow) that the main window owns; the
    // match is found with the options of the run that made the list. A
    // result of unknown origin opens nothing; a file that is gone or cannot
    // be read is a message naming it and why. The window, or nullptr.
    ContextWindow *showInContext(qsizetype position);

    // The result list's context menu for the row at a 1-based position:
    // first, not to be chosen, PATH:LINE of where the line came from; then
    // "Show in Context" (Enter in the list does the same), "Copy Line",
    // "Open File" and "Show in Folder"; last, after a
    // separator, the Undo item ("Undo Clear List"; "Undo", disabled, when
    // there is nothing to take back). Position 0 is the list's empty area:
    // the Undo item alone. It deletes itself once closed.
    QMenu *resultMenu(qsizetype position);

    // The columns beside the lists' text, each shown or hidden by a check
    // item of a menu that a right click on the list's header opens: "File"
    // and "Line" for the result list (left of the text, in that order),
    // "Results" for the source list (how many lines each entry gave in the
    // last run). None is shown at first; once start-up has read the choice
    // from the settings, each change is kept there. The menus delete
    // themselves once closed.
    QMenu *resultColumnsMenu();
    QMenu *sourceColumnsMenu();
    // A click on a result column's header: sorts the list by that column
    // (File: source then line; Line: line then source; the text by its
    // characters' code points), stably, ascending, or reversed when it is sorted by that
    // column already. Clicks do nothing while only the text is shown.
    void sortResults(int section, Qt::SortOrder order);

    // Source list events.
    void removeSelectedSource();
    // A drag over the source list: refused (effect set to Qt::IgnoreAction)
    // unless it carries files.
    void judgeDragOverSources(const QMimeData *data, Qt::DropAction &effect);
    void dropOnSources(const QMimeData *data);

    // The files and folders named on the command line, in order: a file as
    // "Add Text File(s)" takes one of several picks (the name test applies),
    // a folder as a dropped one is walked. A relative path is taken from
    // the working folder.
    void addCommandLineEntries(const QStringList &paths);

    // Pointer feedback: the hand over a button, the ordinary pointer over
    // the background, the frame's own surface and the lists.
    void hoverPointer();
    void resetPointer();

    // The splash window, once Form_Load has run it (it stays loaded, hidden).
    Splash *splashWindow() const { return splash_.get(); }

    // How Form_Unload ends the process: at once, by default, without
    // unwinding the handler that may be waiting in a nested event loop.
    // Tests put a function of their own here, until the guard ends.
    [[nodiscard]] static ScopedSetting useEndProgram(std::function<void()> end);

protected:
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    // What the filter options ask for, as the window shows them now.
    MatchOptions chosenMatch() const;
    void wireHandlers();
    void applyLooks();
    void setTabPositions();
    void trackPointer();
    void showResultMenu(const QPoint &at);
    void wireColumns();
    void showColumns(ListModel &list, ListView &view, const QList<ListModel::Column> &columns);
    void setResultColumn(ListModel::Column column, bool shown);
    void setSourceResultsColumn(bool shown);
    void keepColumnsWithSettings();
    void showSortIndicator();
    void sortResultsByHeaderClick(int section);
    // One local path as a drop takes it: a folder's tree walked, anything
    // else listed as it is. What could not be read joins `unread`. False
    // when the user stopped the walk: the rest of the drop is not taken.
    bool addDroppedItem(const QString &path, QStringList &unread);
    // The message for a name that fails the name test (IsBadFileName.h).
    static QString badNameMessage(const QString &path);

    DialogPort &port_;
    ListModel sourceList_, resultList_; // before the views that show them
    Pointer mousePointer_ = PointerDefault;
    QCursor mouseIcon_;
    bool hasMouseIcon_ = false;
    // The widgets whose pointer movement sets the pointer, and how.
    QHash<QObject *, void (Form1::*)()> moveHandlers_;
    std::unique_ptr<Splash> splash_;
    ResultUndo resultUndo_;

    // The controls, built by buildControls() and owned by the window.
    ListView *sourceView = nullptr;
    ListView *resultView = nullptr;
    QPushButton *addFilesButton = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *addFolderButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *clearResultsButton = nullptr;
    QPushButton *clearSourcesButton = nullptr;
    QPushButton *samplesButton = nullptr;
    QPushButton *removeContainingButton = nullptr;
    QPushButton *removeNotContainingButton = nullptr;
    QGroupBox *filterOptions = nullptr;
    QRadioButton *keepContaining = nullptr;
    QRadioButton *keepNotContaining = nullptr;
    QLineEdit *containingText = nullptr;
    QLineEdit *notContainingText = nullptr;
    QCheckBox *matchCaseBox = nullptr;
    QCheckBox *regexBox = nullptr;
    SearchHistory *containingHistory_ = nullptr; // the texts each box was last run with
    SearchHistory *notContainingHistory_ = nullptr;
    bool columnsKept_ = false; // the columns shown are read from and kept in the settings
};
