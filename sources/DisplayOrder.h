#pragma once
#include <QStringList>

#include <vector>

class QCollator;

// Puts the names of one folder in the order a desktop file manager shows
// them: by the rules of the user's language (of English where the system
// names none), without regard to letter case, runs of digits by their value
// ("log.2" before "log.10"). Names that those rules call equal keep a fixed
// order by their code units, so the same folder always lists the same way.
void SortForDisplay(QStringList &names);
// The same order as positions: the i-th name in display order is
// names.at(result[i]).
std::vector<qsizetype> DisplayOrderOf(const QStringList &names);

// The comparison behind the order, for a collator set up as the order's
// (numeric, without regard to case). Names of printable ASCII are compared
// by a table taken from the collator, without it, where the collator's
// language is known to order them as plain ASCII; every other pair goes to
// the collator. Both ways give the same answer on every pair.
class NameOrder {
public:
    explicit NameOrder(const QCollator &collator);
    // Negative, zero or positive, as QCollator::compare.
    int compare(const QString &a, const QString &b) const;
    // True when compare() takes the pair (a, b) without the collator.
    bool quick(const QString &a, const QString &b) const
    {
        return hasTable_ && isPlain(a) && isPlain(b);
    }
    // True when the names of printable ASCII go by the table.
    bool hasTable() const { return hasTable_; }
    // True for a name that the table can order: printable ASCII only and
    // no run of digits longer than the collator takes as one number.
    static bool isPlain(const QString &name);
    int compareByTable(const QString &a, const QString &b) const;

private:
    bool buildTable();

    const QCollator &collator_;
    unsigned char weight_[128] = {}; // primary rank of each printable character
    bool hasTable_ = false;
};
