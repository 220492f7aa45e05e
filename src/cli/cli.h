// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <functional>

// The command-line companion's small framework. Each command group lives in
// its own cmd_<group>.cpp and registers itself with CLI_REGISTER_GROUP.
namespace cli {

enum Exit { Ok = 0, Failed = 1, Usage = 2 };

struct Args
{
    QStringList positional; // words that are not options
    QStringList raw; // everything after the group (and command)
    QString missingValue; // a value option that ended the words without its value
    QString badOption; // an option the command does not know, or a flag given a value
    QHash<QString, QString> values; // value options as given (the last one counts)
    QStringList flags; // flags as given

    // A flag is --name without a value; a value option is --name VALUE or
    // --name=VALUE.
    bool flag(const QString &name) const;
    QString option(const QString &name, const QString &def = QString()) const;
    bool hasOption(const QString &name) const;
};

// Parses `words` given the options that take a value and the flags the
// command knows. The word after a value option is its value even when it
// looks like an option; "--" ends the options, the words after it are
// positional. Anything else that begins with "--" is noted as a bad option.
Args parse(const QStringList &words, const QStringList &valueOptions,
           const QStringList &flagOptions = {});
// Bad usage (exit 2) when an option the command does not know was given, a
// flag was given a value, or an option that takes a value came without one;
// Ok otherwise. Every command asks this first, so that a misspelt option or
// "--title" alone never silently does nothing.
int checkValues(const Args &args);

// Output helpers: text is written exactly; JSON gets one line feed.
void out(const QString &text);
void outBytes(const QByteArray &bytes);
void outJson(const QJsonDocument &doc);
void outLine(const QString &text);
int fail(const QString &reason); // one line on standard error, returns Failed
int usage(const QString &reason); // returns Usage
QByteArray readStdin();
// A double printed so that it reads back as the same double.
QString number(double value);

using Handler = std::function<int(const QStringList &args)>;

struct Group
{
    QString name;
    QString help; // usage lines
    Handler run; // gets the words after the group name
};

void registerGroup(const Group &group);

struct Registrar
{
    explicit Registrar(const Group &group) { registerGroup(group); }
};

} // namespace cli

#define CLI_CONCAT2(a, b) a##b
#define CLI_CONCAT(a, b) CLI_CONCAT2(a, b)
#define CLI_REGISTER_GROUP(...)                                                                    \
    static const cli::Registrar CLI_CONCAT(cli_registrar_, __LINE__)(cli::Group { __VA_ARGS__ })
