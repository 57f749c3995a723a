#pragma once

#include <QString>

class SchemeExporter;

// The save dialog's entries after its first, "Tintora Farbschema|*.tno", in the
// platform's filter form: "|Text (*.gpl)|*.gpl|...".
QString ExportFilterEntries();

// Which exporter writes a file chosen in the save dialog under an entry (1 = the first):
// the entry decides, whatever suffix was typed. None for the palette file's entry.
const SchemeExporter *ExporterFor(int filterIndex);

// Whether saving under that entry replaces an existing file whole, so the dialog asks
// first; the palette file's entry merges into it and asks nothing.
bool EntryReplacesFile(int filterIndex);
