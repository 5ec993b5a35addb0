#pragma once
#include "core/lists/ListStore.h"
#include "shell/ListModel.h"

#include <QString>

#include <deque>
#include <memory>
#include <optional>

// The changes of the result list that can be taken back: each change that
// removes results (a narrowing pass, "Clear List") first sets the list
// aside as it stood, entries and origins, and Undo puts back the newest one
// set aside, shown sorted as it was then. The list set aside is the model's
// snapshot, so clearing costs no copy; a narrowing pass works on a copy the
// model makes (ListModel's copy on write).
//
// Memory: the steps held are given up oldest first when the memory guard
// says memory is short, and Undo then goes back as far as what is left.
class ResultUndo {
public:
    bool isEmpty() const { return steps_.empty(); }
    // "Undo " and the name of the change the next Undo takes back ("Undo
    // Clear List"), or "Undo" when there is none.
    QString actionText() const;

    // The list as it stands in `results`, set aside before the change
    // `what`; a change that removed nothing is dropped again by commit().
    class Change {
    public:
        Change(ResultUndo &undo, ListModel &results, QString what);
        // Keeps the step when the list holds fewer entries than before.
        void commit();
        // The list is not set aside (memory ran out copying it): the change
        // works on the entries in place and cannot be taken back.
        void letGo() { before_.reset(); }
        bool holds() const { return before_ != nullptr; }

    private:
        ResultUndo &undo_;
        ListModel &results_;
        QString what_;
        std::shared_ptr<const ListStore> before_;
        std::optional<ListModel::Sorted> sorted_; // how it was sorted then
    };

    // Puts back the newest list set aside; false when there is none.
    bool undo(ListModel &results);
    // Forgets every step (a new run).
    void forget() { steps_.clear(); }
    // Gives up steps, oldest first, until the guard grants `bytes` more or
    // none is left.
    void makeRoom(size_t bytes);
    // Gives up the oldest step; false when there is none.
    bool giveUpOldest();

private:
    struct Step {
        QString what;
        std::shared_ptr<const ListStore> list;
        std::optional<ListModel::Sorted> sorted;
    };
    std::deque<Step> steps_;
};
