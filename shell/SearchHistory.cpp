/*
 * Attaches a completer, over a string list model the object owns, to a line edit. remember
 * reorders that list and, once keepWithSettings has run, writes it to the settings. The event
 * filter opens the whole list on Down.
 */
#include "shell/SearchHistory.h"

#include "shell/SettingsStore.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

SearchHistory::SearchHistory(QLineEdit *box, QString key)
    : QObject(box), box_(box), key_(std::move(key)), completer_(new QCompleter(&model_, box))
{
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setFilterMode(Qt::MatchContains);
    completer_->setMaxVisibleItems(Most);
    box_->setCompleter(completer_);
    box_->installEventFilter(this);
}

void SearchHistory::keepWithSettings()
{
    kept_ = true;
    model_.setStringList(ReadSettingList(key_).mid(0, Most));
}

void SearchHistory::remember(const QString &text)
{
    if (text.isEmpty())
        return;
    QStringList texts = model_.stringList();
    texts.removeAll(text);
    texts.prepend(text);
    // Removing before prepending keeps each text once: remembering "b" on [a, b, c] gives [b, a,
    // c], which is then cut to Most entries.
    texts = texts.mid(0, Most);
    // An unchanged list skips both the model reset and the settings write.
    if (texts == model_.stringList())
        return;
    model_.setStringList(texts);
    if (kept_)
        WriteSettingList(key_, texts);
}

bool SearchHistory::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == box_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down && !completer_->popup()->isVisible()
        && model_.rowCount() > 0) {
        // The box's text becomes the prefix, and under MatchContains an empty prefix matches every
        // text.
        completer_->setCompletionPrefix(box_->text());
        completer_->complete();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
