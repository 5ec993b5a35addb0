#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringListModel>

class QCompleter;
class QLineEdit;

// The texts a search box was last used with, most recent first, at most
// Most of them, offered by the box: as a completer's list while the user
// types (any text holding what is typed, case ignored), and whole when the
// box is empty and the user presses Down. Once keepWithSettings() is
// called (at start-up) they are read from and written to the settings
// under a key of their own; before, they live only as long as the window.
class SearchHistory : public QObject {
public:
    static constexpr int Most = 20;

    SearchHistory(QLineEdit *box, QString key);

    // Reads the kept texts and keeps each later change.
    void keepWithSettings();
    // Puts text first (once; an empty text is not kept).
    void remember(const QString &text);
    QStringList texts() const { return model_.stringList(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *box_;
    QString key_;
    bool kept_ = false;
    QStringListModel model_;
    QCompleter *completer_;
};
