// SPDX-License-Identifier: GPL-3.0-or-later
#include "progresswindow.h"

#include "dialogs.h"
#include "formloader.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>

#include <cmath>

namespace {
const QString FORM = QStringLiteral("progressWindow.ui");
} // namespace

ProgressWindow::ProgressWindow(const QString &title, int close, int total, QWidget *parent)
    : QWidget(parent)
    , count(total)
{
    // The loop that shows the window owns it and reads isRunning after it
    // closed.
    if (!FormLoader::openForm(this, FORM, &ProgressWindow::find_widgets, m_formLoaded,
                              FormLoader::OnClose::Keep))
        return;
    init_widgets(title, close);
}

void ProgressWindow::find_widgets()
{
    QStringList missing;
    label_message = FormLoader::need<QLabel>(this, "label_message", missing);
    progressBar = FormLoader::need<QProgressBar>(this, "progressBar", missing);
    pushButton_cancel = FormLoader::need<QPushButton>(this, "pushButton_cancel", missing);
    m_formLoaded = FormLoader::checkFound(FORM, missing);
}

void ProgressWindow::init_widgets(const QString &title, int close)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (close)
        flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(title);
    pushButton_cancel->setEnabled(close != 0);
    progressBar->setRange(0, count);
    progressBar->setValue(0);
}

void ProgressWindow::pump(int update)
{
    if (update)
        QCoreApplication::processEvents();
}

void ProgressWindow::setValue(int value, int update)
{
    if (progressBar)
        progressBar->setValue(value); // a value outside 0..count is ignored
    pump(update);
}

void ProgressWindow::setProgress(double progress, int update)
{
    setValue(int(std::lround(progress * count)), update);
}

void ProgressWindow::setMessage(const QString &message, int update)
{
    if (label_message)
        label_message->setText(message);
    pump(update);
}

void ProgressWindow::setTitle(const QString &title)
{
    setWindowTitle(title);
}

void ProgressWindow::closeWindow()
{
    isRunning = false;
    close();
}

int ProgressWindow::value() const
{
    return progressBar ? progressBar->value() : 0;
}

QString ProgressWindow::message() const
{
    return label_message ? label_message->text() : QString();
}

void ProgressWindow::closeEvent(QCloseEvent *event)
{
    if (!isRunning) {
        event->accept();
        return;
    }
    if (Dialogs::question(this, tr("中断操作"), tr("确定要中断操作吗？"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes) {
        isRunning = false;
        event->accept();
    } else {
        event->ignore();
    }
}

void ProgressWindow::showEvent(QShowEvent *event)
{
    // The form's position is (0, 0), the title bar off the screen's edge:
    // the window opens centred over the window it belongs to instead.
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        Dialogs::placeOver(this, parentWidget());
    }
    QWidget::showEvent(event);
}
