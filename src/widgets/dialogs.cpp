// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"

#include <QDebug>
#include <QDialog>
#include <QPointer>
#include <QFileDialog>
#include <QInputDialog>
#include <QQueue>

namespace {

struct Script
{
    bool on = false;
    QQueue<QVariant> answers;
    QQueue<std::function<int(QDialog *)>> dialogHandlers;
    QList<Dialogs::Asked> asked;
    int unanswered = 0;
};

Script &script()
{
    static Script s;
    return s;
}

void record(const QString &kind, const QString &title, const QString &text)
{
    script().asked.append({kind, title, text});
}

// The next scripted answer, or an invalid value when none is queued.
QVariant takeAnswer()
{
    Script &s = script();
    if (s.answers.isEmpty()) {
        ++s.unanswered;
        return QVariant();
    }
    return s.answers.dequeue();
}

void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

QMessageBox::StandardButton Dialogs::question(QWidget *parent, const QString &title,
                                              const QString &text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    if (script().on) {
        record(QStringLiteral("question"), title, text);
        const QVariant a = takeAnswer();
        if (!a.isValid())
            return defaultButton;
        return QMessageBox::StandardButton(a.toInt());
    }
    return QMessageBox::question(parent, title, text, buttons, defaultButton);
}

void Dialogs::information(QWidget *parent, const QString &title, const QString &text)
{
    if (script().on) {
        record(QStringLiteral("information"), title, text);
        return;
    }
    showBox(parent, QMessageBox::Information, title, text);
}

void Dialogs::warning(QWidget *parent, const QString &title, const QString &text)
{
    if (script().on) {
        record(QStringLiteral("warning"), title, text);
        return;
    }
    showBox(parent, QMessageBox::Warning, title, text);
}

void Dialogs::critical(QWidget *parent, const QString &title, const QString &text)
{
    if (script().on) {
        record(QStringLiteral("critical"), title, text);
        qWarning().noquote() << title << ":" << text;
        return;
    }
    showBox(parent, QMessageBox::Critical, title, text);
}

QString Dialogs::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter)
{
    if (script().on) {
        record(QStringLiteral("open"), caption, dir);
        return takeAnswer().toString();
    }
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList Dialogs::getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    if (script().on) {
        record(QStringLiteral("open-many"), caption, dir);
        return takeAnswer().toStringList();
    }
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString Dialogs::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter)
{
    if (script().on) {
        record(QStringLiteral("save"), caption, dir);
        return takeAnswer().toString();
    }
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString Dialogs::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    if (script().on) {
        record(QStringLiteral("folder"), caption, dir);
        return takeAnswer().toString();
    }
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

QString Dialogs::getText(QWidget *parent, const QString &title, const QString &label,
                         const QString &text, bool *ok)
{
    if (script().on) {
        record(QStringLiteral("text"), title, label);
        const QVariant a = takeAnswer();
        if (ok)
            *ok = a.isValid();
        return a.isValid() ? a.toString() : QString();
    }
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, ok);
}

void Dialogs::setScripted(bool on)
{
    script().on = on;
}

bool Dialogs::isScripted()
{
    return script().on;
}

void Dialogs::answer(const QVariant &value)
{
    script().answers.enqueue(value);
}

void Dialogs::clearScript()
{
    Script &s = script();
    s.answers.clear();
    s.dialogHandlers.clear();
    s.asked.clear();
    s.unanswered = 0;
}

int Dialogs::pendingAnswers()
{
    return int(script().answers.size());
}

QList<Dialogs::Asked> Dialogs::asked()
{
    return script().asked;
}

int Dialogs::unanswered()
{
    return script().unanswered;
}

int Dialogs::exec(QDialog *dialog)
{
    if (!script().on)
        return dialog->exec();
    record(QStringLiteral("dialog"), dialog->windowTitle(), dialog->objectName());
    QPointer<QDialog> guard(dialog);
    if (!script().dialogHandlers.isEmpty()) {
        const auto handler = script().dialogHandlers.dequeue();
        const int result = handler(dialog);
        if (guard && guard->isVisible())
            guard->close();
        return result;
    }
    ++script().unanswered;
    dialog->close();
    return QDialog::Rejected;
}

void Dialogs::handleNextDialog(std::function<int(QDialog *)> handler)
{
    script().dialogHandlers.enqueue(std::move(handler));
}
