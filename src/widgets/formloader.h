// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QUiLoader>

#include <functional>

// Loads a window's Designer form from resour/ *into the window itself*: the
// form's top-level widget is the window object, so the form's own signal
// connections (a confirm button connected to onOK()) reach the window's
// slots. Promoted widgets are created from their class names through the
// factories registered here.
//
// A missing or broken form, or a form that lacks an object the window looks
// up, is reported in a message box naming the file; the application is then
// asked to exit and the window stays empty, so nothing crashes.
class FormLoader : public QUiLoader
{
    Q_OBJECT

public:
    using Factory = std::function<QWidget *(QWidget *parent)>;

    // What happens to a window when it closes. Most windows are deleted;
    // a window its opener owns (on the stack, in a std::unique_ptr, or as
    // the content of a sub-window frame) is kept, so the opener can still
    // read its result and destroys it itself.
    enum class OnClose { Delete, Keep };

    // The start every window's constructor shares: the window is deleted
    // when it closes (unless `onClose` keeps it), resour/<uiName> is loaded
    // into it and `find` looks up the form's objects (true when all were
    // found, after FormLoader::checkFound). True when the window can go on
    // to initialise and connect.
    static bool openForm(QWidget *self, const QString &uiName, const std::function<bool()> &find,
                         OnClose onClose = OnClose::Delete);
    // The same for a window whose `find` member (its find_widgets) looks up
    // the form's objects and sets `found` (its m_formLoaded) after
    // FormLoader::checkFound:
    //     if (!FormLoader::openForm(this, FORM, &Window::find_widgets, m_formLoaded))
    //         return;
    //     init_widgets();
    //     bindingSignal();
    template<typename Window>
    static bool openForm(Window *self, const QString &uiName, void (Window::*find)(),
                         const bool &found, OnClose onClose = OnClose::Delete)
    {
        return openForm(
            self, uiName,
            [self, find, &found] {
                (self->*find)();
                return found;
            },
            onClose);
    }
    // Loads any form file into a new widget (the form tests use this).
    static QWidget *loadFile(const QString &path, QWidget *parent = nullptr,
                             QString *error = nullptr);

    static void registerWidget(const QString &className, Factory factory);
    static QStringList registeredWidgets();

    // Looks up a named child of the expected type; a missing one is noted in
    // `missing` so the window can report all of them at once.
    template<typename T> static T *need(QObject *root, const char *name, QStringList &missing)
    {
        T *obj = root->findChild<T *>(QString::fromLatin1(name));
        if (!obj)
            missing << QString::fromLatin1(name);
        return obj;
    }
    // Reports missing objects of a form; true when none is missing.
    static bool checkFound(const QString &uiName, const QStringList &missing);

    // Reports a form that could not be used and asks the application to exit.
    static void reportFailure(const QString &path, const QString &reason);
    // True once any form failed to load in this process.
    static bool failed();

    QWidget *createWidget(const QString &className, QWidget *parent = nullptr,
                          const QString &name = QString()) override;

private:
    explicit FormLoader(QWidget *root);
    // Loads resour/<uiName> into `self`. False after reporting the failure.
    // Windows reach it through openForm only, so each starts the same way.
    static bool loadInto(QWidget *self, const QString &uiName);
    QPointer<QWidget> m_root;
    bool m_rootTaken = false;
};
