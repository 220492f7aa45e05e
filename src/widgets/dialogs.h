// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QDialog;
class QWidget;

// Every message box, question and file or folder dialog of the program goes
// through here. In the product the real Qt dialogs are shown. Tests switch on
// the script: questions and file dialogs then take their answers from a
// queue, and every dialog asked is recorded so a test can check its texts.
class Dialogs
{
public:
    // Room a window frame takes beside its title: icon, close, minimise and
    // maximise buttons and margins.
    static constexpr int INT_TITLE_FRAME_EXTRA = 160;

    struct Asked
    {
        QString kind; // "question", "information", "warning", "critical", "open", ...
        QString title;
        QString text;
    };

    static QMessageBox::StandardButton
    question(QWidget *parent, const QString &title, const QString &text,
             QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
             QMessageBox::StandardButton defaultButton = QMessageBox::Yes);
    static void information(QWidget *parent, const QString &title, const QString &text);
    static void warning(QWidget *parent, const QString &title, const QString &text);
    static void critical(QWidget *parent, const QString &title, const QString &text);

    static QString getOpenFileName(QWidget *parent, const QString &caption,
                                   const QString &dir = QString(),
                                   const QString &filter = QString());
    static QStringList getOpenFileNames(QWidget *parent, const QString &caption,
                                        const QString &dir = QString(),
                                        const QString &filter = QString());
    static QString getSaveFileName(QWidget *parent, const QString &caption,
                                   const QString &dir = QString(),
                                   const QString &filter = QString());
    static QString getExistingDirectory(QWidget *parent, const QString &caption,
                                        const QString &dir = QString());
    // One entry of a file dialog's filter: "label(*.mp3 *.flac)". The toolkit's
    // own dialog separates the patterns of one entry by spaces only, so every
    // filter of the program is built here. Entries join with ";;".
    static QString fileFilter(const QString &label, const QStringList &extensions);
    // A line of text; `ok` is false when the user cancelled.
    static QString getText(QWidget *parent, const QString &title, const QString &label,
                           const QString &text = QString(), bool *ok = nullptr);

    // Runs a modal dialog of our own (welcome, label, settings ...). Under the
    // script the dialog is handed to the next queued handler instead, which
    // may fill it in and must return the result; without one it is closed.
    static int exec(QDialog *dialog);
    static void handleNextDialog(std::function<int(QDialog *)> handler);

    // Moves the top-level `window` so that it is centred over the window of
    // `parent` (over the screen without one) and lies on that screen with
    // its frame and title bar; a window larger than the screen is first
    // shrunk as far as its layout allows.
    static void placeOver(QWidget *window, QWidget *parent);

    // Puts the contents of `window`'s top-level box layout into a scroll
    // area, all but the item that holds `keepBelow` (its row of buttons,
    // which stays visible below), and keeps the window within the screen,
    // so that a tall form stays usable on a small or scaled screen.
    static void scrollContents(QWidget *window, QWidget *keepBelow);

    // ---- the test script ----
    static void setScripted(bool on);
    static bool isScripted();
    // Queues the answer of the next question (a QMessageBox::StandardButton)
    // or file dialog (a QString or QStringList; an empty one is "cancelled").
    static void answer(const QVariant &value);
    static void clearScript();
    static int pendingAnswers();
    static QList<Asked> asked();
    // The dialogs that found no queued answer (they took the default).
    static int unanswered();
};
