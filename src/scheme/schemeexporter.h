#pragma once

#include "platform/tcolor.h"

#include <QByteArray>
#include <QList>
#include <QString>

class SwatchBoard;

// One filled slot: its number (1-16) and the colour picked into it.
struct SchemeEntry {
    int slot = 1;
    TColor colour = clBlack;
};
using SchemeEntries = QList<SchemeEntry>;

// The filled slots of the board, in slot order.
SchemeEntries FilledSlots(const SwatchBoard &board);

// Writes a scheme as another program's palette file. Each entry is named after its slot.
class SchemeExporter {
public:
    virtual ~SchemeExporter() = default;
    virtual QString Suffix() const = 0;      // without the dot
    virtual QString Description() const = 0; // the save dialog's entry
    // The whole file; schemeName is what the file is called inside, where it has a name.
    virtual QByteArray Render(const SchemeEntries &entries, const QString &schemeName) const = 0;
};

class GplExporter : public SchemeExporter {
public:
    QString Suffix() const override { return QStringLiteral("gpl"); }
    QString Description() const override { return QStringLiteral("GIMP-Palette"); }
    QByteArray Render(const SchemeEntries &entries, const QString &schemeName) const override;
};

class AseExporter : public SchemeExporter {
public:
    QString Suffix() const override { return QStringLiteral("ase"); }
    QString Description() const override { return QStringLiteral("Adobe Swatch Exchange"); }
    QByteArray Render(const SchemeEntries &entries, const QString &schemeName) const override;
};

class SocExporter : public SchemeExporter {
public:
    QString Suffix() const override { return QStringLiteral("soc"); }
    QString Description() const override { return QStringLiteral("LibreOffice-Palette"); }
    QByteArray Render(const SchemeEntries &entries, const QString &schemeName) const override;
};

class CssExporter : public SchemeExporter {
public:
    QString Suffix() const override { return QStringLiteral("css"); }
    QString Description() const override { return QStringLiteral("CSS-Variablen"); }
    QByteArray Render(const SchemeEntries &entries, const QString &schemeName) const override;
};

class TxtExporter : public SchemeExporter {
public:
    QString Suffix() const override { return QStringLiteral("txt"); }
    QString Description() const override { return QStringLiteral("Farbliste"); }
    QByteArray Render(const SchemeEntries &entries, const QString &schemeName) const override;
};
