#pragma once

#include <QString>

class SchemeExporter;

// The save dialog's entries after its first, "Tintora Farbschema|*.tno", in the
// platform's filter form: "|Text (*.gpl)|*.gpl|...".
QString ExportFilterEntries();

// Which exporter writes a file chosen in the save dialog under an entry (1 = the first):
// the entry decides, whatever suffix was typed. None for the palette file's entry.
const SchemeExporter *ExporterFor(int filterIndex);

// The exporter whose suffix a file name ends in (any case), for the command line, where
// no dialog entry was chosen; none for ".tno" or an unknown suffix.
const SchemeExporter *ExporterForSuffix(const QString &fileName);

// Whether saving under that entry replaces an existing file whole, so the dialog asks
// first; the palette file's entry merges into it and asks nothing.
bool EntryReplacesFile(int filterIndex);
