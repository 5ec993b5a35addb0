// The open and save dialogs and the folder browser open in the folder of
// the last answer given to any of them, also one of an earlier run; Cancel
// leaves it as it was.
#include "core/base/FaultPoints.h"
#include "shell/DesktopDialogPort.h"
#include "shell/SettingsStore.h"
#include "support/IsolatedStart.h"
#include "support/TempFiles.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

namespace {
enum Kind { Open, Save, Folder };

// Shows the dialog of that kind through the port. When the dialog comes up,
// notes the folder it opened in, then answers `answer` (a file, or a folder
// for the browser) or cancels when `answer` is empty.
QString showAndAnswer(DesktopDialogPort &port, Kind kind, const QString &answer)
{
    QString openedIn = QStringLiteral("(no dialog)");
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        openedIn = dialog->directory().absolutePath();
        if (answer.isEmpty()) {
            dialog->reject();
            return;
        }
        if (kind == Folder)
            dialog->setDirectory(answer);
        else
            dialog->selectFile(answer);
        static_cast<QDialog *>(dialog)->accept(); // public there, protected in QFileDialog
    });
    const QString filter = QStringLiteral("All Files (*.*)");
    if (kind == Open)
        port.openFiles(QStringLiteral("Open"), filter);
    else if (kind == Save)
        port.saveFile(QStringLiteral("Save"), filter);
    else
        port.browseForFolder(QStringLiteral("Folder"));
    return openedIn;
}
} // namespace

class TestDialogFolder : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { FaultPoints::reset(); }

    void opensWhereTheLastAnswerWas_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("cancelFirst");
        QTest::newRow("open, then save") << int(Open) << int(Save) << false;
        QTest::newRow("save, then the folder browser") << int(Save) << int(Folder) << false;
        QTest::newRow("the folder browser, then open") << int(Folder) << int(Open) << false;
        QTest::newRow("a cancelled open keeps the earlier folder") << int(Open) << int(Save) << true;
    }

    void opensWhereTheLastAnswerWas()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, cancelFirst);
        IsolatedStart start; // the settings in a temporary folder
        TempFiles earlier, chosen;
        const QString picked = chosen.write(QStringLiteral("picked.txt"), "x\n");
        WriteSetting(QStringLiteral("LastFolder"), earlier.path()); // as an earlier run left it

        DesktopDialogPort port;
        const QString answer = cancelFirst ? QString() : first == Folder ? chosen.path() : picked;
        QCOMPARE(showAndAnswer(port, Kind(first), answer), QDir(earlier.path()).absolutePath());
        const QString expected = cancelFirst ? earlier.path() : chosen.path();
        QCOMPARE(showAndAnswer(port, Kind(second), QString()), QDir(expected).absolutePath());
        QCOMPARE(ReadSetting(QStringLiteral("LastFolder"), QString()), expected);
    }
};

QTEST_MAIN(TestDialogFolder)
#include "tst_dialogfolder.moc"
