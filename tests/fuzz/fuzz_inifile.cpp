// Reads and writes a fuzzed palette file and checks that an update keeps everything it
// was not asked to change: every entry that was not written reads back as before, every
// written entry reads back its new value, both in memory and from the file on disk.
#include "platform/error.h"
#include "platform/inifile.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr size_t kMaxFileBytes = 4096;
constexpr size_t kMaxNameBytes = 16;
constexpr size_t kMaxValueBytes = 64;
constexpr int kMaxOperations = 32;
constexpr qsizetype kMaxValueLength = 2047;
// No value can hold a line break, so this tells "missing" apart from any stored value.
const QString kMissing = QStringLiteral("\n<missing>");

QTemporaryDir *workDir = nullptr;

struct Entry {
    QString section;
    QString key;
};

struct Written {
    Entry entry;
    QString expected;
};

QString FromBytes(const std::string &bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// Words of the file that may name a section or key, so operations hit existing entries.
QList<QString> NamesIn(const std::string &content)
{
    QList<QString> names;
    std::string word;
    for (size_t i = 0; i <= content.size() && names.size() < 32; ++i) {
        const char c = i < content.size() ? content[i] : '\n';
        if (c == '[' || c == ']' || c == '=' || c == '\r' || c == '\n') {
            const QString name = FromBytes(word).trimmed();
            if (!name.isEmpty())
                names.append(name);
            word.clear();
        } else {
            word += c;
        }
    }
    return names;
}

bool SameEntry(const Entry &a, const Entry &b)
{
    return a.section.trimmed().compare(b.section.trimmed(), Qt::CaseInsensitive) == 0 &&
           a.key.trimmed().compare(b.key.trimmed(), Qt::CaseInsensitive) == 0;
}

// Names the writer cannot store as given: they would read back as a different line.
bool Writable(const Entry &entry)
{
    const QString section = entry.section.trimmed();
    const QString key = entry.key.trimmed();
    const auto hasLineBreak = [](const QString &text) {
        return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    };
    return !hasLineBreak(section) && !section.contains(QLatin1Char(']')) && !key.isEmpty() &&
           !hasLineBreak(key) && !key.contains(QLatin1Char('=')) &&
           !key.startsWith(QLatin1Char(';')) && !key.startsWith(QLatin1Char('['));
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// What reading gives back for a written value: one line, blanks and one pair of
// matching quotes removed, cut to the old reader's length.
QString ReadBack(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    while (!bytes.isEmpty() && IsBlank(bytes.front()))
        bytes.remove(0, 1);
    while (!bytes.isEmpty() && IsBlank(bytes.back()))
        bytes.chop(1);
    if (bytes.size() >= 2 && (bytes.front() == '"' || bytes.front() == '\'') &&
        bytes.back() == bytes.front())
        bytes = bytes.sliced(1, bytes.size() - 2);
    // A byte-order mark is one only at the very start of a file; starting a value it is
    // text, which QString::fromUtf8 would drop.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (text.size() > kMaxValueLength) {
        text.truncate(kMaxValueLength);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

class Model {
public:
    explicit Model(const QString &path) : original_(path) {}

    void Write(const Entry &entry, const QString &expected) { written_.append({entry, expected}); }

    QString Expected(const Entry &entry) const
    {
        for (qsizetype i = written_.size() - 1; i >= 0; --i) {
            if (SameEntry(written_[i].entry, entry))
                return written_[i].expected;
        }
        return original_.ReadString(entry.section, entry.key, kMissing);
    }

    bool HasWrites() const { return !written_.isEmpty(); }

private:
    const TIniFile original_;
    QList<Written> written_;
};

void Check(const TIniFile &ini, const Model &model, const Entry &entry, const char *when)
{
    const QString actual = ini.ReadString(entry.section, entry.key, kMissing);
    const QString expected = model.Expected(entry);
    if (actual == expected)
        return;
    std::fprintf(stderr, "%s: [%s] %s reads \"%s\", expected \"%s\"\n", when,
                 qPrintable(entry.section), qPrintable(entry.key), qPrintable(actual),
                 qPrintable(expected));
    std::abort();
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    workDir = new QTemporaryDir;
    if (!workDir->isValid())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string content = input.ConsumeRandomLengthString(kMaxFileBytes);
    const QList<QString> names = NamesIn(content);
    const auto pickName = [&] {
        if (!names.isEmpty() && input.ConsumeBool())
            return names[input.ConsumeIntegralInRange<qsizetype>(0, names.size() - 1)];
        return FromBytes(input.ConsumeRandomLengthString(kMaxNameBytes));
    };

    const QString path = workDir->filePath(QStringLiteral("palette.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(content.data(), qint64(content.size()));
    }

    Model model(path);
    TIniFile ini(path);
    QList<Entry> touched;
    for (int op = 0; op < kMaxOperations && input.remaining_bytes() > 0; ++op) {
        const int kind = input.ConsumeIntegralInRange(0, 2);
        const Entry entry{pickName(), pickName()};
        touched.append(entry);
        if (kind == 0) {
            Check(ini, model, entry, "before saving");
            continue;
        }
        if (!Writable(entry))
            continue;
        if (kind == 1) {
            const QString value = FromBytes(input.ConsumeRandomLengthString(kMaxValueBytes));
            ini.WriteString(entry.section, entry.key, value);
            model.Write(entry, ReadBack(value));
        } else {
            const int value = input.ConsumeIntegral<int>();
            ini.WriteInteger(entry.section, entry.key, value);
            model.Write(entry, QString::number(value));
        }
    }

    try {
        ini.UpdateFile();
    } catch (const EImgError &error) {
        std::fprintf(stderr, "UpdateFile failed: %s\n", qPrintable(error.message()));
        std::abort();
    }
    if (!model.HasWrites() && FileBytes(path) != QByteArray::fromStdString(content))
        std::abort();

    const TIniFile reread(path);
    for (const Entry &entry : touched) {
        Check(ini, model, entry, "in memory after saving");
        Check(reread, model, entry, "read back from the file");
    }
    return 0;
}
