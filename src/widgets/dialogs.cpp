// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QPointer>
#include <QQueue>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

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
    script().asked.append({ kind, title, text });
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

// Qt's own dialogs carry English texts unless a Qt translation happens to be
// installed, and every text the user reads here is Chinese: the standard
// buttons and the file dialog's labels are named by us.
void nameButtons(QMessageBox &box)
{
    static const struct
    {
        QMessageBox::StandardButton button;
        const char *text;
    } names[] = {
        { QMessageBox::Ok, QT_TRANSLATE_NOOP("Dialogs", "确定") },
        { QMessageBox::Yes, QT_TRANSLATE_NOOP("Dialogs", "是") },
        { QMessageBox::No, QT_TRANSLATE_NOOP("Dialogs", "否") },
        { QMessageBox::Cancel, QT_TRANSLATE_NOOP("Dialogs", "取消") },
        { QMessageBox::YesToAll, QT_TRANSLATE_NOOP("Dialogs", "全部是") },
        { QMessageBox::NoToAll, QT_TRANSLATE_NOOP("Dialogs", "全部否") },
        { QMessageBox::Save, QT_TRANSLATE_NOOP("Dialogs", "保存") },
        { QMessageBox::Discard, QT_TRANSLATE_NOOP("Dialogs", "不保存") },
        { QMessageBox::Close, QT_TRANSLATE_NOOP("Dialogs", "关闭") },
        { QMessageBox::Abort, QT_TRANSLATE_NOOP("Dialogs", "中止") },
        { QMessageBox::Retry, QT_TRANSLATE_NOOP("Dialogs", "重试") },
        { QMessageBox::Ignore, QT_TRANSLATE_NOOP("Dialogs", "忽略") },
    };
    for (const auto &n : names) {
        if (QAbstractButton *b = box.button(n.button))
            b->setText(QCoreApplication::translate("Dialogs", n.text));
    }
}

// A message box sizes itself to its text, and the window manager cuts a
// longer title ("删除重复… ntorel"). The box is made wide enough for its
// title as the frame shows it (with the program's name after it), plus the
// frame's icon and buttons.
void fitTitle(QMessageBox &box)
{
    QString shown = box.windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !shown.endsWith(program))
        shown += QStringLiteral(" \u2014 ") + program;
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true); // most frames draw the title bold
    const int width
        = QFontMetrics(titleFont).horizontalAdvance(shown) + Dialogs::INT_TITLE_FRAME_EXTRA;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

void nameLabels(QFileDialog &dialog, const char *accept)
{
    dialog.setLabelText(QFileDialog::LookIn, QCoreApplication::translate("Dialogs", "查找范围："));
    dialog.setLabelText(QFileDialog::FileName, QCoreApplication::translate("Dialogs", "文件名："));
    dialog.setLabelText(QFileDialog::FileType,
                        QCoreApplication::translate("Dialogs", "文件类型："));
    dialog.setLabelText(QFileDialog::Accept, QCoreApplication::translate("Dialogs", accept));
    dialog.setLabelText(QFileDialog::Reject, QCoreApplication::translate("Dialogs", "取消"));
}

// One file or folder dialog; gives the chosen paths, none when cancelled.
QStringList runFileDialog(QWidget *parent, const QString &caption, const QString &dir,
                          const QString &filter, QFileDialog::AcceptMode acceptMode,
                          QFileDialog::FileMode fileMode)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(acceptMode);
    dialog.setFileMode(fileMode);
    if (fileMode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    const char *accept = acceptMode == QFileDialog::AcceptSave
        ? QT_TRANSLATE_NOOP("Dialogs", "保存")
        : fileMode == QFileDialog::Directory ? QT_TRANSLATE_NOOP("Dialogs", "选择")
                                             : QT_TRANSLATE_NOOP("Dialogs", "打开");
    nameLabels(dialog, accept);
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    return dialog.selectedFiles();
}

QString firstOf(const QStringList &files)
{
    return files.isEmpty() ? QString() : files.first();
}

void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    nameButtons(box);
    fitTitle(box);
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
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    nameButtons(box);
    fitTitle(box);
    return QMessageBox::StandardButton(box.exec());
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
    return firstOf(runFileDialog(parent, caption, dir, filter, QFileDialog::AcceptOpen,
                                 QFileDialog::ExistingFile));
}

QStringList Dialogs::getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    if (script().on) {
        record(QStringLiteral("open-many"), caption, dir);
        return takeAnswer().toStringList();
    }
    return runFileDialog(parent, caption, dir, filter, QFileDialog::AcceptOpen,
                         QFileDialog::ExistingFiles);
}

QString Dialogs::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter)
{
    if (script().on) {
        record(QStringLiteral("save"), caption, dir);
        return takeAnswer().toString();
    }
    return firstOf(
        runFileDialog(parent, caption, dir, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile));
}

QString Dialogs::getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    if (script().on) {
        record(QStringLiteral("folder"), caption, dir);
        return takeAnswer().toString();
    }
    return firstOf(runFileDialog(parent, caption, dir, QString(), QFileDialog::AcceptOpen,
                                 QFileDialog::Directory));
}

QString Dialogs::fileFilter(const QString &label, const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &ext : extensions) {
        QString e = ext.trimmed();
        if (e.startsWith(QLatin1String("*.")))
            e.remove(0, 2);
        else if (e.startsWith(QLatin1Char('.')))
            e.remove(0, 1);
        if (!e.isEmpty())
            patterns << QStringLiteral("*.") + e;
    }
    return label + QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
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
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    dialog.setOkButtonText(QCoreApplication::translate("Dialogs", "确定"));
    dialog.setCancelButtonText(QCoreApplication::translate("Dialogs", "取消"));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted ? dialog.textValue() : QString();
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

void Dialogs::placeOver(QWidget *window, QWidget *parent)
{
    QWidget *over = parent ? parent->window() : nullptr;
    if (over == window)
        over = nullptr;
    QScreen *screen = over ? over->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // No larger than the screen, as far as the window's layout lets it
    // shrink (a fixed size stays).
    window->ensurePolished();
    const QSize fitted = window->size()
                             .boundedTo(available.size() - QSize(8, 40))
                             .expandedTo(window->minimumSizeHint())
                             .expandedTo(window->minimumSize())
                             .boundedTo(window->maximumSize());
    if (fitted != window->size())
        window->resize(fitted);
    // The window's frame, once the window manager drew it; before that the
    // frame of the parent window, which the same window manager drew; else
    // room for a title bar and a thin border.
    const auto frameOf = [](const QWidget *w) {
        const QRect f = w->frameGeometry();
        const QRect g = w->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                        f.bottom() - g.bottom());
    };
    QMargins frame(4, 28, 4, 4);
    if (window->isVisible() && window->frameGeometry() != window->geometry())
        frame = frameOf(window);
    else if (over && over->isVisible())
        frame = frameOf(over);
    const QSize outer = window->size().grownBy(frame);
    const QRect target = over ? over->frameGeometry() : available;
    QPoint topLeft = target.center() - QPoint(outer.width() / 2, outer.height() / 2);
    topLeft.setX(
        std::max(available.left(), std::min(topLeft.x(), available.right() + 1 - outer.width())));
    topLeft.setY(
        std::max(available.top(), std::min(topLeft.y(), available.bottom() + 1 - outer.height())));
    // move() places a top-level window by its frame.
    window->move(topLeft);
}

void Dialogs::scrollContents(QWidget *window, QWidget *keepBelow)
{
    auto *outer = qobject_cast<QBoxLayout *>(window->layout());
    if (!outer)
        return;
    const QSize formSize = window->size();
    auto *content = new QWidget;
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(outer->spacing());
    int kept = 0;
    while (outer->count() > kept) {
        QLayoutItem *item = outer->itemAt(kept);
        const bool holdsButtons = keepBelow
            && ((item->widget() && item->widget()->isAncestorOf(keepBelow))
                || item->widget() == keepBelow
                || (item->layout() && item->layout()->indexOf(keepBelow) >= 0));
        if (holdsButtons) {
            ++kept;
            continue;
        }
        outer->takeAt(kept);
        if (QWidget *w = item->widget()) {
            inner->addWidget(w);
            delete item;
        } else if (QLayout *l = item->layout()) {
            l->setParent(nullptr);
            inner->addLayout(l);
        } else {
            inner->addItem(item);
        }
    }
    auto *scroll = new QScrollArea(window);
    scroll->setObjectName(QStringLiteral("scrollArea_contents"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    outer->insertWidget(0, scroll, 1);

    // As wide as the contents without a horizontal scroll bar and as tall
    // as the form asked, both as far as the screen allows (with room for
    // the frame and the title bar).
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize wanted(std::max(formSize.width(),
                          content->sizeHint().width() + bar + outer->contentsMargins().left()
                              + outer->contentsMargins().right()),
                 formSize.height());
    if (screen) {
        const QSize room = screen->availableGeometry().size() - QSize(8, 40);
        wanted = wanted.boundedTo(room);
    }
    scroll->setMinimumWidth(std::min(content->sizeHint().width() + bar, wanted.width()));
    window->resize(wanted);
}

int Dialogs::exec(QDialog *dialog)
{
    if (!script().on) {
        // A dialog built from a form carries the form's position (0, 0);
        // it opens centred over its parent window instead.
        placeOver(dialog, dialog->parentWidget());
        return dialog->exec();
    }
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
