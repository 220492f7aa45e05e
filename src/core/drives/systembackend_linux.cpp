// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux backend: drives from the mount table and sysfs, labels read by
// libblkid from the devices themselves, and written through UDisks2 (the
// desktop's disk service, usable by a normal user) or, for code-page bytes
// on FAT and where UDisks2 is missing, directly and by the file systems' tools.
#include "systembackend.h"

#include "blockprobe.h"
#include "fatvolume.h"
#include "filecorrelation.h"
#include "labelbytes.h"
#include "systemcorrelation.h"
#include "udisks2client.h"

#include "desktopopener.h"
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <optional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One line of /proc/self/mountinfo.
struct MountEntry
{
    QString root; // the folder of the file system that is mounted
    QString mountPoint;
    QString fsType;
    QString source;
};

enum class Kind { None, Removable, CdRom, Fixed, Network };

// File systems that hold no user volume: the kernel's views, memory file
// systems, container layers and snap packages (squashfs on loop devices).
const QSet<QString> &pseudoTypes()
{
    static const QSet<QString> s
        = { QStringLiteral("proc"),        QStringLiteral("sysfs"),
            QStringLiteral("tmpfs"),       QStringLiteral("devtmpfs"),
            QStringLiteral("devpts"),      QStringLiteral("overlay"),
            QStringLiteral("squashfs"),    QStringLiteral("cgroup"),
            QStringLiteral("cgroup2"),     QStringLiteral("securityfs"),
            QStringLiteral("debugfs"),     QStringLiteral("tracefs"),
            QStringLiteral("configfs"),    QStringLiteral("fusectl"),
            QStringLiteral("mqueue"),      QStringLiteral("hugetlbfs"),
            QStringLiteral("pstore"),      QStringLiteral("bpf"),
            QStringLiteral("autofs"),      QStringLiteral("binfmt_misc"),
            QStringLiteral("efivarfs"),    QStringLiteral("ramfs"),
            QStringLiteral("rpc_pipefs"),  QStringLiteral("nsfs"),
            QStringLiteral("selinuxfs"),   QStringLiteral("fuse.gvfsd-fuse"),
            QStringLiteral("fuse.portal"), QStringLiteral("fuse.snapfuse") };
    return s;
}

const QSet<QString> &networkTypes()
{
    static const QSet<QString> s
        = { QStringLiteral("nfs"),   QStringLiteral("nfs4"),      QStringLiteral("cifs"),
            QStringLiteral("smb3"),  QStringLiteral("smbfs"),     QStringLiteral("fuse.sshfs"),
            QStringLiteral("davfs"), QStringLiteral("fuse.davfs") };
    return s;
}

// Mount tables write space, tab, line feed and backslash as \ooo.
QString decodeOctal(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    for (int i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '\\' && i + 3 < in.size()) {
            const QByteArray oct = in.mid(i + 1, 3);
            const bool digits = std::all_of(oct.cbegin(), oct.cend(),
                                            [](char d) { return d >= '0' && d <= '7'; });
            if (digits && oct.at(0) <= '3') {
                out.append(char(oct.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QFile::decodeName(out);
}

// udev writes unsafe bytes of a label in a by-label name as \xNN.
QString decodeUdevName(const QString &name)
{
    const QByteArray in = QFile::encodeName(name);
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        if (in.at(i) == '\\' && i + 3 < in.size() && in.at(i + 1) == 'x') {
            const QByteArray hex = in.mid(i + 2, 2);
            const bool digits = std::all_of(hex.cbegin(), hex.cend(), [](char d) {
                return std::isxdigit(static_cast<unsigned char>(d));
            });
            if (digits) {
                out.append(char(hex.toInt(nullptr, 16)));
                i += 3;
                continue;
            }
        }
        out.append(in.at(i));
    }
    return LabelBytes::decodeLabel(out);
}

QList<MountEntry> readMountTable()
{
    const QString path = SystemBackend::sources().mountInfo;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "drives: cannot read the mount table" << path << ":"
                             << f.errorString();
        return {};
    }
    QList<MountEntry> entries;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        QList<QByteArray> fields = raw.split(' ');
        fields.removeAll(QByteArray());
        const int dash = int(fields.indexOf(QByteArray("-"), 6));
        if (fields.size() < 6 || dash < 0 || dash + 1 >= fields.size()) {
            if (!raw.trimmed().isEmpty())
                qWarning().noquote() << "drives: mount table line not understood:" << raw;
            continue;
        }
        MountEntry e;
        e.root = decodeOctal(fields.at(3));
        e.mountPoint = decodeOctal(fields.at(4));
        e.fsType = QString::fromUtf8(fields.at(dash + 1));
        e.source = dash + 2 < fields.size() ? decodeOctal(fields.at(dash + 2)) : QString();
        entries << e;
    }
    return entries;
}

// The kernel's name of the block device behind `source` (sdb1, dm-0), or
// empty when the source is not a device path.
QString deviceName(const QString &source)
{
    if (!source.startsWith(QLatin1Char('/')))
        return {};
    const QString canonical = QFileInfo(source).canonicalFilePath();
    return QFileInfo(canonical.isEmpty() ? source : canonical).fileName();
}

QString readSmallFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(64)).trimmed();
}

Kind kindOf(const MountEntry &e)
{
    if (pseudoTypes().contains(e.fsType))
        return Kind::None;
    if (networkTypes().contains(e.fsType))
        return Kind::Network;
    const QString dev = deviceName(e.source);
    if (dev.isEmpty())
        return Kind::None;
    const QString sysDir = SystemBackend::sources().sysBlock + QLatin1Char('/') + dev;
    if (!QFileInfo::exists(sysDir))
        return Kind::None; // not backed by a block device
    if (dev.startsWith(QLatin1String("sr")) || e.fsType == QLatin1String("iso9660")
        || e.fsType == QLatin1String("udf"))
        return Kind::CdRom;
    // A partition keeps "removable" in its parent disk's folder.
    const QString devicePath = QFileInfo(sysDir).canonicalFilePath();
    QString removable = readSmallFile(sysDir + QStringLiteral("/removable"));
    if (removable.isEmpty() && !devicePath.isEmpty())
        removable = readSmallFile(QFileInfo(devicePath).path() + QStringLiteral("/removable"));
    if (removable == QLatin1String("1") || dev.startsWith(QLatin1String("mmcblk"))
        || devicePath.contains(QLatin1String("/usb")) || devicePath.contains(QLatin1String("/mmc")))
        return Kind::Removable;
    return Kind::Fixed;
}

// Device name -> label, from the links of the by-label folder.
QHash<QString, QString> labelsByDevice()
{
    QHash<QString, QString> labels;
    const QDir dir(SystemBackend::sources().byLabel);
    const QFileInfoList links
        = dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &link : links) {
        if (!link.isSymLink())
            continue;
        const QString dev = QFileInfo(link.symLinkTarget()).fileName();
        if (!dev.isEmpty())
            labels.insert(dev, decodeUdevName(link.fileName()));
    }
    return labels;
}

// The label a mounted file system gives any user who may open its root
// (ext4, btrfs, xfs, f2fs); false when the file system cannot tell, or when
// the folder is not the root of a file system on that very device.
bool mountedLabel(const QString &device, const QString &mountPoint, QString *label)
{
#ifdef FS_IOC_GETFSLABEL
    struct stat node = {};
    if (mountPoint.isEmpty() || ::stat(QFile::encodeName(device).constData(), &node) != 0
        || !S_ISBLK(node.st_mode))
        return false;
    const int fd
        = ::open(QFile::encodeName(mountPoint).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat folder = {};
    char buffer[FSLABEL_MAX] = {};
    const bool ok = ::fstat(fd, &folder) == 0 && folder.st_dev == node.st_rdev
        && ::ioctl(fd, FS_IOC_GETFSLABEL, buffer) == 0;
    ::close(fd);
    if (ok)
        *label = LabelBytes::decodeLabel(QByteArray(buffer, int(qstrnlen(buffer, FSLABEL_MAX))));
    return ok;
#else
    Q_UNUSED(device);
    Q_UNUSED(mountPoint);
    Q_UNUSED(label);
    return false;
#endif
}

// The label of a device, the same way for every caller: libblkid reads it
// from the file system itself. A device this user may not read is asked
// through its mount point, then falls back to udev's by-label links (kept up
// to date on every change), then to libblkid's cache (filled whenever root
// probed the device; stale once the device name holds another volume, as
// loop devices and re-plugged sticks do).
QString labelOf(const QString &device, const QHash<QString, QString> *byLabel = nullptr,
                const QString &mountPoint = QString(), const QString &mountType = QString())
{
    if (device.isEmpty())
        return {};
    const BlockProbe::Result r = BlockProbe::probe(device);
    if (r.readable && r.found)
        return r.label;
    QString mounted;
    if (!r.readable && mountedLabel(device, mountPoint, &mounted))
        return mounted;
    const QString dev = deviceName(device);
    QString label = byLabel ? byLabel->value(dev) : labelsByDevice().value(dev);
    if (label.isEmpty() && r.isVolume && !r.readable)
        label = BlockProbe::cachedLabel(device, mountType);
    return label;
}

// The visible mount of every mount point (a later mount hides an earlier
// one), leaving out bind mounts of sub-folders, in mount-point order.
QMap<QString, MountEntry> visibleMounts()
{
    QMap<QString, MountEntry> mounts;
    for (const MountEntry &e : readMountTable()) {
        if (e.root != QLatin1String("/")) {
            mounts.remove(e.mountPoint);
            continue;
        }
        mounts.insert(e.mountPoint, e);
    }
    return mounts;
}

// The device and file system behind a volume root. A root that is not a
// mount point but a device or image file is taken as that device itself.
struct Target
{
    QString device;
    QString fsType;
    QString mountPoint; // empty for a device or image given directly
};

QString sniff(const QString &device)
{
    const BlockProbe::Result r = BlockProbe::probe(device);
    if (r.found)
        return r.type;
    if (!r.isVolume)
        return {};
    QFile f(device);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return FatVolume::sniffType(f);
}

QString familyOf(const QString &fsType)
{
    if (fsType == QLatin1String("vfat") || fsType == QLatin1String("msdos")
        || fsType == QLatin1String("fat"))
        return QStringLiteral("fat");
    if (fsType == QLatin1String("exfat"))
        return QStringLiteral("exfat");
    if (fsType == QLatin1String("ntfs") || fsType == QLatin1String("ntfs3"))
        return QStringLiteral("ntfs");
    if (fsType == QLatin1String("ext2") || fsType == QLatin1String("ext3")
        || fsType == QLatin1String("ext4"))
        return QStringLiteral("ext");
    return {};
}

std::optional<Target> resolve(const QString &root, bool withService = false)
{
    const QString point = FileCorrelation::withoutTrailingSlashes(root);
    Target t;
    const QMap<QString, MountEntry> mounts = visibleMounts();
    const auto it = mounts.constFind(point);
    if (it != mounts.constEnd()) {
        if (!it->source.startsWith(QLatin1Char('/'))) {
            qWarning().noquote() << "label:" << root << "is not on a local device";
            return std::nullopt;
        }
        t.device = it->source;
        t.fsType = it->fsType;
        t.mountPoint = it->mountPoint;
    } else {
        const QFileInfo fi(point);
        struct stat st = {};
        const bool volume = ::stat(QFile::encodeName(point).constData(), &st) == 0
            && (S_ISBLK(st.st_mode) || S_ISREG(st.st_mode));
        if (!fi.exists() || fi.isDir() || !volume) {
            qWarning().noquote() << "label:" << root << "is not a mounted volume";
            return std::nullopt;
        }
        t.device = point;
    }
    if (!QFileInfo::exists(t.device)) {
        qWarning().noquote() << "label: the device" << t.device << "of" << root << "is gone";
        return std::nullopt;
    }
    if (familyOf(t.fsType).isEmpty()) {
        // fuseblk (ntfs-3g) and bare images do not name their file system.
        QString found = sniff(t.device);
        // A device this user may not read: the disk service knows it.
        if (found.isEmpty() && withService)
            UDisks2Client::findFilesystem(t.mountPoint, t.device, &found);
        if (!found.isEmpty())
            t.fsType = found;
    }
    return t;
}

QString findTool(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path
            = QStandardPaths::findExecutable(name,
                                             { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                               QStringLiteral("/usr/local/sbin") });
    return path;
}

// Runs a label tool with an argument list; its output in `out`, the reason
// of a failure in `why`.
bool runTool(const QString &name, const QStringList &arguments, QString *out = nullptr,
             QString *why = nullptr)
{
    const QString program = findTool(name);
    if (program.isEmpty()) {
        qWarning().noquote() << "label: the tool" << name << "is not installed";
        if (why)
            *why = name + QStringLiteral(" is not installed");
        return false;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) {
        qWarning().noquote() << "label:" << name << "did not run:" << p.errorString();
        if (why)
            *why = name + QStringLiteral(": ") + p.errorString();
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    const QString output = QString::fromUtf8(p.readAllStandardOutput());
    const QString errors = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << "label:" << name << "failed with" << p.exitCode() << ":" << errors;
        if (why)
            *why = name + QStringLiteral(": ") + errors;
        return false;
    }
    if (out)
        *out = output;
    return true;
}

class LinuxBackend : public SystemBackend
{
public:
    QList<DriveRecord> drives() override
    {
        QList<DriveRecord> records;
        const QMap<QString, MountEntry> mounts = visibleMounts();
        const QHash<QString, QString> labels = labelsByDevice();
        for (const MountEntry &e : mounts) {
            QString description;
            switch (kindOf(e)) {
            case Kind::Removable:
                description = SystemCorrelation::STR_DESCRIPTION_REMOVABLE;
                break;
            case Kind::CdRom:
                description = SystemCorrelation::STR_DESCRIPTION_CDROM;
                break;
            case Kind::Fixed:
                description = SystemCorrelation::STR_DESCRIPTION_FIXED;
                break;
            case Kind::Network:
            case Kind::None:
                continue;
            }
            records << DriveRecord { e.mountPoint,
                                     labelOf(e.source, &labels, e.mountPoint, e.fsType),
                                     description };
        }
        return records;
    }

    QList<NetmapRecord> netmaps() override
    {
        QList<NetmapRecord> records;
        for (const MountEntry &e : visibleMounts()) {
            if (kindOf(e) == Kind::Network)
                records << NetmapRecord { e.mountPoint, e.source };
        }
        return records;
    }

    // The mount points drives() and netmaps() give, without probing any
    // device for its label.
    QStringList volumeRoots() override
    {
        QStringList roots;
        for (const MountEntry &e : visibleMounts()) {
            if (kindOf(e) != Kind::None)
                roots << e.mountPoint;
        }
        return roots;
    }

    bool isAdmin() override { return ::geteuid() == 0; }

    QString volumeLabel(const QString &root) override
    {
        const std::optional<Target> t = resolve(root);
        return t ? labelOf(t->device, nullptr, t->mountPoint, t->fsType) : QString();
    }

    VolumeFacts volumeFacts(const QString &root) override
    {
        VolumeFacts f;
        const std::optional<Target> t = resolve(root, true);
        if (!t)
            return f;
        f.device = t->device;
        f.fsType = t->fsType;
        const QString family = familyOf(t->fsType);
        f.unicodeLabels = family == QLatin1String("ext") || family == QLatin1String("exfat")
            || family == QLatin1String("ntfs");
        const QMap<QString, MountEntry> mounts = visibleMounts();
        const auto system = mounts.constFind(QStringLiteral("/"));
        f.systemDisk = system != mounts.constEnd() && system->source.startsWith(QLatin1Char('/'))
            && canonicalDevice(system->source) == canonicalDevice(t->device);
        return f;
    }

    LabelFailure lastLabelFailure() const override { return m_failure; }

    bool writeVolumeLabel(const QString &root, const QString &label,
                          const QByteArray &bytes) override
    {
        m_failure = {};
        const std::optional<Target> t = resolve(root, true);
        if (!t)
            return fail(LabelFailure::NoVolume, root);
        const QString family = familyOf(t->fsType);
        const bool fat = family == QLatin1String("fat");
        if (fat) {
            const QString problem = FatVolume::labelProblem(label, bytes);
            if (!problem.isEmpty()) {
                qWarning().noquote() << "label:" << problem;
                return fail(bytes.size() > FatVolume::INT_LABEL_BYTES ? LabelFailure::TooLong
                                                                      : LabelFailure::BadCharacter,
                            problem);
            }
        } else if (!lengthFits(family, label)) {
            qWarning().noquote() << "label:" << label << "is too long for" << t->fsType;
            return fail(LabelFailure::TooLong, t->fsType);
        }
        // UDisks2 takes the label as text. Every file system but FAT stores
        // text; on FAT only a label of plain ASCII has the same bytes in
        // every encoding, others must be written byte for byte below.
        const bool asText = !fat
            || std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return quint8(c) < 0x80; });
        if (asText) {
            const UDisks2Client::Result r
                = UDisks2Client::setLabel(t->mountPoint, t->device, label);
            switch (r.outcome) {
            case UDisks2Client::Outcome::Written:
                return verify(*t, label, bytes, true);
            case UDisks2Client::Outcome::NotAuthorized:
                return fail(LabelFailure::NotAuthorized, r.error);
            case UDisks2Client::Outcome::Failed:
                return fail(LabelFailure::Failed, r.error);
            case UDisks2Client::Outcome::Unavailable:
                break; // written here instead
            }
        }
        if (fat)
            return writeFat(t->device, bytes) && verify(*t, label, bytes, false);
        // exfatlabel and ntfslabel read a label that begins with "-" as an
        // option and know no "--"; such a label is refused rather than run.
        if ((family == QLatin1String("exfat") || family == QLatin1String("ntfs"))
            && label.startsWith(QLatin1Char('-'))) {
            qWarning().noquote() << "label: a label beginning with '-' cannot be given to the"
                                 << t->fsType << "tool";
            return fail(LabelFailure::BadCharacter, label);
        }
        QString tool;
        if (family == QLatin1String("exfat"))
            tool = QStringLiteral("exfatlabel");
        else if (family == QLatin1String("ntfs"))
            tool = QStringLiteral("ntfslabel");
        else if (family == QLatin1String("ext"))
            tool = QStringLiteral("e2label");
        if (tool.isEmpty()) {
            qWarning().noquote() << "label: no way to label a"
                                 << (t->fsType.isEmpty() ? QStringLiteral("unknown") : t->fsType)
                                 << "file system on" << t->device;
            return fail(LabelFailure::Failed, t->fsType);
        }
        // ntfslabel changes no mounted volume.
        if (family == QLatin1String("ntfs") && !t->mountPoint.isEmpty())
            return fail(LabelFailure::MustUnmount, t->device);
        // The tools open the device itself, which needs root.
        if (!deviceWritable(t->device))
            return fail(LabelFailure::NeedsAdministrator, t->device);
        QString why;
        if (!runTool(tool, { t->device, label }, nullptr, &why))
            return fail(LabelFailure::Failed, why);
        return verify(*t, label, bytes, false);
    }

    bool openInTextEditor(const QString &file) override
    {
        // The desktop's opener gets a file URL, never a command line.
        return DesktopOpener::openUrl(QUrl::fromLocalFile(file));
    }

private:
    bool fail(LabelFailure::Reason reason, const QString &detail)
    {
        m_failure = { reason, detail };
        return false;
    }

    static QString canonicalDevice(const QString &device)
    {
        const QString c = QFileInfo(device).canonicalFilePath();
        return c.isEmpty() ? device : c;
    }

    static bool deviceWritable(const QString &device)
    {
        return ::access(QFile::encodeName(device).constData(), W_OK) == 0;
    }

    // The longest labels the file systems keep; a tool would cut a longer
    // one without failing.
    static bool lengthFits(const QString &family, const QString &label)
    {
        if (family == QLatin1String("ext"))
            return label.toUtf8().size() <= 16;
        if (family == QLatin1String("exfat"))
            return label.size() <= 11;
        if (family == QLatin1String("ntfs"))
            return label.size() <= 128;
        return true;
    }

    // The label read back must be the one written, whole: a service or tool
    // that cut or changed it has not done what was asked. FAT labels are
    // case-blind, and UDisks2 writes them in upper case. A device this user
    // cannot read is taken at the service's word.
    bool verify(const Target &t, const QString &label, const QByteArray &bytes, bool viaService)
    {
        const BlockProbe::Result r = BlockProbe::probe(t.device);
        if (!r.readable)
            return true;
        bool same = false;
        if (familyOf(t.fsType) == QLatin1String("fat")) {
            // FAT pads its label with spaces: trailing ones are no part of it.
            QByteArray asked = bytes;
            while (asked.endsWith(' '))
                asked.chop(1);
            same = viaService ? r.labelBytes.toUpper() == asked.toUpper() : r.labelBytes == asked;
        } else
            same = r.label == label;
        if (same)
            return true;
        qWarning().noquote() << "label: asked for" << label << "but" << t.device << "now holds"
                             << r.label;
        return fail(LabelFailure::NotKept, r.label);
    }

    bool writeFat(const QString &device, const QByteArray &bytes)
    {
        QFile f(device);
        if (!f.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            qWarning().noquote() << "label: cannot open" << device
                                 << "for writing:" << f.errorString();
            return fail(f.error() == QFileDevice::OpenError && !deviceWritable(device)
                            ? LabelFailure::NeedsAdministrator
                            : LabelFailure::Failed,
                        device);
        }
        QString error;
        if (!FatVolume::writeLabel(f, bytes, &error)) {
            qWarning().noquote() << "label:" << device << ":" << error;
            return fail(LabelFailure::Failed, error);
        }
        // A stick may be pulled right after the notice: the label must be on it.
        if (::fsync(f.handle()) != 0) {
            qWarning().noquote() << "label: cannot flush" << device;
            return fail(LabelFailure::Failed, device);
        }
        return true;
    }

    LabelFailure m_failure;
};

} // namespace

std::unique_ptr<SystemBackend> SystemBackend::createPlatformBackend()
{
    return std::make_unique<LinuxBackend>();
}
