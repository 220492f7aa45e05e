// SPDX-License-Identifier: GPL-3.0-or-later
// cantorel-cli drives | label get|set
#include "cli.h"

#include "othermethods.h"
#include "systembackend.h"
#include "systemcorrelation.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Why a label was not written, and what a user can do about it.
QString labelReason(const LabelFailure &f)
{
    switch (f.reason) {
    case LabelFailure::NotEncodable:
        return QStringLiteral("the label has no bytes in %1").arg(f.detail);
    case LabelFailure::TooLong:
        return QStringLiteral("the label is too long for the file system (FAT 11 bytes, exFAT 11 "
                              "characters, ext 16 bytes, NTFS 128 characters)");
    case LabelFailure::BadCharacter:
        return QStringLiteral("the label holds a character the file system refuses");
    case LabelFailure::NeedsAdministrator:
        return QStringLiteral("writing it needs root: the label bytes go to the device %1 itself "
                              "(run the command as root, e.g. with sudo or pkexec; or choose a "
                              "plain ASCII label, which UDisks2 writes for a normal user)")
            .arg(f.detail);
    case LabelFailure::NotAuthorized:
        return QStringLiteral("the system refused (UDisks2/polkit: %1)").arg(f.detail);
    case LabelFailure::NotKept:
        return QStringLiteral("the volume now holds the label \"%1\" instead").arg(f.detail);
    case LabelFailure::NoVolume:
        return QStringLiteral("not a mounted local volume");
    case LabelFailure::MustUnmount:
        return QStringLiteral("without UDisks2 this file system is labelled only while unmounted: "
                              "unmount it and label the device %1 itself (as root)")
            .arg(f.detail);
    case LabelFailure::Failed:
    case LabelFailure::None:
        break;
    }
    return f.detail;
}

int runDrives(const QStringList &words)
{
    const cli::Args a = cli::parse(words, {});
    if (const int code = cli::checkValues(a))
        return code;
    if (!a.positional.isEmpty())
        return cli::usage(QStringLiteral("drives: takes no arguments"));
    QJsonArray drives;
    for (const DriveRecord &d : SystemCorrelation::getSystemDrives()) {
        QJsonObject o;
        o.insert(QStringLiteral("drive"), d.drive);
        o.insert(QStringLiteral("label"), d.label);
        o.insert(QStringLiteral("description"), d.description);
        o.insert(QStringLiteral("type"), SystemCorrelation::driveTypeOfDescription(d.description));
        drives.append(o);
    }
    QJsonArray network;
    for (const NetmapRecord &n : SystemCorrelation::getNetmapDrives()) {
        QJsonObject o;
        o.insert(QStringLiteral("drive"), n.drive);
        o.insert(QStringLiteral("remote"), n.remote);
        network.append(o);
    }
    QJsonObject doc;
    doc.insert(QStringLiteral("drives"), drives);
    doc.insert(QStringLiteral("network"), network);
    cli::outJson(QJsonDocument(doc));
    return cli::Ok;
}

int runLabel(const QStringList &words)
{
    const cli::Args a = cli::parse(words, {});
    if (const int code = cli::checkValues(a))
        return code;
    const QStringList &p = a.positional;
    if (p.isEmpty())
        return cli::usage(QStringLiteral("label: missing command"));
    const QString cmd = p.first();
    if (cmd == QLatin1String("get")) {
        if (p.size() != 2)
            return cli::usage(QStringLiteral("label get ROOT"));
        // The label itself may be empty, so a root that is not there at all
        // is told apart here.
        if (!QFileInfo::exists(p.at(1)))
            return cli::fail(QStringLiteral("label: no such drive: ") + p.at(1));
        cli::out(OtherMethods::getVolumeLabel(p.at(1)));
        return cli::Ok;
    }
    if (cmd == QLatin1String("set")) {
        if (p.size() != 4)
            return cli::usage(QStringLiteral("label set ROOT LABEL ENCODING"));
        if (!OtherMethods::setVolumeLabel(p.at(1), p.at(2), p.at(3))) {
            const QString why = labelReason(OtherMethods::lastLabelFailure());
            return cli::fail(
                QStringLiteral("label: the label of %1 could not be written").arg(p.at(1))
                + (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        }
        return cli::Ok;
    }
    return cli::usage(QStringLiteral("label: unknown command ") + cmd);
}

} // namespace

CLI_REGISTER_GROUP(QStringLiteral("drives"), QStringLiteral("cantorel-cli drives\n"), runDrives);
CLI_REGISTER_GROUP(
    QStringLiteral("label"),
    QStringLiteral("cantorel-cli label get ROOT\n"
                   "cantorel-cli label set ROOT LABEL ENCODING\n"
                   "  ENCODING: UTF-8, GB2312, GB18030, GBK, BIG5 (UTF-16 always fails)\n"),
    runLabel);
