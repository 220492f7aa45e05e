// SPDX-License-Identifier: GPL-3.0-or-later
#include "formloader.h"

#include "dialogs.h"
#include "programfolder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

QHash<QString, FormLoader::Factory> &factories()
{
    static QHash<QString, FormLoader::Factory> f;
    return f;
}

bool &failedFlag()
{
    static bool f = false;
    return f;
}

} // namespace

FormLoader::FormLoader(QWidget *root)
    : m_root(root)
{
}

void FormLoader::registerWidget(const QString &className, Factory factory)
{
    factories().insert(className, std::move(factory));
}

QStringList FormLoader::registeredWidgets()
{
    return factories().keys();
}

QWidget *FormLoader::createWidget(const QString &className, QWidget *parent, const QString &name)
{
    // The form's top-level widget is the window being built.
    if (!parent && m_root && !m_rootTaken) {
        m_rootTaken = true;
        if (!name.isEmpty() && m_root->objectName().isEmpty())
            m_root->setObjectName(name);
        return m_root;
    }
    const auto it = factories().constFind(className);
    if (it != factories().constEnd()) {
        QWidget *w = (*it)(parent);
        w->setObjectName(name);
        return w;
    }
    return QUiLoader::createWidget(className, parent, name);
}

QWidget *FormLoader::loadFile(const QString &path, QWidget *parent, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return nullptr;
    }
    FormLoader loader(nullptr);
    QWidget *w = loader.load(&file, parent);
    if (!w && error)
        *error = loader.errorString();
    return w;
}

bool FormLoader::loadInto(QWidget *self, const QString &uiName)
{
    const QString path = ProgramFolder::resourFile(uiName);
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        reportFailure(path, QObject::tr("文件不存在或无法读取"));
        return false;
    }
    FormLoader loader(self);
    QWidget *w = loader.load(&file, nullptr);
    if (!w || w != self) {
        const QString reason = loader.errorString();
        if (w && w != self)
            delete w;
        reportFailure(path, reason.isEmpty() ? QObject::tr("窗体文件已损坏") : reason);
        return false;
    }
    return true;
}

bool FormLoader::openForm(QWidget *self, const QString &uiName, const std::function<bool()> &find,
                          OnClose onClose)
{
    if (onClose == OnClose::Delete)
        self->setAttribute(Qt::WA_DeleteOnClose);
    return loadInto(self, uiName) && find();
}

bool FormLoader::checkFound(const QString &uiName, const QStringList &missing)
{
    if (missing.isEmpty())
        return true;
    reportFailure(ProgramFolder::resourFile(uiName),
                  QObject::tr("窗体缺少对象：%1").arg(missing.join(QStringLiteral(", "))));
    return false;
}

void FormLoader::reportFailure(const QString &path, const QString &reason)
{
    failedFlag() = true;
    qWarning().noquote() << "form" << path << "cannot be used:" << reason;
    Dialogs::critical(
        nullptr, QObject::tr("窗体加载失败"),
        QObject::tr("无法加载窗体文件：\n%1\n\n%2\n\n程序将退出。").arg(path, reason));
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(1); });
}

bool FormLoader::failed()
{
    return failedFlag();
}
